/*
 * Builds a station application on the test database for each test and takes it down again.
 * Settings go in through the application's own parameters and are flushed to the database, while
 * conversion rows are seeded and read back on separate connections, so a test compares what was
 * really committed. No main loop runs here: queued and deferred work moves only when a test calls
 * Pass or PassUntil.
 */
#include "CoinsFixture.h"

#include "db/TGameDBSrv.h"
#include "fwk/core/TAppParam.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TPanelBase.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"

#include <cstdlib>

namespace coinstest {

// Each position is an index into 51 characters that start as 'n': {2, 5} gives "nnynny" followed
// by 45 more 'n'. Positions must lie in 0 to 50, since the index is not checked.
std::string Rights(std::initializer_list<int> granted)
{
    std::string text(51, 'n');
    for (int p : granted)
        text[static_cast<size_t>(p)] = 'y';
    return text;
}

// Both bounds are inclusive, and a range without rows gives an empty vector.
std::vector<StoredRow> StoredRows(int first, int last)
{
    IBPP::Database db = stationtest::TestDatabase::Get().Connect();
    // Read committed shows only what other connections have already committed, so a store still
    // queued in the application is not seen.
    IBPP::Transaction tr = IBPP::TransactionFactory(db, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(db, tr);
    st->Prepare("SELECT MON_C_ID, MON_C_COEFFICIENT, MON_DESCRIPTION, MON_VALUE, MON_CURRENCY, MON_CREDIT_TYPE "
                "FROM MONETARY_CONVERSION WHERE MON_C_ID >= ? AND MON_C_ID <= ? ORDER BY MON_C_ID");
    st->Set(1, first);
    st->Set(2, last);
    st->Execute();
    std::vector<StoredRow> rows;
    while (st->Fetch()) {
        StoredRow row;
        st->Get(1, row.id);
        st->Get(2, row.coefficient);
        // A NULL column leaves the field at its StoredRow default, an empty text or 0.
        if (!st->IsNull(3))
            st->Get(3, row.description);
        if (!st->IsNull(4))
            st->Get(4, row.value);
        if (!st->IsNull(5))
            st->Get(5, row.currency);
        if (!st->IsNull(6))
            st->Get(6, row.creditType);
        rows.push_back(row);
    }
    // The statement is released before its transaction ends.
    st.clear();
    tr->Commit();
    return rows;
}





void CoinsTest::SetUpStation(bool withAcceptor)
{
    // The skip leaves before anything is created, yet gtest still runs TearDown, hence the null
    // checks there.
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
    stationtest::TestDatabase::Get();
    log = std::make_unique<stationtest::CapturedLog>();
    ASSERT_TRUE(screen.Open(1280, 1024));
    app = std::make_unique<CoinsStation>();
    ASSERT_EQ(app->Init(), 0);
    app->CreateParam("FONT_SZ_MSG_BOX", "25", 1, "", "");
    app->CreateParam("ScreenW", "1280", 1, "", "");
    app->CreateParam("BILL_CURRENCY", "EUR", 1, "", "");
    client = new stationtest::TestGameClient();
    client->Register(app.get(), "GameClient1", nullptr);
    client->GetLocks().AddLock(20, TAnyGameClient::LOCK_RESTART_REQUIRED, TLocks::ADD_REPLACE,
                               "Restart required lock", 342, "Restart required");
    app->client = client;
    auto* hid = new stationtest::RecordingHumanInputDevices();
    hid->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
    auto* devices = new stationtest::RecordingSystemDevices();
    devices->Register(app.get(), TSystemDevices::ModuleName, nullptr);
    int start = 1;
    counters = new TCounterSystem();
    ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
    keys = new TAdminKeySystem();
    ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
    keys->Enable();
    if (withAcceptor) {
        acceptor = new ScriptedMoneyAcceptor();
        acceptor->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
    }
    // Comes last because storing a setting needs the initialised application and its database
    // manager.
    Denomination(1, 100);
}

// The modules are unregistered while the application that owns them still exists; the log goes
// last, so it outlives the shutdown.
void CoinsTest::TearDown()
{
    TPanelBase::ResetShared();
    if (keys != nullptr)
        keys->Unregister();
    if (counters != nullptr)
        counters->Unregister();
    if (app)
        app->CloseModules();
    app.reset();
    screen.Close();
    log.reset();
}

// Posted actions are handed over before the queues run, so they are executed in the same pass.
void CoinsTest::Pass()
{
    app->ExecuteDeferredMethods();
    app->ExecuteDeferredDrawMethods(nullptr);
    app->ProcessPostedActions();
    app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
}

// The condition is tested after a pass, so at least one pass runs even if it already holds.
bool CoinsTest::PassUntil(const std::function<bool()>& condition)
{
    return stationtest::WaitFor([&] {
        Pass();
        return condition();
    });
}

void CoinsTest::StoreSetting(const std::string& name, const std::string& value)
{
    // An existing parameter may come back with its old value, so SetValue follows in either case.
    wsfwk_sdl2::TAppParam* p = app->GetOrSet(name, value, name, "", 15 | (2 << 4), true);
    ASSERT_NE(p, nullptr);
    p->SetValue(value);
    p->Save(6);
    Flush();
}

void CoinsTest::Flush()
{
    app->TParamMan::Poll();
    // The job itself does nothing; waiting for it is the point, as it relies on stores queued
    // earlier being done first.
    app->GetDBManager()->ExecuteSync<TGameDBSrv, int>([](TGameDBSrv*, auto&, auto&) { return 0; }, 0);
}

void CoinsTest::Denomination(int64_t money, int64_t credits)
{
    StoreSetting("BILL_CURRENCY_TO_CREDIT", std::to_string(money));
    StoreSetting("BILL_CREDIT_TO_CURRENCY", std::to_string(credits));
}

void CoinsTest::SeedCoinRows(std::initializer_list<int> ids)
{
    // Clears the whole range, so ids should lie in 3000 to 3999 to be reseeded without duplicates;
    // an empty list only clears.
    stationtest::ExecuteOnOwnConnection("DELETE FROM MONETARY_CONVERSION WHERE MON_C_ID >= 3000 AND MON_C_ID <= 3999");
    for (int id : ids)
        stationtest::ExecuteOnOwnConnection("INSERT INTO MONETARY_CONVERSION (MON_C_ID, MON_C_COEFFICIENT, MON_DESCRIPTION, MON_VALUE, "
               "MON_CURRENCY, MON_CREDIT_TYPE) VALUES (" +
               std::to_string(id) + ", 1, 'seed', 1, 'OLD', 11)");
}

} // namespace coinstest
