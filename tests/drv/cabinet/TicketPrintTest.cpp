// Tickets on device-sim's printers: the texts each model gets, the last ticket remembered (its
// barcode a secret never in the change log), the reprint marked as a duplicate, the value in words,
// the printer's state and its faults, a printer out of paper telling the player so.
#include "MoneyAcceptorFixture.h"
#include "drv/common/DriverClock.h"
#include "drv/ticket/codec/TicketFields.h"
#include "fwk/locks/TLocks.h"
#include "support/db/MeterRows.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"

namespace cabinettest {
namespace {

constexpr const char* kBarcode = "123456789012345678";

TCabinetMoneyAcceptor::TicketTexts SampleTicket(const std::string& number, const std::string& barcode,
                                               const std::string& title = "CASINO")
{
    return {number, title,  "Sub1",      "Sub2",    "CASHOUT_TICKET", "EUR 12.50", "TWELVE", "2026-12-15",
            "10:00",  "TID-7",  "30_days",  "M-42",    barcode,          "VOID_AFTER", "VALIDATION"};
}

class TicketPrintTest : public MoneyInTest {
protected:
    std::vector<std::string> ActionNames() const override
    {
        return {"TicketPrinterError_HeadIsUp", "TicketPrinterError_ChasisOpen", "TicketPrinterError_PaperNotLoaded",
                "TicketPrinterError_PaperJam"};
    }
    TCabinetMoneyAcceptor& LoadPrinter(int32_t type)
    {
        app->SetParam("TICKET_PORT", sim.Path(type == devices::DT_PRINTER_GEN2 ? "gen2" : "ithaca"));
        StoreType("TICKET_TYPE", type);
        TCabinetMoneyAcceptor& m = LoadModule();
        EXPECT_TRUE(stationtest::WaitFor([&] { return m.IsTicketPrinterReady(); }, 10000)) << "printer ready";
        return m;
    }
    // The tickets the printer printed from index from on, each as its texts (GEN2: the template and
    // copies first, then the data positions; Ithaca 950: the lines), once it printed count of them.
    std::vector<std::vector<std::string>> Jobs(const std::string& printer, size_t from = 0, size_t count = 0)
    {
        if (count) sim.WaitForReceived(printer, "TICKET ", count, from);
        std::vector<std::vector<std::string>> jobs;
        for (const std::string& line : sim.Received(printer, from)) {
            if (line.rfind("TICKET ", 0) != 0) continue;
            std::vector<std::string> texts;
            for (size_t at = 7;;) {
                const size_t bar = line.find('|', at);
                texts.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
                if (bar == std::string::npos) break;
                at = bar + 1;
            }
            jobs.push_back(texts);
        }
        return jobs;
    }
    int64_t Stored(const std::string& where)
    {
        IBPP::Database db = stationtest::TestDatabase::Get().Connect();
        return stationtest::QueryNumber(db, "SELECT COUNT(*) FROM " + where, kStation);
    }

    drvcommon::ScopedTimeScale scale{5};
    stationtest::DeviceSim sim{{"gen2", "gen2"}, {"ithaca", "ithaca950"}};
};

// Where the GEN2's cashable template puts the validation number, the title, the amount in words
// and the barcode.
constexpr size_t kGen2Number = 2, kGen2Title = 3, kGen2Words = 12, kGen2Barcode = 17;

TEST_F(TicketPrintTest, EachModelGetsItsTextsAndARealTicketIsRememberedWithItsBarcodeSecret)
{
    TCabinetMoneyAcceptor& m = LoadPrinter(devices::DT_PRINTER_GEN2);
    ASSERT_TRUE(m.PrintTicket(SampleTicket("000000000000001234", kBarcode), false));
    const auto gen2 = Jobs("gen2", 0, 1);
    ASSERT_EQ(gen2.size(), 1u);
    // The cashable template "9", one copy, its data positions: the amount and the type text in the
    // printer's order, the void-after caption before its value, the validation caption.
    EXPECT_EQ(gen2[0], (std::vector<std::string>{"9", "1", "000000000000001234", "CASINO", "Sub1", "Sub2", "CASHOUT_TICKET",
                                                 "VALIDATION", "000000000000001234", "2026-12-15", "10:00", "TID-7",
                                                 "TWELVE", "", "EUR 12.50", "VOID_AFTER 30_days", "M-42", kBarcode}));
    EXPECT_EQ(log.Count("Printing with GEN2 for Ticket: **************1234"), 1);
    EXPECT_EQ(log.Count(kBarcode), 0);
    // The thirteen texts in the database, read on a connection of the test's own; the barcode
    // never in the change log.
    EXPECT_EQ(Stored("CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME STARTING WITH 'TICKET_P_'"), 13);
    EXPECT_EQ(Stored(std::string("CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = 'TICKET_P_BARCODE' AND "
                                 "ATTR_STRING_VALUE = '") + kBarcode + "'"),
              1);
    EXPECT_EQ(Stored(std::string("CONFIGURATION_LOG WHERE CLIENT_IP = ? AND (NEW_VALUE CONTAINING '") + kBarcode +
                     "' OR OLD_VALUE CONTAINING '" + kBarcode + "' OR ATTR_NAME STARTING WITH 'TICKET_P_')"),
              0);
    EXPECT_TRUE(app->GetParam("TICKET_P_BARCODE", 15)->IsSecret());
    EXPECT_EQ(app->GetParam("TICKET_P_MAIN_TITLE", 15)->GetValue(), "CASINO");

    // The Ithaca gets fourteen texts, without the captions, in its cashable layout's lines.
    TCabinetMoneyAcceptor& ithaca = LoadPrinter(devices::DT_PRINTER_ITHACA950);
    ASSERT_TRUE(ithaca.PrintTicket(SampleTicket("000000000000005678", kBarcode), false));
    const auto jobs = Jobs("ithaca", 0, 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0], (std::vector<std::string>{"000000000000005678", "CASINO", "Sub1", "Sub2", "CASHOUT_TICKET",
                                                 "000000000000005678", "2026-12-15", "10:00", "TID-7", "TWELVE",
                                                 "EUR 12.50", "30_days", "M-42", kBarcode}));
}

TEST_F(TicketPrintTest, ARefusedOrTestTicketChangesNothingRemembered)
{
    TCabinetMoneyAcceptor& m = LoadPrinter(devices::DT_PRINTER_GEN2);
    app->SetParam("TICKET_P_MAIN_TITLE", "EARLIER");
    app->SetParam("TICKET_PRINT_TRY", "000000000000000077");
    // A barcode one character short: nothing printed, nothing stored.
    EXPECT_FALSE(m.PrintTicket(SampleTicket("000000000000001234", "12345678901234567", "NOT_STORED"), false));
    EXPECT_TRUE(Jobs("gen2").empty());
    // A test print is printed but not remembered.
    EXPECT_TRUE(m.PrintTicket(SampleTicket(ticket::kDemoNumber, kBarcode, "NOT_STORED"), true));
    EXPECT_EQ(Jobs("gen2", 0, 1).size(), 1u);
    EXPECT_EQ(app->GetParam("TICKET_P_MAIN_TITLE", 15)->GetValue(), "EARLIER");
    EXPECT_EQ(app->GetParam("TICKET_PRINT_TRY", 15)->GetValue(), "000000000000000077");
    EXPECT_EQ(Stored("CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_STRING_VALUE = 'NOT_STORED'"), 0);
    // No printer type: false, without a line.
    StoreType("TICKET_TYPE", 0);
    TCabinetMoneyAcceptor& none = LoadModule();
    EXPECT_FALSE(none.PrintTicket(SampleTicket("000000000000001234", kBarcode), false));
}

// A printed ticket whose texts the database refuses (a title that is no UTF-8) is not remembered,
// in the database or in the cache: the ticket remembered stays the one before, so a reprint in this
// run prints what a reprint after a restart prints.
TEST_F(TicketPrintTest, ATicketTheDatabaseRefusesLeavesTheOneRememberedBefore)
{
    TCabinetMoneyAcceptor& m = LoadPrinter(devices::DT_PRINTER_GEN2);
    ASSERT_TRUE(m.PrintTicket(SampleTicket("000000000000001111", kBarcode, "FIRST"), false));
    ASSERT_TRUE(stationtest::WaitFor([&] { return m.IsTicketPrinterReady(); }, 10000));
    ASSERT_TRUE(m.PrintTicket(SampleTicket("000000000000002222", kBarcode, "REFUSED \xff\xfe"), false))
        << "the printer takes it";
    EXPECT_EQ(log.Count("could not be remembered for a reprint; the database refused TICKET_P_MAIN_TITLE"), 1);
    EXPECT_EQ(app->GetParam("TICKET_P_MAIN_TITLE", 15)->GetValue(), "FIRST") << "the cache";
    // All the texts or none: the database holds the first ticket whole.
    EXPECT_EQ(Stored("CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_NAME = 'TICKET_P_MAIN_TITLE' AND "
                     "ATTR_STRING_VALUE = 'FIRST'"),
              1);
    EXPECT_EQ(Stored("CONFIGURATION WHERE CLIENT_IP = ? AND ATTR_STRING_VALUE STARTING WITH 'REFUSED'"), 0);
    ASSERT_TRUE(stationtest::WaitFor([&] { return m.IsTicketPrinterReady(); }, 10000));
    const size_t from = sim.Received("gen2").size();
    EXPECT_EQ(m.ReprintLastTicket(), 0);
    const auto jobs = Jobs("gen2", from, 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0][kGen2Title], "FIRST (DUPLICATE)");
}

TEST_F(TicketPrintTest, EveryReprintIsMarkedAsADuplicateOnce)
{
    TCabinetMoneyAcceptor& m = LoadPrinter(devices::DT_PRINTER_GEN2);
    const TCabinetMoneyAcceptor::TicketTexts t = SampleTicket("000000000000004321", kBarcode);
    for (const auto& [key, index] : std::vector<std::pair<std::string, size_t>>{
             {"TICKET_P_MAIN_TITLE", 1}, {"TICKET_P_SUB_TITLE1", 2}, {"TICKET_P_SUB_TITLE2", 3},
             {"TICKET_P_TYPE_TXT", 4}, {"TICKET_P_VAL_MONEY", 5}, {"TICKET_P_DATE", 7}, {"TICKET_P_TIME", 8},
             {"TICKET_P_ID", 9}, {"TICKET_P_VOID_AFTER", 10}, {"TICKET_P_MACHINE_ID", 11},
             {"TICKET_P_BARCODE", 12}, {"TICKET_P_VOID_AFTER_CAPTION", 13}, {"TICKET_P_VALIDATION_CAPTION", 14}})
        app->SetParam(key, t[index]);
    struct Case {
        const char* what;
        const char* tried;
        const char* done;
        const char* title;
        const char* value;
        int result;
        const char* printedTitle;   // null: nothing printed
    };
    const Case cases[] = {
        {"nothing tried yet", "", "", "CASINO", "EUR 12.50", -3, nullptr},
        {"a confirmed print", "000000000000004321", "000000000000004321", "CASINO", "EUR 12.50", 0,
         "CASINO (DUPLICATE)"},
        {"a print never confirmed", "000000000000004321", "000000000000000001", "CASINO", "USD 7.05", 0,
         "CASINO (DUPLICATE)"},
        {"a title already marked", "000000000000004321", "000000000000004321", "CASINO (DUPLICATE)", "EUR 0.00", 0,
         "CASINO (DUPLICATE)"},
        {"a malformed value", "000000000000004321", "000000000000004321", "CASINO", "12.50", 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->SetParam("TICKET_PRINT_TRY", c.tried);
        app->SetParam("TICKET_PRINT_DONE", c.done);
        app->SetParam("TICKET_P_MAIN_TITLE", c.title);
        app->SetParam("TICKET_P_VAL_MONEY", c.value);
        ASSERT_TRUE(stationtest::WaitFor([&] { return m.IsTicketPrinterReady(); }, 10000));
        const size_t from = sim.Received("gen2").size();
        EXPECT_EQ(m.ReprintLastTicket(), c.result);
        const auto jobs = Jobs("gen2", from, c.printedTitle ? 1 : 0);
        if (!c.printedTitle) {
            EXPECT_TRUE(jobs.empty());
            continue;
        }
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0][kGen2Number], c.tried);
        EXPECT_EQ(jobs[0][kGen2Title], c.printedTitle);
        EXPECT_EQ(jobs[0][kGen2Words], TCabinetMoneyAcceptor::TicketValueInWords(c.value));
        EXPECT_EQ(jobs[0][kGen2Barcode], kBarcode);
        EXPECT_EQ(app->GetParam("TICKET_P_MAIN_TITLE", 15)->GetValue(), c.printedTitle) << "remembered marked";
    }
    EXPECT_EQ(log.Count("reprint refused"), 1);
}

TEST(TicketWords, TheValueIsWrittenInWordsOrRefused)
{
    const std::pair<const char*, const char*> cases[] = {
        {"EUR 12.50", "TWELVE EURO AND FIFTY CENTS"},
        {"USD 7.05", "SEVEN DOLLARS AND FIVE CENTS"},
        {"GBP 1.00", "ONE POUNDS AND ZERO CENTS"},
        {"GPB 1.00", "ONE POUNDS AND ZERO CENTS"},
        {"$ 2.50", "TWO PESOS AND FIFTY CENTS"},
        {"EUR 0.00", "ZERO EURO AND ZERO CENTS"},
        {"CHF 3.10", "THREE CHF AND TEN CENTS"},
        {"", ""},
        {"EUR", ""},
        {"EUR 12", ""},
        {"EUR 12.5", ""},
        {"EUR12.50", ""},
        {"EUR 1x.00", ""},
        {"EUR  12.50", ""},
    };
    for (const auto& [value, words] : cases) EXPECT_EQ(TCabinetMoneyAcceptor::TicketValueInWords(value), words) << value;
}

TEST_F(TicketPrintTest, ThePrinterStateAndItsFaults)
{
    TCabinetMoneyAcceptor& none = LoadModule();
    EXPECT_TRUE(none.IsTicketPrinterReady());
    EXPECT_TRUE(none.IsTicketPaperLoaded());
    EXPECT_TRUE(none.TakeTicketPrinted());
    EXPECT_FALSE(none.IsTicketHeadUp() || none.IsTicketChassisOpen() || none.IsTicketPaperLow() ||
                 none.IsTicketPrinterBusy() || none.IsTicketPaperJam());
    EXPECT_EQ(none.GetLastTicket(), "NO_LAST_TICKET");

    TCabinetMoneyAcceptor& m = LoadPrinter(devices::DT_PRINTER_GEN2);
    // Head up and paper jammed: both said, the last one locked.
    sim.Command("state gen2 headup 1");
    sim.Command("state gen2 jam 1");
    ASSERT_TRUE(stationtest::WaitFor([&] { return m.IsTicketHeadUp() && m.IsTicketPaperJam(); }, 10000));
    EXPECT_EQ(Event(devices::kClassTicket | devices::kTicketError, 0), 1);
    EXPECT_EQ(m.GetTicketPrinterStatus(), " Head is up. Paper JAM.");
    EXPECT_EQ(actions->DrainNames(),
              (std::vector<std::string>{"TicketPrinterError_HeadIsUp", "TicketPrinterError_PaperJam"}));
    EXPECT_TRUE(Locks().IsLocked(12004));
    EXPECT_FALSE(Locks().IsLocked(12001));
    EXPECT_EQ(log.Count("TICKET: Printer ERROR: Head is up. Paper JAM."), 1);
    sim.Command("state gen2 headup 0");
    sim.Command("state gen2 jam 0");
    // Busy with a ticket: the status text asks to take it.
    sim.Command("state gen2 busy 1");
    ASSERT_TRUE(stationtest::WaitFor([&] { return m.IsTicketPrinterBusy(); }, 10000));
    EXPECT_EQ(m.GetPrinterStatusText(), "Take ticket");
    sim.Command("state gen2 busy 0");
    sim.Command("state gen2 paperlow 1");
    ASSERT_TRUE(stationtest::WaitFor([&] { return m.IsTicketPaperLow() && !m.IsTicketPrinterBusy(); }, 10000));
    EXPECT_EQ(Event(devices::kClassTicket | devices::kTicketOperating, 0), 1);
    EXPECT_EQ(m.GetPrinterStatusText(), "Paper low");
    EXPECT_FALSE(Locks().IsLocked(12004));
}

// A printer out of paper cannot print the ticket of a cash-out: the driver reports it as a printer
// error, and the station's lock says why in the player's lock box (the printer, its paper) until
// the paper is back.
TEST_F(TicketPrintTest, APrinterOutOfPaperLocksTheStationSayingWhyUntilThePaperIsBack)
{
    const int32_t kError = devices::kClassTicket | devices::kTicketError;
    const int32_t kOperating = devices::kClassTicket | devices::kTicketOperating;
    for (const auto& [type, name] : {std::pair{devices::DT_PRINTER_GEN2, "gen2"},
                                     std::pair{devices::DT_PRINTER_ITHACA950, "ithaca"}}) {
        SCOPED_TRACE(name);
        TCabinetMoneyAcceptor& m = LoadPrinter(type);
        size_t delivered = events.Events().size();
        // Hands the printer's events to the module, as the main loop does.
        const auto deliver = [&] {
            const auto all = events.Events();
            for (; delivered < all.size(); ++delivered)
                if ((all[delivered].code & devices::kClassTicket) != 0)
                    Event(all[delivered].code, all[delivered].data1, all[delivered].data2);
        };
        const size_t errors = events.Count(kError);
        sim.Command(std::string("state ") + name + " paperout 1");
        ASSERT_TRUE(stationtest::WaitFor([&] { return !m.IsTicketPaperLoaded(); }, 10000)) << "the paper went";
        // The driver gives a printer a few seconds to work again before it reports it (the
        // station's clock is the test's).
        ASSERT_TRUE(stationtest::WaitFor([&] {
            clock.Advance(500);
            return events.Count(kError) > errors;
        }, 10000)) << "the printer out of paper was not reported";
        deliver();
        EXPECT_FALSE(m.IsTicketPaperLoaded());
        EXPECT_TRUE(Locks().IsLocked(12003));
        const TLockEntry top = Locks().GetLockEntry(Locks().GetTopLockId());
        EXPECT_EQ(top.description, "Paper not loaded");
        EXPECT_EQ(top.message, "Paper isn't loaded in the ticket printer") << "what the player's lock box says";

        const size_t operating = events.Count(kOperating);
        sim.Command(std::string("state ") + name + " paperout 0");
        ASSERT_TRUE(stationtest::WaitFor([&] { return events.Count(kOperating) > operating; }, 10000))
            << "the printer with paper again was not reported";
        deliver();
        EXPECT_FALSE(Locks().IsLocked(12003)) << "the paper is back";
        actions->Drain();
    }
}

} // namespace
} // namespace cabinettest
