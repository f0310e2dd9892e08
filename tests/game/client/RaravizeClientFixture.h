#pragma once
// The station's game client as the station loads it, on the test database: the game-core test
// application with a DB manager ("DBManager1"), the counter system, the recording device modules,
// a language and an automaton stand-in, "Bets1", the board graphics stand-in and "GameClient1"
// (the stand-alone client over a ledger the test picks). Each test runs under a station id of its
// own, so rows and meters of one test never meet another's.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "db/TRaravizeDBSrv.h"
#include "fwk/app/TAppModule.h"
#include "game/bets/TBetSpot.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/IGameErrorTest.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/meters/TCounterSystem.h"
#include "support/db/TcpForwarder.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/game/RecordingBoardGraphics.h"
#include "support/game/RecordingDevices.h"

namespace clienttest {

using credit::CreditArray;

struct Cell {
    int x, y;
};
// Cells of the single-zero board.
inline Cell Straight(int n)
{
    Cell c{-1, -1};
    bets::GetNumberSpot(n, false, &c.x, &c.y);
    return c;
}
constexpr Cell kRed{15, 7};
constexpr Cell kFirstDozen{5, 8};
constexpr Cell kSplit7And8{6, 4};

class FakeLang : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t, const std::string& defaultText, int32_t) override { return defaultText; }
};

class FakeRoundAutomaton : public wsfwk_sdl2::TAppModule, public IGameErrorTest {
public:
    int32_t Load(void*) override { return 0; }
    bool IsErrorState(int code) override { return code == 0 || (code >= 51 && code <= 99); }
    bool StandsInErrorState() const override { return standsInError.load(); }
    std::atomic<bool> standsInError{false};
};

// The stand-alone client with its sounds recorded.
class TestClient : public TRaravizeStandaloneClient {
public:
    using TRaravizeStandaloneClient::TRaravizeStandaloneClient;
    std::vector<std::string> Sounds()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mSounds;
    }
    void ClearSounds()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSounds.clear();
    }
    int soundResult = 1;
    using TRaravizeClient::MoneyText;
    // The win a round before left for the screens' WIN.
    void SetLastWin(int64_t win) { lastWin.store(win); }
    void SetWonCredit(int64_t won) { mWonCredit.store(won); }

public:
    int PlayClientSound(const std::string& name) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSounds.push_back(name);
        return soundResult;
    }

private:
    std::mutex mMutex;
    std::vector<std::string> mSounds;
};

class ClientTest : public ::testing::Test {
public:
    // The ledger the client is made with; the recording ledger unless a test sets another first.
    std::function<std::unique_ptr<TBalanceManager>()> ledgerFactory;

    void SetUp() override
    {
        MyUtils::SetTimeSource(&clock);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        station = std::string("C_") + info->test_suite_name() + "_" + info->name();
        for (char& c : station)
            if (c == '/') c = '_';
        if (station.size() > 60) station = station.substr(station.size() - 60);
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId(station);
        app->SetParam("BILL_CURRENCY", "EUR");
        app->SetParam("IS_DOUBLE_ZERO", "0");
        if (throughLink) {
            // The DB manager reaches the server through a forwarder the test can cut.
            link = std::make_unique<stationtest::TcpForwarder>(stationtest::TcpForwarder::LocalFirebirdPort());
            stationtest::ManagerOptions options;
            options.load = false;
            manager = stationtest::MakeManager(options).release();
            manager->SetProviderFactory([] { return new TRaravizeDBSrv(); });
            manager->callerWaitMs = stationtest::BoundMs(30000);
            stationtest::RouteThroughLink(*manager, *link);
            manager->requestTimeoutMs = 2000;
            manager->Register(app.get(), "DBManager1", nullptr, 100);
            ASSERT_EQ(manager->Load(nullptr), 0);
        } else {
            manager = app->AddDBManager();
        }
        check = stationtest::TestDatabase::Get().Connect();
    }

    // Registers the neighbours and loads the client; settings are read at load, so a test sets
    // them (app->SetParam) before.
    void LoadClient()
    {
        devices = new stationtest::RecordingSystemDevices();
        devices->Register(app.get(), TSystemDevices::ModuleName, nullptr);
        acceptor = new stationtest::RecordingMoneyAcceptor();
        acceptor->Register(app.get(), "MoneyAcceptor1", nullptr);
        (new FakeLang())->Register(app.get(), "LangMessages1", nullptr);
        automaton = new FakeRoundAutomaton();
        automaton->Register(app.get(), IGameErrorTest::kModuleName, nullptr);
        if (!ledgerFactory)
            ledgerFactory = [this] {
                auto ledger = std::make_unique<stationtest::RecordingBalanceManager>();
                recording = ledger.get();
                return ledger;
            };
        client = new TestClient(ledgerFactory);
        client->Register(app.get(), "GameClient1", nullptr);
        counters = new TCounterSystem();
        int start = 1;
        ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
        bets = new TBets();
        bets->Register(app.get(), "Bets1", nullptr);
        ASSERT_EQ(bets->Load(nullptr), 0);
        board = new stationtest::RecordingBoardGraphics();
        board->Register(app.get(), IBoardGraphics::kModuleName, nullptr);
        ASSERT_EQ(client->Load(nullptr), 0);
        ledger = client->GetBalanceManager();
    }

    void TearDown() override
    {
        // The counter system waits for its database work when it unloads: it goes before the DB
        // manager does.
        if (counters) {
            counters->Unregister();
            counters = nullptr;
        }
        if (check) check->Disconnect();
        if (link) link->SetMode(stationtest::TcpForwarder::Mode::Pass);
        app.reset();
        link.reset();
        MyUtils::SetTimeSource(nullptr);
    }

    TBetStake& Stake() { return *bets->GetCurrentStake(); }
    // The current stake without limits, so that only what a test sets applies.
    void NoLimits()
    {
        TBetStake& s = Stake();
        s.Clear();
        s.playboardMin = 0;
        s.playboardMax = 0;
        s.maxBetsCount = 0;
        s.maxWin = 0;
    }
    void OpenBets() { client->OnBetsOpen(); }
    void Credits(int64_t nonRestricted, int64_t restricted, int64_t cashable)
    {
        ledger->SetCredits(CreditArray::Of(nonRestricted, restricted, cashable));
    }
    int Add(Cell c, int64_t amount) { return client->AddBet(c.x, c.y, amount); }

    // Runs SQL on the test's own connection (committed at once); the first column of the first
    // row of a select as an integer (-999 without a row).
    int64_t Query(const std::string& sql)
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(check);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(check, tr);
        st->Execute(sql);
        int64_t value = -999;
        if (st->Type() == IBPP::stSelect && st->Fetch()) {
            if (st->IsNull(1))
                value = -998;
            else
                st->Get(1, value);
        }
        tr->Commit();
        return value;
    }
    std::string Quoted() const { return "'" + station + "'"; }
    int64_t SavedRows(int64_t game)
    {
        return Query("select count(*) from BETS_HISTORY where CLIENT_IP = " + Quoted() +
                     " and GAME_ID = " + std::to_string(game));
    }
    int64_t SavedCell(int64_t game, Cell c)
    {
        return Query("select X" + std::to_string(c.x) + "Y" + std::to_string(c.y) +
                     " from BETS_HISTORY where CLIENT_IP = " + Quoted() + " and GAME_ID = " + std::to_string(game));
    }
    // A game id no other test binary run uses.
    static int64_t NewGame()
    {
        static int64_t next = 700000000 + (static_cast<int64_t>(::testing::UnitTest::GetInstance()->random_seed()) % 1000) * 10000;
        return ++next;
    }
    // Text of the game events, in order.
    std::vector<std::string> Events()
    {
        std::vector<std::string> texts;
        std::string text;
        for (size_t i = 0; client->GetGameEvent(i, &text, nullptr, nullptr); ++i)
            texts.push_back(text);
        return texts;
    }
    bool HasEvent(const std::string& text)
    {
        const auto e = Events();
        return std::find(e.begin(), e.end(), text) != e.end();
    }
    std::vector<std::string> BoardCalls()
    {
        stationtest::RecordingBoardGraphics::RunDeferred(*app);
        return board->Calls();
    }

    MyUtils::ManualTimeSource clock{1000, 1765800000};
    std::unique_ptr<stationtest::GameTestApp> app;
    std::string station;
    TDBManager* manager = nullptr;
    bool throughLink = false;   // set before SetUp: the manager reaches the server through link
    std::unique_ptr<stationtest::TcpForwarder> link;
    IBPP::Database check;
    stationtest::RecordingSystemDevices* devices = nullptr;
    stationtest::RecordingMoneyAcceptor* acceptor = nullptr;
    FakeRoundAutomaton* automaton = nullptr;   // owned by app
    stationtest::RecordingBalanceManager* recording = nullptr;
    TestClient* client = nullptr;
    TBalanceManager* ledger = nullptr;
    TCounterSystem* counters = nullptr;
    TBets* bets = nullptr;
    stationtest::RecordingBoardGraphics* board = nullptr;
};

// The actions a test watches, as they arrive: a posted name also reaches every watched name that
// is a leading part of it (the action bus's rule), so Expand gives what a list of posts shows.
inline std::vector<std::string> Expand(const std::vector<std::string>& watched, const std::vector<std::string>& posted)
{
    std::vector<std::string> seen;
    for (const std::string& p : posted)
        for (const std::string& w : watched)
            if (p.compare(0, w.size(), w) == 0)
                seen.push_back(w);
    std::sort(seen.begin(), seen.end());
    return seen;
}
inline std::vector<std::string> Sorted(std::vector<std::string> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace clienttest
