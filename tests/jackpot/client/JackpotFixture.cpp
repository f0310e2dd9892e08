/*
 * Builds a station on the test database and puts scripted answers in place of the three jackpot
 * procedures. The constructor swaps the procedures once per process, assembles the application and
 * its modules, then clears what earlier tests left in the shared tables. Script queues rows in
 * J_TEST_SCRIPT, the procedures consume them and log to J_TEST_CALLS, and Calls reads that log
 * back. Calls the client defers run when a test goes through Pump or Settle, so one of them has to
 * come before a check on an asynchronous result. Parameters and answers that the load should see
 * must be set before MakeClient.
 */
#include "JackpotFixture.h"

#include "support/game/RecordingKeyModules.h"

#include <mutex>

#include <gtest/gtest.h>

#include "db/TGameDBSrv.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"

namespace jackpottest {
namespace {

// The round automaton stand-in: the client only needs it to exist.
class RoundStandIn : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

void RunDdl(IBPP::Database& db, const std::string& sql)
{
    // Each statement commits in a transaction of its own, because the procedures altered later
    // refer to the tables and the sequence, which Firebird makes usable at commit.
    IBPP::Transaction tr = IBPP::TransactionFactory(db);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Execute(sql);
    tr->Commit();
}

// The scripted procedures: each logs its call and answers the next queued row of its name (a row
// with a null result answers no row); without one, J_BET and J_ADD_TO_POT answer 0 and J_GAMBLE
// "no prize".
void ScriptProcedures()
{
    // Many stations share one process and one database, and a second CREATE TABLE would fail. If a
    // statement throws, the flag stays unset and the next station starts again from the first
    // statement.
    static std::once_flag once;
    std::call_once(once, [] {
        IBPP::Database db = stationtest::TestDatabase::Get().Connect();
        RunDdl(db, "CREATE TABLE J_TEST_SCRIPT (SEQ INTEGER NOT NULL PRIMARY KEY, PROC VARCHAR(32), RES_RESULT "
                   "INTEGER, RES_CAPTION VARCHAR(128), RES_WIN_CENTS BIGINT)");
        RunDdl(db, "CREATE TABLE J_TEST_CALLS (SEQ INTEGER, PROC VARCHAR(32), ARGS VARCHAR(256))");
        RunDdl(db, "CREATE SEQUENCE J_TEST_SEQ");
        // Shared body that relies on S, W, P and DEF being declared by the procedure around it. S
        // stays null when no row matches, which selects the default. A row taken is deleted, so
        // with J_BET rows 1 and 3 queued the calls answer 1, then 3, then 0 with 'OK'.
        const std::string pick =
            "  SELECT FIRST 1 SEQ, RES_RESULT, RES_CAPTION, RES_WIN_CENTS FROM J_TEST_SCRIPT WHERE PROC = :P ORDER "
            "BY SEQ INTO :S, :RES_RESULT, :RES_CAPTION, :W;\n"
            "  IF (S IS NULL) THEN BEGIN RES_RESULT = 0; RES_CAPTION = DEF; W = 0; END\n"
            "  ELSE DELETE FROM J_TEST_SCRIPT WHERE SEQ = :S;\n";
        // ALTER needs the procedure to exist already. Log and script changes belong to the
        // caller's transaction: a rollback removes the log row and puts the scripted answer back.
        // Arguments 'LEVEL1', 'A' and 500 are logged as "LEVEL1 A 500"; one null argument makes
        // the whole text null.
        RunDdl(db, "ALTER PROCEDURE J_BET (JACKPOT_ID VARCHAR(64), CLIENT_IP VARCHAR(64), BET_CENTS BIGINT)\n"
                   "RETURNS (RES_RESULT INTEGER, RES_CAPTION VARCHAR(128))\nAS\n"
                   "DECLARE S INTEGER; DECLARE W BIGINT; DECLARE P VARCHAR(32) = 'J_BET'; DECLARE DEF VARCHAR(32) = 'OK';\n"
                   "BEGIN\n"
                   "  INSERT INTO J_TEST_CALLS VALUES (NEXT VALUE FOR J_TEST_SEQ, 'J_BET', :JACKPOT_ID || ' ' || "
                   ":CLIENT_IP || ' ' || :BET_CENTS);\n" +
                       pick + "  IF (RES_RESULT IS NOT NULL) THEN SUSPEND;\nEND");
        // The one procedure that hands W on as a win; the other two read it and drop it, so a
        // scripted winCents has no effect there.
        RunDdl(db, "ALTER PROCEDURE J_GAMBLE (JACKPOT_ID VARCHAR(64), CLIENT_IP VARCHAR(64), WIN_FLAG SMALLINT, BET "
                   "BIGINT)\nRETURNS (RES_RESULT INTEGER, RES_CAPTION VARCHAR(128), RES_WIN_CENTS BIGINT)\nAS\n"
                   "DECLARE S INTEGER; DECLARE W BIGINT; DECLARE P VARCHAR(32) = 'J_GAMBLE'; DECLARE DEF VARCHAR(32) = "
                   "'No prize';\nBEGIN\n"
                   "  INSERT INTO J_TEST_CALLS VALUES (NEXT VALUE FOR J_TEST_SEQ, 'J_GAMBLE', :JACKPOT_ID || ' ' || "
                   ":CLIENT_IP || ' ' || :WIN_FLAG || ' ' || :BET);\n" +
                       pick + "  RES_WIN_CENTS = W;\n  IF (RES_RESULT IS NOT NULL) THEN SUSPEND;\nEND");
        RunDdl(db, "ALTER PROCEDURE J_ADD_TO_POT (JACKPOT_ID VARCHAR(64), POT_CENTS BIGINT, RELOAD_CENTS BIGINT)\n"
                   "RETURNS (RES_RESULT INTEGER, RES_CAPTION VARCHAR(128))\nAS\n"
                   "DECLARE S INTEGER; DECLARE W BIGINT; DECLARE P VARCHAR(32) = 'J_ADD_TO_POT'; DECLARE DEF "
                   "VARCHAR(32) = 'OK';\nBEGIN\n"
                   "  INSERT INTO J_TEST_CALLS VALUES (NEXT VALUE FOR J_TEST_SEQ, 'J_ADD_TO_POT', :JACKPOT_ID || ' ' "
                   "|| :POT_CENTS || ' ' || :RELOAD_CENTS);\n" +
                       pick + "  IF (RES_RESULT IS NOT NULL) THEN SUSPEND;\nEND");
    });
}

} // namespace

Station::Station()
{
    ScriptProcedures();
    mApp = new stationtest::GameTestApp();
    mApp->SetAppId("TERMINAL_1");
    mApp->SetParam("SYSTEM_CURRENCY_DECIMAL_PLACES", "2");
    mApp->SetParam("BILL_CURRENCY", "EUR");
    mDatabase = mApp->AddDBManager();
    mClient = new stationtest::TestGameClient();
    mClient->Register(mApp, "GameClient1", nullptr);
    mClient->Load(nullptr);
    mClient->SetCoefficients(1, 1);   // a credit is worth 100 cents
    mKeys = new stationtest::RecordingAdminKeyAccess();
    mKeys->Register(mApp, "AdminKeySystem1", nullptr);
    (new RoundStandIn())->Register(mApp, "GameSA1", nullptr);
    mBets = new TBets();
    mBets->Register(mApp, "Bets1", nullptr);
    mBets->Load(nullptr);
    TBetStake& stake = *mBets->GetCurrentStake();
    stake.Clear();
    stake.playboardMax = 0;
    stake.maxBetsCount = 0;
    stake.maxWin = 0;
    // Clearing here rather than in the destructor also covers a test that stopped halfway, and it
    // happens before a client can load old parameters.
    mDatabase->ExecuteSync<TGameDBSrv, int>(
        [](TGameDBSrv* p, auto& st, auto&) {
            st->Execute("DELETE FROM J_TEST_SCRIPT");
            st->Execute("DELETE FROM J_TEST_CALLS");
            p->DeleteParamsLike("J_LEVEL%");
            p->DeleteParam("JACKPOT_ENABLE");
            p->DeleteParam("JACKPOT_MIN_BET_CENTS");
            p->DeleteParam("RARAVIZE_NAME");
            return 0;
        },
        -1);
}

// The modules were registered with the application, so the station deletes the application alone
// and not the modules one by one.
Station::~Station() { delete mApp; }

// With load false the caller can still change the client before its Load, as the remote tests do
// with the ping. Each call makes a new client under the same name, so a test that needs several
// unregisters the former one first.
TJackpotClient& Station::MakeClient(bool load)
{
    mJackpot = new TJackpotClient();
    mJackpot->SetMasterView(mMaster);
    // The lambda holds this station, so the client must not ping after the station is gone.
    mJackpot->SetPing([this](const std::string&, unsigned) {
        ++mPings;
        return std::string();
    });
    mJackpot->SetPingPauseMs(0);
    mJackpot->Register(mApp, "JackpotClient1", nullptr);
    if (load) {
        // EXPECT and not ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_EQ(mJackpot->Load(nullptr), 0);
        // The parameters come back from the jackpot database after the load.
        if (mJackpot->GetJackpotDBManager() != nullptr) {
            EXPECT_TRUE(Settle([this] { return mJackpot->AreParamsLoaded(); })) << "the jackpot parameters";
        }
    }
    return *mJackpot;
}

void Station::SetJackpotParam(const std::string& name, const std::string& value)
{
    // This writes through the station's own manager, so a client pointed at a second database does
    // not see it.
    mDatabase->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, auto&, auto&) {
            p->DeleteParam(name);
            if (!value.empty())
                p->_SetParam("GLOBAL", "test", name, value, name, "", 11, false);
            return 0;
        },
        -1);
}

std::string Station::JackpotParam(const std::string& name)
{
    return mDatabase->ExecuteSync<TGameDBSrv, std::string>(
        [&](TGameDBSrv* p, auto&, auto&) { return p->GetParamString("GLOBAL", name); }, std::string("?"));
}

void Station::Script(const std::string& procedure, const Scripted& answer)
{
    mDatabase->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv*, auto& st, auto&) {
            // Numbers run across all procedures and restart at 1 once the table is empty; just
            // their order matters, as each procedure filters by its own name.
            st->Prepare("INSERT INTO J_TEST_SCRIPT VALUES ((SELECT COALESCE(MAX(SEQ), 0) + 1 FROM J_TEST_SCRIPT), ?, "
                        "?, ?, ?)");
            st->Set(1, procedure);
            // Tested before the cast, which would turn INT64_MIN into 0, the ordinary success
            // answer.
            if (answer.result == Scripted::kNoRow)
                st->SetNull(2);
            else
                st->Set(2, static_cast<int32_t>(answer.result));
            st->Set(3, answer.caption);
            st->Set(4, answer.winCents);
            st->Execute();
            return 0;
        },
        -1);
}

std::vector<std::string> Station::Calls(const std::string& procedure)
{
    return mDatabase->ExecuteSync<TGameDBSrv, std::vector<std::string>>(
        [&](TGameDBSrv*, auto& st, auto&) {
            std::vector<std::string> out;
            st->Prepare("SELECT ARGS FROM J_TEST_CALLS WHERE PROC = ? ORDER BY SEQ");
            st->Set(1, procedure);
            st->Execute();
            while (st->Fetch()) {
                std::string args;
                st->Get(1, args);
                out.push_back(args);
            }
            return out;
        },
        std::vector<std::string>{});
}

void Station::Pump()
{
    // Timed tasks go first, so that calls they defer still run in the same Pump.
    mApp->ProcessTask(0);
    mApp->ExecuteDeferredMethods();
}

bool Station::Settle(const std::function<bool()>& condition)
{
    // Timed tasks are not run here: a test waiting for a retry advances the clock and calls Pump
    // before it settles.
    return stationtest::WaitFor([&] {
        mApp->ExecuteDeferredMethods();
        return condition();
    });
}

} // namespace jackpottest
