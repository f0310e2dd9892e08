// The power menu: the running time (also past the 32-bit tick wrap), who sees Money Collect, the
// money collect cycle and its refusal on the master simulator, the after-game commands to every
// online master (and the refusals where no master is reached or the master is in an error
// phase), the immediate restart and power-off records, and the power right checked for every id.
#include "ShellFixture.h"

#include "fwk/core/TAppParam.h"
#include "game/keys/TAdminKeySystem.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "menu/shell/TPowerMenuPanel.h"
#include "support/game/RecordingDevices.h"

#include <guichan/actionevent.hpp>

#include <memory>
#include <string>
#include <vector>

namespace menutest {
namespace {

// The power menu with its messages noted.
class NotedPowerMenu : public TPowerMenuPanel {
public:
    using TPowerMenuPanel::TPowerMenuPanel;
    // Keeps title and lines joined with '|' and then calls the base class, so the real box still
    // opens. The timeout is passed on but not kept.
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        messages.push_back(title + "|" + line1 + "|" + line2);
        TPowerMenuPanel::ShowMessage(title, line1, line2, timeoutMs);
    }
    // Gives an empty text when nothing was shown, so that a comparison fails with a message
    // instead of reading the back of an empty list.
    std::string Last() const { return messages.empty() ? "" : messages.back(); }
    std::vector<std::string> messages;
};

class PowerMenu : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        if (IsSkipped())
            return;
        // The power menu is built as a child of this panel, so the parent has to exist and be
        // visible first.
        parentMenu = std::make_unique<TMenuPanelBase>(&top, 0, 0, 820, 900);
        parentMenu->SetVisible(true);
        MakePanel();
    }
    void TearDown() override
    {
        // The child goes before its parent, and both before the fixture whose top container they
        // stand in.
        panel.reset();
        parentMenu.reset();
        ShellFixture::TearDown();
    }
    void MakePanel()
    {
        // The old panel is destroyed first. Assigning the new one directly would build it while
        // the old one still stood in the same parent. Tests call this again after creating a
        // parameter that the panel must find when it is built.
        panel.reset();
        panel = std::make_unique<NotedPowerMenu>(parentMenu.get(), 170, 50, 480, 800);
    }
    void Open()
    {
        // Runs the steps of a show by hand, without waiting for a fade: the hook that prepares the
        // panel, the visibility, and one logic pass that brings the labels and buttons up to date.
        panel->OnShowBegin();
        panel->SetVisible(true);
        panel->logic();
    }
    void Key(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    // Every after-game code the simulator logged after since.
    static std::vector<std::string> Codes(stationtest::MasterSim& sim, int64_t since)
    {
        std::vector<std::string> codes;
        // The parameters come as logged by the simulator, for example "[120]". Taking the sequence
        // number just before a press keeps earlier commands out of the list.
        for (const auto& call : sim.Calls("SetAfterGameFinishState", since))
            codes.push_back(call.params);
        return codes;
    }
    std::unique_ptr<TMenuPanelBase> parentMenu;
    std::unique_ptr<NotedPowerMenu> panel;
};

TEST(PowerMenuUptime, HoursMinutesAndSecondsWithATrailingBlank)
{
    // Parts that are zero are still written. 3725 s is 3600 + 2 * 60 + 5, and 7509 s is 2 * 3600 +
    // 5 * 60 + 9.
    EXPECT_EQ(TPowerMenuPanel::FormatUptime(0), "0h 0m 0s ");
    EXPECT_EQ(TPowerMenuPanel::FormatUptime(3725), "1h 2m 5s ");
    EXPECT_EQ(TPowerMenuPanel::FormatUptime(7509), "2h 5m 9s ");
}

TEST_F(PowerMenu, TheRunningTimeCountsPastTheTickWrap)
{
    Open();
    // The extra 999 ms must not round the time up: 7509999 ms still count as 7509 s.
    clock.SetTicks64(app->GetStartTime64() + 7509000 + 999);
    panel->logic();
    // The label keeps no trailing blank.
    EXPECT_EQ(TPowerMenuPanel::UptimeText(7509999), "UPTIME: 2h 5m 9s ");
    EXPECT_EQ(panel->GetUptimeLabel()->getCaption(), "UPTIME: 2h 5m 9s");
    // 2^32 ms and 3725 s: a 32-bit difference would say 1h 2m 5s.
    clock.SetTicks64(app->GetStartTime64() + (uint64_t{1} << 32) + 3725000);
    panel->logic();
    EXPECT_EQ(panel->GetUptimeLabel()->getCaption(), "UPTIME: 1194h 4m 52s");
}

TEST_F(PowerMenu, MoneyCollectIsShownWithItsRightAPayInDeviceAndTheFeature)
{
    struct Case {
        bool right, payin, available, visible;
    };
    // The first row meets all three conditions, and each further row takes away exactly one of
    // them, so every condition is shown to be needed by itself.
    const Case cases[] = {{true, true, true, true},
                          {false, true, true, false},
                          {true, false, true, false},
                          {true, true, false, false}};
    for (const Case& c : cases) {
        app->CreateParam("MONEY_COLLECT_AVAILABLE", c.available ? "1" : "0", 1, "", "");
        // The panel from SetUp was built before this row's parameter was set, so a new one is made
        // for each row.
        MakePanel();
        stationtest::RecordingMoneyAcceptor::Setup setup;
        setup.payin = c.payin;
        acceptor->Configure(setup);
        // Right 9 is given in both branches, so right 10 alone makes the difference between seeing
        // the button and not seeing it.
        if (c.right)
            KeyWith({9, 10});
        else
            KeyWith({9});
        Open();
        EXPECT_EQ(panel->GetMoneyCollectButton()->isVisible(), c.visible)
            << c.right << c.payin << c.available;
    }
}

TEST_F(PowerMenu, TheWideButtonsShowTheirFaceAcrossTheirWholeWidth)
{
    app->CreateParam("MONEY_COLLECT_AVAILABLE", "1", 1, "", "");
    MakePanel();
    stationtest::RecordingMoneyAcceptor::Setup setup;
    setup.payin = true;
    acceptor->Configure(setup);
    KeyWith({9, 10});
    Open();
    const guitest::Colour face{0x2f, 0x6f, 0xb0, 255};   // the generated buttons' resting colour
    // The list in a range-based for needs a single element type. The first two getters return
    // another button type than the third, hence the casts to the common base.
    for (TStyleButton2* button : {static_cast<TStyleButton2*>(panel->GetRestartButton()),
                                  static_cast<TStyleButton2*>(panel->GetPowerOffButton()),
                                  panel->GetMoneyCollectButton()}) {
        ASSERT_TRUE(button->isVisible());
        ASSERT_EQ(button->getWidth(), 294);
        // Each button is drawn alone at the origin of an emptied target, so neither the button
        // before it nor its place in the panel can affect the pixels read back.
        canvas->Clear();
        graphics._beginDraw();
        graphics.pushClipArea(gcn::Rectangle(0, 0, button->getWidth(), button->getHeight()));
        button->draw(&graphics);
        graphics.popClipArea();
        graphics._endDraw();
        const guitest::Shot shot = canvas->Capture();
        // Above the caption, from near the left edge to near the right one.
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{6, 5, 282, 4}, face, 12)) << button->getActionEventId();
    }
}

TEST_F(PowerMenu, MoneyCollectCyclesOnTheCurrentMasterAndIsRefusedInAnErrorPhase)
{
    stationtest::MasterSim& sim = Sim1();
    Wheels({{"WHEEL_1", &sim}});
    KeyWith({9, 10});
    Open();
    ASSERT_TRUE(Phase(sim, 55));
    // Read before the press, so that Codes returns only what this press caused.
    int64_t since = sim.LastSeq();
    Key("btn7");
    // rfind with position 0 tests whether the message starts with this text; the rest of it is not
    // compared.
    EXPECT_EQ(panel->Last().rfind("ERROR|Can not start money collect mode now.", 0), 0u) << panel->Last();
    // Commands take a moment to reach the simulator. Without the flush an empty list could simply
    // mean that nothing had arrived yet.
    ASSERT_TRUE(Flush(sim));
    EXPECT_TRUE(Codes(sim, since).empty()) << "refused: nothing sent";

    struct StepCase {
        int phase;
        const char* caption;   // after the press
        const char* code;      // sent
        const char* title;     // of the box, "" none
    };
    // The steps build on each other. The first press asks for money collect, the second finds that
    // request standing and takes it back with code 20, and the third starts over from the
    // cancelled state in another phase.
    const StepCase steps[] = {
        {20, "Wait.X.", "[120]", "OK"},     // a game runs: the box asks to wait
        {20, "Start", "[20]", ""},          // pressed again: cancelled
        {50, "Wait.X.", "[120]", ""},       // no game under way: no box
    };
    for (const StepCase& s : steps) {
        ASSERT_TRUE(Phase(sim, s.phase));
        // Emptied before each press, so that an expected "" really means that this press opened no
        // box.
        panel->messages.clear();
        since = sim.LastSeq();
        Key("btn7");
        ASSERT_TRUE(Flush(sim));
        EXPECT_EQ(panel->GetMoneyCollectButton()->GetCaption(), s.caption);
        EXPECT_EQ(Codes(sim, since), std::vector<std::string>{s.code}) << "one command per press";
        // Cuts the title off the stored text at the first '|', so "OK|...|..." gives "OK".
        EXPECT_EQ(panel->messages.empty() ? "" : panel->messages.back().substr(0, panel->messages.back().find('|')),
                  s.title);
    }
    // The master in money collect: the button says so; a press asks anew.
    ASSERT_TRUE(Phase(sim, 120));
    // The caption follows the master's phase in the panel's logic, so one pass is needed after the
    // phase has changed.
    panel->logic();
    EXPECT_EQ(panel->GetMoneyCollectButton()->GetCaption(), "Finished.");
    since = sim.LastSeq();
    Key("btn7");
    ASSERT_TRUE(Flush(sim));
    // Unlike the second press in the table, a press on "Finished." sends 120 and not the
    // cancelling 20.
    EXPECT_EQ(Codes(sim, since), std::vector<std::string>{"[120]"});
    EXPECT_EQ(panel->GetMoneyCollectButton()->GetCaption(), "Wait.X.");
    ASSERT_TRUE(Phase(sim, 20));
}

TEST_F(PowerMenu, ARestartGoesToEveryOnlineMaster)
{
    stationtest::MasterSim& one = Sim1();
    stationtest::MasterSim& two = Sim2();
    Wheels({{"WHEEL_1", &one}, {"WHEEL_2", &two}});
    KeyWith({9});
    Open();
    ASSERT_TRUE(Phase(one, 20));
    // Each simulator numbers its own calls, so a starting point is needed for each of them.
    const int64_t since1 = one.LastSeq();
    const int64_t since2 = two.LastSeq();
    Key("btn4");
    ASSERT_TRUE(Deliver(one, "SetAfterGameFinishState", 1, since1));
    ASSERT_TRUE(Deliver(two, "SetAfterGameFinishState", 1, since2));
    EXPECT_EQ(Codes(one, since1), std::vector<std::string>{"[100]"});
    EXPECT_EQ(Codes(two, since2), std::vector<std::string>{"[100]"});
    EXPECT_EQ(panel->Last(), "OK|The command will be executed after the current game is finished.|You can undo your "
                             "action by pressing  'Undo'");
    // Two masters got the command, but the log line is written once per command and not once per
    // master.
    EXPECT_EQ(app->Count("POWER_RESTART signal sent to wheelhost."), 1);

    // The hidden Undo cancels on every master and closes the menu.
    const int64_t undo1 = one.LastSeq();
    // The id is sent although its button is hidden. Code 20 is the one that also takes back a
    // money collect request.
    Key("btnRepeat");
    ASSERT_TRUE(Deliver(one, "SetAfterGameFinishState", 1, undo1));
    EXPECT_EQ(Codes(one, undo1), std::vector<std::string>{"[20]"});
    EXPECT_EQ(app->Count("POWER_CANCEL signal sent to wheelhost."), 1);
}

TEST_F(PowerMenu, ARestartThatReachesNoMasterOrAMasterInErrorSaysSo)
{
    KeyWith({9});
    Open();
    // With an empty list of wheels there is nobody to send to. Both the restart and the power off
    // must report that, and neither may leave a "signal sent" line; the short search text matches
    // that line for any command.
    Wheels({});
    Key("btn4");
    EXPECT_EQ(panel->Last(), "Failed!||no master reached");
    Key("btn5");
    EXPECT_EQ(panel->Last(), "Failed!||no master reached");
    EXPECT_EQ(app->Count("signal sent to wheelhost"), 0);

    stationtest::MasterSim& sim = Sim1();
    Wheels({{"WHEEL_1", &sim}});
    // Phase 81 is an error phase. Two different ids are pressed to show that both after-game
    // commands are held back there.
    ASSERT_TRUE(Phase(sim, 81));
    const int64_t since = sim.LastSeq();
    Key("btn4");
    Key("btn3");
    ASSERT_TRUE(Flush(sim));
    EXPECT_TRUE(Codes(sim, since).empty()) << "nothing sent to a master in an error phase";
    EXPECT_EQ(panel->Last(), "Failed!||Can not change power status if gaming machine is in ERROR state. Try POWER OFF "
                             "instead.");
    // Power off is still possible there.
    Key("btn5");
    ASSERT_TRUE(Flush(sim));
    // The starting point is still the one from before the refused presses. A list with only 106 in
    // it therefore proves once more that those two sent nothing.
    EXPECT_EQ(Codes(sim, since), std::vector<std::string>{"[106]"});
    EXPECT_EQ(panel->Last(), "LAST GAME!||Shutting down...");
    ASSERT_TRUE(Phase(sim, 20));
}

// One press of an immediate restart or power off, the state of the key at that moment, and the
// command records it must leave. An empty list means refused.
struct QuitCase {
    const char* name;
    std::string id;
    std::vector<int> rights;   // empty: no key at all
    bool pulled;               // the key pulled past the keep-authenticated delay
    bool restartHidden;        // "DISABLE_RESTART_BUTTONS" 1
    std::vector<std::string> commands;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class PowerQuit : public PowerMenu, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(PowerQuit, RestartAndPowerOffRecordsOnlyWithThePowerRight)
{
    const QuitCase& c = GetParam();
    app->CreateParam("DISABLE_RESTART_BUTTONS", c.restartHidden ? "1" : "0", 1, "", "");
    if (!c.rights.empty()) {
        // The rights text has 51 letters, positions 0 to 50, all 'n' to begin with; {10, 22} turns
        // just those two into 'y'. A row without rights skips this block, so no key is put in at
        // all.
        std::string rights(51, 'n');
        for (int r : c.rights)
            rights[static_cast<size_t>(r)] = 'y';
        ASSERT_EQ(keys->KeyIn("_SINGLE_ACCESS_", rights), 0);
    }
    Open();
    EXPECT_EQ(panel->GetRestartButton()->isVisible(), !c.restartHidden);
    // The menu is opened with the key still in, and the key goes only afterwards. The press must
    // therefore check the right as it stands then, not as it stood when the menu was opened.
    if (c.pulled) {
        keys->KeyOut();
        clock.Advance(10000);
    }
    Key(c.id);
    // The record is written with a delay: after 100 ms there must be nothing yet, and one more
    // millisecond brings it.
    Step(100);
    EXPECT_TRUE(app->Commands().empty()) << "not before 100 ms";
    Step(1);
    EXPECT_EQ(app->Commands(), c.commands);
    const bool quit = !c.commands.empty();
    // The log must agree with the records: one line for an accepted press and none for a refused
    // one.
    EXPECT_EQ(app->Count(c.id == "btn1" ? " RESTART ***" : " POWER_OFF ***"), quit ? 1 : 0);
}

// Rights 10 and 22 do not stand in for right 9. In the last row the right is there but the button
// is hidden by its parameter, and then the id must do nothing even when it arrives by another way
// than the button.
INSTANTIATE_TEST_SUITE_P(
    Table, PowerQuit,
    ::testing::Values(QuitCase{"restart", "btn1", {9}, false, false, {"RESTART"}},
                      QuitCase{"power_off", "btn2", {9}, false, false, {"SHUTDOWN"}},
                      QuitCase{"restart_without_right", "btn1", {10, 22}, false, false, {}},
                      QuitCase{"power_off_without_right", "btn2", {10, 22}, false, false, {}},
                      QuitCase{"power_off_without_key", "btn2", {}, false, false, {}},
                      QuitCase{"power_off_key_pulled", "btn2", {9}, true, false, {}},
                      QuitCase{"restart_button_hidden", "btn1", {9}, false, true, {}}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

TEST_F(PowerMenu, AfterGameIdsNeedThePowerRightToo)
{
    stationtest::MasterSim& sim = Sim1();
    Wheels({{"WHEEL_1", &sim}});
    // The key has the right that shows Money Collect but not the power right, so btn7 must be
    // refused along with the others.
    KeyWith({10});
    Open();
    ASSERT_TRUE(Phase(sim, 20));
    const int64_t since = sim.LastSeq();
    for (const char* id : {"btn3", "btn4", "btn5", "btn7", "btnRepeat"})
        Key(id);
    ASSERT_TRUE(Flush(sim));
    EXPECT_TRUE(Codes(sim, since).empty());
    // The refusal is silent as well: no box tells the user why nothing happens.
    EXPECT_TRUE(panel->messages.empty());
}

} // namespace
} // namespace menutest
