// The hopper panels against the real money acceptor and device-sim's Velto board on a pty: a cash-out
// that hopper 1 cannot finish (its stock runs out) stops with coins owed; the hopper control panel
// shows the error, refills and retries until the hopper has paid the rest; or the payout error
// panel hands the rest to the attendant's handpay, once. The stand-alone ledger books on the test
// database; its rows are read back on a connection of the test's own.
#include <SDL.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "db/fb/IBPP.h"
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "drv/link/DriverConfig.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/StatusFileWriter.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/devices/DeviceEvent.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/money/THoperControl.h"
#include "menu/money/THopperRetryPanel.h"
#include "menu/money/TPayoutEnd.h"
#include "support/db/MeterRows.h"
#include "support/db/TestDatabase.h"
#include "support/drv/DeviceSim.h"
#include "support/drv/RecordingEventSink.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"
#include "support/gui/HiddenScreen.h"

#include <guichan/actionevent.hpp>

namespace coinstest {
namespace {

// Answers each message lookup with the default text passed in, so the captions the tests compare
// are the ones written in the panels' own code and do not depend on a language table in the
// database.
class HopperDeviceMessages : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

// Puts the stand-alone ledger in the place where game code asks the client for its balance
// manager. The ledger is a plain member, so it lives exactly as long as the client, and a pointer
// taken from GetBalanceManager must not be kept beyond that.
class HopperLedgerClient : public stationtest::TestGameClient {
public:
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    TStandaloneBalanceManager ledger;
};

class HopperDevices : public ::testing::Test {
protected:
    static constexpr const char* kStation = "E2E_HOPPER_PANELS";
    // The lock expected to be set from the moment the rest is handed to the attendant until the
    // payout is confirmed with OK.
    static constexpr int kHandpayLock = 3;

    // Builds the station from the bottom up: database rows, manager, helper modules, settings,
    // acceptor, ledger. The order matters because each Load works with what was registered or
    // stored before it; the port and the device types in particular have to be in place before the
    // acceptor loads.
    void SetUp() override
    {
        // The skip returns before anything is built, yet TearDown still runs, which is why
        // TearDown tests app, acceptor and check before using them.
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        MyUtils::SetStatusFileWriter(&files);
        log = std::make_unique<stationtest::CapturedLog>();
        ASSERT_TRUE(screen.Open(1280, 1024));
        check = stationtest::TestDatabase::Get().Connect();
        // Rows left by an earlier run would add to the sums and meters the tests compare with
        // exact numbers. Only this station's rows go, so other stations in the same database keep
        // theirs.
        for (const char* table : {"DIGITAL_COUNTERS", "MONETARY", "CONFIGURATION"})
            stationtest::ExecuteRetried(check,
                                        std::string("DELETE FROM ") + table + " WHERE CLIENT_IP = '" + kStation + "'");
        // A transfer names a station at either end, so both columns are matched.
        stationtest::ExecuteRetried(check, std::string("DELETE FROM CREDIT_TRANSFERS WHERE FROM_IP = '") + kStation +
                                               "' OR TO_IP = '" + kStation + "'");
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId(kStation);
        stationtest::ManagerOptions options;
        // The manager is made unloaded so that its pause, its wait limit and its registration are
        // settled before Load runs a few lines below.
        options.load = false;
        manager = stationtest::MakeManager(options).release();
        manager->retryPause = [] { return 1u; };
        manager->callerWaitMs = stationtest::BoundMs();
        manager->Register(app.get(), "DBManager1", nullptr, 100);
        ASSERT_EQ(manager->Load(nullptr), 0);
        (new stationtest::RecordingSystemDevices())->Register(app.get(), TSystemDevices::ModuleName, nullptr);
        (new stationtest::RecordingHumanInputDevices())->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
        (new HopperDeviceMessages())->Register(app.get(), "LangMessages1", nullptr);
        client = new HopperLedgerClient();
        client->Register(app.get(), "GameClient1", nullptr);
        ASSERT_EQ(client->Load(nullptr), 0);
        int start = 1;
        counters = new TCounterSystem();
        ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
        keys = new TAdminKeySystem();
        ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
        keys->Enable();

        app->SetParam("OldGamesDir", "/og");
        // Points the acceptor at the simulator's pseudo-terminal instead of a real serial port.
        app->SetParam("COIN_SYS_PORT", sim.Path("coin"));
        // Hopper 1 is tied to way 2 and so to coins of 200, hopper 2 to way 3 and coins of 50. The
        // amounts in the tests follow from this: five coins from hopper 1 are 1000.
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"COIN_WAY_2", "200"}, {"COIN_WAY_3", "50"}, {"HOPER_1_WAY", "2"}, {"HOPER_2_WAY", "3"},
                 {"COIN_1_VALUE", "200"}, {"COIN_2_VALUE", "50"}, {"HOPER_EMPTY_DO_HANDPAY", "0"},
                 {"FONT_SZ_MSG_BOX", "25"}, {"ScreenW", "1280"}, {"BILL_CURRENCY", "EUR"}})
            app->SetParam(key, value);
        // Values 3 to 8 are set to 0 explicitly, leaving 2.00 and 0.50 as the only coins with a
        // value.
        for (int n = 3; n <= 8; ++n)
            app->SetParam("COIN_" + std::to_string(n) + "_VALUE", "0");
        // The device types are written to the database through the manager, unlike the settings
        // above, which are only set in the application's parameters.
        for (const char* key : {"TICKET_TYPE", "BILL_ACC_TYPE"})
            StoreType(key, 0);
        StoreType("COIN_SYS_TYPE", devices::DT_COIN_VELTO);
        acceptor = new TCabinetMoneyAcceptor();
        acceptor->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
        ASSERT_EQ(acceptor->Load(nullptr), 0);
        // The board answers in its own time. Without this wait a test could order a payout before
        // the acceptor knows its hoppers.
        ASSERT_TRUE(stationtest::WaitFor([&] { return acceptor->IsHopperOnline(1) && acceptor->IsHopperOnline(2); },
                                         10000));
        ASSERT_EQ(client->ledger.Load(nullptr), 0);
        client->ledger.EnablePayments();
        client->SetCoefficients(100, 1);   // one currency unit is 100 credits
        actions = std::make_unique<stationtest::ActionLog>(
            *app, std::vector<std::string>{"HideAdminMenu", "OnShowAdminMenu"});
    }

    // Takes things down against the order of building: the panels go first, since they sit on the
    // screen's top container, then the action log, which was built on the application, and then
    // the modules and the application. The status file writer is reset last because it points to a
    // member of this fixture.
    void TearDown() override
    {
        control.reset();
        retry.reset();
        confirm.reset();
        TPanelBase::ResetShared();
        actions.reset();
        if (app) {
            if (acceptor != nullptr)
                acceptor->Unload();
            // The reverse of the registration order. Looking the modules up by name instead of
            // using the members skips one that was never registered because SetUp stopped early.
            for (const char* name : {TAdminKeySystem::ModuleName, TCounterSystem::ModuleName})
                if (wsfwk_sdl2::TAppModule* module = app->FindModule(name))
                    module->Unregister();
        }
        app.reset();
        screen.Close();
        if (check)
            check->Disconnect();
        log.reset();
        MyUtils::SetStatusFileWriter(nullptr);
    }

    void StoreType(const std::string& key, int64_t value)
    {
        manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&,
                                             IBPP::Ptr<IBPP::ITransaction>&) {
            p->_SetParam(kStation, "NOCHANGELOG", key, std::to_string(value), "", "", 11, false);
        });
    }
    // Hands the board's events to the acceptor in their order, as the main loop does.
    void DeliverEvents()
    {
        // Works on a copy of the list, so events that arrive during the loop wait for the next
        // call. The index survives between calls and each event is handed over once: with 3
        // delivered and 5 in the list, entries 3 and 4 go now.
        const auto all = events.Events();
        for (; delivered < all.size(); ++delivered) {
            SDL_Event e{};
            e.type = devices::kDeviceEventType;
            e.user.code = all[delivered].code;
            e.user.data1 = reinterpret_cast<void*>(all[delivered].data1);
            e.user.data2 = reinterpret_cast<void*>(all[delivered].data2);
            acceptor->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e));
        }
    }
    // The main loop's actions, the queue-0 tasks after the clock moved on, and the board's events.
    void Step(uint32_t ms)
    {
        // The clock moves first so that tasks falling due run in this same step. The action names
        // are taken before the tasks run, so an action that a task triggers appears in names only
        // after the following step; tests therefore add a Step(0). Each step overwrites the names
        // of the one before.
        clock.Advance(ms);
        app->ExecuteDeferredMethods();
        app->ExecuteDeferredDrawMethods(nullptr);
        names = actions->DrainNames();
        app->ProcessTask(0);
        DeliverEvents();
    }
    // Goes one millisecond past the refresh period, because a panel's logic keeps its old readings
    // until that period has passed.
    void Frame()
    {
        Step(THoperControl::kRefreshMs + 1);
        if (control)
            control->logic();
        if (retry)
            retry->logic();
    }
    // Adds up the outgoing amounts of one money type, in credits. The tests use 3000 for coins
    // paid by the hopper and 1002 for the payment by hand. With no matching rows the result is
    // expected to be 0.
    int64_t Money(int32_t moneyType)
    {
        return stationtest::QueryNumber(check,
                                        "SELECT SUM(MON_CREDIT_VALUE) FROM MONETARY WHERE CLIENT_IP = ? AND "
                                        "MON_DIRECTION = 'OUT' AND MON_C_ID = " +
                                            std::to_string(moneyType),
                                        kStation);
    }
    // 10.00 of cashable credit cashed out: hopper 1 is ordered five coins of 2.00 and, holding two,
    // stops with three owed.
    void CashOutIntoAnEmptyHopper()
    {
        const int r = manager->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                return p->transfer_credit("Test credit", 1, "RARAVIZE", kStation, 1000, 11);
            },
            -9);
        ASSERT_EQ(r, 0);
        client->RefreshCredits(true);
        // The stock has to be cut before the payout starts. The 1000 credits make five coins of
        // 200; two are there, so 400 is paid and three coins, 600, stay owed.
        sim.Command("stock coin 1 2");
        ASSERT_EQ(client->ledger.StartPayout(-1), 0);
        Step(0);   // the cash-out action reaches the acceptor
        // The coin count follows the command as two hexadecimal bytes, low byte first: 0500 is 5,
        // and 0A00 in the refill below is 10.
        sim.WaitForReceived("coin", "REQ CMD_H1_PAY 0500", 1);
        const int32_t empty = drvcfg::kVeltoCodes[drvcfg::VB_EMPTY];
        ASSERT_EQ(events.WaitFor(empty).code, empty);
        // The acceptor learns of the empty hopper only from the delivered events, so they are
        // delivered again on each round of the wait until the error and the count of three are
        // both there.
        ASSERT_TRUE(stationtest::WaitFor([&] {
            DeliverEvents();
            return acceptor->HasPayoutError(1) && acceptor->GetUnableToPay(1) == 3;
        })) << "hopper 1 stopped with three coins owed";
        // Fills all 51 places of the rights string with 'y'. The panels refuse their buttons while
        // no attendant is present.
        keys->GrantSingleAccess(std::string(51, 'y'));
    }
    void Press(TPanelBase& panel, const std::string& id) { panel.action(gcn::ActionEvent(&panel, id)); }

    // Members are destroyed in reverse order, so the clock, the event sink and the simulator
    // declared here outlive the application and the panels declared further down.
    MyUtils::InstalledClock clock{5000};
    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    stationtest::DeviceSim sim{{"coin", "velto"}};
    std::unique_ptr<stationtest::CapturedLog> log;
    guitest::HiddenScreen screen;
    IBPP::Database check;
    std::unique_ptr<stationtest::GameTestApp> app;
    TDBManager* manager = nullptr;
    HopperLedgerClient* client = nullptr;
    TCounterSystem* counters = nullptr;
    TAdminKeySystem* keys = nullptr;
    TCabinetMoneyAcceptor* acceptor = nullptr;
    std::unique_ptr<stationtest::ActionLog> actions;
    std::vector<std::string> names;
    // How many of the sink's events the acceptor has been given so far; it only grows during a
    // test.
    size_t delivered = 0;
    std::unique_ptr<THoperControl> control;
    std::unique_ptr<THopperRetryPanel> retry;
    std::unique_ptr<TPayoutEnd> confirm;
};

TEST_F(HopperDevices, AfterAJamTheAttendantRefillsAndRetriesUntilTheHopperHasPaid)
{
    CashOutIntoAnEmptyHopper();
    control = std::make_unique<THoperControl>(&screen.top, 0, 0, 820, 710);
    control->Show();
    Frame();
    const THoperControl::Hopper& h = control->GetHopper(1);
    EXPECT_EQ(h.status->getCaption(), "ERROR!");
    EXPECT_TRUE(h.retry->isVisible());
    // Compares just the nine characters up to the bracket, which leaves the formatting of the
    // money amount out of the test.
    EXPECT_EQ(h.pending->getCaption().substr(0, 9), "3 coins (");
    EXPECT_EQ(h.paid->getCaption().substr(0, 9), "2 coins (");
    EXPECT_FALSE(acceptor->IsTestMode()) << "refused while the hopper owes coins";
    EXPECT_FALSE(h.payEmpty->isVisible());

    // Remembers how many lines the board has received, so that the waits below look only at what
    // the buttons send and not at the cash-out's traffic.
    const size_t sent = sim.Received("coin").size();
    // The refill comes before the retry: both coins of the stock are gone, and a hopper resumed
    // without coins could not pay the three it owes.
    h.fillEdit->SetText("10");
    Press(*control, "btn14");
    sim.WaitForReceived("coin", "REQ CMD_H1_REFIL 0A00", 1, sent);   // ten coins
    Press(*control, "btn13");
    sim.WaitForReceived("coin", "REQ CMD_H1_RESUME", 1, sent);
    // Each round delivers the board's new events, without which the acceptor's owed count would
    // never come down.
    ASSERT_TRUE(stationtest::WaitFor([&] {
        Step(0);
        return acceptor->GetUnableToPay(1) == 0 && !acceptor->HasPayoutError(1);
    })) << "the hopper paid the rest";
    Step(THoperControl::kRetryMs + 1);
    EXPECT_TRUE(acceptor->IsTestMode()) << "taken once nothing is owed";
    Frame();
    EXPECT_TRUE(h.payEmpty->isVisible());
    EXPECT_EQ(h.pending->getCaption().substr(0, 9), "0 coins (");
    EXPECT_EQ(keys->GetPayoutAmount(), 0) << "nothing went to a handpay";
    // Two coins before the stop and three after the retry: 400 + 600 = 1000.
    EXPECT_EQ(Money(3000), 1000) << "five coins of 2.00 paid out";
}

TEST_F(HopperDevices, TheErrorPanelHandsTheRestToOneHandpay)
{
    CashOutIntoAnEmptyHopper();
    retry = std::make_unique<THopperRetryPanel>(&screen.top, 0, 0, 480, 800);
    retry->Show();
    Frame();
    EXPECT_TRUE(retry->GetRetryButton()->isVisible());
    const size_t sent = sim.Received("coin").size();
    Press(*retry, "btnClear");
    Press(*retry, "btnClear");   // pressed again before the first has run
    Step(THopperRetryPanel::kHandpayDelayMs + 1);
    Step(0);
    EXPECT_EQ(names, (std::vector<std::string>{"HideAdminMenu", "OnShowAdminMenu"}));
    // One reset on the wire for two presses shows that the second press did not queue a handpay of
    // its own.
    EXPECT_EQ(sim.WaitForReceived("coin", "REQ CMD_H1_RESET", 1, sent).size(), 1u);
    EXPECT_EQ(keys->GetPayoutAmount(), 600) << "the three owed coins of 2.00";
    EXPECT_TRUE(client->GetLocks().IsLocked(kHandpayLock));
    EXPECT_EQ(acceptor->GetUnableToPay(1), 0);
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, TCabinetMoneyAcceptor::METER_COINS_OUT), 400)
        << "coins out: only the two coins paid";
    // The menu opening again finds nothing owed: no second handpay.
    retry->SetVisible(true);
    // A second handpay would change the amount or send more; with nothing owed the 600 from the
    // first one must stand.
    Press(*retry, "btnClear");
    Step(THopperRetryPanel::kHandpayDelayMs + 1);
    EXPECT_EQ(keys->GetPayoutAmount(), 600);
}

// The attendant's way through after the error panel's handpay: the menu opened again shows the
// payout confirmation with what the hopper owed, which cannot be cancelled, and its OK pays exactly
// that amount once (the coins the hopper did pay are not paid a second time).
TEST_F(HopperDevices, TheHandpayIsConfirmedWithTheOwedAmountAndPaidOnce)
{
    CashOutIntoAnEmptyHopper();
    retry = std::make_unique<THopperRetryPanel>(&screen.top, 0, 0, 480, 800);
    retry->Show();
    Frame();
    Press(*retry, "btnClear");
    Step(THopperRetryPanel::kHandpayDelayMs + 1);
    Step(0);
    ASSERT_EQ(keys->GetPayoutAmount(), 600);
    ASSERT_TRUE(keys->IsHandpayPending());

    confirm = std::make_unique<TPayoutEnd>(&screen.top, 0, 0, 480, 800);
    // Starts hidden so that Show has to open the panel itself; the three rounds below carry it
    // through its deferred work and its fade before it is looked at.
    confirm->SetVisible(false);
    confirm->Show();
    for (int i = 0; i < 3; ++i) {
        Step(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
        confirm->logic();
    }
    ASSERT_TRUE(confirm->isVisible());
    // The same debt in two units: 600 credits at 100 credits per currency unit are 6.00 EUR.
    EXPECT_EQ(confirm->GetValueText(TPayoutEnd::CASHABLE_CREDIT), "600");
    EXPECT_EQ(confirm->GetValueText(TPayoutEnd::FOR_PAYOUT), "6.00 EUR") << "the three owed coins of 2.00";
    EXPECT_FALSE(confirm->GetCancelButton()->isVisible()) << "a handpay can only be confirmed";
    EXPECT_EQ(Money(1002), 0) << "nothing paid before OK";

    Press(*confirm, "btnSpin");
    // Lets the actions and tasks set off by the OK press run before the database is read.
    Step(0);
    EXPECT_EQ(Money(1002), 600) << "the owed amount paid by hand, once";
    EXPECT_EQ(keys->GetPayoutAmount(), 0);
    EXPECT_FALSE(keys->IsHandpayPending());
    EXPECT_FALSE(client->GetLocks().IsLocked(kHandpayLock));
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, TCabinetMoneyAcceptor::METER_COINS_OUT), 400)
        << "the coins the hopper paid stay counted once";
    // By now the pending amount is 0, so another press has nothing to book and the sum stays at
    // 600.
    Press(*confirm, "btnSpin");
    Step(0);
    EXPECT_EQ(Money(1002), 600) << "a second OK pays nothing more";
}

} // namespace
} // namespace coinstest
