// The player-screen build in a running station (Xvfb): with the layout factory's test panel and
// overlays it completes and leaves exactly the registrations of its layout; without a required
// module, an overlay or the board it stops where the build says, and the station runs on; the
// skin pictures it finds, with their fallbacks, and the popup box only with its picture.
#include "StationFixture.h"
#include "support/fwk/WaitFor.h"
#include "TestLayout.h"

#include "app/PlayerLayout.h"
#include "app/SkinSurfaces.h"
#include "app/TSystemGUI.h"
#include "fwk/core/TAction.h"
#include "fwk/util/ImagePreload.h"
#include "gui/TGuiComponent.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleLabel.h"

#include <SDL.h>
#include <guichan/widgets/container.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace stationapp {
namespace {

// (action, queue) -> handlers, as the station holds them while it runs.
using Registrations = std::map<std::pair<std::string, int>, uint32_t>;

// The registrations of the build: the message records, the popup records and the handlers.
Registrations Expected(bool sivro)
{
    Registrations r;
    auto add = [&](const char* action, int queue) { ++r[{action, queue}]; };
    for (const char* m :
         {"ClientBetsTableMINLimited", "OnPayInCompleted", "OnErrorPayIN", "OnErrorPayOUT", "OnPayOutCompleted",
          "SACalculateWinsExit", "PlayboardLockOnNoneGiven", "ClientLockOnNoneGiven", "SAPowerRestartPlaystationEnter",
          "SAPowerRestartRaravizeEnter", "SAPowerShutdownRaravizeEnter", "SAOnMoneyCollect",
          "SAOnOnlineSystemCommunicationError", "SAEnterErrorRPCError", "SAEnterErrorClientRegistration",
          "SAEnterErrorClientUnregister", "SAOnRegistrationError", "SAOnUnregisterError", "SAOnGameIDError",
          "SAOnRepairDBError", "SAOnCalculateWinTilt", "SAOnTransferWinTilt", "DBSrvTransactionError",
          "BillWaitingUserEscrowConfirm"})
        add(m, 1);
    for (const char* p : {"ClientBetsTooLate", "ClientBetsLimited", "ClientNotEnoughCreditNoneGiven",
                          "ClientWrongBetTypeNoneGiven", "ClientLockOnNoneGiven"})
        add(p, 1);
    add(sivro ? "SACloseBetsEnter" : "ClientBetsDeniedNoneGiven", 1);
    add("ShowPopupMessage", 1);
    for (const char* a : {"ShowFPS", "SAGUIWaitAfterGameDone", "requestGUICHAN_MODAL_FOCUS",
                          "releaseGUICHAN_MODAL_FOCUS", "ShowLadyWindow", "AttendantMenuOnClose", "OnScreenSaverHide",
                          "HideLadyWindow", "AttendantMenuOnOpen", "OnScreenSaverShow"})
        add(a, 0);
    return r;
}

class PlayerScreenBuild : public StationFixture {
protected:
    void TearDown() override
    {
        StationFixture::TearDown();
        RemoveTestLayout();
    }

    // Runs the station until it is running, calls look on its GUI module, then ends it with Escape.
    void RunAndLook(const std::function<void(TSystemGUI&)>& look)
    {
        std::thread watcher([&] {
            if (app->WaitForStateFor(wsfwk_sdl2::TApplication::AS_RUNNING, stationtest::BoundMs(30000))) {
                // The GUI start loads the input devices right after the player-screen build.
                EXPECT_TRUE(stationtest::WaitFor([&] { return app->LogHas("HID: no touch screen driver"); }, 15000))
                    << "waited for the input devices to load";
                if (auto* gui = dynamic_cast<TSystemGUI*>(app->GetGui())) {
                    app->LockGui();
                    look(*gui);
                    app->UnlockGui();
                }
            }
            app->PushKeyEvent(true, SDLK_ESCAPE, 0);
        });
        app->Run();
        watcher.join();
    }

    Registrations Held(const Registrations& names)
    {
        Registrations held;
        for (const auto& [key, count] : names) {
            wsfwk_sdl2::TAction* action = app->GetAction(key.first);
            held[key] = action != nullptr ? action->GetHandlerCount(static_cast<wsfwk_sdl2::ActionHandleType>(key.second)) : 0;
        }
        return held;
    }
};

class PlayerScreenLayouts : public PlayerScreenBuild, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlayerScreenLayouts, CompletesWithTheRegistrationsOfItsLayout)
{
    InstallTestLayout(true, true);
    const std::string key = GetParam();
    if (key == "SIVRO") {
        // SIVRO's resource directory, with the font the build opens.
        namespace fs = std::filesystem;
        fs::create_directories(WorkingDir() + "/SIVRO/OEM_SKIN2");
        fs::copy_file(Resources() + "/AppFont.ttf", WorkingDir() + "/SIVRO/OEM_SKIN2/AppFont.ttf");
    }
    ASSERT_EQ(StartStation([&](TestStation& s) {
                  s.roster = [] { return StandInRoster(); };
                  s.CreateParam("TERMINAL_FLAVOUR", key, 1, "", "");
              }),
              0);
    const bool sivro = key == "SIVRO";
    const Registrations expected = Expected(sivro);
    Registrations held;
    bool boxes = false, panel = false;
    RunAndLook([&](TSystemGUI& gui) {
        held = Held(expected);
        // The other layout's record is not there.
        held[{sivro ? "ClientBetsDeniedNoneGiven" : "SACloseBetsEnter", 1}] =
            Held({{{sivro ? "ClientBetsDeniedNoneGiven" : "SACloseBetsEnter", 1}, 0}}).begin()->second;
        boxes = gui.GetMessageBox() != nullptr && gui.GetStatusBox() != nullptr;
        panel = gui.GetBottomPanel() != nullptr && gui.GetBoardGraphics() != nullptr;
    });
    EXPECT_TRUE(app->LogHas("LoadGUICompleted OK!"));
    EXPECT_TRUE(boxes);
    EXPECT_TRUE(panel);
    for (const auto& [name, count] : expected)
        EXPECT_EQ(held[name], count) << name.first << " on queue " << name.second;
    EXPECT_EQ((held[{sivro ? "ClientBetsDeniedNoneGiven" : "SACloseBetsEnter", 1}]), 0u);
}

INSTANTIATE_TEST_SUITE_P(Station, PlayerScreenLayouts, ::testing::Values("KORVA", "SIVRO"));

struct BuildFailure {
    const char* name;
    std::vector<std::string> missing;   // modules left out of the roster
    bool overlays;
    bool board;
    const char* logged;   // the line the build leaves
    bool panelMade;       // the bottom panel was made before the build stopped
    bool font = true;     // the global font's file is there
};

void PrintTo(const BuildFailure& c, std::ostream* os) { *os << c.name; }

class PlayerScreenFailures : public PlayerScreenBuild, public ::testing::WithParamInterface<BuildFailure> {};

TEST_P(PlayerScreenFailures, StopsWhereTheBuildSaysAndTheStationRunsOn)
{
    const BuildFailure& c = GetParam();
    InstallTestLayout(c.overlays, c.board);
    if (!c.font)
        std::filesystem::remove(Resources() + "/AppFont.ttf");
    ASSERT_EQ(StartStation([&](TestStation& s) { s.roster = [&] { return StandInRoster("", c.missing); }; }), 0);
    bool panel = true, boxes = true;
    RunAndLook([&](TSystemGUI& gui) {
        panel = gui.GetBottomPanel() != nullptr;
        boxes = gui.GetMessageBox() != nullptr;
    });
    EXPECT_EQ(app->GetState(), wsfwk_sdl2::TApplication::AS_FINISHED);
    EXPECT_TRUE(app->LogHas(c.logged)) << c.logged;
    EXPECT_FALSE(app->LogHas("LoadGUICompleted OK!"));
    EXPECT_EQ(panel, c.panelMade);
    EXPECT_FALSE(boxes);
    EXPECT_FALSE(app->GetAction("ClientBetsTooLate") != nullptr &&
                 app->GetAction("ClientBetsTooLate")->GetHandlerCount(wsfwk_sdl2::AHT_DRAW) != 0);
}

INSTANTIATE_TEST_SUITE_P(
    Station, PlayerScreenFailures,
    ::testing::Values(BuildFailure{"no round automaton", {"GameSA1"}, true, true, "GUI Pointers missing!", false},
                      BuildFailure{"no key system", {"AdminKeySystem1"}, true, true, "GUI Pointers missing!", false},
                      BuildFailure{"no overlays", {}, false, true, "no overlay \"Help1\" in this build", false},
                      BuildFailure{"no board", {}, true, false, "BottomPanel OK!", true},
                      BuildFailure{"a font it cannot open", {}, true, true, "Player screen: global font", false,
                                   false}));

// ---- the player's message box ----------------------------------------------------------------------

// A notice line wider than the player's message box (499 on the small screens: "The round was not
// played. Your bets were given back:") shrinks to the box and reads whole, where it was cut at both
// ends; a short line keeps its size.
TEST_F(PlayerScreenBuild, ALongNoticeLineShrinksIntoTheMessageBox)
{
    InstallTestLayout(true, true);
    ASSERT_EQ(StartStation([&](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    // Wider than the box at the test layout's small font too.
    std::string notice = "The round was not played. Your bets were given back:";
    while (notice.size() < 600)
        notice += " every stake laid on the board, credit for credit,";
    const std::string lines[] = {notice, "OK"};
    struct Drawn {
        std::string caption;
        gcn::Rectangle bounds;
        int natural = 0, width = 0;
    };
    std::vector<Drawn> drawn;
    bool shown = false;
    std::thread watcher([&] {
        if (app->WaitForStateFor(wsfwk_sdl2::TApplication::AS_RUNNING, stationtest::BoundMs(30000))) {
            TMessageBox* box = nullptr;
            app->LockGui();
            if (auto* gui = dynamic_cast<TSystemGUI*>(app->GetGui()); gui != nullptr && (box = gui->GetMessageBox()))
                box->ShowMessage(lines[0], lines[1], "", 60000);
            app->UnlockGui();
            // Each line laid out by a frame of the draw thread.
            const auto rendered = [&](int row) {
                const TLBCell* line = box->GetCell(0, row);
                return line != nullptr && !line->IsDirty() && line->GetNaturalWidth() > 0;
            };
            shown = box != nullptr && stationtest::WaitFor(
                                          [&] {
                                              app->LockGui();
                                              const bool done = rendered(1) && rendered(2);
                                              app->UnlockGui();
                                              return done;
                                          },
                                          15000);
            if (shown) {
                app->LockGui();
                for (int row = 1; row <= 2; ++row) {
                    const TLBCell* line = box->GetCell(0, row);
                    Drawn d{line->getCaption(), {}, line->GetNaturalWidth(), line->getWidth()};
                    line->getTextBounds(d.bounds, 0, 1, 0, TStyleLabel::kLastBox);
                    drawn.push_back(d);
                }
                app->UnlockGui();
            }
        }
        app->PushKeyEvent(true, SDLK_ESCAPE, 0);
    });
    app->Run();
    watcher.join();
    ASSERT_TRUE(shown) << "the box's lines were never drawn";
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].caption, lines[0]);
    EXPECT_GT(drawn[0].natural, drawn[0].width) << "the fixture's line is not wider than the box";
    for (const Drawn& d : drawn) {
        SCOPED_TRACE(d.caption);
        EXPECT_GE(d.bounds.x, 0);
        EXPECT_LE(d.bounds.x + d.bounds.width, d.width) << "past the box's edge";
        EXPECT_EQ(d.bounds.width, std::min(d.natural, d.width)) << "shrunk only as far as it must";
        EXPECT_GT(d.bounds.height, 0);
    }
}

// ---- the pictures decoded ahead -----------------------------------------------------------------

// A start decodes ahead what the last build listed (a line outside the resource folder left out),
// and its own build leaves the list of what it asked for, the skins in the form it took them.
TEST_F(PlayerScreenBuild, DecodesTheLastBuildsPicturesAheadAndListsItsOwn)
{
    InstallTestLayout(true, true);
    const std::string list = TSystemGUI::PictureListFile(WorkingDir() + "/KORVA", 7, 1920, false);
    {
        std::ofstream out(list);
        out << "pictures of " << Resources() << "/\n"
            << "T Loading.png\n"
            << "T ../../outside.png\n";
    }
    ASSERT_EQ(StartStation([&](TestStation& s) { s.roster = [] { return StandInRoster(); }; }), 0);
    RunAndLook([](TSystemGUI&) {});
    EXPECT_TRUE(app->LogHas("LoadGUICompleted OK!"));
    EXPECT_TRUE(app->LogHas("Preloading 1 pictures listed by the last build"));

    std::vector<MyUtils::ImagePreloadEntry> listed;
    ASSERT_TRUE(MyUtils::LoadPreloadList(list, Resources(), listed)) << "the build left no list for its folder";
    const std::string skin = Resources() + "/Screen1920_normal.png";
    auto it = std::find_if(listed.begin(), listed.end(), [&](const auto& e) { return e.path == skin; });
    ASSERT_NE(it, listed.end()) << "the board view's skin is not listed";
    EXPECT_EQ(it->kind, MyUtils::ImagePreloadEntry::SURFACE);
    for (const auto& entry : listed)
        EXPECT_EQ(entry.path.rfind(Resources() + "/", 0), 0u) << entry.path;
}

// ---- skin pictures and the popup box --------------------------------------------------------------

struct SkinCase {
    const char* name;
    const char* flavour;   // its resource directory holds the files
    bool doubleZero;
    std::vector<std::string> files;
    // Which of the eight surfaces the build loaded: screen normal, hover, win, disable, then track.
    std::array<bool, 8> loaded;
    bool popupBox;
};

void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.name; }

class PlayerScreenSkins : public PlayerScreenBuild, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(PlayerScreenSkins, LoadsTheVariantsItFindsAndFallsBackInOrder)
{
    const SkinCase& c = GetParam();
    InstallTestLayout(true, true);
    const std::string flavour = c.flavour;
    const std::string dir = flavour == "KORVA" ? Resources() : WorkingDir() + "/" + flavour + "/OEM_SKIN2";
    std::filesystem::create_directories(dir);
    if (flavour != "KORVA")
        std::filesystem::copy_file(Resources() + "/AppFont.ttf", dir + "/AppFont.ttf");
    for (const std::string& file : c.files)
        WritePng(dir + "/" + file, 64, 32);
    ASSERT_EQ(StartStation([&](TestStation& s) {
                  s.roster = [] { return StandInRoster(); };
                  s.CreateParam("TERMINAL_FLAVOUR", flavour, 1, "", "");
                  if (c.doubleZero)
                      s.CreateParam("IS_DOUBLE_ZERO", "1", 1, "", "");
              }),
              0);
    std::array<bool, 8> loaded{};
    bool popup = false, built = false;
    RunAndLook([&](TSystemGUI& gui) {
        SDL_Surface* const surfaces[8] = {gScreenNormalSurface, gScreenHoverSurface, gScreenWinSurface,
                                          gScreenDisableSurface, gTrackNormalSurface, gTrackHoverSurface,
                                          gTrackWinSurface,     gTrackDisableSurface};
        for (size_t i = 0; i < 8; ++i)
            loaded[i] = surfaces[i] != nullptr;
        popup = gui.GetPopupBox() != nullptr;
        built = gui.GetMessageBox() != nullptr;
    });
    EXPECT_TRUE(built) << "a missing skin does not stop the build";
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(popup, c.popupBox);
}

const std::vector<std::string> kDisableWin = {"Screen1920_normal.png", "Screen1920_hover.png",
                                              "Screen1920_disable_win.png", "Screen1920_win.png",
                                              "Screen1920_disable.png", "Track1920_normal.png",
                                              "Track1920_disable_win.png"};
const std::vector<std::string> kWinAndDisable = {"Screen1920_normal.png", "Screen1920_win.png",
                                                 "Screen1920_disable.png", "Track1920_win.png",
                                                 "Track1920_disable.png"};

INSTANTIATE_TEST_SUITE_P(
    Station, PlayerScreenSkins,
    ::testing::Values(
        SkinCase{"the combined picture wins over win and disable", "KORVA", false, kDisableWin,
                 {true, true, true, false, true, false, true, false}, false},
        SkinCase{"win and disable without the combined picture", "KORVA", false, kWinAndDisable,
                 {true, false, true, true, false, false, true, true}, false},
        SkinCase{"double zero reads the prefixed files only", "KORVA", true,
                 {"00_Screen1920_normal.png", "Screen1920_hover.png", "00_Track1920_hover.png"},
                 {true, false, false, false, false, true, false, false}, false},
        SkinCase{"no racetrack pictures in OSKEL", "OSKEL", false,
                 {"Screen1024_normal.png", "Track1024_normal.png", "Track1024_disable_win.png"},
                 {true, false, false, false, false, false, false, false}, false},
        SkinCase{"the popup box with its picture", "KORVA", false, {"PopupMsgPanel.png"},
                 {false, false, false, false, false, false, false, false}, true}));

} // namespace
} // namespace stationapp
