// The setup menu: which buttons a key's rights make active or visible, which ids open a setup
// panel (touched or keyed, only through an active button), the one pending show and its 500 ms,
// the machine setup opening by itself, the address labels and their hiding, the remote assistance
// requests on the master simulator's call log, the doors, the console and the key programming
// panel's exit when the key is gone.
#include "ShellFixture.h"

#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "game/master/MasterLink.h"
#include "game/master/TRNGManager.h"
#include "gui/TGuiComponent.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "jackpot/TJackpotClient.h"
#include "menu/jackpot/TJackpotConfigPanel.h"
#include "menu/jackpot/TJackpotSetup.h"
#include "menu/TPanelMenu.h"
#include "menu/setup/TSetupBase.h"
#include "menu/shell/TPowerMenuPanel.h"
#include "gui/comp/TMessageBox.h"
#include "menu/shell/TSetupPanel.h"

#include <guichan/actionevent.hpp>
#include <guichan/rectangle.hpp>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace menutest {
namespace {

// Keyboard type for which the door buttons appear. With the same right 32, type 0x21000 makes
// btn20 active but leaves the doors hidden.
constexpr int kDunel = 0x20800;
// Ids that each own a setup panel. Shown() dereferences the panel of each one unchecked, so an id
// without a panel must not be added here; the order is also the order of Shown()'s result.
const std::vector<std::string> kPanelButtons{"btn1", "btn4", "btn7", "btn20", "btn13", "btn19", "btn14", "btn23",
                                             "btn10"};

// Holds one setup menu built on the shell fixture's top container and drives it either as a touch
// on a button or as a key id sent straight to the menu. Time moves only when a test advances the
// fixture's clock, so delays and fades can be checked to the millisecond.
class SetupMenu : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // A skip in the base SetUp ends only that function, so this one has to stop by itself
        // before it builds a menu on a fixture that was not set up.
        if (IsSkipped())
            return;
        MakeMenu();
    }
    void TearDown() override
    {
        // The menu was given a pointer to top, so it goes before the base fixture is taken down.
        // After a skipped SetUp the pointer is null and the reset does nothing.
        menuPanel.reset();
        ShellFixture::TearDown();
    }
    void MakeMenu()
    {
        // Destroys the old menu before the next is constructed; a plain assignment would build the
        // second while the first still exists on the same container.
        menuPanel.reset();
        menuPanel = std::make_unique<TSetupPanel>(&top, 320, 28, 1280, 1024);
    }
    // Shown at once (no fade hooks), one frame drawn so that the buttons follow the key.
    void Open()
    {
        menuPanel->SetVisible(true);
        Frame();
    }
    void Touch(const std::string& id)
    {
        // Sends the event id the button has at this moment, not the id passed in. An inactive
        // button thus sends its disabled id, just as a finger on it would. The id must name an
        // existing button, since the pointer is used unchecked.
        TStyleButton2* button = menuPanel->GetButton(id);
        menuPanel->action(gcn::ActionEvent(button, button->getActionEventId()));
    }
    // The id arrives unchanged with the menu itself as source, so the button's state cannot filter
    // it beforehand: the menu has to check the button on its own.
    void Key(const std::string& id) { menuPanel->action(gcn::ActionEvent(menuPanel.get(), id)); }
    // Lets the fades under way run out.
    void Settle()
    {
        // One frame is drawn on each side of a clock jump of a whole fade plus one millisecond, so
        // the second frame finds the fade time exceeded.
        Frame();
        clock.Advance(static_cast<uint32_t>(TPanelBase::kFadeMs) + 1);
        Frame();
    }
    // The ids of the setup panels visible now (fading ones included).
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        // Two panels visible at once would both be listed, so comparing with a single id also
        // proves that no other panel is up.
        for (const std::string& id : kPanelButtons)
            if (menuPanel->GetSetupPanel(id)->isVisible())
                shown.push_back(id);
        return shown;
    }
    // Null after a skipped SetUp, and in the test that reaches the setup menu through the
    // attendant menu instead.
    std::unique_ptr<TSetupPanel> menuPanel;
};

struct RightsCase {
    const char* name;
    // Indices into the 51-character rights string, so they must lie between 0 and 50; nothing
    // checks the range.
    std::vector<int> rights;
    // Passed to SetLevels for both of its arguments.
    int levels;
    int keyboard;
    // Both lists are compared as whole vectors, so their ids must stand in the order in which the
    // test asks for the buttons.
    std::vector<std::string> active;    // of the left column and the assistance button
    std::vector<std::string> visible;   // of the doors and the second assistance
};

// GoogleTest picks this up for failure messages and prints the row's name instead of the raw bytes
// of the struct.
void PrintTo(const RightsCase& c, std::ostream* os) { *os << c.name; }

class SetupRights : public SetupMenu, public ::testing::WithParamInterface<RightsCase> {};

TEST_P(SetupRights, ButtonsFollowTheKeysRights)
{
    const RightsCase& c = GetParam();
    // The menu already exists, made in SetUp, so the two jackpot rows also show that the level
    // count is read after construction: right 28 makes btn19 active with 2 levels and not with 0.
    jackpot->SetLevels(c.levels, c.levels);
    hid->SetKeyboardType(c.keyboard);
    // Position n holds right n: {22} turns the character at index 22 into 'y' and leaves the other
    // 50 at 'n'.
    std::string rights(51, 'n');
    for (int r : c.rights)
        rights[static_cast<size_t>(r)] = 'y';
    // Fatal on purpose: without an accepted key the expectations below would say nothing about the
    // rights.
    ASSERT_EQ(keys->KeyIn("_SINGLE_ACCESS_", rights), 0);
    Open();
    std::vector<std::string> active;
    // Spelled out rather than taken from kPanelButtons because btnHelp belongs to the check but
    // has no setup panel.
    for (const char* id : {"btn1", "btn4", "btn7", "btn20", "btn13", "btn19", "btn14", "btn23", "btn10", "btnHelp"})
        if (menuPanel->GetButton(id)->IsActive())
            active.push_back(id);
    EXPECT_EQ(active, c.active);
    std::vector<std::string> visible;
    // These are asked for visibility, not activity. btnPay, btnOdd and btnEven are expected hidden
    // in every row of the table; only the two doors ever appear.
    for (const char* id : {"btnSeries58", "btnBigSeries", "btnPay", "btnOdd", "btnEven"})
        if (menuPanel->GetButton(id)->isVisible())
            visible.push_back(id);
    EXPECT_EQ(visible, c.visible);
}

// No row has more than one right, so a button that reacts to the wrong right shows up at once.
// Rights 24 and 44 both lead to btn7, and right 32 gives btn20 on either keyboard but the doors
// only on kDunel. The lambda turns the row name into the test name, so names must be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SetupRights,
    ::testing::Values(RightsCase{"none", {}, 2, 0, {}, {}},
                      RightsCase{"playboard", {22}, 2, 0, {"btn1"}, {}},
                      RightsCase{"machine", {23}, 2, 0, {"btn4"}, {}},
                      RightsCase{"game", {24}, 2, 0, {"btn7"}, {}},
                      RightsCase{"game_by_44", {44}, 2, 0, {"btn7"}, {}},
                      RightsCase{"peripherals", {25}, 2, 0, {"btn10"}, {}},
                      RightsCase{"sas", {26}, 2, 0, {"btn13"}, {}},
                      RightsCase{"jackpot_two_levels", {28}, 2, 0, {"btn19"}, {}},
                      RightsCase{"jackpot_no_level", {28}, 0, 0, {}, {}},
                      RightsCase{"keys", {29}, 2, 0, {"btn14"}, {}},
                      RightsCase{"control_on_dunel", {32}, 2, kDunel, {"btn20"}, {"btnSeries58", "btnBigSeries"}},
                      RightsCase{"control_elsewhere", {32}, 2, 0x21000, {"btn20"}, {}},
                      RightsCase{"dunel_without_right", {33}, 2, kDunel, {"btn23"}, {}},
                      RightsCase{"assistance", {34}, 2, 0, {"btnHelp"}, {}}),
    [](const ::testing::TestParamInfo<RightsCase>& info) { return std::string(info.param.name); });

// One key id sent under a given set of rights, with the panels expected once the show delay has
// passed.
struct DispatchCase {
    const char* name;
    std::string id;
    std::vector<int> rights;
    int levels;
    std::vector<std::string> shown;   // after 500 ms
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class SetupDispatch : public SetupMenu, public ::testing::WithParamInterface<DispatchCase> {};

// A key of the key deck opens a setup panel only through an active button (not merely a shown one).
TEST_P(SetupDispatch, KeyIdsOpenOnlyThroughActiveButtons)
{
    const DispatchCase& c = GetParam();
    jackpot->SetLevels(c.levels, c.levels);
    std::string rights(51, 'n');
    for (int r : c.rights)
        rights[static_cast<size_t>(r)] = 'y';
    ASSERT_EQ(keys->KeyIn("_SINGLE_ACCESS_", rights), 0);
    Open();
    Key(c.id);
    // The extra millisecond matters: exactly at kShowDelayMs the show is still pending. Refused
    // ids wait just as long, so an empty result also rules out a show that was merely late.
    Step(TSetupPanel::kShowDelayMs + 1);
    EXPECT_EQ(Shown(), c.shown);
}

// The refused rows fail for different reasons: the right is missing, the jackpot has no level, or
// the id has no setup panel behind it, as with btn22, btnEven and the disabled id.
INSTANTIATE_TEST_SUITE_P(
    Table, SetupDispatch,
    ::testing::Values(DispatchCase{"playboard_with_right", "btn1", {22}, 2, {"btn1"}},
                      DispatchCase{"playboard_without_right", "btn1", {23}, 2, {}},
                      DispatchCase{"jackpot_two_levels", "btn19", {28}, 2, {"btn19"}},
                      DispatchCase{"jackpot_no_level", "btn19", {28}, 0, {}},
                      DispatchCase{"statistics", "btn23", {33}, 2, {"btn23"}},
                      DispatchCase{"statistics_without_right", "btn23", {22, 23, 24}, 2, {}},
                      DispatchCase{"key_program", "btn14", {29}, 2, {"btn14"}},
                      DispatchCase{"bonus_spin_opens_nothing", "btn22", {22, 23, 24, 25, 26}, 2, {}},
                      DispatchCase{"mini_game_opens_nothing", "btnEven", {22, 23, 24, 25, 26}, 2, {}},
                      DispatchCase{"disabled_touch_opens_nothing", "buttonDISABLED", {22}, 2, {}}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

TEST_F(SetupMenu, JackpotSetupIsTheControllerPanelWithALevelPanelPerAvailableLevel)
{
    jackpot->SetLevels(2, 2);
    // Built again after SetLevels, so that this menu is constructed with two levels already in
    // place.
    MakeMenu();
    KeyWith({28});
    Open();
    Key("btn19");
    Step(TSetupPanel::kShowDelayMs + 1);
    // The cast gives null if another kind of panel sits behind btn19, which the assertion below
    // catches before the pointer is used.
    auto* panel = dynamic_cast<TJackpotConfigPanel*>(menuPanel->GetSetupPanel("btn19"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    // With two levels, number 1 exists and number 2 is null, for the buttons and for the level
    // panels alike.
    EXPECT_NE(panel->GetLevelButton(1), nullptr);
    EXPECT_EQ(panel->GetLevelButton(2), nullptr);
    ASSERT_NE(panel->GetLevelPanel(1), nullptr);
    EXPECT_EQ(panel->GetLevelPanel(2), nullptr);
    // Opening the controller panel does not open a level panel along with it.
    EXPECT_FALSE(panel->GetLevelPanel(1)->isVisible());
}

TEST_F(SetupMenu, ATouchOnAnActiveButtonOpensItsPanelAndAnInactiveOneClosesTheOpenOne)
{
    // Rights 22 and 24 make btn1 and btn7 active; btn4 needs 23 and stays inactive for the second
    // touch.
    KeyWith({22, 24});
    Open();
    Touch("btn1");
    // The button is selected at once, while its panel still waits for the delay.
    EXPECT_TRUE(menuPanel->GetButton("btn1")->IsSelected());
    Step(TSetupPanel::kShowDelayMs + 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"btn1"});
    // Lets the fade-in finish first, so that the hiding seen below comes from the touch on btn4.
    Settle();
    Touch("btn4");   // inactive: it fires "buttonDISABLED"
    Frame();
    EXPECT_TRUE(menuPanel->GetSetupPanel("btn1")->IsHiding());
    // The refused touch closes the open panel without queueing another.
    EXPECT_FALSE(menuPanel->IsShowPending());
}

TEST_F(SetupMenu, ASecondPressWithinTheDelayShowsOncePastTheSecond)
{
    KeyWith({22, 24});
    Open();
    Key("btn1");
    // The first press would be due just after 500 ms. The second, at 300, replaces it and is due
    // just after 800: at 800 nothing is visible yet, at 801 the panel is.
    Step(300);
    Key("btn1");
    Step(TSetupPanel::kShowDelayMs);
    EXPECT_TRUE(Shown().empty()) << "the first press's show was cancelled";
    EXPECT_TRUE(menuPanel->IsShowPending());
    Step(1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"btn1"});
    EXPECT_FALSE(menuPanel->IsShowPending());

    // Another press while that one shows: it fades out, the new one follows after the delay.
    Settle();
    Key("btn7");
    Frame();
    EXPECT_TRUE(menuPanel->GetSetupPanel("btn1")->IsHiding());
    // The clock moves by a fade here and by the full delay below, so this part checks that btn7
    // ends up alone, not the exact moment it appears.
    Settle();
    Step(TSetupPanel::kShowDelayMs + 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"btn7"});
}

TEST_F(SetupMenu, TheMachineSetupOpensByItselfOnlyWithItsRight)
{
    // Right 22 opens the playboard setup on request, yet nothing may open by itself.
    KeyWith({22});
    ShowFully(*menuPanel);
    EXPECT_FALSE(menuPanel->IsShowPending());

    // The menu is hidden before the key changes, so that the second ShowFully is a new opening,
    // this time with right 23.
    menuPanel->SetVisible(false);
    KeyWith({23});
    ShowFully(*menuPanel);
    // The automatic opening goes through the same delayed show as a press, hence the same wait
    // before btn4's panel is expected.
    ASSERT_TRUE(menuPanel->IsShowPending());
    Step(TSetupPanel::kShowDelayMs + 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"btn4"});
}

TEST_F(SetupMenu, AddressLabelsLeaveLoopbackOutAndFollowHideAndShow)
{
    const auto& labels = menuPanel->GetAddressLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->getCaption(), "IP: 10.1.2.3");
    EXPECT_EQ(labels[1]->getCaption(), "IP: 192.168.7.40");
    // Positions are relative to the menu: it sits at 320, 28, while the first label is at x 1110,
    // y 934 and the second 25 pixels lower.
    EXPECT_EQ(labels[0]->getY(), 1024 - 90);
    EXPECT_EQ(labels[1]->getY(), 1024 - 65);
    EXPECT_EQ(labels[0]->getX(), 1280 - 170);

    Open();
    ASSERT_TRUE(labels[0]->isVisible());
    app->PostAction("HideIPs", nullptr, wsfwk_sdl2::AHT_ANY);
    // The posted action takes effect on the application's next pass, so the labels are looked at
    // only after it.
    app->Pass();
    EXPECT_FALSE(labels[0]->isVisible());
    EXPECT_FALSE(labels[1]->isVisible());
    app->PostAction("ShowIPs", nullptr, wsfwk_sdl2::AHT_ANY);
    app->Pass();
    EXPECT_TRUE(labels[0]->isVisible());
    EXPECT_TRUE(labels[1]->isVisible());

    // Labels are made with the menu, so the emptied address list needs a new one. The label list
    // is then fetched anew, because the menu that labels was taken from is gone.
    addresses.clear();
    MakeMenu();
    EXPECT_TRUE(menuPanel->GetAddressLabels().empty()) << "no addresses, no labels";
}

TEST_F(SetupMenu, AssistanceRunsTheCallHomeScriptsAtMostOnceAMinute)
{
    stationtest::MasterSim& sim = Sim1();
    Wheels({{"WHEEL_1", &sim}});
    KeyWith({34});
    Open();
    // Calls logged before this point, such as those from connecting the wheel, are left out of the
    // counts below.
    const int64_t since = sim.LastSeq();
    Key("btnHelp");
    Key("btnHelp");
    // The log is read only after a successful flush; otherwise a count of 1 could just mean that
    // the second call was still on its way.
    ASSERT_TRUE(Flush(sim));
    const auto runs = sim.Calls("RunScriptDetach", since);
    ASSERT_EQ(runs.size(), 1u) << "two requests within the minute run the script once";
    // The directory in front is left open; only the end of the path and the separator behind the
    // script name are fixed.
    EXPECT_NE(runs[0].params.find("/WheelHost/CallHome.sh;"), std::string::npos) << runs[0].params;
    EXPECT_EQ(runs[0].access, "ok");
    Frame();
    // Inside the interval the first request is locked and the second not yet offered.
    EXPECT_FALSE(menuPanel->GetButton("btnHelp")->IsActive());
    EXPECT_FALSE(menuPanel->GetButton("btnPay")->isVisible());

    // A minute later the second request is offered, and works only with its right.
    clock.Advance(TSetupPanel::kAssistIntervalMs + 1);
    Frame();
    EXPECT_TRUE(menuPanel->GetButton("btnPay")->isVisible());
    EXPECT_FALSE(menuPanel->GetButton("btnPay")->IsActive());
    // Pressed while visible but inactive, since the key has only right 34. The button is still
    // active afterwards under right 35, so the refused press used up no interval.
    Key("btnPay");
    KeyWith({35});
    Frame();
    EXPECT_TRUE(menuPanel->GetButton("btnPay")->IsActive());
    Key("btnPay");
    ASSERT_TRUE(Flush(sim));
    const auto all = sim.Calls("RunScriptDetach", since);
    // Four presses, two runs: the repeated btnHelp and the btnPay without its right left no call.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[1].params.find("/WheelHost/CallHome2.sh;"), std::string::npos) << all[1].params;
}

TEST_F(SetupMenu, ARefusedAssistanceRequestLeavesItsIntervalUnused)
{
    Wheels({});   // no current wheel: the master link refuses
    KeyWith({34, 35});
    Open();
    Key("btnHelp");
    // The request counts as made although it was refused, which is why btnPay is offered below;
    // the interval, however, is not started.
    EXPECT_TRUE(menuPanel->WasAssistanceRequested());
    Frame();
    EXPECT_TRUE(menuPanel->GetButton("btnHelp")->IsActive()) << "the next request is allowed at once";
    EXPECT_TRUE(menuPanel->GetButton("btnPay")->isVisible());

    stationtest::MasterSim& sim = Sim1();
    Wheels({{"WHEEL_1", &sim}});
    const int64_t since = sim.LastSeq();
    // No clock advance since the refused press, so this run proves that no waiting time was
    // charged for it.
    Key("btnHelp");
    ASSERT_TRUE(Flush(sim));
    EXPECT_EQ(sim.Calls("RunScriptDetach", since).size(), 1u);
}

TEST_F(SetupMenu, DoorsOpenOnlyOnTheDunelKeyDeckWithTheirRight)
{
    KeyWith({32});
    Open();
    Key("btnSeries58");
    EXPECT_EQ(hid->smallDoorCommands.load(), 0) << "not shown: no DUNEL key deck";
    hid->SetKeyboardType(kDunel);
    Frame();
    Key("btnSeries58");
    Key("btnBigSeries");
    // Exactly one: the press made before the keyboard type changed was dropped, not kept for
    // later.
    EXPECT_EQ(hid->smallDoorCommands.load(), 1);
    EXPECT_EQ(hid->bigDoorCommands.load(), 1);
    EXPECT_EQ(app->Count("Opening Small door."), 1);
    EXPECT_EQ(app->Count("Opening Big door."), 1);
}

// "GUIConsole1": a drawable first, a module second, as the station's own.
class ConsoleStandIn : public TGuiComponent, public wsfwk_sdl2::TAppModule {
public:
    // Starts hidden, so that the first accepted toggle shows it and the second hides it.
    ConsoleStandIn() : TGuiComponent(nullptr, 0, 0, 10, 10, "console") { Hide(); }
    int Load() override { return 0; }
    int32_t Load(void*) override { return 0; }
};

TEST_F(SetupMenu, TheConsoleKeyTogglesTheConsoleOnlyForAnAttendant)
{
    auto* console = new ConsoleStandIn();
    ASSERT_EQ(console->Register(app.get(), "GUIConsole1", nullptr), 0);
    Open();
    Key("btnOdd");
    EXPECT_FALSE(console->IsShown()) << "no attendant";
    // A key without a single right is enough: an attendant must be present, but no particular
    // right is asked for.
    KeyWith({});
    Key("btnOdd");
    EXPECT_TRUE(console->IsShown());
    Key("btnOdd");
    EXPECT_FALSE(console->IsShown());
    // Unlike the door ids, this one works although its button is not visible.
    EXPECT_FALSE(menuPanel->GetButton("btnOdd")->isVisible());
}

TEST_F(SetupMenu, WithTheKeyGoneTheKeyProgrammingPanelGetsItsExitInsteadOfTheAction)
{
    // Right 22 is included so that btn1 would be a permitted press; with the key gone it must
    // still not open the playboard setup.
    KeyWith({29, 22});
    Open();
    Key("btn14");
    Step(TSetupPanel::kShowDelayMs + 1);
    ASSERT_EQ(Shown(), std::vector<std::string>{"btn14"});
    Settle();
    keys->KeyOut();
    clock.Advance(10000);   // past the keep-authenticated delay
    Key("btn1");
    Frame();
    // The key programming panel's own Exit: with no key present it stays and asks for one.
    TSetupBase* keyPanel = menuPanel->GetSetupPanel("btn14");
    EXPECT_FALSE(keyPanel->IsHiding());
    ASSERT_NE(keyPanel->GetMessageBox(), nullptr);
    EXPECT_TRUE(keyPanel->GetMessageBox()->isVisible()) << "its Exit answered";
    EXPECT_FALSE(menuPanel->IsShowPending()) << "and nothing else happened";
}

TEST_F(SetupMenu, ExitAndTheHideOfTheMenuCloseEverything)
{
    KeyWith({22});
    Open();
    Key("btn1");
    Step(TSetupPanel::kShowDelayMs + 1);
    Key("btn1");   // the open one fades, another show is pending
    ASSERT_TRUE(menuPanel->IsShowPending());
    Key("btnClear");
    Frame();
    EXPECT_TRUE(menuPanel->IsHiding());
    EXPECT_FALSE(menuPanel->IsShowPending());
    Step(TSetupPanel::kShowDelayMs + 1);
    // A panel still fading out is accepted here; only one that is visible and not hiding would
    // mean that the cancelled show came back.
    EXPECT_FALSE(menuPanel->GetSetupPanel("btn1")->isVisible() && !menuPanel->GetSetupPanel("btn1")->IsHiding())
        << "nothing is shown again";
}

// Made for 1280x1024, the menu ends at the edges of a smaller screen, and its setup panels keep their
// width beside the button column: on 1024x768 the Save row and the right-hand half were off the screen.
// The assistance buttons stay clear of the panels' own Exit and Save.
TEST_F(SetupMenu, TheMenuAndItsPanelsStayInsideTheScreen)
{
    // Expected values per screen. The menu is capped at 1280x1024, so 1920x1080 gives the same
    // result as 1280x1024, while 1024x768 shrinks the menu and moves the panels from x 306 to 204.
    struct Case {
        const char* screenW;
        const char* screenH;
        int width, height, panelX;
    } cases[] = {{"1024", "768", 1024, 768, 204}, {"1280", "1024", 1280, 1024, 306}, {"1920", "1080", 1280, 1024, 306}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenW);
        for (const auto& [key, value] : {std::pair{"ScreenW", c.screenW}, std::pair{"ScreenH", c.screenH}}) {
            // A parameter that already exists, as on the later rounds of the loop, is changed in
            // place; otherwise it is created.
            if (wsfwk_sdl2::TAppParam* p = app->GetParam(key, 15))
                p->SetValue(value);
            else
                app->CreateParam(key, value, 1, "", "");
        }
        menuPanel.reset();
        // Each round asks for 1280x1024. Only the screen parameters differ, so they must be set
        // before the menu is constructed and are what reduces its size.
        menuPanel = std::make_unique<TSetupPanel>(&top, 0, 0, 1280, 1024);
        EXPECT_EQ(menuPanel->getWidth(), c.width);
        EXPECT_EQ(menuPanel->getHeight(), c.height);
        EXPECT_EQ(menuPanel->GetButton("btnClear")->getY(), c.height - 64) << "the Exit row on the screen";
        const int columnRight = menuPanel->GetButton("btn1")->getX() + menuPanel->GetButton("btn1")->getWidth();
        const TSetupBase* machine = menuPanel->GetSetupPanel("btn4");
        for (const char* id : {"btnHelp", "btnPay"}) {
            const TStyleButton2* assist = menuPanel->GetButton(id);
            EXPECT_LE(assist->getY() + assist->getHeight(), c.height);
            for (const TStyleButton2* own : {machine->GetExitButton(), machine->GetSaveButton()}) {
                // The panel's own buttons are placed relative to the panel, so its position is
                // added to bring them into the menu's coordinates, where the assistance buttons
                // are.
                const gcn::Rectangle at(machine->getX() + own->getX(), machine->getY() + own->getY(), own->getWidth(),
                                        own->getHeight());
                EXPECT_FALSE(assist->getDimension().isIntersecting(at)) << id << " under " << own->getActionEventId();
            }
        }
        for (const std::string& id : kPanelButtons) {
            SCOPED_TRACE(id);
            const TSetupBase* panel = menuPanel->GetSetupPanel(id);
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->getX(), c.panelX);
            EXPECT_GT(panel->getX(), columnRight);
            EXPECT_LE(panel->getX() + panel->getWidth(), c.width);
            EXPECT_EQ(panel->getHeight(), c.height);
            EXPECT_EQ(panel->GetSaveButton()->getY(), c.height - 64);
        }
        // The address lines (two here) on the screen, clear of the column's buttons and of the panels:
        // on 1024x768 the machine setup's coin row lay over them at the bottom right.
        ASSERT_EQ(menuPanel->GetAddressLabels().size(), 2u);
        for (const TStyleLabel* label : menuPanel->GetAddressLabels()) {
            const gcn::Rectangle box = label->getDimension();
            EXPECT_LE(box.x + box.width, c.width);
            EXPECT_LE(box.y + box.height, c.height);
            for (const char* id : {"btn14", "btn20", "btnClear", "btnHelp"})
                EXPECT_FALSE(box.isIntersecting(menuPanel->GetButton(id)->getDimension())) << id;
            // Only the narrow screen needs this. At 1280 wide the labels start at x 1110, far to
            // the right of the panels' left edge at 306.
            if (c.width == 1024) {
                EXPECT_LE(box.x + box.width, c.panelX) << "beside the panels";
            }
        }
    }
}

TEST_F(SetupMenu, TheAttendantMenuOpensTheSetupMenuAndWithThePowerRightThePowerMenu)
{
    // Removes the fixture's own setup menu, so that the one inside the attendant menu is the only
    // one on top.
    menuPanel.reset();
    TPanelMenu attendant(&top, 0, 0, 1920, 1080);
    KeyWith({22});
    attendant.SetVisible(true);
    Frame();
    // The same id means something else here: the setup menu opens the game setup with btn7, the
    // attendant menu the power menu, and that needs right 9.
    attendant.action(gcn::ActionEvent(&attendant, "btn7"));
    EXPECT_FALSE(attendant.GetPowerMenuPanel()->isVisible()) << "no power right";
    attendant.action(gcn::ActionEvent(&attendant, "btn8"));
    EXPECT_TRUE(attendant.GetSetupPanel()->isVisible());
    EXPECT_EQ(attendant.GetSetupPanel()->getX(), 320);
    EXPECT_EQ(attendant.GetSetupPanel()->getY(), 28);
    // The open setup menu holds the keys; closed, the menu has them again.
    attendant.GetSetupPanel()->SetVisible(false);

    KeyWith({9});
    attendant.action(gcn::ActionEvent(&attendant, "btn7"));
    EXPECT_TRUE(attendant.GetPowerMenuPanel()->isVisible());
    // The menu is open while a sub-panel is, also with the main panel hidden.
    attendant.SetVisible(false);
    attendant.GetSetupPanel()->SetVisible(true);
    EXPECT_TRUE(attendant.IsAnySubPanelVisible());
    attendant.GetSetupPanel()->SetVisible(false);
    EXPECT_FALSE(attendant.IsAnySubPanelVisible());
}

} // namespace
} // namespace menutest

namespace menutest {
namespace {

// Watches the attendant menu from outside: listeners count its open and close actions, and
// Events() reads what reached the master simulator.
class MenuOpening : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (IsSkipped())
            return;
        // Registered before the menu exists, so no open or close action can be missed. The lambdas
        // write to this fixture's counters and must not run after it is gone.
        app->AddActionListener("AttendantMenuOnOpen",
                               new wsfwk_sdl2::TahLambda([this](const std::string&, void*) { ++opens; }),
                               wsfwk_sdl2::AHT_MAIN);
        app->AddActionListener("AttendantMenuOnClose",
                               new wsfwk_sdl2::TahLambda([this](const std::string&, void*) { ++closes; }),
                               wsfwk_sdl2::AHT_MAIN);
        attendant = std::make_unique<TPanelMenu>(&top, 0, 0, 1920, 1080);
        attendant->SetVisible(false);
    }
    void TearDown() override
    {
        attendant.reset();
        ShellFixture::TearDown();
    }
    std::vector<std::string> Events(stationtest::MasterSim& sim, int64_t since)
    {
        std::vector<std::string> events;
        // rfind with position 0 looks only at the start of the text, so an event is dropped when
        // its parameters begin with the marker, not when they merely contain it.
        for (const auto& call : sim.Calls("GenerateStationEvent", since))
            if (call.params.rfind("[77,", 0) != 0)   // not the fixture's flush marker
                events.push_back(call.params);
        return events;
    }
    std::unique_ptr<TPanelMenu> attendant;
    int opens = 0;
    int closes = 0;
};

TEST_F(MenuOpening, AHideOrAKeyOutWithinTheDelayMeansTheMenuNeverShows)
{
    // Both rounds use the same menu, so the second also shows that the first cancellation left
    // nothing behind.
    for (const char* cancel : {"hide", "key out"}) {
        app->PostAction("OnAdminKeyIn", nullptr, wsfwk_sdl2::AHT_ANY);
        // A step of 0 handles the posted action without moving the clock.
        Step(0);
        ASSERT_TRUE(attendant->IsShowPending());
        // Stops 100 ms short of the show. The 200 ms after the cancellation then pass the original
        // due time by 100, when a surviving show would appear.
        Step(TPanelMenu::kShowDelayMs - 100);
        if (std::string(cancel) == "hide")
            app->PostAction("HideAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
        else
            app->PostAction("OnAdminKeyOut", nullptr, wsfwk_sdl2::AHT_ANY);
        Step(0);
        Step(200);
        Frame();
        EXPECT_FALSE(attendant->isVisible()) << cancel;
        EXPECT_EQ(opens, 0) << cancel;
        EXPECT_EQ(closes, 0) << cancel << ": nothing was open";
    }
    // A request after that shows the menu again.
    app->PostAction("OnShowAdminMenu", nullptr, wsfwk_sdl2::AHT_ANY);
    Step(0);
    Step(TPanelMenu::kShowDelayMs + 1);
    // One more pass without time, so that the open action raised by the show is delivered before
    // the counter is read.
    Step(0);
    EXPECT_TRUE(attendant->isVisible());
    EXPECT_EQ(opens, 1);
}

TEST_F(MenuOpening, OpeningClosingAndEverySecondOpenReachTheMaster)
{
    stationtest::MasterSim& sim = Sim1();
    Wheels({{"WHEEL_1", &sim}});
    const int64_t since = sim.LastSeq();
    KeyWith({});   // a PIN's access ("OnAdminKeyIn"): Exit active while the menu is open
    Step(0);
    Step(TPanelMenu::kShowDelayMs + 1);
    ASSERT_TRUE(attendant->isVisible());
    // logic() does its periodic work only once the period is over, so the clock goes just past it
    // before the single call.
    Step(TPanelMenu::kLogicPeriodMs + 1);
    attendant->logic();
    attendant->action(gcn::ActionEvent(attendant.get(), "btnClear"));
    Step(0);
    Step(0);
    ASSERT_TRUE(Flush(sim));
    // One opening, one due logic pass and one Exit must give exactly these three events in this
    // order, with the flush marker filtered out.
    EXPECT_EQ(Events(sim, since), (std::vector<std::string>{"[13, 0]", "[15, 0]", "[14, 0]"}));
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
}

TEST_F(MenuOpening, TheTemperatureIsColouredByItsDegrees)
{
    // The local name hides the fixture's member, hence the explicit this.
    const std::string dir = (this->dir / "games");
    std::filesystem::create_directories(dir + "/VER");
    // Set after the menu was built in SetUp, so the directory has to be looked up later than
    // construction.
    app->CreateParam("OldGamesDir", dir, 1, "", "");
    struct Case {
        const char* line;
        std::string shown;
        gcn::Color colour;
    };
    // The degree sign is written as its two UTF-8 bytes, and the literal is split before the C
    // because C is a hexadecimal digit and would be read as part of the escape. The null line
    // stands for a file that does not exist and shows a dash.
    const Case cases[] = {{"81", "81/90\xC2\xB0" "C", gcn::Color(255, 0, 0, 255)},
                          {"71", "71/90\xC2\xB0" "C", gcn::Color(255, 255, 0, 255)},
                          {"70", "70/90\xC2\xB0" "C", gcn::Color(255, 255, 255, 255)},
                          {nullptr, "-/90\xC2\xB0" "C", gcn::Color(255, 255, 255, 255)}};
    attendant->SetVisible(true);
    for (const Case& c : cases) {
        // Removed in every round so that the last case really finds no file; removing one that is
        // not there is no error.
        std::filesystem::remove(dir + "/VER/cpu.temperature");
        // The temporary stream is destroyed at the end of its statement, so the file is written
        // and closed before logic() reads it.
        if (c.line != nullptr)
            std::ofstream(dir + "/VER/cpu.temperature") << c.line << "\n";
        clock.Advance(TPanelMenu::kLogicPeriodMs + 1);
        attendant->logic();
        EXPECT_EQ(attendant->GetShownTemperature(), c.shown);
    }
}

TEST_F(MenuOpening, TheKeyLineTheClockAndTheNoKeysWarning)
{
    attendant->SetVisible(true);
    Frame();
    EXPECT_EQ(attendant->GetShownKey(), "Key - NO LAST KEY");
    // Hidden again so that the key below opens the menu the usual way, through the delay.
    attendant->SetVisible(false);
    KeyWith({9});   // announces "OnAdminKeyIn"
    Step(0);
    Step(TPanelMenu::kShowDelayMs + 1);
    ASSERT_TRUE(attendant->isVisible());
    EXPECT_TRUE(attendant->IsNoKeysWarningShown()) << "no key is programmed";
    Frame();
    EXPECT_EQ(attendant->GetShownKey(), "Key 9 - Single Access");
    PullKey();
    Frame();
    // Pulling the key drops the number from the line but keeps the name of the last access.
    EXPECT_EQ(attendant->GetShownKey(), "Key - Single Access");

    // Taken from the fixture's clock rather than the system's, so the expected text and the
    // displayed one describe the same second.
    const std::time_t now = clock.Now();
    std::tm local{};
    ASSERT_NE(localtime_r(&now, &local), nullptr);
    // The format yields 19 characters plus the terminator, well within the buffer.
    char expected[51];
    std::strftime(expected, sizeof expected, "%F %T", &local);
    EXPECT_EQ(attendant->GetShownClock(), expected);
}

} // namespace
} // namespace menutest
