/*
 * Builds a station in an application of its own for each test and reads back what the ledger did.
 * SetUp names the station and calls Build, which registers the neighbours before the ledger is
 * loaded; Restart and RestartAs pass through Shutdown and Build again, keeping or wiping the rows.
 * Tests change data through the DB manager, while meters, transfers and money are read over the
 * separate connection check, so only committed work shows. Watched actions gather in mSeen until
 * Drain hands them over.
 */
#include "LedgerFixture.h"

#include <ostream>

#include "db/ILangMessageSource.h"
#include "fwk/app/TAppModule.h"
#include "game/master/TRNGManager.h"

namespace ledgertest {
namespace {

// "LangMessages1" as the ledger needs it: every text is its default.
class DefaultMessages : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

} // namespace

// Build hands this list to the action log, so an action a test wants to find in the result of
// Drain must be named here.
const std::vector<std::string> LedgerTest::kWatched = {
    "OnPayinEnable",        "OnPayinDisable",
    "OnPayoutEnable",       "OnPayoutDisable",
    "ClientLockDisablePay", "VirtualCreditSelectShow",
    "OnErrorPayIN",         "OnPayInCompleted",
    "OnErrorPayOUT",        "OnPayOutCompleted",
    "OnAllCreditPayOUT",
    "MessageCannotHandpayRestricted",
    "MessageCannotPayoutZero",
};

// Lets GoogleTest print a readable row when a comparison fails; it has to stand in the namespace
// of Transfer to be found.
std::ostream& operator<<(std::ostream& out, const Transfer& t)
{
    return out << "{" << t.reason << ", " << t.from << " -> " << t.to << ", " << t.value << ", type " << t.type << "}";
}

std::ostream& operator<<(std::ostream& out, const Money& m)
{
    return out << "{" << m.moneyType << " " << m.direction << " " << m.credits << (m.confirmed ? " confirmed" : " pending")
               << "}";
}

void LedgerTest::SetUp()
{
    // Set before Build, so that the modules see the manual clock from their first moment.
    MyUtils::SetTimeSource(&clock);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    mStation = std::string("L_") + info->test_suite_name() + "_" + info->name();
    for (char& c : mStation)
        if (c == '/') c = '_';
    // The end of the name is kept because the test's own name stands there: of 70 characters the
    // first 10 are dropped.
    if (mStation.size() > 60) mStation = mStation.substr(mStation.size() - 60);
    mBase = mStation;
    Build(true);
}

void LedgerTest::Shutdown()
{
    // The log was made on the application, so it goes before it.
    mActions.reset();
    mSeen.clear();
    if (app) {
        // The modules that wait for their database work go before the DB manager.
        for (const char* name : {"RNGManager1", TCounterSystem::ModuleName})
            if (wsfwk_sdl2::TAppModule* module = app->FindModule(name)) module->Unregister();
    }
    counters = nullptr;
    rng = nullptr;
    app.reset();   // unloads and deletes the other modules (the client with the ledger)
}

void LedgerTest::RestartAs(const std::string& suffix)
{
    // Starts from mBase and not from the current name, so repeated calls do not pile up suffixes.
    // The base is cut to keep the suffix whole within 60 characters: "mv1" leaves 56 for the base,
    // then the underscore and 3. A suffix must stay below 60 characters, or the unsigned
    // subtraction wraps.
    mStation = mBase.substr(0, 60 - suffix.size() - 1) + "_" + suffix;
    Shutdown();
    Build(true);
}

void LedgerTest::Restart()
{
    Shutdown();
    // Without the wipe the new ledger finds the balances, records and parameters the old one left.
    Build(false);
}

void LedgerTest::Build(bool wipe)
{
    app = std::make_unique<stationtest::GameTestApp>();
    app->SetAppId(mStation);
    stationtest::ManagerOptions options;
    options.load = false;
    // Not loaded by MakeManager, since it has to be registered with the application first. The
    // release passes ownership to the application, and manager stays a plain pointer to it.
    manager = stationtest::MakeManager(options).release();
    manager->retryPause = [] { return 1u; };
    manager->Register(app.get(), "DBManager1", nullptr, 100);
    ASSERT_EQ(manager->Load(nullptr), 0);
    // Opened once and kept over restarts; TearDown closes it.
    if (!check) check = stationtest::TestDatabase::Get().Connect();
    if (wipe) {
        // Every run of the test starts from nothing.
        stationtest::ExecuteRetried(check, "DELETE FROM DIGITAL_COUNTERS WHERE CLIENT_IP = '" + mStation + "'");
        // The station may be sender or receiver, so both sides are matched; a leftover transfer
        // would turn up in Transfers.
        stationtest::ExecuteRetried(check, "DELETE FROM CREDIT_TRANSFERS WHERE FROM_IP = '" + mStation + "' OR TO_IP = '" + mStation + "'");
        stationtest::ExecuteRetried(check, "DELETE FROM MONETARY WHERE CLIENT_IP = '" + mStation + "'");
        stationtest::ExecuteRetried(check, "DELETE FROM CONFIGURATION WHERE CLIENT_IP = '" + mStation + "'");
    }

    devices = new stationtest::RecordingSystemDevices();
    devices->Register(app.get(), TSystemDevices::ModuleName, nullptr);
    acceptor = new stationtest::RecordingMoneyAcceptor();
    acceptor->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
    acceptor->Load(nullptr);
    keys = new stationtest::RecordingAdminKeyAccess();
    keys->Register(app.get(), IAdminKeyAccess::ModuleName, nullptr);
    (new DefaultMessages())->Register(app.get(), "LangMessages1", nullptr);
    client = new LedgerClient();
    client->Register(app.get(), "GameClient1", nullptr);
    ASSERT_EQ(client->Load(nullptr), 0);
    counters = new TCounterSystem();
    int start = 1;
    ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
    // Made before the ledger is loaded, so that actions posted during the load are caught too.
    mActions = std::make_unique<stationtest::ActionLog>(*app, kWatched);
    if (!noLoad) {
        ASSERT_EQ(LoadLedger(), 0);
        // The result is dropped on purpose: a test starts with no actions left over from the load.
        Drain();
    }
}

void LedgerTest::TearDown()
{
    if (manager) {
        // Key 0 takes back the faults a test may have set. It needs the manager, so it comes
        // before Shutdown.
        RefuseWrites(*manager, 0);
        FailReads(*manager, 0);
    }
    Shutdown();
    if (check) check->Disconnect();
    // The simulator outlives the application, whose wheel registry may hold a link to it.
    sim.reset();
    // The clock is a member of the fixture and is destroyed with it, so the global time source
    // must not keep pointing there.
    MyUtils::SetTimeSource(nullptr);
}

int LedgerTest::LoadLedger()
{
    return Ledger().Load(nullptr);
}

// Needs the application made by Build. A restart removes the registry again, so a test that
// restarts has to call this once more.
void LedgerTest::AddWheel()
{
    stationtest::MasterSim::Options options;
    options.id = "WHEEL_L";
    sim = std::make_unique<stationtest::MasterSim>(options);
    rng = new TRNGManager();
    // Only the simulator's wheel: other test programs may have rows of their own in INSTANCES.
    TGameDBSrv::Instance wheel;
    wheel.ID = "WHEEL_L";
    wheel.TYPE = "RNG";
    wheel.TYPE_NUMBER = 1;
    wheel.STATUS = "ONLINE";
    wheel.MAC_ADDRESS = sim->Mac();
    wheel.PHYSICAL_IP = "127.0.0.1";
    wheel.LISTEN_PORT = sim->GamePort();
    wheel.SUPPORTED_FEATURES = {"RNG"};
    wheel.VALID = true;
    // The reader stays with the registry after this function returns, so it holds a copy of the
    // wheel. It answers with that one row when the first required feature is "RNG" and with none
    // otherwise.
    rng->SetInstanceReader([wheel](TGameDBSrv*, const std::vector<std::string>& required,
                                   const std::vector<std::string>&, std::vector<TGameDBSrv::Instance>& rows) {
        rows.clear();
        if (!required.empty() && required.front() == "RNG") rows.push_back(wheel);
        return static_cast<int>(rows.size());
    });
    ASSERT_EQ(rng->Register(app.get(), "RNGManager1", nullptr), 0);
    ASSERT_EQ(rng->Load(nullptr), 0);
    // Puts the wheel into the list directly; it has to be there before SelectRNG can pick it by
    // its id.
    rng->MergeRNGList({wheel});
    rng->SelectRNG("WHEEL_L");
    ASSERT_NE(rng->GetCurrentLink(), nullptr);
}

void LedgerTest::Give(int32_t creditType, int64_t value, uint64_t game)
{
    // The default result -9 differs from the 0 of a transfer made, so a job that yields no result
    // fails the check. Only the database changes here; the ledger learns of the credit through
    // Refresh.
    const int r = manager->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, Stmt&, Tr&) { return p->transfer_credit("Test credit", game, "RARAVIZE", mStation, value, creditType); },
        -9);
    ASSERT_EQ(r, 0);
}

credit::CreditArray LedgerTest::Refresh()
{
    client->RefreshCredits(true);
    return Ledger().GetCredits();
}

int64_t LedgerTest::Row(int32_t key)
{
    return stationtest::ReadMeterRow(check, mStation, key);
}

std::map<int32_t, int64_t> LedgerTest::Balance()
{
    std::map<int32_t, int64_t> rows;
    for (int32_t key : {10, 11, 12}) {
        const int64_t v = Row(key);
        // A missing row and a row of 0 are both left out, so a meter paid down to nothing equals
        // one never used: rows 10 = 0 and 11 = 200 without a row 12 give {{11, 200}}.
        if (v != -999 && v != 0) rows[key] = v;
    }
    return rows;
}

std::vector<Transfer> LedgerTest::Transfers(uint64_t game)
{
    std::vector<Transfer> rows;
    // A new transaction for each call, so the rows committed up to now are seen.
    IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(check, tr);
    st->Prepare("SELECT REASON, FROM_IP, TO_IP, CREDIT_VALUE, CREDIT_TYPE FROM CREDIT_TRANSFERS WHERE GAME_ID = ? AND "
                "(FROM_IP = ? OR TO_IP = ?) ORDER BY TRANSFER_ID");
    st->Set(1, static_cast<int64_t>(game));
    st->Set(2, mStation);
    st->Set(3, mStation);
    st->Execute();
    while (st->Fetch()) {
        Transfer t;
        st->Get(1, t.reason);
        st->Get(2, t.from);
        st->Get(3, t.to);
        st->Get(4, t.value);
        st->Get(5, t.type);
        // The station's name differs from test to test, so the expected rows can say "ST" instead.
        if (t.from == mStation) t.from = "ST";
        if (t.to == mStation) t.to = "ST";
        rows.push_back(t);
    }
    // The statement is let go before the transaction it belongs to ends.
    st.clear();
    tr->Commit();
    return rows;
}

std::vector<Money> LedgerTest::MoneyRows()
{
    std::vector<Money> rows;
    IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
    tr->Start();
    IBPP::Statement st = IBPP::StatementFactory(check, tr);
    st->Prepare("SELECT MON_C_ID, MON_DIRECTION, MON_CREDIT_VALUE, MON_CONFIRMED FROM MONETARY WHERE CLIENT_IP = ? "
                "ORDER BY MON_ID");
    st->Set(1, mStation);
    st->Execute();
    while (st->Fetch()) {
        Money m;
        // The column is read as a number, and any value but 0 counts as confirmed.
        int32_t confirmed = 0;
        st->Get(1, m.moneyType);
        st->Get(2, m.direction);
        st->Get(3, m.credits);
        st->Get(4, confirmed);
        m.confirmed = confirmed != 0;
        rows.push_back(m);
    }
    st.clear();
    tr->Commit();
    return rows;
}

Actions LedgerTest::Drain()
{
    // A queued handler may post new actions, so the rounds go on until a round ends with none
    // posted. The first round is always run, as handlers can be waiting with nothing posted. An
    // action that keeps posting itself would never let this end.
    do {
        for (const auto& seen : mActions->Drain())
            mSeen.push_back(seen);
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
    } while (app->GetPostedCount() > 0);
    Actions out;
    // The swap leaves mSeen empty, so the next call gives only what came later.
    out.swap(mSeen);
    return out;
}

std::vector<std::string> LedgerTest::Events()
{
    std::vector<std::string> texts;
    std::string text;
    while (client->GetFirstGameEvent(&text, nullptr, nullptr)) {
        texts.push_back(text);
        client->PopGameEvent();
    }
    return texts;
}

// A ledger already loaded does not notice the change. Either set noLoad before SetUp and call
// LoadLedger afterwards, or use Restart; RestartAs would wipe the parameters of the station it
// starts.
void LedgerTest::StoreParam(const std::string& name, const std::string& value)
{
    manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, Stmt&, Tr&) {
        const TGameDBSrv::SetParamResult r = p->_SetParam(mStation, mStation, name, value, "", "", 8, false);
        EXPECT_TRUE(r.stored) << name << ": " << r.refusal;
    });
}

LedgerTest::RowHolder::RowHolder(const std::string& station, int32_t key)
    : mDb(stationtest::TestDatabase::Get().Connect()), mTr(IBPP::TransactionFactory(mDb))
{
    mTr->Start();
    IBPP::Statement st = IBPP::StatementFactory(mDb, mTr);
    // Setting the value to itself changes nothing but makes this open transaction the row's latest
    // writer, so others cannot update it until Release. Without a row for the meter nothing is
    // held, so the row must exist first.
    st->Execute("UPDATE DIGITAL_COUNTERS SET COUNTER_VALUE = COUNTER_VALUE WHERE CLIENT_IP = '" + station +
                "' AND COUNTER_INDEX = " + std::to_string(key));
}

LedgerTest::RowHolder::~RowHolder()
{
    Release();
    mDb->Disconnect();
}

void LedgerTest::RowHolder::Release()
{
    // The check lets a test release early and the destructor call this again. The rollback leaves
    // the meter as it was.
    if (mTr->Started()) mTr->Rollback();
}

} // namespace ledgertest
