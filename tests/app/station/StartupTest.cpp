// The station's start-up against the test database and the X display: the window and its loading
// screen, the console module, the modules of the start-up, the failures that end it, and a whole
// run closed by Escape.
#include "StationFixture.h"

#include "app/ModuleRoster.h"
#include "app/TSystemGUI.h"
#include "app/TTerminalLoader.h"
#include "db/DBParamCalls.h"
#include "db/TDBManager.h"
#include "fwk/core/Parameter.h"
#include "drv/console/TConsole.h"
#include "support/db/TestDatabase.h"
#include "support/fwk/WaitFor.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace stationapp {
namespace {

using StationStartup = StationFixture;

TEST_F(StationStartup, OpensTheWindowAndShowsTheLoadingScreen)
{
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    EXPECT_EQ(app->GetState(), wsfwk_sdl2::TApplication::AS_GUI_LOADED);
    TSystemGUI* gui = app->GetSystemGUI();
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(gui->GetWindow(), nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(gui->GetWindow(), &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    EXPECT_STREQ(SDL_GetWindowTitle(gui->GetWindow()), "WheelStation");
    EXPECT_EQ(app->GetParam("SCREEN_DPI", 15)->AsString(), "92");

    // The loader shows each new log line soon after it is written. The draw thread draws it
    // under the GUI lock (and its picture is put aside while the children draw): it is read
    // under that lock too.
    ASSERT_NE(gui->GetLoader(), nullptr);
    auto underGuiLock = [&](const auto& read) {
        app->LockGui();
        const auto value = read(*gui->GetLoader());
        app->UnlockGui();
        return value;
    };
    EXPECT_TRUE(underGuiLock([](const TTerminalLoader& loader) { return loader.HasPicture(); }));
    EXPECT_EQ(underGuiLock([](const TTerminalLoader& loader) { return loader.GetFollowLog(); }), 1);
    app->Logf(LOG_INFO, 0, "loader marker one");
    app->PollLogAndParams();
    auto text = [&] { return underGuiLock([](const TTerminalLoader& loader) { return loader.GetText(); }); };
    EXPECT_TRUE(stationtest::WaitFor([&] { return text().find("loader marker one") != std::string::npos; })) << text();

    // The modules of the start-up, by name.
    for (const char* name : {"DBManager1", "RNGManager1", "HID1", "GUI1", "GUIConsole1"})
        EXPECT_NE(app->FindModule(name), nullptr) << name;
    EXPECT_TRUE(dynamic_cast<TConsole*>(app->FindModule("GUIConsole1"))->IsLoaded());
    EXPECT_EQ(app->ReadTextParam("TERMINAL_FLAVOUR"), "KORVA");
    EXPECT_TRUE(app->IsSystemLoaded());
    EXPECT_TRUE(app->LogHas("CreateWindow OK!"));
    EXPECT_TRUE(app->LogHas("SDL_VERSION: "));
}

TEST_F(StationStartup, StationRosterStopsAtTheFirstModuleNotBuiltAndStillRuns)
{
    // The roster's first entry without a class in this build, and the entries after it.
    const std::vector<station::RosterEntry> roster = station::StationRoster(LayoutVariant);
    const auto missing = std::find_if(roster.begin(), roster.end(), [](const auto& e) { return !e.create; });
    if (missing == roster.end())
        GTEST_SKIP() << "every module of the roster is built";
    ASSERT_EQ(StartStation(), 0) << "a failed system load does not end the start-up";
    EXPECT_FALSE(app->IsSystemLoaded());
    EXPECT_TRUE(app->LogHas("Module " + missing->name + " (" + missing->className + ") is not part of this build"));
    EXPECT_TRUE(app->LogHas("System load stopped at module " + missing->name));
    for (auto later = missing + 1; later != roster.end(); ++later)
        EXPECT_EQ(app->FindModule(later->name), nullptr) << later->name;
    EXPECT_FALSE(app->LogHas("Load System OK"));
}

struct InitFailure {
    const char* name;
    std::function<void(StationFixture&, TestStation&)> arrange;
    const char* logged;   // a line the failure leaves in the log, or null
};

void PrintTo(const InitFailure& c, std::ostream* os) { *os << c.name; }

class StationInitFailure : public StationFixture, public ::testing::WithParamInterface<InitFailure> {
public:
    // StartStation with the case's arrangement.
    int32_t Start()
    {
        return StartStation([this](TestStation& s) { GetParam().arrange(*this, s); });
    }
};

TEST_P(StationInitFailure, EndsTheStartUp)
{
    EXPECT_EQ(Start(), -1);
    if (GetParam().logged) {
        EXPECT_TRUE(app->LogHas(GetParam().logged)) << GetParam().logged;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Station, StationInitFailure,
    ::testing::Values(
        InitFailure{"layout key in lower case",
                    [](StationFixture&, TestStation& s) { s.CreateParam("TERMINAL_FLAVOUR", "korva", 1, "", ""); },
                    nullptr},
        InitFailure{"no window can be opened",
                    [](StationFixture& f, TestStation&) {
                        f.env.Set("SDL_VIDEODRIVER", "dummy");
                    },
                    "The station window could not be opened"}));

struct CurrencyCase {
    const char* name;
    const char* stored;       // "BILL_CURRENCY" in the database before, null: none
    const char* accounting;   // "ACCOUNTING_CURRENCY" (global), null: none
    const char* expected;     // the currency sign the station uses and stores
};

void PrintTo(const CurrencyCase& c, std::ostream* os) { *os << c.name; }

class Currency : public StationFixture, public ::testing::WithParamInterface<CurrencyCase> {
protected:
    void TearDown() override
    {
        StationFixture::TearDown();
        auto manager = stationtest::MakeManager();
        dbparams::DeleteSpecificParam(*manager, "GLOBAL", "BILL_CURRENCY");
        dbparams::DeleteSpecificParam(*manager, "GLOBAL", "ACCOUNTING_CURRENCY");
        manager->Stop();
    }
};

TEST_P(Currency, AutoTakesTheAccountingCurrency)
{
    const CurrencyCase& c = GetParam();
    {
        auto manager = stationtest::MakeManager();
        if (c.stored)
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "BILL_CURRENCY", c.stored, "", "", false);
        if (c.accounting)
            dbparams::SetSpecificParamSync(*manager, "GLOBAL", "TEST", "ACCOUNTING_CURRENCY", c.accounting, "", "",
                                           false);
    }
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    EXPECT_EQ(app->ReadTextParam("BILL_CURRENCY", 3), c.expected);
    CloseStation();
    auto manager = stationtest::MakeManager();
    const Parameter stored = dbparams::GetSpecificParam(*manager, "GLOBAL", "BILL_CURRENCY");
    EXPECT_EQ(stored.AsString(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Station, Currency,
                         ::testing::Values(CurrencyCase{"nothing configured", nullptr, nullptr, "AUTO"},
                                           CurrencyCase{"auto takes the accounting currency", nullptr, "EUR", "EUR"},
                                           CurrencyCase{"stored auto takes it too", "AUTO", "CHF", "CHF"},
                                           CurrencyCase{"an empty accounting currency leaves auto", "AUTO", "",
                                                        "AUTO"},
                                           CurrencyCase{"a stored sign stays", "USD", "EUR", "USD"}));

TEST_F(StationStartup, RunsUntilEscapeAndLeavesAnOrderlyPowerState)
{
    ASSERT_EQ(StartStation([](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    const std::string own = app->GetAppId();
    ASSERT_FALSE(own.empty());
    std::thread escape([this] {
        // Escape also when the station never ran, so that the test ends.
        EXPECT_TRUE(app->WaitForStateFor(wsfwk_sdl2::TApplication::AS_RUNNING, stationtest::BoundMs(20000)))
            << "waited for the station to run";
        app->PushKeyEvent(true, SDLK_ESCAPE, 0);
    });
    app->Run();   // its result tells which loop saw the close first; the program does not use it
    escape.join();
    EXPECT_EQ(app->GetState(), wsfwk_sdl2::TApplication::AS_FINISHED);
    EXPECT_TRUE(app->LogHas("Player screen: no overlay \"Help1\" in this build"));
    EXPECT_TRUE(app->LogHas("Service key: Escape"));
    app.reset();
    SDL_Quit();

    // The GUI module went last: the modules drawing through its renderer were unloaded before it.
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(WorkingDir())) {
        if (entry.path().filename().string().rfind("station_", 0) == 0) {
            std::ifstream in(entry.path());
            log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    const size_t gui = log.find("Module GUI1 shut down");
    ASSERT_NE(gui, std::string::npos) << log;
    for (const char* module : {"Module GUIConsole1 shut down", "Module HID1 shut down", "Module SAS1 shut down"}) {
        const size_t at = log.find(module);
        EXPECT_NE(at, std::string::npos) << module;
        EXPECT_LT(at, gui) << module;
    }

    auto manager = stationtest::MakeManager();
    const Parameter power = dbparams::GetSpecificParam(*manager, own, "POWER_STATE");
    EXPECT_EQ(power.AsString(), "APP_QUIT");
}

} // namespace
} // namespace stationapp
