// A cash-out from end to end: the stand-alone ledger's StartPayout on the test database, the money
// acceptor with device-sim's Velto board on a pty, the hoppers paying and one running empty, and the
// balance, the meters and the money rows read back on a connection of the test's own.
#include <gtest/gtest.h>

#include <SDL.h>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "drv/cabinet/TCabinetMoneyAcceptor.h"
#include "fwk/locks/TLocks.h"
#include "fwk/platform/StatusFileWriter.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/devices/DeviceEvent.h"
#include "game/meters/TCounterSystem.h"
#include "support/db/MeterRows.h"
#include "support/db/TestDatabase.h"
#include "support/drv/DeviceSim.h"
#include "support/drv/RecordingEventSink.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"

namespace {

constexpr const char* kStation = "E2E_CASHOUT";

class LedgerClient : public stationtest::TestGameClient {
public:
    LedgerClient() : ledger(std::make_unique<TStandaloneBalanceManager>()) {}
    TBalanceManager* GetBalanceManager() override { return ledger.get(); }
    TStandaloneBalanceManager& Ledger() { return *ledger; }

private:
    std::unique_ptr<TStandaloneBalanceManager> ledger;
};

class DefaultMessages : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

class CashoutEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MyUtils::SetStatusFileWriter(&files);
        check = stationtest::TestDatabase::Get().Connect();
        for (const char* table : {"DIGITAL_COUNTERS", "MONETARY", "CONFIGURATION"})
            stationtest::ExecuteRetried(check, std::string("DELETE FROM ") + table + " WHERE CLIENT_IP = '" + kStation + "'");
        stationtest::ExecuteRetried(check, std::string("DELETE FROM CREDIT_TRANSFERS WHERE FROM_IP = '") + kStation +
                                               "' OR TO_IP = '" + kStation + "'");
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId(kStation);
        stationtest::ManagerOptions options;
        options.load = false;
        manager = stationtest::MakeManager(options).release();
        manager->retryPause = [] { return 1u; };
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

        // The money acceptor on device-sim's Velto board: hopper 1 pays coins of 2.00 (coin
        // channel 1, money type 3000), hopper 2 coins of 0.50 (channel 2, 3002); an empty hopper
        // ends in a handpay.
        app->SetParam("OldGamesDir", "/og");
        app->SetParam("COIN_SYS_PORT", sim.Path("coin"));
        for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
                 {"COIN_WAY_2", "200"}, {"COIN_WAY_3", "50"}, {"HOPER_2_WAY", "3"}, {"COIN_1_VALUE", "200"},
                 {"COIN_2_VALUE", "50"}, {"HOPER_EMPTY_DO_HANDPAY", "1"}})
            app->SetParam(key, value);
        for (int n = 3; n <= 8; ++n) app->SetParam("COIN_" + std::to_string(n) + "_VALUE", "0");
        for (const char* key : {"TICKET_TYPE", "BILL_ACC_TYPE"}) StoreType(key, 0);
        StoreType("COIN_SYS_TYPE", devices::DT_COIN_VELTO);
        acceptor = new TCabinetMoneyAcceptor();
        acceptor->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
        ASSERT_EQ(acceptor->Load(nullptr), 0);
        ASSERT_TRUE(stationtest::WaitFor([&] { return acceptor->IsHopperOnline(1) && acceptor->IsHopperOnline(2); },
                                         10000));
        ASSERT_EQ(Ledger().Load(nullptr), 0);
        Ledger().EnablePayments();
        client->SetCoefficients(100, 1);   // one currency unit is 100 credits
        actions = std::make_unique<stationtest::ActionLog>(*app, std::vector<std::string>{"OnPayOutCompleted"});
    }
    void TearDown() override
    {
        actions.reset();
        if (app) {
            if (acceptor) acceptor->Unload();
            if (wsfwk_sdl2::TAppModule* module = app->FindModule(TCounterSystem::ModuleName)) module->Unregister();
        }
        app.reset();
        if (check) check->Disconnect();
        MyUtils::SetStatusFileWriter(nullptr);
    }
    void StoreType(const std::string& key, int64_t value)
    {
        manager->ExecuteSync<TGameDBSrv>([&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            p->_SetParam(kStation, "NOCHANGELOG", key, std::to_string(value), "", "", 11, false);
        });
    }
    TStandaloneBalanceManager& Ledger() { return client->Ledger(); }
    // Hands the board's events to the acceptor in their order, as the main loop does.
    void DeliverEvents(size_t& from)
    {
        const auto all = events.Events();
        for (; from < all.size(); ++from) {
            SDL_Event e{};
            e.type = devices::kDeviceEventType;
            e.user.code = all[from].code;
            e.user.data1 = reinterpret_cast<void*>(all[from].data1);
            e.user.data2 = reinterpret_cast<void*>(all[from].data2);
            acceptor->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e));
        }
    }
    int64_t Money(int32_t moneyType)
    {
        return stationtest::QueryNumber(check,
                                        "SELECT SUM(MON_CREDIT_VALUE) FROM MONETARY WHERE CLIENT_IP = ? AND MON_DIRECTION = 'OUT' "
                                        "AND MON_C_ID = " +
                                            std::to_string(moneyType),
                                        kStation);
    }

    MyUtils::InstalledClock clock;
    MyUtils::RecordingStatusFileWriter files;
    stationtest::RecordingEventSink events;
    stationtest::DeviceSim sim{{"coin", "velto"}};
    IBPP::Database check;
    std::unique_ptr<stationtest::GameTestApp> app;
    TDBManager* manager = nullptr;
    stationtest::RecordingAdminKeyAccess* keys = nullptr;
    LedgerClient* client = nullptr;
    TCounterSystem* counters = nullptr;
    TCabinetMoneyAcceptor* acceptor = nullptr;
    std::unique_ptr<stationtest::ActionLog> actions;
};

TEST_F(CashoutEndToEndTest, TheHoppersPayTheCashoutAndWhatTheyCannotPayGoesToTheHandpay)
{
    // 13.50 of cashable credit; hopper 2 holds a single coin.
    const int r = manager->ExecuteSync<TGameDBSrv, int>(
        [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
            return p->transfer_credit("Test credit", 1, "RARAVIZE", kStation, 1350, credit::CT_CASHABLE);
        },
        -9);
    ASSERT_EQ(r, 0);
    client->RefreshCredits(true);
    ASSERT_EQ(Ledger().GetCredits().Sum(), 1350);
    sim.Command("stock coin 2 1");

    ASSERT_EQ(Ledger().StartPayout(-1), 0);
    EXPECT_TRUE(client->GetLocks().IsLocked(7)) << "the payout lock while the hoppers pay";
    actions->Drain();   // the cash-out action reaches the acceptor: whole units, 13.00, are ordered
    sim.WaitForReceived("coin", "REQ CMD_H1_PAY 0600", 1);
    sim.WaitForReceived("coin", "REQ CMD_H2_PAY 0200", 1);
    // Hopper 1 pays its six coins; hopper 2 one of two and runs empty.
    const int32_t done = drvcfg::kVeltoCodes[drvcfg::VB_PAY_DONE];
    const int32_t empty = drvcfg::kVeltoCodes[drvcfg::VB_EMPTY];
    ASSERT_EQ(events.WaitFor(empty).code, empty);
    ASSERT_EQ(events.WaitFor(done, 2).code, done) << "hopper 1 and the recycler's empty order";
    size_t delivered = 0;
    DeliverEvents(delivered);
    actions->Drain();

    // Booked: six coins of 2.00 and two of 0.50; the one unpaid coin given back and handed to
    // the attendant; 0.50 of the player's 13.50 never left the credit.
    EXPECT_EQ(Money(3000), 1200);
    EXPECT_EQ(Money(3002), 100);
    EXPECT_EQ(stationtest::ReadPlayerCredit(check, kStation), 100);
    EXPECT_EQ(Ledger().GetCredits().Sum(), 100);
    EXPECT_EQ(stationtest::ReadMeterRow(check, kStation, 401), 1250) << "coins out: what the hoppers paid";
    ASSERT_EQ(keys->Handpays().size(), 1u);
    EXPECT_EQ(keys->Handpays()[0].amount, 50);
    EXPECT_EQ(acceptor->GetUnableToPay(2), 0);

    // The payout lock goes at the first poll 3 s after it was set, the hoppers owing nothing.
    acceptor->Poll();
    EXPECT_TRUE(client->GetLocks().IsLocked(7));
    clock.Advance(3500);
    acceptor->Poll();
    EXPECT_FALSE(client->GetLocks().IsLocked(7));
}

} // namespace
