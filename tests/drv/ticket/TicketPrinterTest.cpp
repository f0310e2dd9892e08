// The station's printer handle on device-sim's printers, each model through the one handle: the
// ticket shown by the simulator, the printed flag once, the last ticket, a refused barcode, the
// printer's conditions as the getters read them, the status file following the paper, and a null
// handle.
#include "drv/common/DriverClock.h"
#include "drv/ticket/TicketPrinter.h"
#include "support/drv/DeviceSim.h"
#include "support/drv/RecordingEventSink.h"
#include "support/fwk/BareApp.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using stationtest::WaitFor;
using ticketdrv::PrinterModel;

// Drives both printer models end to end through the same handle functions, with a simulated
// printer on the other side. Each parameterised test creates the handle on the simulator's port
// and waits until it is ready, then changes the simulated printer with text commands and waits for
// the effect in the getters, the event sink or the status file. The driver's view follows the
// printer with a delay, so changes are awaited with a time limit, not checked at once. The fixture
// destroys the handle at the end; the last test needs no printer.
constexpr const char* kHandleNumber = "001234567890123456";

ticket::TicketFields HandleFields()
{
    // Each text names its own field, so the ticket shown by the simulator reveals which field went
    // to which position.
    ticket::TicketFields f;
    for (int k = 1; k <= ticket::kFields; ++k) f.Field(k) = "F" + std::to_string(k);
    // Fields 1 and 11 carry a different number from field 14, so the last ticket read back below
    // cannot have come from 14. The leading zeros would be lost if the number were ever handled as
    // an integer.
    f.Field(1) = f.Field(11) = kHandleNumber;
    // This text has neither HANDPAY nor VOID in it, which selects the first layout.
    f.Field(7) = "CASHOUT";
    f.Field(14) = "998877665544332211";
    return f;
}

struct Model {
    PrinterModel model;
    // Used both as the simulator's device type and as the test's name suffix, so it must consist
    // of letters and digits.
    const char* kind;
    const char* ticket;   // as device-sim shows it
};

class TicketPrinterTest : public ::testing::TestWithParam<Model> {
protected:
    // The printer's status files go to a temporary old-games folder.
    TicketPrinterTest() { app.CreateParam("OldGamesDir", oldGames.path(), 1, "", ""); }
    // The body runs before the members are destroyed, so the driver stops while the simulator, the
    // event sink and the folder still exist. The handle may be null here when creation failed.
    ~TicketPrinterTest() override { ticketdrv::PrinterDestroy(handle); }

    // Shortens the driver's own waits; the limits given to WaitFor are separate from it.
    drvcommon::ScopedTimeScale scale{5};
    stationtest::TempDir oldGames{"ticket-printer"};
    stationtest::BareApp app;
    stationtest::RecordingEventSink events;
    stationtest::DeviceSim sim{{"printer", GetParam().kind}};
    ticketdrv::PrinterHandle handle = nullptr;
};

TEST_P(TicketPrinterTest, PrintsThroughTheOneHandle)
{
    // The position in this list decides which code is sent for what; the status file test below
    // relies on the first for operating and the fourth for a printer error.
    ticketdrv::PrinterCodes codes{{0x400002, 0x400004, 0x401001, 0x400080, 0x400010, 0x400020}};
    handle = ticketdrv::PrinterCreate(GetParam().model, sim.Path("printer"), 0, false, codes);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::PrinterIsReady(handle); }, 10000)) << "ready";
    EXPECT_EQ(ticketdrv::PrinterGetLastTicket(handle), ticket::kNoLastTicket);

    ticket::TicketFields f = HandleFields();
    // One digit short of the required 18. Had this ticket reached the printer, it would be in the
    // list of received tickets compared below.
    f.Field(14) = "99887766554433221";   // 17 digits
    EXPECT_EQ(ticketdrv::PrinterPrint(handle, f), -1);
    // Holding the printer keeps the ticket received but unfinished, which gives a steady moment to
    // see that the printed flag is not set by mere sending.
    sim.Command("hold printer 1");
    ASSERT_EQ(ticketdrv::PrinterPrint(handle, HandleFields()), 0);
    EXPECT_EQ(sim.WaitForReceived("printer", "TICKET ", 1), std::vector<std::string>{GetParam().ticket});
    EXPECT_FALSE(ticketdrv::PrinterTakeTicketPrinted(handle)) << "held: not finished";
    sim.Command("hold printer 0");
    // The successful poll itself clears the flag, so the check that follows must find it false.
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::PrinterTakeTicketPrinted(handle); }, 10000)) << "confirmed";
    EXPECT_FALSE(ticketdrv::PrinterTakeTicketPrinted(handle)) << "read and cleared in one step";
    // Awaited separately, since the number need not be there at the moment the flag is set.
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::PrinterGetLastTicket(handle) == kHandleNumber; }, 10000));

    // Each condition device-sim sets reaches its getter.
    using Getter = bool (*)(ticketdrv::PrinterHandle);
    // These getters answer true while the condition holds. Paper out is handled after the loop
    // because its getter has the opposite sense.
    const std::pair<const char*, Getter> conditions[] = {
        {"headup", ticketdrv::PrinterIsHeadUp}, {"chassis", ticketdrv::PrinterIsChassisOpen},
        {"paperlow", ticketdrv::PrinterIsPaperLow}, {"busy", ticketdrv::PrinterIsBusy},
        {"jam", ticketdrv::PrinterIsPaperJam}};
    for (const auto& [name, getter] : conditions) {
        SCOPED_TRACE(name);
        sim.Command(std::string("state printer ") + name + " 1");
        EXPECT_TRUE(WaitFor([&] { return getter(handle); }, 10000));
        // Each condition is taken back before the next is set, so a getter wired to the wrong
        // condition cannot pass on a leftover.
        sim.Command(std::string("state printer ") + name + " 0");
        EXPECT_TRUE(WaitFor([&] { return !getter(handle); }, 10000));
    }
    sim.Command("state printer paperout 1");
    EXPECT_TRUE(WaitFor([&] { return !ticketdrv::PrinterIsPaperLoaded(handle); }, 10000));
}

// "ticket.status" says "OK" only while the printer has paper: out of paper it says so, and "OK" again
// once the paper is back.
TEST_P(TicketPrinterTest, TheStatusFileFollowsThePaper)
{
    ticketdrv::PrinterCodes codes{{0x400002, 0x400004, 0x401001, 0x400080, 0x400010, 0x400020}};
    handle = ticketdrv::PrinterCreate(GetParam().model, sim.Path("printer"), 0, false, codes);
    ASSERT_NE(handle, nullptr);
    // Reads the whole file on every call; one that does not exist yet gives an empty text, so the
    // polls simply go on.
    const auto status = [&] {
        std::ifstream in(oldGames.path() + "/VER/ticket.status");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::PrinterIsReady(handle) && status() == "OK\n"; }, 10000)) << status();
    // Counted before the paper is taken away, because the start has its own events: what matters
    // later is an increase, not a total.
    const size_t errors = events.Count(0x400080), operating = events.Count(0x400002);
    sim.Command("state printer paperout 1");
    EXPECT_TRUE(WaitFor([&] { return status() == "PAPER NOT LOADED\n"; }, 10000)) << status();
    EXPECT_FALSE(ticketdrv::PrinterIsPaperLoaded(handle));
    // A printer without paper cannot print: the station hears of it as a printer error.
    EXPECT_TRUE(WaitFor([&] { return events.Count(0x400080) > errors; }, 10000)) << "no printer error";
    // The return of the paper must both rewrite the file and send the operating code again.
    sim.Command("state printer paperout 0");
    EXPECT_TRUE(WaitFor([&] { return status() == "OK\n"; }, 10000)) << status();
    EXPECT_TRUE(WaitFor([&] { return events.Count(0x400002) > operating; }, 10000)) << "not operating again";
}

// GEN2 shows fields 15 and 12 joined by a blank and an empty position between F6 and F5. The
// Ithaca ticket has neither field 15 nor 16, as its layout has no markers for them.
INSTANTIATE_TEST_SUITE_P(
    Models, TicketPrinterTest,
    ::testing::Values(Model{PrinterModel::Gen2, "gen2",
                            "TICKET 9|1|001234567890123456|F2|F3|F4|CASHOUT|F16|001234567890123456|F8|F9|F10|F6||F5|F15 "
                            "F12|F13|998877665544332211"},
                      Model{PrinterModel::Ithaca950, "ithaca950",
                            "TICKET 001234567890123456|F2|F3|F4|CASHOUT|001234567890123456|F8|F9|F10|F6|F5|F12|F13|"
                            "998877665544332211"}),
    [](const ::testing::TestParamInfo<Model>& info) { return std::string(info.param.kind); });

TEST(TicketPrinterHandle, ANullHandleAnswersAsTheDrivers)
{
    EXPECT_EQ(ticketdrv::PrinterPrint(nullptr, HandleFields()), -1);
    EXPECT_FALSE(ticketdrv::PrinterIsReady(nullptr));
    EXPECT_FALSE(ticketdrv::PrinterIsPaperLoaded(nullptr));
    EXPECT_FALSE(ticketdrv::PrinterTakeTicketPrinted(nullptr));
    EXPECT_EQ(ticketdrv::PrinterGetLastTicket(nullptr), "");
    ticketdrv::PrinterCodes codes;
    // An empty port yields a null handle instead of an exception, so callers have to test the
    // result.
    EXPECT_EQ(ticketdrv::PrinterCreate(PrinterModel::Gen2, "", 0, false, codes), nullptr) << "no port";
    ticketdrv::PrinterDestroy(nullptr);
}

} // namespace
