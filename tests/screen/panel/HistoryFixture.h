#pragma once
// The statistics frame and the bottom panel's history on the test database: the game-core test
// application with "DBManager1" (roulette provider), the stand-alone game client over a recording
// ledger with its neighbours, a wheel registry whose one wheel has an id with a quote in it, a
// text table that tells message ids apart, and the time seam on a manual clock. Each test seeds
// the results of a wheel of its own. No window: the widgets are built and fed, not drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/ILangMessageSource.h"
#include "db/TDBManager.h"
#include "fwk/app/TAppModule.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/bets/TBets.h"
#include "game/client/IBoardGraphics.h"
#include "game/client/IGameErrorTest.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/master/TRNGManager.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "screen/panel/TStatisticsFrame.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "screen/widgets/TStyleNumberBlock.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/game/RecordingBoardGraphics.h"
#include "support/game/RecordingDevices.h"

#include <guichan/widgets/container.hpp>

namespace historytest {

// Texts by message id; an id without an entry answers "#<id>" so that a wrong id shows.
class Texts : public wsfwk_sdl2::TAppModule, public ILangMessageSource {
public:
    int32_t Load(void*) override { return 0; }
    std::string GetMessage(int32_t id, const std::string& defaultText, int32_t) override
    {
        auto it = texts.find(id);
        if (it != texts.end())
            return it->second;
        return useDefaults ? defaultText : "#" + std::to_string(id);
    }
    std::map<int32_t, std::string> texts;
    bool useDefaults = true;
};

class ErrorTestStandIn : public wsfwk_sdl2::TAppModule, public IGameErrorTest {
public:
    int32_t Load(void*) override { return 0; }
    bool IsErrorState(int code) override { return code == 0 || (code >= 51 && code <= 99); }
};

// The actions posted to every queue under the watched names, in order, as the main queue runs
// them.
class Posted {
public:
    Posted(wsfwk_sdl2::TApplication& app, const std::vector<std::string>& names) : mApp(app)
    {
        for (const std::string& name : names) {
            auto* handler = new wsfwk_sdl2::TahLambda([this, name](const std::string&, void*) { seen.push_back(name); });
            mHandlers.push_back(handler);
            app.AddActionListener(name, handler, wsfwk_sdl2::AHT_MAIN);
        }
    }
    ~Posted()
    {
        for (wsfwk_sdl2::TActionHandler* handler : mHandlers)
            mApp.RemoveActionListener(handler, true);
    }
    std::vector<std::string> Take()
    {
        mApp.ProcessPostedActions();
        mApp.ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        auto out = std::move(seen);
        seen.clear();
        return out;
    }
    std::vector<std::string> seen;

private:
    wsfwk_sdl2::TApplication& mApp;
    std::vector<wsfwk_sdl2::TActionHandler*> mHandlers;
};

// A layout's window in small: every widget the base fills.
class TestFrame : public TStatisticsFrame {
public:
    explicit TestFrame(gcn::Container* parent) : TStatisticsFrame(parent, "/res/", 100, 50, 800, 600, 200)
    {
        mpHistoryBlock = std::make_unique<TStyleNumberBlock>(this, 0, 30, 300, 300, 5, nullptr);
        mpHistoryBlock->mRowGap = 20;
        hot = std::make_unique<TStyleNumberBlock>(this, 320, 30, 200, 40, 3, nullptr);
        hot->mCount = 3;
        cold = std::make_unique<TStyleNumberBlock>(this, 320, 80, 200, 40, 3, nullptr);
        cold->mCount = 3;
        mpHotBlock = hot.get();
        mpColdBlock = cold.get();
        mpCircleBar = std::make_unique<TStyleCircleBar>(this, 520, 30, 200, 200, 0, nullptr);
        mpLastNumbersBar = std::make_unique<TStyleNumberBar>(this, 0, 340, 300, 40, nullptr);
        const gcn::Color white(255, 255, 255);
        TStyleLabel** labels[] = {&mpRedCaption,  &mpGreenCaption, &mpBlackCaption, &mpRedShare,     &mpGreenShare,
                                  &mpBlackShare,  &mpOddCaption,   &mpZeroCaption,  &mpEvenCaption,  &mpOddShare,
                                  &mpZeroShare,   &mpEvenShare,    &mpHistoryCaption, &mpHotCaption, &mpColdCaption};
        int y = 400;
        for (TStyleLabel** label : labels) {
            *label = AddLabel("", 0, y, 100, 10, white);
            y += 11;
        }
        for (int i = 0; i < 2; ++i) {
            exits[i] = std::make_unique<TStyleButton2>("", white, "");
            exits[i]->setActionEventId(i == 0 ? "btnExit" : "btnClose");
            exits[i]->addActionListener(this);
            add(exits[i].get(), 700 + i * 50, 560);
            mpExitButtons[i] = exits[i].get();
        }
    }
    std::unique_ptr<TStyleNumberBlock> hot;
    std::unique_ptr<TStyleNumberBlock> cold;
    std::array<std::unique_ptr<TStyleButton2>, 2> exits;

    using TStatisticsFrame::mpBlackShare;
    using TStatisticsFrame::mpColdCaption;
    using TStatisticsFrame::mpEvenShare;
    using TStatisticsFrame::mpGreenShare;
    using TStatisticsFrame::mpHistoryCaption;
    using TStatisticsFrame::mpOddShare;
    using TStatisticsFrame::mpRedCaption;
    using TStatisticsFrame::mpRedShare;
    using TStatisticsFrame::mpZeroCaption;
    using TStatisticsFrame::mpZeroShare;
};

class HistoryTest : public ::testing::Test {
public:
    void SetUp() override
    {
        setenv("STATION_MASTER_HOST", "127.0.0.1", 0);
        MyUtils::SetTimeSource(&clock);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        if (name.size() > 50)
            name = name.substr(name.size() - 50);
        // A quote in the id: it must reach the database as a bound value.
        wheel = "W'" + name;
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId("S_" + name);
        app->SetParam("BILL_CURRENCY", "EUR");
        app->SetParam("IS_DOUBLE_ZERO", "0");
        app->SetParam("ScreenH", "1080");
        app->SetParam("RNG_SERVER", wheel);
        db = app->AddDBManager();
        check = stationtest::TestDatabase::Get().Connect();
        TPanelBase::ResetShared();
        top.setDimension(gcn::Rectangle(0, 0, 1920, 1080));
    }

    // The client and its neighbours, then the wheel registry; settings (app->SetParam) go first.
    void LoadStation()
    {
        (new stationtest::RecordingSystemDevices())->Register(app.get(), TSystemDevices::ModuleName, nullptr);
        (new stationtest::RecordingMoneyAcceptor())->Register(app.get(), "MoneyAcceptor1", nullptr);
        texts = new Texts();
        texts->Register(app.get(), "LangMessages1", nullptr);
        (new ErrorTestStandIn())->Register(app.get(), IGameErrorTest::kModuleName, nullptr);
        client = new TRaravizeStandaloneClient([this] {
            auto made = std::make_unique<stationtest::RecordingBalanceManager>();
            ledger = made.get();
            return made;
        });
        client->Register(app.get(), "GameClient1", nullptr);
        counters = new TCounterSystem();
        int start = 1;
        ASSERT_EQ(counters->Register(app.get(), TCounterSystem::ModuleName, &start), 0);
        bets = new TBets();
        bets->Register(app.get(), "Bets1", nullptr);
        ASSERT_EQ(bets->Load(nullptr), 0);
        (new stationtest::RecordingBoardGraphics())->Register(app.get(), IBoardGraphics::kModuleName, nullptr);
        ASSERT_EQ(client->Load(nullptr), 0);

        wheels = new TRNGManager();
        const std::string id = wheel;
        wheels->SetInstanceReader([id](TGameDBSrv*, const std::vector<std::string>& required,
                                       const std::vector<std::string>&, std::vector<TRNGManager::Instance>& rows) {
            rows.clear();
            if (required.empty() || required.front() != "RNG")
                return 0;
            TRNGManager::Instance row;
            row.ID = id;
            row.TYPE = "KORVA";
            row.STATUS = "ONLINE";
            row.PHYSICAL_IP = "127.0.0.1";
            row.LISTEN_PORT = 1;   // no link is made for it: nothing polls
            row.SUPPORTED_FEATURES = {"RNG"};
            row.VALID = true;
            rows.push_back(row);
            return 1;
        });
        ASSERT_EQ(wheels->Register(app.get(), "RNGManager1", nullptr), 0);
        ASSERT_EQ(wheels->Load(nullptr), 0);
        ASSERT_TRUE(wheels->GetCurrentInstance());
        ASSERT_EQ(wheels->GetCurrentInstance()->GetId(), wheel);
    }

    void TearDown() override
    {
        if (counters) {
            counters->Unregister();
            counters = nullptr;
        }
        if (check)
            check->Disconnect();
        app.reset();
        TPanelBase::ResetShared();
        MyUtils::SetTimeSource(nullptr);
    }

    // Runs SQL on the test's own connection, committed at once.
    void Query(const std::string& sql)
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(check);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(check, tr);
        st->Execute(sql);
        tr->Commit();
    }
    // Results of a wheel, oldest first, with rising game ids from first on (one transaction).
    void Seed(const std::vector<int>& numbers, int64_t first, const std::string& wheelId)
    {
        IBPP::Transaction tr = IBPP::TransactionFactory(check);
        tr->Start();
        IBPP::Statement st = IBPP::StatementFactory(check, tr);
        st->Prepare("insert into GAME_PHASE_DATA (GAME_ID, RNG_ID, GAME_WIN_NUM) values (?, ?, ?)");
        for (size_t i = 0; i < numbers.size(); ++i) {
            st->Set(1, static_cast<int64_t>(first + static_cast<int64_t>(i)));
            st->Set(2, wheelId);
            st->Set(3, static_cast<int16_t>(numbers[i]));
            st->Execute();
        }
        tr->Commit();
    }
    // A block of game ids of this test's own (tests share the database).
    int64_t FreshIds()
    {
        static int64_t next = 0;
        if (next == 0)
            next = 2000000000 - 5000000 + (static_cast<int64_t>(std::rand() % 1000) * 4000);
        const int64_t first = next;
        next += 1000;
        return first;
    }

    // Hands the posted actions to the queues and runs the main and draw queues once.
    void RunQueues()
    {
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    }
    // One frame of the draw thread: its deferred calls and the widgets' logic.
    void Frame()
    {
        app->ExecuteDeferredDrawMethods(nullptr);
    }

    MyUtils::ManualTimeSource clock{10000};
    std::unique_ptr<stationtest::GameTestApp> app;
    TDBManager* db = nullptr;
    IBPP::Database check;
    std::string wheel;
    Texts* texts = nullptr;
    TRaravizeStandaloneClient* client = nullptr;
    stationtest::RecordingBalanceManager* ledger = nullptr;
    TCounterSystem* counters = nullptr;
    TBets* bets = nullptr;
    TRNGManager* wheels = nullptr;
    gcn::Container top;
};

} // namespace historytest
