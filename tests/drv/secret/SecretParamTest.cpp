// A voucher's validation number in the secret parameters "TICKET_PRINT_TRY" and "TICKET_PRINT_DONE":
// a print through the printer driver leaves the number in the parameters (a reprint needs it) but
// no row in CONFIGURATION_LOG (the station's own record of its tickets stays out of it) and none in
// a parameter dump.
#include "db/TDBApplication.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "drv/link/DriverConfig.h"
#include "drv/ticket/TicketPrinter.h"
#include "fwk/core/TAppParam.h"
#include "support/db/TestDatabase.h"
#include "support/drv/DeviceSim.h"
#include "support/fwk/TempDir.h"
#include "support/fwk/WaitFor.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

namespace {

// A small database application and a simulated gen2 printer print one ticket, and the test then
// looks for its number in three places. SecretApp registers as a station, whose id selects the
// rows that Rows reads over a connection of its own. The number must reach CONFIGURATION but
// appear neither in CONFIGURATION_LOG nor in the output of Dump. The log is read only after both
// parameter rows have been seen in the table.
class SecretApp : public TDBApplication {
public:
    // A negative result from RegisterWithDB is a failure and any other value a success, which Init
    // reduces to -1 or 0.
    int32_t Init() override
    {
        CreateParam("MACAddress", "secret-mac", 1, "", "");
        CreateParam("realClientIP", "127.0.0.1", 1, "", "");
        CreateParam("ClientPort", "6666", 1, "", "");
        CreateParam("OldGamesDir", mOldGames.path(), 1, "", "");   // the printer's status files
        if (InitDB<TGameDBSrv>() != 0) return -1;
        return RegisterWithDB("TERMINAL", {"STANDALONE"}) >= 0 ? 0 : -1;
    }
    int32_t RunOnce() override { return 0; }
    int32_t DrawFrame() override { return 1; }

protected:
    void OnDBManagerCreated(TDBManager* manager) override
    {
        stationtest::PointAtTestDatabase(*manager);
        manager->connectWaitMs = 2000;
    }

private:
    stationtest::TempDir mOldGames{"secret-params"};
};

// Each call opens a new connection and a read-only, read-committed transaction, so a polling
// caller sees rows committed since its last look. The SQL needs exactly one placeholder, which is
// bound to the station. Columns are joined with a bar and a NULL becomes <null>, so one string
// compare covers a whole row.
std::vector<std::string> Rows(const std::string& sql, const std::string& station)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare(sql);
    st->Set(1, station);
    st->Execute();
    std::vector<std::string> rows;
    while (st->Fetch()) {
        std::string row;
        // IBPP counts columns from 1, and the bar goes in front of the second column onwards: a
        // name and a value give "name|value".
        for (int c = 1; c <= st->Columns(); ++c) {
            std::string v;
            if (st->IsNull(c)) v = "<null>";
            else st->Get(c, v);
            row += (c > 1 ? "|" : "") + v;
        }
        rows.push_back(row);
    }
    // The statement handle is released before its transaction is committed and the database
    // disconnected.
    st.clear();
    tr->Commit();
    db->Disconnect();
    return rows;
}

TEST(SecretParameters, APrintLeavesNoValidationNumberInTheChangeLogOrADump)
{
    stationtest::TestDatabase::Get();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    {
        // The inner block ends the lives of the application and the simulated devices before
        // SDL_QuitSubSystem runs below.
        SecretApp app;
        ASSERT_EQ(app.Init(), 0);
        const std::string station = app.GetAppId();
        stationtest::DeviceSim sim({{"printer", "gen2"}});
        ticketdrv::PrinterCodes codes;
        std::copy(drvcfg::kPrinterCodes.begin(), drvcfg::kPrinterCodes.end(), codes.code);
        ticketdrv::PrinterHandle h =
            ticketdrv::PrinterCreate(ticketdrv::PrinterModel::Gen2, sim.Path("printer"), 0, false, codes);
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(stationtest::WaitFor([&] { return ticketdrv::PrinterIsReady(h); }, 10000));
        // The leading zeros would be lost if the number were handled as an integer anywhere on its
        // way, and the compare with the stored rows would fail.
        const std::string number = "004711000012345678";
        ticket::TicketFields texts;
        texts.Field(1) = number;
        texts.Field(14) = number;
        ASSERT_EQ(ticketdrv::PrinterPrint(h, texts), 0);
        ASSERT_TRUE(stationtest::WaitFor([&] { return ticketdrv::PrinterTakeTicketPrinted(h); }, 10000));
        const std::string stored = "SELECT ATTR_NAME, ATTR_STRING_VALUE FROM CONFIGURATION WHERE CLIENT_IP = ? AND "
                                   "ATTR_NAME STARTING WITH 'TICKET_PRINT_' ORDER BY ATTR_NAME";
        // The rows are polled because they may arrive after the print is reported. DONE is
        // expected before TRY, as the query sorts by name. Without this wait an empty change log
        // could simply mean that nothing had been written yet.
        ASSERT_TRUE(stationtest::WaitFor(
            [&] {
                return Rows(stored, station) == std::vector<std::string>{"TICKET_PRINT_DONE|" + number,
                                                                        "TICKET_PRINT_TRY|" + number};
            },
            10000))
            << "the parameters keep the number";
        // The time column is reduced to a fixed word, so a row that does turn up reads the same on
        // each run. The message after the check takes log.front() only when the check fails, that
        // is, when there is a first row.
        const std::vector<std::string> log = Rows("SELECT ATTR_NAME, CHANGED_BY, OLD_VALUE, NEW_VALUE, "
                                                  "IIF(CHANGE_TIME IS NULL, 'no time', 'time') FROM CONFIGURATION_LOG "
                                                  "WHERE CLIENT_IP = ? AND ATTR_NAME STARTING WITH 'TICKET_PRINT_'",
                                                  station);
        // The try and the done are the station's own record of its tickets: out of the change log,
        // masked or not.
        EXPECT_TRUE(log.empty()) << log.front();
        EXPECT_TRUE(app.GetParam("TICKET_PRINT_TRY", 15)->IsSecret());
        testing::internal::CaptureStdout();
        app.Dump();
        const std::string dump = testing::internal::GetCapturedStdout();
        // Finding the parameter's name proves that the dump did list it; an empty dump would pass
        // the next check for the wrong reason.
        EXPECT_NE(dump.find("TICKET_PRINT_DONE"), std::string::npos);
        EXPECT_EQ(dump.find(number), std::string::npos) << "no number in a parameter dump";
        // The driver is destroyed while the application, whose parameters hold its ticket record,
        // is still open.
        ticketdrv::PrinterDestroy(h);
        app.CloseModules();
    }
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

} // namespace
