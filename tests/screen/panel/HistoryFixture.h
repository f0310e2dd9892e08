#pragma once
// The statistics frame and the bottom panel's history on the test database: the game-core test
// application with "DBManager1" (roulette provider) and the results station (support/screen):
// the stand-alone game client over a recording ledger with its neighbours, a text table, and a
// wheel registry whose one wheel has an id with a quote in it; the time seam on a manual clock. Each test seeds
// the results of a wheel of its own. No window: the widgets are built and fed, not drawn.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/TDBManager.h"
#include "fwk/app/TAppModule.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/platform/TimeSource.h"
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
#include "support/screen/ResultsStation.h"

#include <guichan/widgets/container.hpp>

namespace historytest {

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
        db = app->AddDBManager();
        check = stationtest::TestDatabase::Get().Connect();
        TPanelBase::ResetShared();
        top.setDimension(gcn::Rectangle(0, 0, 1920, 1080));
    }

    // The client and its neighbours, then the wheel registry; settings (app->SetParam) go first.
    void LoadStation()
    {
        stationtest::ResultsStation station;
        const std::string failed = stationtest::BuildResultsStation(*app, wheel, station);
        client = station.client;
        ledger = station.ledger;
        counters = station.counters;
        bets = station.bets;
        wheels = station.wheels;
        texts = station.texts;
        ASSERT_EQ(failed, "");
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
    void Seed(const std::vector<int>& numbers, int64_t first, const std::string& wheelId)
    {
        stationtest::SeedResults(check, numbers, first, wheelId);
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
    stationtest::TextTable* texts = nullptr;
    TRaravizeStandaloneClient* client = nullptr;
    stationtest::RecordingBalanceManager* ledger = nullptr;
    TCounterSystem* counters = nullptr;
    TBets* bets = nullptr;
    TRNGManager* wheels = nullptr;
    gcn::Container top;
};

} // namespace historytest
