// The game control panel against our master simulator on loopback: each button's command and log
// line, the gates of the master's phase, a key's rights and the cupola's door warning, the
// press-again commands, the cylinder's status rows, "Continue" answered off the main loop, and
// the master's log printed into the console.
#include "game/keys/TAdminKeySystem.h"
#include "game/master/MasterLink.h"
#include "game/master/MasterLinkClient.h"
#include "game/master/RNGData.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "drv/console/SDL_console.h"
#include "menu/machine/TCylinderControl.h"
#include "menu/machine/TTmpPanel.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/FakePlatform.h"
#include "support/fwk/WaitFor.h"
#include "support/game/GameTestApp.h"
#include "support/game/MasterSim.h"
#include "support/gui/comp/AppGlobalFont.h"
#include "support/gui/HiddenScreen.h"

#include <guichan/actionevent.hpp>
#include <guichan/widgets/container.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using machine::TCylinderControl;

// The rights of the key at the switch: "Game Control", the cupola, and "Continue" with the cupola
// confirm when asked for.
std::string Rights(std::initializer_list<int> granted)
{
    std::string text(51, 'n');
    for (int p : granted)
        text[static_cast<size_t>(p)] = 'y';
    return text;
}

class GameControl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs an X display (scripts/xvfb.sh)";
        log = std::make_unique<stationtest::CapturedLog>();
        ASSERT_TRUE(screen.Open(1920, 1080));
        app = std::make_unique<stationtest::GameTestApp>();
        app->SetParam("ScreenW", "1920");
        app->SetParam("FONT_SZ_MSG_BOX", "25");
        keys = new TAdminKeySystem();
        ASSERT_EQ(keys->Register(app.get(), TAdminKeySystem::ModuleName, nullptr), 0);
        keys->Enable();
        Key(Rights({32, 7}));
    }
    void TearDown() override
    {
        panel.reset();
        link.reset();
        TPanelBase::ResetShared();
        app.reset();
        screen.Close();
        log.reset();
    }
    void Key(const std::string& rights) { keys->GrantSingleAccess(rights); }
    // The panel on the link (none without one), shown, one frame run.
    void Open(bool withLink)
    {
        if (withLink) {
            sim = std::make_unique<stationtest::MasterSim>();
            link = MakeMasterLink("127.0.0.1", sim->GamePort());
        }
        panel = std::make_unique<TCylinderControl>(&top, 0, 0, 820, 1000, [this] { return link; });
        panel->Show();
        Pass();
        panel->logic();
    }
    void Pass()
    {
        app->ExecuteDeferredMethods();
        app->ExecuteDeferredDrawMethods(nullptr);
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
    }
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    // The link has read the master's state (the phase set there) at least once since now.
    void WaitForState()
    {
        const int64_t since = sim->LastSeq();
        sim->WaitForCalls("GetGameState", 2, since);
        panel->logic();
    }
    std::string Status(int row) const { return panel->GetStatusList()->GetCellText(1, row); }

    std::unique_ptr<stationtest::CapturedLog> log;
    guitest::HiddenScreen screen;
    gcn::Container& top = screen.top;
    gcn::SDLTextureGraphics& graphics = screen.graphics;
    gcn::TGui& gui = screen.gui;
    std::unique_ptr<stationtest::GameTestApp> app;
    TAdminKeySystem* keys = nullptr;   // owned by the application
    std::unique_ptr<stationtest::MasterSim> sim;
    MasterLinkPtr link;
    std::unique_ptr<TCylinderControl> panel;
};

TEST_F(GameControl, EachButtonSendsItsCommandAndLogsIt)
{
    Open(true);
    const struct {
        const char* id;
        const char* method;
        const char* params;
        const char* line;
    } cases[] = {
        {"btn3", "OpenCylinder", "[]", "OPEN_COUPOLA signal sent to wheelhost."},
        {"btn2", "StopCylinderDoor", "[]", "STOP_COUPOLA signal sent to wheelhost."},
        {"btn6", "RaiseDrum", "[]", "RAISE_DRUM signal sent to wheelhost."},
        {"btn5", "StartBlow", "[2000, 255]", "BLOW signal sent to wheelhost."},
        {"btn1", "CloseCylinder", "[]", "CLOSE_COUPOLA signal sent to wheelhost."},
        {"btn9", "PauseSA", "[]", "GAME_PAUSE signal sent to wheelhost."},
        {"btn8", "ResumeSA", "[]", "GAME_RESUME signal sent to wheelhost."},
        {"btn14", "GameStart", "[]", "GAME_START signal sent to wheelhost."},
        {"btn13", "SetMotorSpeed", "[0, 255]", "MOTOR_SPEED_0 signal sent to wheelhost."},
        {"btn16", "SetMotorSpeed", "[1, 255]", "MOTOR_SPEED_1 signal sent to wheelhost."},
        {"btn19", "SetMotorSpeed", "[2, 255]", "MOTOR_SPEED_2 signal sent to wheelhost."},
        {"btn22", "SetMotorSpeed", "[3, 255]", "MOTOR_SPEED_3 signal sent to wheelhost."},
        {"btn25", "SetMotorSpeed", "[4, 255]", "MOTOR_SPEED_4 signal sent to wheelhost."},
        {"btn28", "SetMotorSpeed", "[5, 255]", "MOTOR_SPEED_5 signal sent to wheelhost."},
        {"btn31", "SetMotorSpeed", "[6, 255]", "MOTOR_SPEED_6 signal sent to wheelhost."},
        {"btn34", "SetMotorSpeed", "[7, 255]", "MOTOR_SPEED_7 signal sent to wheelhost."},
    };
    for (const auto& c : cases) {
        const int64_t since = sim->LastSeq();
        Press(c.id);
        const auto calls = sim->WaitForCalls(c.method, 1, since);
        ASSERT_FALSE(calls.empty()) << c.id;
        EXPECT_EQ(calls.front().params, c.params) << c.id;
        EXPECT_EQ(log->LevelOf(c.line), TCylinderControl::kLogLevel) << c.id;
    }
    // Polling of the cylinder every 200 ms while shown, none after the hide.
    sim->WaitForCalls("GetCylinderState", 2);
    auto period = [&] {
        std::lock_guard<std::mutex> lock(link->statusMutex);
        return link->status.cylinderPollInterval;
    };
    EXPECT_EQ(period(), TCylinderControl::kStatePeriodMs);
    panel->Hide();
    Pass();
    EXPECT_EQ(period(), 0);
}

TEST_F(GameControl, ContinueIsAnsweredOffTheMainLoopWithTheConfirmRight)
{
    Open(true);
    for (const bool confirm : {false, true}) {
        Key(confirm ? Rights({32, 45}) : Rights({32}));
        const int64_t since = sim->LastSeq();
        Press("btn15");
        const auto calls = sim->WaitForCalls("GameContinue", 1, since);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.front().params, confirm ? "[2]" : "[1]");
        EXPECT_TRUE(stationtest::WaitFor([&] {
            Pass();
            return panel->PendingJobs() == 0;
        })) << "the answer reached the main loop";
    }
    EXPECT_EQ(log->Count("GAME_CONTINUE signal sent to wheelhost."), 2);

    // The master holds its answer 2.5 s: the press returns at once (no line yet, the answer cannot
    // have come), frames go on meanwhile, and the line follows the answer.
    sim->Control("delay", "[\"GameContinue\", 2.5, 1]");
    const int64_t since = sim->LastSeq();
    Press("btn15");
    EXPECT_EQ(log->Count("GAME_CONTINUE signal sent to wheelhost."), 2) << "the press did not wait for the master";
    EXPECT_EQ(panel->PendingJobs(), 1);
    for (int frame = 0; frame < 10; ++frame) {
        panel->logic();
        gui.draw();
        Pass();
    }
    ASSERT_FALSE(sim->WaitForCalls("GameContinue", 1, since).empty());
    EXPECT_TRUE(stationtest::WaitFor([&] {
        Pass();
        return panel->PendingJobs() == 0;
    })) << "the held answer reached the main loop";
    EXPECT_EQ(log->Count("GAME_CONTINUE signal sent to wheelhost."), 3);
}

TEST_F(GameControl, ThePhaseAndTheKeyGateTheCommands)
{
    Open(true);
    // The master's round (phases 24 to 40) locks the buttons and the keys without a button (14
    // start, 21 restart, pressed twice) alike; the log line is written when the command is given.
    const struct {
        int phase;
        bool open;
    } phases[] = {{23, true}, {24, false}, {40, false}, {41, true}};
    for (const auto& p : phases) {
        SCOPED_TRACE("phase " + std::to_string(p.phase));
        sim->Control("set_phase", "[" + std::to_string(p.phase) + ", 0]");
        WaitForState();
        EXPECT_EQ(panel->GetButton("btn5")->IsActive(), p.open);
        EXPECT_EQ(panel->GetButton("btn34")->IsActive(), p.open);
        const int64_t before = sim->LastSeq();
        const int blows = log->Count("BLOW signal sent"), starts = log->Count("GAME_START signal sent"),
                  restarts = log->Count("GAME_RESTART signal sent");
        for (const char* id : {"btn5", "btn14", "btn21", "btn21"})
            Press(id);
        EXPECT_EQ(log->Count("BLOW signal sent"), blows + (p.open ? 1 : 0));
        EXPECT_EQ(log->Count("GAME_START signal sent"), starts + (p.open ? 1 : 0));
        EXPECT_EQ(log->Count("GAME_RESTART signal sent"), restarts + (p.open ? 1 : 0));
        if (p.open) {
            for (const char* method : {"StartBlow", "GameStart", "RestartGame"})
                EXPECT_FALSE(sim->WaitForCalls(method, 1, before).empty()) << method;
        }
    }

    const struct {
        int detail;
        bool warning;
    } doors[] = {{0x02, true}, {0x01, false}, {0x10, false}, {0x03, false}};
    for (const auto& d : doors) {
        sim->Control("set_phase", "[81, " + std::to_string(d.detail) + "]");
        WaitForState();
        EXPECT_EQ(panel->GetDoorWarning()->isVisible(), d.warning) << d.detail;
        EXPECT_EQ(panel->GetButton("btn3")->IsActive(), !d.warning) << d.detail;
    }

    // Without "Game Control" nothing is sent.
    sim->Control("set_phase", "[41, 0]");
    WaitForState();
    Key(Rights({7}));
    const int64_t since = sim->LastSeq();
    const int starts = log->Count("GAME_START signal");
    Press("btn5");
    Press("btn14");
    EXPECT_EQ(log->Count("GAME_START signal"), starts) << "refused without the right";
    EXPECT_TRUE(sim->Calls("StartBlow", since).empty());
}

TEST_F(GameControl, AKeyWithoutTheCupolaRightSeesNoCupolaButtons)
{
    Key(Rights({32}));
    Open(false);
    for (const char* id : {"btn1", "btn2", "btn3"}) {
        EXPECT_FALSE(panel->GetButton(id)->isVisible()) << id;
        Press(id);
    }
    EXPECT_EQ(log->Count("COUPOLA"), 0);
}

TEST_F(GameControl, ResetAndRestartWantASecondPressWithinThreeSeconds)
{
    MyUtils::InstalledClock clock{10000};
    Open(false);
    Press("btn20");
    EXPECT_EQ(log->Count("GAME_RESET_SA"), 0) << "the first press only asks";
    clock.Advance(2999);
    panel->logic();
    Press("btn20");
    EXPECT_EQ(log->Count("GAME_RESET_SA signal NOT sent to wheelhost (code -1)."), 1) << "no link: said so";

    Press("btn20");
    clock.Advance(3001);
    panel->logic();
    Press("btn20");
    EXPECT_EQ(log->Count("GAME_RESET_SA"), 1) << "late: armed again, not sent";

    // Arming one disarms the other.
    Press("btn21");
    Press("btn20");
    Press("btn21");
    EXPECT_EQ(log->Count("GAME_RESTART"), 0);
    Press("btn21");
    EXPECT_EQ(log->Count("GAME_RESTART"), 1);
}

TEST_F(GameControl, TheStatusRowsShowTheCylinder)
{
    Open(false);
    EXPECT_EQ(Status(6), "-1");
    EXPECT_EQ(Status(8), "255");
    EXPECT_EQ(Status(14), "65535");
    EXPECT_EQ(Status(2), "IN EJECT");
    panel.reset();

    Open(true);
    // The cylinder's items as the master answers them: flags (ball in eject and rotating), win
    // number, slot rate, motor register, spins (16 bits), error, -, slot, motor speed, serial.
    sim->Control("set_cylinder", "[[6, 32, 33, 200, 40000, 3, 0, 17, 5, 123]]");
    EXPECT_TRUE(stationtest::WaitFor([&] {
        panel->logic();
        return Status(12) == "40000";
    })) << Status(12);
    const struct {
        int row;
        const char* text;
    } rows[] = {{1, "OFF"}, {2, "ROTATING"}, {6, "17"}, {7, "33"}, {8, "200"}, {9, "5"},
                {11, "32"}, {13, "3"}, {14, "123"}};
    for (const auto& r : rows)
        EXPECT_EQ(Status(r.row), r.text) << r.row;
    // No ball bit: the ball's row keeps its text.
    sim->Control("set_cylinder", "[[1, 32, 33, 200, 40001, 3, 0, 17, 5, 123]]");
    EXPECT_TRUE(stationtest::WaitFor([&] {
        panel->logic();
        return Status(12) == "40001";
    }));
    EXPECT_EQ(Status(1), "ON");
    EXPECT_EQ(Status(2), "ROTATING");
}

std::string Lines(const ConsoleInfo* console)
{
    std::string all;
    for (int i = 0; i <= console->TotalConsoleLines && i < console->LineBuffer; ++i)
        all += std::string("[") + (console->ConsoleLines[i] != nullptr ? console->ConsoleLines[i] : "") + "]";
    return all;
}

// A line of the console's output starts with the text.
bool Printed(const ConsoleInfo* console, const std::string& text)
{
    for (int i = 0; i <= console->TotalConsoleLines && i < console->LineBuffer; ++i)
        if (console->ConsoleLines[i] != nullptr && std::string(console->ConsoleLines[i]).rfind(text, 0) == 0)
            return true;
    return false;
}

TEST_F(GameControl, TheMastersLogIsPrintedIntoTheConsole)
{
    Open(true);
    ASSERT_NE(panel->GetConsoleSurface()->GetConsole(), nullptr);
    EXPECT_TRUE(panel->GetConsoleSurface()->isVisible());
    sim->Control("push_log", "[\"wheel stopped at 17\"]");
    EXPECT_TRUE(stationtest::WaitFor([&] {
        panel->FetchLogHistory();
        Pass();
        return Printed(panel->GetConsoleSurface()->GetConsole(), "wheel stopped at 17");
    })) << "the pushed line reached the console: " << Lines(panel->GetConsoleSurface()->GetConsole());

    // Drawn: the picture is uploaded while the console slides open and after new lines, not for an
    // unchanged console.
    machine::TTmpPanel* surface = panel->GetConsoleSurface();
    for (int frame = 0; frame < 60; ++frame)
        gui.draw();
    ASSERT_EQ(surface->GetConsole()->Visible, CON_OPEN);
    const unsigned opened = surface->GetUpdates();
    for (int frame = 0; frame < 5; ++frame)
        gui.draw();
    EXPECT_EQ(surface->GetUpdates(), opened);
    surface->Print("one more line");
    gui.draw();
    gui.draw();
    EXPECT_EQ(surface->GetUpdates(), opened + 1);

    panel->Hide();
    Pass();
    EXPECT_FALSE(panel->GetConsoleSurface()->isVisible());
}

// The console's rectangle inside the panel: what fits stays, what runs past the panel's right or
// bottom edge moves left (never over the buttons' column) and is cut.
TEST(GameControlConsole, TheScreensRectangleIsKeptInsideThePanelBesideTheButtons)
{
    using Rect = machine::TTmpPanel::Rect;
    struct Case {
        const char* what;
        Rect wanted;
        int panelW, panelH;
        Rect expected;
    } cases[] = {
        {"a rectangle that fits", {500, 10, 200, 300}, 820, 1024, {500, 10, 200, 300}},
        {"1280's past the right edge", {806, 99, 474, 860}, 820, 1024, {410, 99, 410, 860}},
        {"1920's past the right edge", {1110, 128, 472, 880}, 820, 1024, {410, 128, 410, 880}},
        {"the small screen's in a narrower, lower panel", {604, 0, 420, 768}, 718, 600, {410, 0, 308, 600}},
        {"below the panel's bottom", {500, 700, 200, 400}, 820, 768, {500, 700, 200, 68}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rect r = machine::TTmpPanel::FitInto(c.wanted, c.panelW, c.panelH, 410);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.w, c.expected.w);
        EXPECT_EQ(r.h, c.expected.h);
    }
}

// The cylinder status list on the panel heights the setup menu gives: a 1024-line screen keeps it
// under the motor speed buttons; on a 768-line screen it was 68 lines high (every row cut) and now
// stands whole in the console's column, clear of the console, the buttons and the bottom corner.
TEST_F(GameControl, TheStatusListShowsEveryRowOnEachScreenHeight)
{
    const struct Case {
        const char* screenW;
        int height;
        int listX, listY;   // -1: anywhere that fits
    } cases[] = {
        {"1280", 1024, 90, 670},
        {"1024", 768, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenW);
        app->SetParam("ScreenW", c.screenW);
        panel = std::make_unique<TCylinderControl>(&top, 0, 0, 820, c.height, [] { return MasterLinkPtr(); });
        const TStyleListBox* list = panel->GetStatusList();
        const gcn::Rectangle box = list->getDimension();
        if (c.listX >= 0) {
            EXPECT_EQ(box.x, c.listX);
            EXPECT_EQ(box.y, c.listY);
        }
        EXPECT_GE((box.height - 10) / 15, 18) << "each of the 15 rows holds a line of text";
        EXPECT_LE(box.y + box.height, c.height - 30) << "the list ends above the bottom lines";
        EXPECT_LE(box.x + box.width, 820);
        const machine::TTmpPanel* console = panel->GetConsoleSurface();
        EXPECT_FALSE(box.isIntersecting(console->getDimension())) << "the console leaves the list free";
        EXPECT_GE(console->getHeight(), 300) << "the console keeps room for its lines";
        for (const TStyleLabel* line : {panel->GetTitleLabel(), panel->GetSubtitleLabel()})
            EXPECT_FALSE(line->getDimension().isIntersecting(console->getDimension()))
                << "the console leaves the panel's title lines free";
        for (const char* id : {"btn3", "btn2", "btn1", "btn6", "btn5", "btn9", "btn8", "btn15", "btn20", "btn13",
                               "btn16", "btn19", "btn22", "btn25", "btn28", "btn31", "btn34"})
            EXPECT_FALSE(box.isIntersecting(panel->GetButton(id)->getDimension())) << id;
        EXPECT_EQ(panel->GetStatusTitle()->getY(), box.y - 20) << "the title over the list";
        EXPECT_EQ(panel->GetStatusTitle()->getX(), box.x - 40);
    }
}

// The shown panel at 1920 x 1080 where the setup menu puts it, with the master's lines in the
// console beside the buttons: written as a picture for a person to look at, and the console's
// rectangle (the panel's place plus the 1920 rectangle) holds its text.
TEST_F(GameControl, ThePanelWithTheMastersLogPicture)
{
    const guitest::AppGlobalFont font(16);
    ASSERT_TRUE(font.Ok());
    ASSERT_TRUE(screen.NewWindow(1920, 1080));
    constexpr int kPanelX = 306;
    panel = std::make_unique<TCylinderControl>(&top, kPanelX, 0, 820, 1080, [] { return MasterLinkPtr(); });
    panel->Show();
    Pass();
    panel->logic();
    for (int i = 1; i <= 12; ++i)
        panel->GetConsoleSurface()->Print("line " + std::to_string(i) + ": wheel stopped at " + std::to_string(i * 3 % 37));
    const guitest::Colour background{40, 0, 40, 255};
    for (int frame = 0; frame < 60; ++frame) {
        screen.canvas->Clear(background);
        gui.draw();
    }
    ASSERT_EQ(panel->GetConsoleSurface()->GetConsole()->Visible, CON_OPEN);
    const guitest::Shot shot = screen.canvas->Capture();
    EXPECT_FALSE(shot.Save("game_control_console_1920").empty());
    // The console stands inside the panel right of the buttons (the 1920 rectangle taken from the
    // panel's corner ran 316 pixels past the screen's right edge) and keeps the rectangle's top.
    const machine::TTmpPanel* surface = panel->GetConsoleSurface();
    const SDL_Rect console{kPanelX + surface->getX(), surface->getY(), surface->getWidth(), surface->getHeight()};
    EXPECT_GE(console.x, kPanelX + 400) << "the console beside the buttons: " << console;
    EXPECT_LE(console.x + console.w, kPanelX + 820) << "the console inside the panel: " << console;
    EXPECT_EQ(console.y, machine::TTmpPanel::RectFor(1920).y);
    const SDL_Rect ink = guitest::InkBox(shot, background, 8, &console);
    EXPECT_GT(ink.w, console.w / 2) << "the console's lines across its rectangle: " << ink;
    EXPECT_GE(ink.h, 10 * 16) << ink;
    const SDL_Rect buttons{kPanelX + 50, 100, 350, 480};
    EXPECT_GT(guitest::InkBox(shot, background, 8, &buttons).w, 0) << "the command buttons";
}

} // namespace
