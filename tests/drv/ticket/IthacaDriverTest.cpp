// The Ithaca 950 driver against its peer on a pty, the state waits five times shorter: a ticket
// composed, sent and confirmed once, the power-loss check at reset, a version that never comes.
#include "drv/common/DriverClock.h"
#include "drv/ticket/IthacaDriver.h"
#include "drv/ticket/codec/IthacaProtocol.h"
#include "fwk/core/TAppParam.h"
#include "support/drv/PtyPeer.h"
#include "support/drv/RecordingEventSink.h"
#include "support/drv/peers/IthacaPeer.h"
#include "support/fwk/BareApp.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

namespace {

using stationtest::WaitFor;

// The Ithaca driver runs against a peer on a pseudo-terminal and is judged by its calls, events,
// parameters, log lines and the tickets the peer received. Create returns without waiting for the
// printer, so each test sets up the peer and the parameters first where the start depends on them,
// and then waits for the state it needs. A confirmed number goes to the last ticket and to
// TICKET_PRINT_DONE, which the tests read back.
constexpr int32_t kIthacaOperating = 0x400002, kIthacaResetting = 0x400004, kIthacaPrinterError = 0x400080,
                  kIthacaPrinting = 0x400010;

// Field k takes texts[k - 1]; the blanks at fields 1 and 11 are then overwritten with the given
// number, and field 14 stays fixed.
ticket::TicketFields IthacaTicket(const std::string& number)
{
    ticket::TicketFields f;
    const char* texts[14] = {"", "CASHOUT", "SUB1", "SUB2", "10.00 EUR", "TEN", "VOID  DEMO  VOID", "2026-12-15", "12:30",
                             "42", "", "15 days", "M7", "123456789012345678"};
    for (int k = 1; k <= 14; ++k) f.Field(k) = texts[k - 1];
    f.Field(1) = f.Field(11) = number;
    return f;
}

// The driver is destroyed in the destructor body, while the peer, the pty and the file writer it
// works with still exist. Keep pty below printer, which it refers to, and scale at the top, so
// that the shortened waits hold for the driver's whole life.
class IthacaDriverTest : public ::testing::Test {
protected:
    IthacaDriverTest() { MyUtils::SetStatusFileWriter(&files); }
    ~IthacaDriverTest() override
    {
        ticketdrv::IthacaDestroy(driver);
        MyUtils::SetStatusFileWriter(nullptr);
    }
    std::string Param(const char* name)
    {
        wsfwk_sdl2::TAppParam* p = app.GetParam(name, 15);
        return p ? p->GetValue() : std::string();
    }
    void Create()
    {
        // The position in the list decides which event a code stands for, so the order must be
        // kept.
        ticketdrv::PrinterCodes codes{{kIthacaOperating, kIthacaResetting, 0x401001, kIthacaPrinterError, kIthacaPrinting, 0x400020}};
        driver = ticketdrv::IthacaCreate(pty.Path(), 0, codes);
        ASSERT_NE(driver, nullptr);
    }

    drvcommon::ScopedTimeScale scale{5};
    stationtest::BareApp app;
    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    stationtest::CapturedLog log;
    drvpeers::IthacaPeer printer;
    stationtest::PtyPeer pty{printer};
    ticketdrv::IthacaHandle driver = nullptr;
};

TEST_F(IthacaDriverTest, ATicketIsComposedSentAndConfirmedOncePerNumber)
{
    Create();
    ASSERT_EQ(events.WaitFor(kIthacaOperating).code, kIthacaOperating);
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::IthacaIsReady(driver); }));
    std::string version;
    ASSERT_EQ(ticketdrv::IthacaGetVersion(driver, version), 0);
    // The version is two raw bytes and not printable text, so it is compared with an explicit
    // length.
    EXPECT_EQ(version, std::string("\x01\x02", 2));
    EXPECT_EQ(log.Count("ITHACA:No unconfirmed tickets pending..."), 1);

    const std::string number = "123456789012345678";
    ASSERT_EQ(ticketdrv::IthacaPrint(driver, IthacaTicket(number)), 0);
    // Readiness has to drop as soon as the print is accepted, without waiting for the printer.
    EXPECT_FALSE(ticketdrv::IthacaIsReady(driver));
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::IthacaGetLastTicket(driver) == number; })) << "never confirmed";
    ASSERT_EQ(printer.Tickets().size(), 1u);
    const ticket::TicketFields f = IthacaTicket(number);
    // The expected bytes come from the codec with the same fields, so this checks that the
    // composed ticket arrives complete and unchanged; the layout itself is not under test here.
    EXPECT_EQ(printer.Tickets()[0], ithaca::Compose(ithaca::MakeLayout(true), f));
    EXPECT_EQ(Param("TICKET_PRINT_DONE"), number);
    // This call also clears the flag, so the wait for it further down can succeed only through the
    // second print.
    EXPECT_TRUE(ticketdrv::IthacaTakeTicketPrinted(driver));
    EXPECT_EQ(log.Count("ITHACA:Ticket **************5678 successfully printed."), 1);

    // The same number again: latched and cleared, not confirmed a second time.
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::IthacaIsReady(driver); }));
    // The first ticket may have caused clears already, so the second one is recognised by a rise
    // above this count.
    const int clears = printer.Clears();
    ASSERT_EQ(ticketdrv::IthacaPrint(driver, IthacaTicket(number)), 0);
    ASSERT_TRUE(WaitFor([&] { return printer.Tickets().size() == 2 && printer.Clears() > clears; }));
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::IthacaTakeTicketPrinted(driver); }));
    // The printed flag is raised for each print, but the log line is written once per number: two
    // tickets have gone out and the count is still 1.
    EXPECT_EQ(log.Count("successfully printed"), 1);
}

TEST_F(IthacaDriverTest, EveryResetChecksForALostTicket)
{
    // The tried number and the finished flag must be set before Create, because the check is part
    // of the reset during the start. DONE is not set here, so the number found in it later was
    // written by the driver.
    app.CreateParam("TICKET_PRINT_TRY", "222222222222222222", 8, "", "", true);
    printer.SetFinished(true);
    Create();
    ASSERT_EQ(events.WaitFor(kIthacaOperating).code, kIthacaOperating);
    EXPECT_EQ(ticketdrv::IthacaGetLastTicket(driver), "222222222222222222");
    EXPECT_EQ(Param("TICKET_PRINT_DONE"), "222222222222222222");
    EXPECT_EQ(log.Count("ITHACA:Seems that ticket **************2222 was printed OK."), 1);
    EXPECT_GE(printer.Clears(), 1);
}

TEST_F(IthacaDriverTest, AVersionThatNeverComesEndsInTheErrorState)
{
    printer.MuteVersion(true);
    Create();
    ASSERT_EQ(events.WaitFor(kIthacaPrinterError).code, kIthacaPrinterError) << "never gave up on the version";
    // The driver must not report itself as operating while the version is missing; giving up on it
    // leads to the error state instead.
    EXPECT_EQ(events.Count(kIthacaOperating), 0u);
    EXPECT_GE(log.Count("ITHACA:No unconfirmed tickets pending..."), 2) << "the check repeats every second";
    // Nothing is created anew here: the same driver has to find its way out of the error state
    // once the version is answered.
    printer.MuteVersion(false);
    ASSERT_EQ(events.WaitFor(kIthacaOperating).code, kIthacaOperating) << "the error probe never led back";
}

TEST_F(IthacaDriverTest, ASilentPrinterIsNotReady)
{
    Create();
    ASSERT_TRUE(WaitFor([&] { return ticketdrv::IthacaIsReady(driver); }));
    // The driver was ready a moment ago, so this shows that readiness depends on the printer's
    // continued answers and is not kept from the last good state.
    printer.Mute(true);
    ASSERT_TRUE(WaitFor([&] { return !ticketdrv::IthacaIsReady(driver); })) << "a silent printer still reads as ready";
}

} // namespace
