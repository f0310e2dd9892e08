// The GEN2 driver against its peer on a pty, the state waits five times shorter: the start (the
// power-loss check, reset, idle), a ticket end to end and its record, refusals, a blocked printer
// and a printer that never confirms.
#include "drv/common/DriverClock.h"
#include "drv/ticket/Gen2Driver.h"
#include "drv/ticket/codec/Gen2Protocol.h"
#include "fwk/core/TAppParam.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/Gen2Peer.h"
#include "support/fwk/BareApp.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using stationtest::WaitFor;

// The driver talks to Gen2Peer over a pseudo-terminal, and the tests judge it by its return
// values, its events, the application's parameters, the log and what the peer received. The
// fixture prepares everything except the driver: Create gives one that is still starting, Start
// one that is ready. Results come in asynchronously, so the tests wait for a state before they
// check it. TICKET_PRINT_TRY is set when a ticket is accepted and TICKET_PRINT_DONE when it is
// confirmed; the next driver instance reads this pair at its start.
constexpr int32_t kOperating = 0x400002, kResetting = 0x400004, kCommError = 0x401001, kPrinterError = 0x400080,
                  kPrinting = 0x400010;
const std::string kNumber = "123456789012345678";

// Fields count from 1 and the array from 0, so field 1 takes texts[0]. Fields 1 and 11 are blank
// in the table and get the number passed in, while field 14 keeps its own 18 digits whatever the
// caller passes.
ticket::TicketFields Ticket(const std::string& number = kNumber)
{
    ticket::TicketFields f;
    const char* texts[16] = {"", "CASHOUT", "SUB1", "SUB2", "10.00 EUR", "TEN", "CASHOUT TICKET", "2026-12-15", "12:30",
                             "42", "", "15 days", "M7", "123456789012345678", "Void after", "VALIDATION"};
    for (int k = 1; k <= 16; ++k) f.Field(k) = texts[k - 1];
    f.Field(1) = f.Field(11) = number;
    return f;
}

// The order of the members matters, since they are built top down and destroyed bottom up: pty
// refers to printer and must come after it, and the time scale stands first so that it outlasts
// the rest. The constructor body runs once files exists, and the destructor body ends the driver
// before any member goes.
class Gen2DriverTest : public ::testing::Test {
protected:
    Gen2DriverTest() { MyUtils::SetStatusFileWriter(&files); }
    ~Gen2DriverTest() override
    {
        // The driver goes first, while the status file writer is still installed. A test that
        // destroyed its own driver has set the pointer to nullptr, so nothing is destroyed twice.
        ticketdrv::Gen2Destroy(driver);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    // A missing parameter and an empty one both read as an empty string, so a check for empty does
    // not tell them apart.
    std::string Param(const char* name)
    {
        wsfwk_sdl2::TAppParam* p = app.GetParam(name, 15);
        return p ? p->GetValue() : std::string();
    }
    void SetParam(const char* name, const std::string& value) { app.CreateParam(name, value, 8, "", "", true); }
    void Create(bool upload = false)
    {
        // The codes are given by position, so their order has to follow the array in PrinterCodes;
        // swapped entries would compile and make the tests wait for the wrong event.
        ticketdrv::PrinterCodes codes{{kOperating, kResetting, kCommError, kPrinterError, kPrinting, 0x400020}};
        driver = ticketdrv::Gen2Create(pty.Path(), 0, upload, codes);
        ASSERT_NE(driver, nullptr);
    }
    void Start(bool upload = false)
    {
        Create(upload);
        // The operating event and readiness are waited for separately, because a test that prints
        // at once needs the driver to report itself ready.
        ASSERT_EQ(events.WaitFor(kOperating).code, kOperating) << "never came up";
        ASSERT_TRUE(WaitFor([&] { return ticketdrv::Gen2IsReady(driver); })) << "never ready";
    }
    // An entry matches when it is equal to the text or ends with it, so a directory in front of
    // the file name does no harm. The size check comes first because s.size() - file.size() would
    // wrap for a shorter entry.
    bool Wrote(const std::string& file)
    {
        const std::vector<std::string> w = files.Writes();
        return std::find(w.begin(), w.end(), file) != w.end() ||
               std::any_of(w.begin(), w.end(), [&](const std::string& s) { return s.size() >= file.size() && s.compare(s.size() - file.size(), file.size(), file) == 0; });
    }

    drvcommon::ScopedTimeScale scale{5};
    stationtest::BareApp app;
    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    stationtest::CapturedLog log;
    drvpeers::Gen2Peer printer;
    stationtest::PtyPeer pty{printer};
    ticketdrv::Gen2Handle driver = nullptr;
};

TEST_F(Gen2DriverTest, StartChecksForALostTicketResetsAndComesUpOnce)
{
    Start();
    EXPECT_EQ(log.Count("GEN2: No unconfirmed tickets pending..."), 1);
    EXPECT_EQ(events.Count(kResetting), 1u);
    EXPECT_EQ(events.Count(kOperating), 1u) << "the first idle entry pushes nothing; the one after the reset does";
    const std::vector<std::string> commands = printer.Commands();
    // This must be an ASSERT: the two lines below index the list.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[0], "^r|^");
    EXPECT_EQ(commands[1], "^A|8|N|8|X|^");
    EXPECT_EQ(printer.Templates(), 0);
    EXPECT_TRUE(Wrote("ticket.status|OK"));
    EXPECT_EQ(ticketdrv::Gen2GetLastTicket(driver), "NO_LAST_TICKET");
}

TEST_F(Gen2DriverTest, TheTemplateUploadSendsEveryText)
{
    Start(true);
    // The expected count comes from the codec's own constant, so the test follows when a template
    // text is added.
    EXPECT_EQ(printer.Templates(), static_cast<int>(gen2::kTemplateTexts));
}

TEST_F(Gen2DriverTest, ATicketIsPrintedConfirmedAndRecorded)
{
    Start();
    ASSERT_TRUE(ticketdrv::Gen2TakeTicketPrinted(driver) == false);
    // The calls that follow rely on this request still being pending: a second print and the
    // pending query both answer -2.
    ASSERT_EQ(ticketdrv::Gen2Print(driver, Ticket()), 0);
    EXPECT_EQ(ticketdrv::Gen2Print(driver, Ticket()), -2) << "one request at a time";
    EXPECT_EQ(ticketdrv::Gen2IsRequestPending(driver), -2);
    EXPECT_EQ(Param("TICKET_PRINT_TRY"), kNumber);
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::Gen2GetLastTicket(driver) == kNumber; })) << "never confirmed";
    EXPECT_TRUE(ticketdrv::Gen2TakeTicketPrinted(driver));
    EXPECT_FALSE(ticketdrv::Gen2TakeTicketPrinted(driver)) << "once per ticket";
    EXPECT_EQ(Param("TICKET_PRINT_DONE"), kNumber);
    ASSERT_EQ(printer.Printed().size(), 1u);
    // The peer's copy is compared with the codec's own command, so this shows that the driver
    // sends it unchanged, not that the format itself is right.
    EXPECT_EQ(printer.Printed()[0], gen2::PrintCommand(Ticket()));
    EXPECT_EQ(events.Count(kPrinting), 1u);
    // The log line is written beside the confirmation, not before it.
    WaitFor([&] { return log.Count("GEN2:Ticket **************5678 successfully printed.") > 0; });
    // The result of the wait above is not used, as this count fails by itself if the line never
    // came, and also if it came twice.
    EXPECT_EQ(log.Count("GEN2:Ticket **************5678 successfully printed."), 1);
    EXPECT_EQ(log.Count(kNumber), 0) << "validation numbers are masked";
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::Gen2IsReady(driver); }));
    // Reprint takes no ticket: the driver sends the one it has stored, which the peer then counts
    // as its second.
    EXPECT_EQ(ticketdrv::Gen2Reprint(driver), 0);
    ASSERT_TRUE(WaitFor([&] { return printer.Printed().size() == 2; }));
}

TEST_F(Gen2DriverTest, TheDemoNumberPrintsButLeavesTheRecord)
{
    // The record is filled before Start with a number that differs from the ticket's, so a write
    // by mistake would show. Only the parameters stay as they were; the last ticket reported by
    // the driver does change to the demo number.
    SetParam("TICKET_PRINT_TRY", "111111111111111111");
    SetParam("TICKET_PRINT_DONE", "111111111111111111");
    Start();
    ASSERT_EQ(ticketdrv::Gen2Print(driver, Ticket(ticket::kDemoNumber)), 0);
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::Gen2GetLastTicket(driver) == ticket::kDemoNumber; }));
    EXPECT_EQ(Param("TICKET_PRINT_TRY"), "111111111111111111");
    EXPECT_EQ(Param("TICKET_PRINT_DONE"), "111111111111111111");
}

TEST_F(Gen2DriverTest, RequestsRefusedBeforeAnythingIsSent)
{
    // Create is used instead of Start so that the driver is not ready yet. The ticket is checked
    // before readiness: 17 or 19 digits in field 14 give -1 even now, while a well-formed ticket
    // gives -2.
    Create();
    ticket::TicketFields t = Ticket();
    t.Field(14) = "12345678901234567";
    EXPECT_EQ(ticketdrv::Gen2Print(driver, t), -1);
    t.Field(14) = "1234567890123456789";
    EXPECT_EQ(ticketdrv::Gen2Print(driver, t), -1);
    EXPECT_EQ(ticketdrv::Gen2Print(nullptr, Ticket()), -1);
    EXPECT_EQ(ticketdrv::Gen2Print(driver, Ticket()), -2) << "not ready before the reset is over";
    EXPECT_EQ(ticketdrv::Gen2Reprint(driver), -3) << "nothing stored to print again";
    EXPECT_TRUE(Param("TICKET_PRINT_TRY").empty());
}

// Finished flag at start × the record: the ticket tried last is taken as printed only when the
// printer shows a finished ticket.
TEST_F(Gen2DriverTest, PowerLossCheckTable)
{
    ticketdrv::Gen2Destroy(driver);
    driver = nullptr;
    // In the first row the finished flag is set and the tried number differs from the done one, so
    // 2222… becomes the last ticket and is written to DONE. In the second the flag is missing and
    // 1111… stays in both places. With no number tried, the flag alone records nothing.
    const struct {
        bool finished;
        const char* tried;
        const char* done;
        const char* lastAfter;
        const char* doneAfter;
    } cases[] = {
        {true, "222222222222222222", "111111111111111111", "222222222222222222", "222222222222222222"},
        {false, "222222222222222222", "111111111111111111", "111111111111111111", "111111111111111111"},
        {true, "222222222222222222", "222222222222222222", "222222222222222222", "222222222222222222"},
        {false, "", "", "NO_LAST_TICKET", ""},
        {true, "", "", "NO_LAST_TICKET", ""},
    };
    for (const auto& c : cases) {
        // Parameters and flag have to be in place before Start, because the check runs while the
        // driver comes up.
        SetParam("TICKET_PRINT_TRY", c.tried);
        SetParam("TICKET_PRINT_DONE", c.done);
        printer.SetFinished(c.finished);
        // Events of the previous round are removed, so that Start waits for this driver's
        // operating event and not for an old one.
        events.Clear();
        Start();
        EXPECT_EQ(ticketdrv::Gen2GetLastTicket(driver), c.lastAfter) << c.finished << " " << c.tried << " " << c.done;
        EXPECT_EQ(Param("TICKET_PRINT_DONE"), c.doneAfter) << c.finished << " " << c.tried << " " << c.done;
        EXPECT_EQ(Param("TICKET_PRINT_TRY"), c.tried);
        // Each row needs a new driver, since the check belongs to the start. Clearing the pointer
        // keeps the fixture's destructor from destroying the same driver again.
        ticketdrv::Gen2Destroy(driver);
        driver = nullptr;
    }
}

TEST_F(Gen2DriverTest, PaperOutHoldsTheTicketFailsItThenWaitsForPaper)
{
    Start();
    printer.SetPaperOut(true);
    // The print must not begin before the driver has noticed the missing paper, or the ticket
    // could still be sent.
    ASSERT_TRUE(WaitFor([&] { return !ticketdrv::Gen2IsPaperLoaded(driver); }));
    ASSERT_EQ(ticketdrv::Gen2Print(driver, Ticket()), 0) << "paper out does not make the printer not ready";
    ASSERT_EQ(events.WaitFor(kPrinterError).code, kPrinterError) << "the print never failed";
    EXPECT_EQ(log.Count("GEN2:Ticket **************5678 print ERROR."), 1);
    EXPECT_TRUE(printer.Printed().empty()) << "nothing sent while the paper was out";
    EXPECT_FALSE(ticketdrv::Gen2TakeTicketPrinted(driver));
    EXPECT_EQ(ticketdrv::Gen2GetLastTicket(driver), "NO_LAST_TICKET");
    EXPECT_EQ(ticketdrv::Gen2Print(driver, Ticket()), -2) << "the error state keeps the request";
    // Start has already caused a reset event, so the one after the paper returns shows only as a
    // rise above this count.
    const size_t resets = events.Count(kResetting);
    printer.SetPaperOut(false);
    ASSERT_TRUE(WaitFor([&] { return events.Count(kResetting) > resets; })) << "no reset after the paper came back";
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::Gen2IsReady(driver); }));
}

TEST_F(Gen2DriverTest, ATicketNeverConfirmedFailsOnceAndIsNotPrinted)
{
    Start();
    printer.Hold(true);
    ASSERT_EQ(ticketdrv::Gen2Print(driver, Ticket()), 0);
    ASSERT_EQ(events.WaitFor(kPrinterError).code, kPrinterError) << "the print never failed";
    // The peer lists a ticket when it receives it, even while it holds back the finish, so one
    // entry here means one transmission.
    EXPECT_EQ(printer.Printed().size(), 1u) << "sent once, never again";
    EXPECT_FALSE(ticketdrv::Gen2TakeTicketPrinted(driver));
    EXPECT_TRUE(Param("TICKET_PRINT_DONE").empty());
    // TRY set with DONE empty is the trace of an unconfirmed ticket, which the check at the next
    // start settles by the printer's finished flag.
    EXPECT_EQ(Param("TICKET_PRINT_TRY"), kNumber);
}

// The failure time is a hard line: a ticket the printer finishes a second before it is printed and
// recorded; one still unfinished a second after it has failed, and finishing it later records
// nothing. The driver's clock is stepped by hand (its waits run five times shorter here), the
// printer holds the ticket until the step is made.
TEST_F(Gen2DriverTest, TheConfirmationCountsOnlyBeforeTheFailureTime)
{
    // The limit between the two cases is 25000 ms of driver time. With the scale of 5 the steps
    // are 24000 / 5 = 4800 and 26000 / 5 = 5200 ms, which is 200 ms either side of 5000.
    const struct {
        uint32_t afterMs;   // driver time from the send to the step
        bool printed;
    } cases[] = {{24000, true}, {26000, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.afterMs);
        // Without this the second case would begin with the number that the first one left in
        // DONE, and its check for an empty DONE would fail.
        SetParam("TICKET_PRINT_TRY", "");
        SetParam("TICKET_PRINT_DONE", "");
        events.Clear();
        MyUtils::InstalledClock clock;   // before the driver, which stamps its states on it
        Start();
        printer.Hold(true);
        // The peer lives as long as the fixture and keeps its list over both cases, so new tickets
        // are counted from here.
        const size_t sent = printer.Printed().size();
        ASSERT_EQ(ticketdrv::Gen2Print(driver, Ticket()), 0);
        // The clock is stepped only after the ticket has reached the peer, so the step falls into
        // the wait for the confirmation and not into the time before sending.
        ASSERT_TRUE(WaitFor([&] { return printer.Printed().size() == sent + 1; })) << "never sent";
        clock.Advance(c.afterMs / 5);
        if (c.printed) {
            printer.Hold(false);
            ASSERT_TRUE(WaitFor([&] { return ticketdrv::Gen2GetLastTicket(driver) == kNumber; })) << "never confirmed";
            EXPECT_TRUE(ticketdrv::Gen2TakeTicketPrinted(driver));
            EXPECT_EQ(Param("TICKET_PRINT_DONE"), kNumber);
            EXPECT_EQ(events.Count(kPrinterError), 0u);
        } else {
            ASSERT_EQ(events.WaitFor(kPrinterError).code, kPrinterError) << "the print never failed";
            // The printer is released only after the failure event, which makes its finish a late
            // one that must change neither the last ticket nor DONE.
            printer.Hold(false);
            ASSERT_TRUE(WaitFor([&] { return ticketdrv::Gen2IsReady(driver); })) << "never ready again";
            EXPECT_FALSE(ticketdrv::Gen2TakeTicketPrinted(driver));
            EXPECT_EQ(ticketdrv::Gen2GetLastTicket(driver), "NO_LAST_TICKET");
            EXPECT_TRUE(Param("TICKET_PRINT_DONE").empty());
        }
        EXPECT_EQ(printer.Printed().size(), sent + 1) << "sent once";
        // The driver uses the clock installed in this round and must be gone before the clock's
        // scope ends.
        ticketdrv::Gen2Destroy(driver);
        driver = nullptr;
    }
}

TEST_F(Gen2DriverTest, ASilentPrinterIsSoughtAgain)
{
    Start();
    printer.Mute(true);
    // Silence is reported in two stages: first the printer error, then the communication error,
    // after which the driver no longer counts as ready.
    ASSERT_EQ(events.WaitFor(kPrinterError).code, kPrinterError);
    ASSERT_EQ(events.WaitFor(kCommError).code, kCommError);
    EXPECT_FALSE(ticketdrv::Gen2IsReady(driver));
    printer.Mute(false);
    // Start has already seen one operating event, so the recovery has to show as a further one.
    ASSERT_EQ(events.WaitFor(kOperating, 2).code, kOperating) << "never came back";
}

} // namespace
