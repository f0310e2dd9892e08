#pragma once
// A player layout's statistics window and panels on the game core and the test database: the
// game-core test application with "DBManager1", the results station (stand-alone client over a
// recording ledger, "Bets1", a text table, the wheel registry of one wheel of the test's own) and
// the layout's generated resource folder (fonts; the window's pictures are loaded only with a
// renderer) at the layout's screen size; the time seam on a manual clock. No window.
#include "db/TDBManager.h"
#include "fwk/app/TAppGuiModuleBase.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/platform/TimeSource.h"
#include "game/client/TRaravizeStandaloneClient.h"
#include "game/meters/TCounterSystem.h"
#include "gui/comp/TPanelBase.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/FakePlatform.h"
#include "support/game/GameTestApp.h"
#include "support/game/RecordingBalanceManager.h"
#include "support/gui/Resources.h"
#include "support/screen/ResultsStation.h"

#include <guichan/widgets/container.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stationtest {

// The GUI module a board module asks for, without a window (no renderer): a panel is built whole and
// its pictures stay empty.
class HeadlessGui : public wsfwk_sdl2::TAppGuiModuleBase {
public:
    int32_t Load(void*) override { return 0; }
    int32_t DrawFrame() override { return 2; }
    int32_t Logic() override { return 0; }
    void OnWindowSizeChanged() override {}
    SDL_Renderer* GetRenderer() override { return nullptr; }
};

class LayoutStation : public ::testing::Test {
protected:
    // The layout key of the generated resource folder, a prefix of the test's own wheel, the
    // screen size and the first game id of the seeded results.
    LayoutStation(std::string layout, std::string wheelPrefix, int width, int height, int64_t firstGame)
        : mLayout(std::move(layout)), mWheelPrefix(std::move(wheelPrefix)), mWidth(width), mHeight(height),
          mFirstGame(firstGame)
    {
    }
    void SetUp() override
    {
        setenv("STATION_MASTER_HOST", "127.0.0.1", 0);
        MyUtils::SetTimeSource(&clock);
        ASSERT_TRUE(guitest::UseLayoutResources(mLayout));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        if (name.size() > 50)
            name = name.substr(name.size() - 50);
        wheel = mWheelPrefix + name;
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetAppId(("S_" + name).substr(0, 60));
        app->SetParam("BILL_CURRENCY", "EUR");
        app->SetParam("IS_DOUBLE_ZERO", "0");
        app->SetParam("ScreenW", std::to_string(mWidth));
        app->SetParam("ScreenH", std::to_string(mHeight));
        app->AddDBManager();
        TPanelBase::ResetShared();
        top.setDimension(gcn::Rectangle(0, 0, mWidth, mHeight));
    }
    // The game core; settings (app->SetParam, such as "KIOSK_MODE") go first.
    void LoadStation()
    {
        stationtest::ResultsStation station;
        const std::string failed = stationtest::BuildResultsStation(*app, wheel, station);
        db = station.db;
        client = station.client;
        ledger = station.ledger;
        counters = station.counters;
        bets = station.bets;
        texts = station.texts;
        ASSERT_EQ(failed, "");
    }
    void TearDown() override
    {
        if (counters != nullptr)
            counters->Unregister();
        counters = nullptr;
        app.reset();
        TPanelBase::ResetShared();
        MyUtils::SetTimeSource(nullptr);
    }
    // The wheel's results, oldest first, game ids rising from the first returned (a block of the
    // test's own: tests share the database).
    int64_t Seed(const std::vector<int>& numbers)
    {
        static int64_t next = 0;
        if (next == 0)
            next = mFirstGame + static_cast<int64_t>(std::rand() % 1000) * 20000;
        const int64_t first = next;
        next += 1000;
        IBPP::Database connection = stationtest::TestDatabase::Get().Connect();
        stationtest::SeedResults(connection, numbers, first, wheel);
        connection->Disconnect();
        return first;
    }
    // Posted actions to their queues, then the main queue and its timed tasks.
    void RunQueues()
    {
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        app->ProcessTask(0);
    }

    MyUtils::ManualTimeSource clock{10000, 1765800000};
    std::string wheel;
    std::unique_ptr<stationtest::GameTestApp> app;
    TDBManager* db = nullptr;
    TRaravizeStandaloneClient* client = nullptr;
    stationtest::RecordingBalanceManager* ledger = nullptr;
    TCounterSystem* counters = nullptr;
    TBets* bets = nullptr;
    stationtest::TextTable* texts = nullptr;
    gcn::Container top;

private:
    std::string mLayout;
    std::string mWheelPrefix;
    int mWidth;
    int mHeight;
    int64_t mFirstGame;
};

} // namespace stationtest
