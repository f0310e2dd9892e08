// The panel's buttons and saves against the master simulator and the test database: game presets
// (the script on the master, the record for the group, the refresh after it, the right and the
// attendant, a player key), lady presets, the save's custom-settings mark and "GameContinue", and
// the firmware line.
#include "GameConfigFixture.h"

#include "fwk/core/TAppParam.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "support/db/ChangeLogRows.h"
#include "support/db/TestDatabase.h"

#include <algorithm>

namespace gameconfigtest {
namespace {

// A substring search, since a script call carries more text than the file name looked for. An
// empty list gives false, so a negative check also passes when no script was called at all.
bool AnyHas(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Adds one for each marked preset of the slot, so a test can tell one exclusive mark (1) from none
// (0), which a look at a single button would not show. Each index up to kGamePresets is
// dereferenced, so the slot must have all its preset buttons.
int MarkedPresets(TGameConfig& panel, int slot)
{
    int marked = 0;
    for (int i = 0; i < TGameConfig::kGamePresets; ++i)
        marked += panel.GetGamePreset(slot, i)->IsSelected() ? 1 : 0;
    return marked;
}

using stationtest::ExecuteOnOwnConnection;

TEST_F(GameConfigTest, AConfirmedGamePresetRunsItsScriptAndIsRecorded)
{
    Instances({{"WHEEL_1", "WHEEL"}});
    KeyWith({24, 44});
    Open();
    Flush();
    // Taken after the opening, so that the script check below looks only at what the confirmation
    // causes and not at calls made while the panel opened.
    const int64_t since = Sim().LastSeq();
    Confirm(panel->GetGamePreset(0, 1));
    // The mark is checked before Settle: it comes with the confirmation and does not wait for the
    // master's answer.
    EXPECT_TRUE(panel->GetGamePreset(0, 1)->IsSelected());
    EXPECT_EQ(MarkedPresets(*panel, 0), 1);
    EXPECT_EQ(panel->GetWheelLabel(0, TGameConfig::LABEL_PRESET_STATUS)->getCaption(), "");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(AnyHas(Scripts("RunScript", since), "\"/WheelHost/Presets/game_preset2.sh\""));
    Flush();
    // Game presets are indexed from 0 but named and stored from 1: index 1 runs game_preset2.sh
    // and is recorded as "2", under the group WHEEL rather than the instance WHEEL_1.
    EXPECT_EQ(Stored("WHEEL", "LAST_LOADED_GAME_PRESET").value_or("<none>"), "2");

    // What the preset set on the master reaches the editors once 500 ms have passed after its answer.
    ExecuteOnOwnConnection("UPDATE CONFIGURATION SET ATTR_STRING_VALUE = '35', ATTR_NUM_VALUE = 35 "
                           "WHERE CLIENT_IP = 'WHEEL_1' AND ATTR_NAME = 'GAME_TIME'");
    // An UPDATE that matches no row raises no error, so the value is read back; otherwise a
    // missing row would look like a refresh that never came.
    ASSERT_EQ(Stored("WHEEL_1", "GAME_TIME").value_or("<none>"), "35");
    TStyleSlider* gameTime = panel->GetWheelSelector(0, TGameConfig::GAME_TIME);
    const int before = gameTime->GetSelectedId();
    // Were the editor already at 35, the last check would pass without any refresh.
    EXPECT_NE(before, 35);
    // The two steps bracket the 500 ms delay: at 499 ms the editor still has its old value, at 501
    // ms it has the new one.
    Step(499);
    EXPECT_EQ(gameTime->GetSelectedId(), before);
    Step(2);
    EXPECT_EQ(gameTime->GetSelectedId(), 35);
}

TEST_F(GameConfigTest, AGamePresetIsMarkedAndRecordedAlsoWhenTheMasterDoesNotAnswerInTime)
{
    Instances({{"WHEEL_1", "WHEEL"}});
    KeyWith({24});
    Open();
    Sim().Control("delay", "[\"RunScript\", 3, 1]");
    const int64_t since = Sim().LastSeq();
    Confirm(panel->GetGamePreset(0, 2));
    EXPECT_TRUE(panel->GetGamePreset(0, 2)->IsSelected());
    ASSERT_TRUE(SettleMoving(100));   // the 3000 ms wait runs out on the clock
    Flush();
    // Index 2 is recorded as "3" although no answer came in time, so the record does not depend on
    // the master's success.
    EXPECT_EQ(Stored("WHEEL", "LAST_LOADED_GAME_PRESET").value_or("<none>"), "3");
    EXPECT_TRUE(AnyHas(Scripts("RunScript", since), "game_preset3.sh"));
}

TEST_F(GameConfigTest, APresetNeedsTheRightAndTheAttendantAndAKeyOnlyArmsIt)
{
    Instances({{"WHEEL_1", "WHEEL"}});
    KeyWith({44});
    Open();
    int64_t since = Sim().LastSeq();
    TStyleConfirmButton2* preset = panel->GetGamePreset(0, 1);
    // With right 44 alone the preset stays hidden, and neither a touch nor its player key may arm
    // it.
    EXPECT_FALSE(preset->isVisible());
    Touch(preset, "btn11");
    Key("btn11");
    EXPECT_FALSE(preset->IsArmed());

    // The right at hand, the key pulled since the last frame: the attendant is gone.
    KeyWith({24});
    panel->logic();
    ASSERT_TRUE(preset->isVisible());
    keys->KeyOut();
    Step(4000);
    Touch(preset, "btn11");
    ASSERT_TRUE(Settle());
    EXPECT_FALSE(AnyHas(Scripts("RunScript", since), "game_preset"));
    // Fails only if this preset ended up as the single marked one of the slot.
    EXPECT_FALSE(preset->IsSelected() && MarkedPresets(*panel, 0) == 1 && preset != panel->GetGamePreset(0, 0));

    // A player key stands for a first touch; the second one confirms.
    KeyWith({24});
    panel->logic();
    // Taken anew, so that the two checks below judge the key presses alone.
    since = Sim().LastSeq();
    Key("btn11");
    EXPECT_TRUE(preset->IsArmed());
    ASSERT_TRUE(Settle());
    // Settling between the two presses proves that the first one only armed the preset; without
    // this check a script sent too early would go unnoticed.
    EXPECT_FALSE(AnyHas(Scripts("RunScript", since), "game_preset"));
    Key("btn11");
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(AnyHas(Scripts("RunScript", since), "game_preset2.sh"));
}

TEST_F(GameConfigTest, TheTenthTabAndTheFirstPresetShareAnIdButNotAWidget)
{
    std::vector<std::pair<std::string, std::string>> ten{{"WHEEL_1", "WHEEL"}};
    // One wheel and cameras 2 to 10 make ten instances, just enough for a tab whose id is "btn10",
    // the id the first game preset also has.
    for (int i = 2; i <= 10; ++i)
        ten.emplace_back("CAM_" + std::to_string(i), "CAMERA");
    Instances(ten);
    KeyWith({24});
    Open();
    const int64_t since = Sim().LastSeq();
    Touch(panel->GetTab(9), "btn10");
    EXPECT_EQ(panel->GetSelectedSlot(), 9);
    ASSERT_TRUE(Settle());
    // The tab was selected by its widget; a panel that went by the id alone could have taken the
    // touch for the preset.
    EXPECT_FALSE(AnyHas(Scripts("RunScript", since), "game_preset"));
    Touch(panel->GetTab(0), "btn1");
    EXPECT_EQ(panel->GetSelectedSlot(), 0);
}

TEST_F(GameConfigTest, LadyPresetsAreRecordedForTheGroupAndSentNowhere)
{
    Wipe({"LADY", "LADY_1"});
    Instances({{"LADY_1", "LADY"}});
    KeyWith({24});
    Open();
    Flush();
    EXPECT_EQ(Stored("LADY", "LAST_LOADED_LADY_PRESET").value_or("<none>"), "<none>")
        << "none stored reads as preset 1; opening writes nothing";
    panel->logic();
    // Lady presets are indexed by their own number, unlike game presets: index 1 is preset 1, and
    // index 4 is stored as "4".
    EXPECT_TRUE(panel->GetLadyPreset(0, 1)->IsSelected());
    EXPECT_EQ(panel->GetLadyPreset(0, 1)->GetCaption(), "Target 97.3%");
    EXPECT_EQ(panel->GetLadyPreset(0, 8)->GetCaption(), "Target 96.0% very hard");

    const int64_t since = Sim().LastSeq();
    Confirm(panel->GetLadyPreset(0, 1));   // the loaded one again
    Flush();
    EXPECT_EQ(Stored("LADY", "LAST_LOADED_LADY_PRESET").value_or("<none>"), "<none>");
    Confirm(panel->GetLadyPreset(0, 4));
    Flush();
    EXPECT_EQ(Stored("LADY", "LAST_LOADED_LADY_PRESET").value_or("<none>"), "4");
    const std::vector<stationtest::ChangeLogRow> rows = stationtest::ReadChangeLog("LADY", "LAST_LOADED_LADY_PRESET");
    ASSERT_FALSE(rows.empty());
    const std::string changer = rows.back().changer;
    // The prefix compared is the application id plus the two characters " (", so an id of 8
    // characters compares the first 10; what follows differs by attendant and is left open.
    EXPECT_EQ(changer.substr(0, app->GetAppId().size() + 2), app->GetAppId() + " (")
        << "the attendant who loaded it: " << changer;
    EXPECT_EQ(panel->GetLastLadyPreset(), 4);
    panel->logic();
    EXPECT_TRUE(panel->GetLadyPreset(0, 4)->IsSelected());
    EXPECT_FALSE(panel->GetLadyPreset(0, 1)->IsSelected());
    ASSERT_TRUE(Settle());
    // Both script calls are checked, as a preset sent by either way would break the rule that lady
    // presets are only recorded.
    EXPECT_TRUE(Sim().Calls("RunScript", since).empty());
    EXPECT_TRUE(Sim().Calls("RunScriptUbuntu", since).empty());

    // The next showing reads the stored preset; a double-zero wheel gets its own captions.
    Hide();
    // Set while the panel is hidden, so the next opening builds its captions for the double-zero
    // wheel.
    app->CreateParam("IS_DOUBLE_ZERO", "1", 1, "", "");
    Open();
    panel->logic();
    EXPECT_EQ(panel->GetLastLadyPreset(), 4);
    EXPECT_EQ(panel->GetLadyPreset(0, 1)->GetCaption(), "Target 94.8%");
    EXPECT_EQ(panel->GetLadyPreset(0, 8)->GetCaption(), "Target 92.8% very hard");
}

TEST_F(GameConfigTest, ASaveMarksCustomSettingsAndLetsTheGameContinue)
{
    Instances({{"WHEEL_1", "WHEEL"}, {"LADY_1", "LADY"}});
    const struct {
        std::initializer_list<int> rights;
        bool inError;
        const char* sent;   // nullptr: no "GameContinue"
        // Each case has its own time, so the stored value can't be one left by the case before,
        // and each save has a real change to write.
        int gameTime;
    } cases[] = {{{24, 44}, false, "[1]", 40}, {{24, 44, 45}, false, "[2]", 50}, {{24, 44}, true, nullptr, 60}};
    // Counts the cases that send the signal, 2 of the 3 here; the log must hold exactly as many
    // lines, so the case in error may not log one either.
    int lines = 0;
    for (const auto& c : cases) {
        KeyWith(c.rights);
        client->gameInError = c.inError;
        Open();
        panel->logic();
        panel->logic();
        ASSERT_TRUE(panel->GetWheelSelector(0, TGameConfig::GAME_TIME)->isEnabled());
        panel->GetWheelSelector(0, TGameConfig::GAME_TIME)->SelectValue(std::to_string(c.gameTime), c.gameTime);
        const int64_t since = Sim().LastSeq();
        panel->SaveData(false);
        ASSERT_TRUE(Settle());
        EXPECT_EQ(panel->GetWheelLabel(0, TGameConfig::LABEL_PRESET_STATUS)->getCaption(),
                  TGameConfig::kCustomSettings);
        EXPECT_EQ(MarkedPresets(*panel, 0), 0);
        const auto calls = Sim().Calls("GameContinue", since);
        if (c.sent == nullptr) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls.front().params, c.sent);
            ++lines;
        }
        // The time is stored in all three cases: a game in error holds back the signal, not the
        // save.
        Flush();
        EXPECT_EQ(Stored("WHEEL_1", "GAME_TIME").value_or("<none>"), std::to_string(c.gameTime));
        Hide();
        keys->KeyOut();
    }
    EXPECT_EQ(log->Count("GAME_CONTINUE signal sent to wheelhost - from TGameConfig::AfterSaveData."), lines);

    // On a lady slot a save leaves the wheel's preset mark alone.
    client->gameInError = false;
    KeyWith({24});
    Open();
    Confirm(panel->GetGamePreset(0, 0));
    ASSERT_TRUE(Settle());
    Touch(panel->GetTab(1), "btn2");
    // A change on the lady slot gives the save something to write; the wheel's own values stay
    // untouched.
    panel->GetLadyVolumeSelector(1)->SelectValue("55", 55);
    panel->SaveData(false);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(panel->GetGamePreset(0, 0)->IsSelected());
}

TEST_F(GameConfigTest, TheFirmwareLineShowsWhatTheMasterAnswers)
{
    Instances({{"WHEEL_1", "WHEEL"}, {"LADY_1", "LADY"}});
    // The simulator is given its output for exactly this command text, so it must match what the
    // panel sends, character for character.
    const std::string query = "/bin/echo -n `/bin/cat /WheelHost/VER/firmware_version_control_board.txt`";
    const struct {
        const char* control;
        const char* args;
        const char* line;
    } cases[] = {
        {"respond", "[\"RunScript\", [0, 0], 1]", "Control Board Firmware ver.: Unknown"},
        {"set_script_output", nullptr, "Control Board Firmware 1.07"},
        {"delay", "[\"RunScript\", 3, 1]", "Control Board Firmware !timeout!"},
    };
    for (const auto& c : cases) {
        // A row without args builds them from the query, giving a pair of the command and its
        // output "1.07".
        Sim().Control(c.control, c.args != nullptr ? c.args : "[\"" + query + "\", \"1.07\"]");
        Open(false);
        // The delayed answer needs the larger value, so that the clock passes the panel's wait and
        // the timeout text appears.
        ASSERT_TRUE(SettleMoving(std::string(c.control) == "delay" ? 50 : 2));
        EXPECT_EQ(panel->GetFirmwareLabel()->getCaption(), c.line) << c.control;
        Hide();
    }
    Open();
    Touch(panel->GetTab(1), "btn2");
    ASSERT_TRUE(Settle());
    // The wheel tab is opened first, so the empty line shows that changing to the lady slot clears
    // it.
    EXPECT_EQ(panel->GetFirmwareLabel()->getCaption(), "");
}

} // namespace
} // namespace gameconfigtest
