// Commands of the database's command queue reach the running station: a row that a registered
// back-office program leaves for the station runs once, through the station's own command
// handling, and a row of an unknown sender does not run.
#include "StationFixture.h"
#include "support/fwk/WaitFor.h"

#include "support/db/TestDatabase.h"

#include "app/TMenuGUI.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace stationapp {
namespace {

void Sql(const std::string& sql, const std::vector<std::string>& texts = {})
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amWrite, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare(sql);
    for (size_t i = 0; i < texts.size(); ++i)
        st->Set(static_cast<int>(i + 1), texts[i]);
    st->Execute();
    st.clear();
    tr->Commit();
}

int64_t Count(const std::string& sql, const std::string& text)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare(sql);
    st->Set(1, text);
    st->Execute();
    int64_t n = -1;
    if (st->Fetch())
        st->Get(1, n);
    st.clear();
    tr->Commit();
    return n;
}

class StationCommandQueue : public StationFixture {
protected:
    // Runs main-loop passes until the line is logged (bounded).
    bool PassUntilLogged(const std::string& line)
    {
        return stationtest::WaitFor([&] {
            app->ExecuteDeferredMethods();
            Pass();
            return app->LogHas(line);
        });
    }
    int Times(const std::string& line)
    {
        int n = 0;
        for (const std::string& l : app->Lines())
            n += l.find(line) != std::string::npos;
        return n;
    }
};

TEST_F(StationCommandQueue, ARowFromARegisteredSenderRunsOnce)
{
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    const std::string own = app->GetAppId();
    ASSERT_FALSE(own.empty());
    Sql("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) "
        "VALUES ('BACKOFFICE_7', 'BACKOFFICE', 'bo7') MATCHING (INSTANCE_ID)");
    // The wheel registry is a stand-in here: the station has no wheel link, which the command's
    // log line says.
    Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1) VALUES ('STRANGER_1', ?, 'LOCK', NULL)",
        {own});
    Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1) VALUES ('BACKOFFICE_7', ?, "
        "'MOTOR_SPEED', 70000)",
        {own});
    const std::string ran = "MOTOR_SPEED_70000 signal not sent to wheelhost (code -1).";
    ASSERT_TRUE(PassUntilLogged(ran));
    EXPECT_TRUE(app->LogHas("Refused command")) << "the unknown sender's row";
    // Another command wakes the queue again: the first one does not run a second time.
    Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1) VALUES ('BACKOFFICE_7', ?, "
        "'MOTOR_SPEED', 1)",
        {own});
    ASSERT_TRUE(PassUntilLogged("MOTOR_SPEED_1 signal not sent"));
    EXPECT_EQ(Times(ran), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM COMMAND_EXECUTIONS E JOIN COMMAND_QUEUE Q ON Q.CMD_ID = E.CMD_ID "
                    "WHERE Q.CMD_FROM = 'BACKOFFICE_7' AND E.CLIENT_IP = ?",
                    own),
              2);
    CloseStation();
}

TEST_F(StationCommandQueue, APayinWithoutALoadedLedgerIsRefusedAndBooksNothing)
{
    // The stand-in roster has no ledger behind its game client, as a station whose system load
    // stopped early: the pay-in is refused with its sender and amount, nothing is booked, and
    // the station runs on and takes the next command.
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    const std::string own = app->GetAppId();
    Sql("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) "
        "VALUES ('BACKOFFICE_7', 'BACKOFFICE', 'bo7') MATCHING (INSTANCE_ID)");
    Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1, CMD_PARAM2) VALUES ('BACKOFFICE_7', ?, "
        "'PAYIN', 2500, '1002')",
        {own});
    ASSERT_TRUE(PassUntilLogged("PAYIN of 2500 cents from 'BACKOFFICE_7' refused: the station's ledger is not loaded"));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ?", own), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM CREDIT_TRANSFERS WHERE TO_IP = ?", own), 0);
    Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1) VALUES ('BACKOFFICE_7', ?, "
        "'MOTOR_SPEED', 5)",
        {own});
    EXPECT_TRUE(PassUntilLogged("MOTOR_SPEED_5 signal not sent"));
    CloseStation();
}

// The simulated back office as a person runs it, on this test's database: its row reaches the
// running station's menu GUI once, and the PIN never reaches the station's log. (The station is
// built here without the operator menu's layer, so the GUI says it has no PIN dialog to open.)
TEST_F(StationCommandQueue, TheBackOfficeToolsRowReachesTheMenuOnce)
{
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    const std::string own = app->GetAppId();
    auto* gui = dynamic_cast<TMenuGUI*>(app->GetGui());
    ASSERT_NE(gui, nullptr);
    Sql("UPDATE OR INSERT INTO INSTANCES (INSTANCE_ID, INSTANCE_TYPE, INSTANCE_MAC_ADDRESS) "
        "VALUES ('BACKOFFICE_1', 'BACKOFFICE', 'bo1') MATCHING (INSTANCE_ID)");

    const stationtest::TestDatabase& db = stationtest::TestDatabase::Get();
    const std::string path = db.Path();
    const size_t slash = path.rfind('/');
    ASSERT_NE(slash, std::string::npos);
    std::string name = path.substr(slash + 1);
    ASSERT_EQ(name.substr(name.size() - 4), ".fdb");
    name.resize(name.size() - 4);
    const std::string command = "STATION_DEMO_DB_DIR='" + path.substr(0, slash) + "' /usr/bin/python3 '" +
                                STATION_SOURCE_PATH "/tools/backoffice/backoffice.py' --db '" + name +
                                "' open-menu --pin 2468 --station '" + own + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::string asked = "Operator menu behind a PIN requested by 'BACKOFFICE_1'";
    ASSERT_TRUE(PassUntilLogged(asked));
    EXPECT_TRUE(app->LogHas("Operator menu: no PIN dialog yet, request dropped"));
    // Another row wakes the queue: the PIN request does not run again.
    Sql("INSERT INTO COMMAND_QUEUE (CMD_FROM, CMD_FOR, CMD_NAME, CMD_PARAM1) VALUES ('BACKOFFICE_1', ?, "
        "'MOTOR_SPEED', 3)",
        {own});
    ASSERT_TRUE(PassUntilLogged("MOTOR_SPEED_3 signal not sent"));
    EXPECT_EQ(Times(asked), 1);
    EXPECT_EQ(Times("no PIN dialog yet"), 1);
    for (const std::string& line : app->Lines())
        EXPECT_EQ(line.find("2468"), std::string::npos) << line;
    CloseStation();
}

} // namespace
} // namespace stationapp
