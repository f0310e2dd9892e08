// The key system with the station's own ledger on the test database: handpays and attendant
// payouts and pay-ins end up as money rows, balance meters and meters once, whoever started them.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "game/credit/MoneyCodes.h"
#include "game/credit/TStandaloneBalanceManager.h"
#include "game/keys/AdminKeyCodes.h"
#include "game/keys/TAdminKeySystem.h"
#include "game/meters/CounterId.h"
#include "game/meters/TCounterSystem.h"
#include "support/db/MeterRows.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingDevices.h"
#include "support/game/RecordingKeyModules.h"
#include "support/game/TestGameClient.h"

namespace {

using Posts = std::vector<std::pair<std::string, int64_t>>;
constexpr int32_t C = credit::CT_CASHABLE;
constexpr int32_t N = credit::CT_NON_RESTRICTED;
// The lowest byte is the first number of the code: 0x0C is 12, 0xFF is 255, then 0, 9, 0x1E is 30
// and 0x28 is 40. It has to match the code SetUp saves for key 2, or Attend fails.
constexpr uint64_t kLedgerKey = 0x0000281E0900FF0CULL;   // 12-255-0-9-30-40

// Stands in for the language module: it answers with the default text the caller brings along, so
// no translations need to be loaded.
class DefaultMessages : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

// Gives the modules the real stand-alone ledger in place of a fake. The ledger is a member, so the
// pointer handed out is good for as long as the client exists.
class LedgerClient : public stationtest::TestGameClient {
public:
    TBalanceManager* GetBalanceManager() override { return &ledger; }
    void ClearAllBets() override { ledger.ClearTableBets(); }
    TStandaloneBalanceManager ledger;
};

// Runs the key system against real bookings. Give puts credits into the database and has the
// client read them, Attend presents the key, and Drain runs what was posted. MoneyRows and Row
// then read the result over a connection of their own, so a test checks what was committed and not
// what the modules believe.
class KeysOnLedger : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mStation = std::string("KL_") + info->name();
        // The station id is cut to its first 60 characters, so test names have to differ within
        // that length to keep their rows apart.
        if (mStation.size() > 60) mStation = mStation.substr(0, 60);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId(mStation);
        manager = app->AddDBManager();
        manager->retryPause = [] { return 1u; };
        check = stationtest::TestDatabase::Get().Connect();
        // Every run starts from nothing.
        for (const char* table : {"DIGITAL_COUNTERS WHERE CLIENT_IP", "MONETARY WHERE CLIENT_IP"})
            Sql(std::string("DELETE FROM ") + table + " = '" + mStation + "'");
        // A transfer names two stations, so rows with this one on either side are removed. A
        // leftover from an earlier run would otherwise mix with the new bookings.
        Sql("DELETE FROM CREDIT_TRANSFERS WHERE FROM_IP = '" + mStation + "' OR TO_IP = '" + mStation + "'");

        (new stationtest::RecordingSystemDevices())->Register(app.get(), TSystemDevices::ModuleName, nullptr);
        auto* acceptor = new stationtest::RecordingMoneyAcceptor();
        acceptor->Register(app.get(), TMoneyAcceptor::ModuleName, nullptr);
        acceptor->Load(nullptr);
        (new stationtest::RecordingHumanInputDevices())->Register(app.get(), THumanInputDevices::ModuleName, nullptr);
        (new DefaultMessages())->Register(app.get(), "LangMessages1", nullptr);
        client = new LedgerClient();
        client->Register(app.get(), "GameClient1", nullptr);
        ASSERT_EQ(client->Load(nullptr), 0);
        counters = new TCounterSystem();
        int start = 1;
        ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
        keys = new TAdminKeySystem();
        ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, &start), 0);
        ASSERT_EQ(client->ledger.Load(nullptr), 0);
        client->ledger.EnablePayments();   // as the round does once the station runs
        // Only these five actions are recorded. A key insertion therefore leaves no OnAdminKeyIn
        // in the lists the tests compare.
        actions = std::make_unique<stationtest::ActionLog>(
            *app, std::vector<std::string>{"DoHandpay", "OnAttendantHandpayDone", "OnAttendantPayout",
                                           "OnAttendantPayin", "MessageCannotHandpayRestricted"});
        Drain();
        // Saved through the module itself, in contrast to setting the parameters by hand. It comes
        // after the Drain, with all modules in place, and gives key 2 full rights, so that the
        // attendant steps are allowed.
        ASSERT_EQ(keys->SaveKey(2, "12-255-0-9-30-40", adminkeys::kFullRights, 3, "Floor manager"), 0);
    }

    void TearDown() override
    {
        actions.reset();
        // The modules that use the DB manager go before it.
        if (keys) keys->Unregister();
        if (counters) counters->Unregister();
        app.reset();
        check->Disconnect();
    }

    // Commits at once, since the modules work on other connections and would not see the change
    // before that.
    void Sql(const std::string& sql)
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(check);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(check, tr);
        st->Execute(sql);
        st.clear();
        tr->Commit();
    }

    // Credits the station through the DB manager, as a transfer from another party. The lambda may
    // capture by reference because ExecuteSync returns only after the job. The -9 is the fallback
    // result, distinct from the 0 that is required.
    void Give(int32_t creditType, int64_t value)
    {
        const int r = manager->ExecuteSync<TGameDBSrv, int>(
            [&](TGameDBSrv* p, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {
                return p->transfer_credit("Test credit", 1, "RARAVIZE", mStation, value, creditType);
            },
            -9);
        ASSERT_EQ(r, 0);
        // The credit is in the database only until the client reads it; without this the ledger
        // would start a handpay from its old balance.
        client->RefreshCredits(true);
    }

    // Waits for an empty job first, so that meter bookings queued before it are done when the row
    // is read.
    int64_t Row(int32_t key)
    {
        manager->ExecuteSync<TGameDBSrv>([](TGameDBSrv*, IBPP::Ptr<IBPP::IStatement>&, IBPP::Ptr<IBPP::ITransaction>&) {});
        return stationtest::ReadMeterRow(check, mStation, key);
    }

    // The station's money rows: their money types, or "<money type>:<credit type>" withCreditType.
    std::vector<std::string> MoneyRows(bool withCreditType = false)
    {
        std::vector<std::string> rows;
        IBPP::Transaction tr = IBPP::TransactionFactory(check, IBPP::amRead, IBPP::ilReadCommitted, IBPP::lrWait);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(check, tr);
        // Sorted by money type, so the expected lists do not depend on the order of booking. A
        // record without a credit type shows as -1 and cannot be taken for a real one.
        st->Prepare("SELECT MON_C_ID, COALESCE(MON_CREDIT_TYPE, -1) FROM MONETARY WHERE CLIENT_IP = ? ORDER BY 1");
        st->Set(1, mStation);
        st->Execute();
        while (st->Fetch()) {
            int32_t type = 0;
            int32_t creditType = 0;
            st->Get(1, type);
            st->Get(2, creditType);
            // A cashable record reads "1002" by default and "1002:11" with the credit type.
            rows.push_back(std::to_string(type) + (withCreditType ? ":" + std::to_string(creditType) : ""));
        }
        st.clear();
        tr->Commit();
        return rows;
    }

    // Repeats until nothing is posted, because a handled action can post the next one: a request
    // from the ledger makes the key system act, and that may post again.
    Posts Drain()
    {
        Posts seen;
        do {
            app->ExecuteDeferredMethods();
            app->ProcessTask(0);
            for (auto& p : actions->Drain())
                seen.push_back(std::move(p));
            app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN_END);
        } while (app->GetPostedCount() > 0);
        return seen;
    }

    // Puts the attendant's key into the reader and makes sure it was accepted. The answer 1 and
    // the authentication are asserted, so a problem with the key shows here and not as a puzzling
    // booking later. The Drain at the end drops the insertion's work from the test's next list.
    void Attend()
    {
        SDL_Event e{};
        e.type = 0x8000;
        e.user.code = 0x100002;
        e.user.data2 = reinterpret_cast<void*>(static_cast<uintptr_t>(kLedgerKey));
        ASSERT_EQ(keys->Ioctl(wsfwk_sdl2::AIOCTL_HANDLE_SDL_EVENT, reinterpret_cast<uintptr_t>(&e)), 1);
        ASSERT_TRUE(keys->IsAuthenticated(false));
        Drain();
    }

    // Asks for the lock by the real ledger's own constant, so it reports what the ledger has done.
    bool HandpayLocked() { return client->GetLocks().IsLocked(TStandaloneBalanceManager::LOCK_HANDPAY); }

    MyUtils::InstalledClock clock{1000};
    stationtest::CapturedLog log;
    std::unique_ptr<stationtest::GameTestApp> app;
    std::unique_ptr<stationtest::ActionLog> actions;
    IBPP::Database check;
    TDBManager* manager = nullptr;
    LedgerClient* client = nullptr;
    TAdminKeySystem* keys = nullptr;
    TCounterSystem* counters = nullptr;
    std::string mStation;
};

// Credits of 250 and 50 make one handpay of 300 but two money rows, one for each kind. Nothing is
// written when the handpay starts, only when it is confirmed.
TEST_F(KeysOnLedger, HandpayOfACashOutIsBookedKindByKindWhenTheAttendantConfirms)
{
    Give(C, 250);
    Give(N, 50);
    EXPECT_EQ(client->ledger.StartHandpay(), 0);
    EXPECT_EQ(Drain(), (Posts{{"DoHandpay", 300}}));
    EXPECT_TRUE(HandpayLocked());

    // Nobody at the cabinet: the handpay waits.
    EXPECT_EQ(keys->PayoutCommit(), -1);
    // The refused commit must leave no trace, and the handpay stays open for the second try below.
    EXPECT_TRUE(MoneyRows().empty());
    Attend();
    EXPECT_EQ(keys->PayoutCommit(), 0);
    EXPECT_EQ(MoneyRows(true), (std::vector<std::string>{"1002:11", "1009:12"}))
        << "each kind's record carries its own credit type (cashable 11, non-restricted 12)";
    EXPECT_EQ(Drain(), (Posts{{"OnAttendantHandpayDone", 300}}));
    EXPECT_FALSE(HandpayLocked());
    EXPECT_EQ(client->ledger.GetCredits(), credit::CreditArray());
    // Both meters show 250 + 50 = 300, so each kind was counted once.
    EXPECT_EQ(Row(meters::TotalOut), 300);
    EXPECT_EQ(Row(meters::AttendantHandpay), 300);
    // The rows 11 and 12 are the balances of the two kinds; both must be back at zero when
    // everything is paid.
    EXPECT_EQ(Row(11), 0);
    EXPECT_EQ(Row(12), 0);
}

TEST_F(KeysOnLedger, CreditsAHopperCouldNotPayAreHandPaidAndLeaveTheStationOnce)
{
    Give(C, 100);
    ASSERT_EQ(client->ledger.PayOUT(3000, 100, C), 0);   // the hopper books everything, pays 60
    // Of the 100 credits booked, 60 came out, so 40 are handed over to the attendant.
    EXPECT_EQ(client->ledger.AbortPaidCreditsAndStartHandpay(40, C), 1);
    EXPECT_EQ(Drain(), (Posts{{"DoHandpay", 40}}));
    EXPECT_TRUE(keys->IsHandpayPending());
    // No key is presented in this test: a registered command is accepted as the origin, whereas a
    // plain commit without an attendant is answered with -1.
    EXPECT_EQ(keys->PayoutCommit(AttendantOrigin::RegisteredCommand("CASHDESK_1")), 0);
    EXPECT_EQ(Drain(), (Posts{{"OnAttendantHandpayDone", 40}}));
    // The hopper payout had already counted all 100. Adding the handpay on top would give 140;
    // only 60 + 40 left the station.
    EXPECT_EQ(Row(meters::TotalOut), 100) << "the money that left the station, once";
    EXPECT_EQ(Row(meters::AttendantHandpay), 40);
    EXPECT_EQ(Row(11), 0);
}

// Follows 25 currency units from the attendant's entry to the credits, the action, the money row
// and the meter. The credits per unit are not fixed in the test: it takes the balance it finds,
// requires it to be above zero and compares everything else with it.
TEST_F(KeysOnLedger, AttendantPayinIsCashableCreditAndCounted)
{
    Attend();
    keys->AddPayinAmount(25);
    EXPECT_EQ(keys->AttendantPayin(), 0);
    const credit::CreditArray credits = client->ledger.GetCredits();
    ASSERT_GT(credits.Get(credit::CASHABLE), 0);
    // Compares with an array that holds only the cashable amount, so credits of another kind would
    // make it fail.
    EXPECT_EQ(credits, credit::CreditArray(credit::CASHABLE, credits.Get(credit::CASHABLE)));
    // The action and the attendant pay-in meter carry the credits the database assigned.
    EXPECT_EQ(Drain(), (Posts{{"OnAttendantPayin", credits.Sum()}}));
    EXPECT_EQ(MoneyRows(), (std::vector<std::string>{"1002"}));
    EXPECT_EQ(Row(meters::AttendantIn), credits.Sum());
}

} // namespace
