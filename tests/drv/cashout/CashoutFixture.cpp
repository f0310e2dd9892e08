/*
 * Builds a whole station around the ledger and the money acceptor, and takes it down again. SetUp
 * clears the station's old rows, loads the database manager, registers the other modules on one
 * app, stores the settings, then loads the acceptor and after it the ledger; later steps rely on
 * earlier ones. During a test, board events wait in the recording sink until DeliverEvents passes
 * them to the acceptor, whose bookings go through HookedLedger and its hooks. Money and MoneyRows
 * read the outcome on a separate connection, so they see committed rows and not the ledger's own
 * view.
 */
#include "CashoutFixture.h"

#include <SDL.h>

#include <utility>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "fwk/platform/StatusFileWriter.h"
#include "game/devices/DeviceEvent.h"
#include "game/meters/TCounterSystem.h"
#include "support/db/MeterRows.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"

namespace cashouttest {

namespace {

// Answers each lookup with the caller's default text, so message texts do not depend on a language
// table.
class DefaultMessages : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

// Empties the hook before running it. When a hook cuts the link and the manager runs the task
// again, the second attempt finds no hook and goes through uncut. An empty hook afterwards also
// tells a test that the point was reached. The explicit nullptr is needed because a moved-from
// std::function has an unspecified state.
void RunOnce(std::function<void()>& hook)
{
    if (!hook) return;
    const std::function<void()> run = std::move(hook);
    hook = nullptr;
    run();
}

} // namespace

int64_t HookedLedger::PayIN(int32_t moneyType, double money, int32_t confirm, int64_t* creditsOut, bool forced,
                            const credit::JoinedWork& also)
{
    return TStandaloneBalanceManager::PayIN(moneyType, money, confirm, creditsOut, forced, [this, &also](int64_t credits) {
        RunOnce(beforeJoined);
        // The caller may pass no joined work; the hooks around it run all the same.
        if (also) also(credits);
        RunOnce(afterJoined);
    });
}

int64_t HookedLedger::PayOUT(int32_t moneyType, int64_t amount, int32_t creditType, const credit::JoinedWork& also)
{
    return TStandaloneBalanceManager::PayOUT(moneyType, amount, creditType, [this, &also](int64_t credits) {
        RunOnce(beforeJoined);
        if (also) also(credits);
        RunOnce(afterJoined);
    });
}

int HookedLedger::AbortPaidCreditsAndStartHandpay(int64_t amount, int32_t creditType, const credit::JoinedWork& also)
{
    return TStandaloneBalanceManager::AbortPaidCreditsAndStartHandpay(amount, creditType, [this, &also](int64_t credits) {
        RunOnce(beforeJoined);
        if (also) also(credits);
        RunOnce(afterJoined);
    });
}

credit::Booking HookedLedger::PayINTaken(int32_t moneyType, const credit::JoinedWork& also)
{
    return TStandaloneBalanceManager::PayINTaken(moneyType, [this, &also](int64_t credits) {
        RunOnce(beforeJoined);
        if (also) also(credits);
        RunOnce(afterJoined);
    });
}

// The joined work is handed the figure the ledger passes in, named booked here to keep it apart
// from the credits the caller asked for.
credit::Booking HookedLedger::PayOUTTaken(int32_t moneyType, int64_t credits, const credit::JoinedWork& also)
{
    return TStandaloneBalanceManager::PayOUTTaken(moneyType, credits, [this, &also](int64_t booked) {
        RunOnce(beforeJoined);
        if (also) also(booked);
        RunOnce(afterJoined);
    });
}

credit::Booking HookedLedger::ConfirmPayINTaken(int64_t moneyId, const credit::JoinedWork& also)
{
    return TStandaloneBalanceManager::ConfirmPayINTaken(moneyId, [this, &also](int64_t credits) {
        RunOnce(beforeJoined);
        if (also) also(credits);
        RunOnce(afterJoined);
    });
}

int64_t HookedLedger::RecordMoneyNotPaid(int32_t moneyType, const credit::JoinedWork& also)
{
    return TStandaloneBalanceManager::RecordMoneyNotPaid(moneyType, [this, &also](int64_t credits) {
        RunOnce(beforeJoined);
        if (also) also(credits);
        RunOnce(afterJoined);
    });
}

// However many parts the list has, a hook runs at most once, because RunOnce clears it.
credit::Booking HookedLedger::PayINParts(const std::vector<credit::PayinPart>& parts, const credit::JoinedWork& also)
{
    return TStandaloneBalanceManager::PayINParts(parts, [this, &also](int64_t credits) {
        RunOnce(beforeJoined);
        if (also) also(credits);
        RunOnce(afterJoined);
    });
}

credit::Booking HookedLedger::PayOUTParts(const std::vector<credit::PayoutPart>& parts, const credit::JoinedWork& also,
                                          const std::vector<credit::WinByHand>& wins)
{
    return TStandaloneBalanceManager::PayOUTParts(parts, [this, &also](int64_t credits) {
        RunOnce(beforeJoined);
        if (also) also(credits);
        RunOnce(afterJoined);
    }, wins);
}

// A failed ASSERT leaves this method at once, with the later members still null; TearDown allows
// for that.
void CashoutTest::SetUp()
{
    MyUtils::SetStatusFileWriter(&files);
    rows = std::make_unique<stationtest::ScopedMoneyRows>(
        std::vector<std::pair<int32_t, double>>{{3000, 200}, {3002, 50}, {2004, 2000}});
    check = stationtest::TestDatabase::Get().Connect();
    // Rows left by an earlier run would be added to the sums and counts the tests read. The filter
    // on the station leaves other stations' rows alone.
    for (const char* table : {"DIGITAL_COUNTERS", "MONETARY", "CONFIGURATION", "MONEY_UNITS"})
        stationtest::ExecuteRetried(check, std::string("DELETE FROM ") + table + " WHERE CLIENT_IP = '" + kStation + "'");
    stationtest::ExecuteRetried(check, std::string("DELETE FROM CREDIT_TRANSFERS WHERE FROM_IP = '") + kStation +
                                           "' OR TO_IP = '" + kStation + "'");
    app = std::make_unique<stationtest::GameTestApp>();
    app->SetAppId(kStation);
    stationtest::ManagerOptions options;
    // Loading is put off until the retry pause, the waits and the optional link are set, so the
    // manager's first connection already goes through the forwarder.
    options.load = false;
    manager = stationtest::MakeManager(options).release();
    manager->retryPause = [] { return 1u; };
    // A caller waits for its task as long as a test waits for anything (stretched for the sanitizer
    // builds): the station SAS load copies every counter in one task.
    manager->callerWaitMs = stationtest::BoundMs();
    // Read here once, so a derived fixture must set throughLink before it calls this SetUp, as
    // CoinCommitCut does.
    if (throughLink) {
        link = std::make_unique<stationtest::TcpForwarder>(stationtest::TcpForwarder::LocalFirebirdPort());
        stationtest::RouteThroughLink(*manager, *link);
        manager->requestTimeoutMs = 2000;
        manager->resolveWaitMs = 5000;
    }
    manager->Register(app.get(), "DBManager1", nullptr, 100);
    ASSERT_EQ(manager->Load(nullptr), 0);
    (new stationtest::RecordingSystemDevices())->Register(app.get(), TSystemDevices::ModuleName, nullptr);
    keys = new stationtest::RecordingAdminKeyAccess();
    keys->Register(app.get(), IAdminKeyAccess::ModuleName, nullptr);
    (new DefaultMessages())->Register(app.get(), "LangMessages1", nullptr);
    client = new LedgerClient();
    client->Register(app.get(), "GameClient1", nullptr);
    ASSERT_EQ(client->Load(nullptr), 0);
    counters = new TCounterSystem();
    int start = 1;
    ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);

    // The money journal is written there (the status files go to the recording writer).
    app->SetParam("OldGamesDir", oldGames.path());
    app->SetParam("COIN_SYS_PORT", sim.Path("coin"));
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"COIN_WAY_2", "200"}, {"COIN_WAY_3", "50"}, {"HOPER_2_WAY", "3"}, {"COIN_1_VALUE", "200"},
             {"COIN_2_VALUE", "50"}, {"HOPER_EMPTY_DO_HANDPAY", "1"}, {"BILL_3_VALUE", "20"}})
        app->SetParam(key, value);
    // Leaves coin channels 1 and 2 as the ones with a value.
    for (int n = 3; n <= 8; ++n) app->SetParam("COIN_" + std::to_string(n) + "_VALUE", "0");
    // The device types are written to the database through the manager, unlike the settings above,
    // and must be there before the acceptor loads.
    for (const char* key : {"TICKET_TYPE", "BILL_ACC_TYPE"}) StoreType(key, 0);
    StoreType("COIN_SYS_TYPE", devices::DT_COIN_VELTO);
    // One currency unit is 100 credits, as the ledger reads the denomination when it loads (before the
    // acceptor decides which channels it takes, as the station's game client does).
    app->SetParam("BILL_CREDIT_TO_CURRENCY", "100");
    client->SetCoefficients(100, 1);
    acceptor = new TCabinetMoneyAcceptor();
    acceptor->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
    ASSERT_EQ(acceptor->Load(nullptr), 0);
    // The board comes online some time after Load returns. Without this wait a payout could be
    // ordered before the hoppers can take it.
    ASSERT_TRUE(stationtest::WaitFor([&] { return acceptor->IsHopperOnline(1) && acceptor->IsHopperOnline(2); }, 10000));
    ASSERT_EQ(Ledger().Load(nullptr), 0);
    Ledger().EnablePayments();
    actions = std::make_unique<stationtest::ActionLog>(*app, std::vector<std::string>{"OnPayOutCompleted"});
}

// GoogleTest calls this even when SetUp failed part way, hence the null checks.
void CashoutTest::TearDown()
{
    actions.reset();
    // A test may have left the link cut; it must pass traffic again for whatever the modules still
    // send while they unload.
    if (link) link->SetMode(stationtest::TcpForwarder::Mode::Pass);
    if (app) {
        if (acceptor) acceptor->Unload();
        // Looked up by name rather than through counters, so nothing is done if SetUp stopped
        // before the module was registered.
        if (wsfwk_sdl2::TAppModule* module = app->FindModule(TCounterSystem::ModuleName)) module->Unregister();
    }
    // The app goes before the link, so the forwarder is still there while the app is destroyed.
    app.reset();
    link.reset();
    if (check) check->Disconnect();
    rows.reset();
    // The writer is a member of this fixture and dies with it, so the global pointer must not
    // outlive the test.
    MyUtils::SetStatusFileWriter(nullptr);
}

// Runs as a synchronous task, so the row is written before the next step of SetUp.
void CashoutTest::StoreType(const std::string& key, int64_t value)
{
    manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
        p->_SetParam(kStation, "NOCHANGELOG", key, std::to_string(value), "", "", 11, false);
    });
}

// from is the caller's place in the record: with three events recorded and from at 0, it ends at
// 3, and a later call starts with the fourth. The list is copied first, so an event arriving
// during the loop waits for the next call.
void CashoutTest::DeliverEvents(size_t& from)
{
    const auto all = events.Events();
    for (; from < all.size(); ++from) {
        SDL_Event e{};
        e.type = devices::kDeviceEventType;
        e.user.code = all[from].code;
        e.user.data1 = reinterpret_cast<void*>(all[from].data1);
        e.user.data2 = reinterpret_cast<void*>(all[from].data2);
        // The event is a local passed by address, valid for this one call.
        acceptor->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e));
    }
}

int64_t CashoutTest::Money(int32_t moneyType, const char* direction)
{
    return stationtest::QueryNumber(check,
                                    std::string("SELECT SUM(MON_CREDIT_VALUE) FROM MONETARY WHERE CLIENT_IP = ? AND "
                                                "MON_DIRECTION = '") +
                                        direction + "' AND MON_C_ID = " + std::to_string(moneyType),
                                    kStation);
}

// Tells apart what Money cannot: one row of 200 credits and two of 100 give the same sum, but
// counts of 1 and 2.
int64_t CashoutTest::MoneyRows(const char* direction)
{
    return stationtest::QueryNumber(
        check, std::string("SELECT COUNT(*) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = '") + direction + "'",
        kStation);
}

} // namespace cashouttest
