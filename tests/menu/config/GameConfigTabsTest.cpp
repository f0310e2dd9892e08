// The tabs and sections the panel builds from the wheel registry at every showing, an empty store
// shown with the defaults and written only by a save (under the instance's own id, in the change log
// with the attendant), and which rows a key's rights show and let change.
#include "GameConfigFixture.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "game/master/TRNGManager.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleSlider.h"
#include "support/db/ChangeLogRows.h"
#include "support/gui/comp/AppGlobalFont.h"

#include <guichan/font.hpp>

namespace gameconfigtest {
namespace {

using Instance = std::pair<std::string, std::string>;

// Runs five registries through newly built panels and compares each slot with the instance at the
// same position: id, type, button id, place, selection, and the selectors that belong to its type.
TEST_F(GameConfigTest, TabsFollowTheRegistry)
{
    // WHEEL_1 plus CAM_2 to CAM_11 makes eleven instances, one more than the panel has tabs for,
    // which leads to the log line counted at the end.
    std::vector<Instance> eleven{{"WHEEL_1", "WHEEL"}};
    for (int i = 2; i <= 11; ++i)
        eleven.emplace_back("CAM_" + std::to_string(i), "CAMERA");
    const struct {
        const char* name;
        std::vector<Instance> instances;
        int layout;
    } cases[] = {
        {"one wheel", {{"WHEEL_1", "WHEEL"}}, 0},
        {"wheel and lady", {{"WHEEL_1", "WHEEL"}, {"LADY_1", "LADY"}}, 0},
        {"none", {}, 0},
        {"eleven", eleven, 0},
        {"PALVIN2", {{"WHEEL_1", "WHEEL"}}, 3},
    };
    // LayoutVariant is global, so the value is kept and put back for the tests that follow.
    const int32_t savedLayout = LayoutVariant;
    for (const auto& c : cases) {
        LayoutVariant = c.layout;
        Instances(c.instances);
        // Dropping the panel makes Open build another one under the layout just set; a reused one
        // would keep its old tab positions.
        panel.reset();
        Open();
        const size_t tabs = std::min<size_t>(c.instances.size(), TGameConfig::kSlots);
        for (size_t n = 0; n < TGameConfig::kSlots; ++n) {
            TStyleButton2* tab = panel->GetTab(static_cast<int>(n));
            // A tab must exist exactly for the slots below the smaller of instance count and
            // kSlots, so both a missing and a surplus tab fail.
            ASSERT_EQ(tab != nullptr, n < tabs) << c.name << " slot " << n;
            if (tab == nullptr) {
                EXPECT_EQ(panel->GetSlotType(static_cast<int>(n)), "") << c.name;
                continue;
            }
            const auto& [id, type] = c.instances[n];
            EXPECT_EQ(tab->GetOwnActionId(), "btn" + std::to_string(n + 1)) << c.name;
            // Tabs stand 140 apart from x = 40, so slot 2 is expected at 320.
            EXPECT_EQ(tab->getX(), 40 + 140 * static_cast<int>(n)) << c.name;
            EXPECT_EQ(tab->getY(), c.layout == 3 ? 55 : 50) << c.name;
            EXPECT_EQ(panel->GetSlotId(static_cast<int>(n)), id) << c.name;
            EXPECT_EQ(panel->GetSlotType(static_cast<int>(n)), type) << c.name;
            EXPECT_EQ(tab->IsSelected(), n == 0) << c.name;
            EXPECT_EQ(panel->GetWheelSelector(static_cast<int>(n), TGameConfig::GAME_TIME) != nullptr,
                      type == "WHEEL")
                << c.name;
            EXPECT_EQ(panel->GetLadyVolumeSelector(static_cast<int>(n)) != nullptr, type == "LADY") << c.name;
        }
    }
    LayoutVariant = savedLayout;
    // The log covers all five cases, so the count of 1 also shows that the cases with fewer
    // instances do not write the line.
    EXPECT_EQ(log->Count("only the first 10 get a tab"), 1);
    // The caption shows the id "WHEEL_1" with a space in place of the underscore.
    EXPECT_EQ(panel->GetTab(0)->GetCaption(), "WHEEL 1");
}

TEST_F(GameConfigTest, AnInstanceThatJoinsOrLeavesChangesTheTabsAtTheNextShowing)
{
    Instances({{"WHEEL_1", "WHEEL"}});
    Open();
    Hide();
    Instances({{"WHEEL_1", "WHEEL"}, {"LADY_1", "LADY"}});
    Open();
    ASSERT_NE(panel->GetTab(1), nullptr);
    EXPECT_EQ(panel->GetSlotType(1), "LADY");
    const size_t bound = panel->GetParams().size();
    Hide();
    // With the wheel gone the lady moves from slot 1 to slot 0, so slot 0 must change its type and
    // lose the wheel selectors.
    Instances({{"LADY_1", "LADY"}});
    Open();
    EXPECT_EQ(panel->GetTab(1), nullptr);
    EXPECT_EQ(panel->GetSlotType(0), "LADY");
    EXPECT_EQ(panel->GetWheelSelector(0, TGameConfig::GAME_TIME), nullptr);
    EXPECT_EQ(panel->GetParams().size(), 2u) << "only the lady's selectors stay bound (of " << bound << ")";
}

// Guards against widgets or parameter bindings piling up: ten rounds of hiding and showing must
// leave both counts where the first showing put them.
TEST_F(GameConfigTest, RepeatedShowingsKeepTheWidgetsAndBindingsOfOneShowing)
{
    Instances({{"WHEEL_1", "WHEEL"}, {"LADY_1", "LADY"}});
    Open();
    const size_t elements = panel->GetActionElements().size();
    const size_t bound = panel->GetParams().size();
    // The absolute number is pinned too, since comparing later showings with the first would not
    // notice a first showing that already binds too much.
    EXPECT_EQ(bound, 22u);
    for (int i = 0; i < 10; ++i) {
        Hide();
        Open();
    }
    EXPECT_EQ(panel->GetActionElements().size(), elements);
    EXPECT_EQ(panel->GetParams().size(), bound);
}

TEST_F(GameConfigTest, AnEmptyStoreShowsTheDefaultsAndOnlyASaveStoresThem)
{
    // Both the instance id and the plain type id are emptied, because the checks below look for
    // stray rows under either.
    Wipe({"WHEEL_1", "WHEEL"});
    Instances({{"WHEEL_1", "WHEEL"}});
    // Rights 24 and 44 together show the wheel rows and let them be changed.
    KeyWith({24, 44});
    Open();
    Flush();
    const struct {
        const char* key;
        const char* value;
    } defaults[] = {{"GAME_TIME", "20"},
                    {"BLOW_TIME_1_MAX", "2100"},
                    {"MOTOR_SPEED_BETS_CLOSED_1", "8"},
                    {"PLAYBACK_VOICE_VERSION_INDEX", "-2"},
                    {"AUDIO_LANG", "11"},
                    {"LAST_LOADED_GAME_PRESET", "<none>"}};
    // Looks among the parameters bound to the panel and takes the first of that name, so this is
    // what the panel holds, not what the database has.
    auto shown = [&](const std::string& key) -> std::string {
        for (wsfwk_sdl2::TAppParam* p : panel->GetParams())
            if (p != nullptr && p->GetName() == key) return p->GetValue();
        return "<none>";
    };
    // Opening the panel writes nothing: the defaults are shown, no row of the instance is made.
    for (const auto& d : defaults) {
        EXPECT_EQ(Stored("WHEEL_1", d.key).value_or("<none>"), "<none>") << d.key;
        EXPECT_EQ(Stored("WHEEL", d.key).value_or("<none>"), "<none>") << d.key;
        if (std::string(d.value) != "<none>") {
            EXPECT_EQ(shown(d.key), d.value) << d.key;
        }
    }
    // Nor are the defaults marked as the attendant's changes (the red caption of a changed row).
    for (wsfwk_sdl2::TAppParam* p : panel->GetParams())
        if (p != nullptr) {
            EXPECT_FALSE(p->IsEdited()) << p->GetName() << " shown with its default";
        }
    // Hidden here without drawing the fade-out to its end, unlike the fixture's Hide, and then
    // shown again on the same panel.
    panel->Hide();
    Settle();
    Open();
    Flush();
    EXPECT_EQ(Stored("WHEEL_1", "GAME_TIME").value_or("<none>"), "<none>") << "nor does a second showing";

    // The attendant's save stores them under the instance id, each in the change log with its author.
    panel->SaveData(false);
    // The save only queues its stores, so they must have run before the rows are read on another
    // connection.
    Flush();
    for (const auto& d : defaults) {
        if (std::string(d.value) != "<none>") {
            EXPECT_EQ(Stored("WHEEL_1", d.key).value_or("<none>"), d.value) << d.key;
        }
    }
    const std::vector<stationtest::ChangeLogRow> rows = stationtest::ReadChangeLog("WHEEL_1", "GAME_TIME");
    ASSERT_FALSE(rows.empty());
    const std::string changer = rows.back().changer;
    // The changer must begin with the application id followed by " (", hence the length plus 2;
    // what stands after the bracket is left open.
    EXPECT_EQ(changer.substr(0, app->GetAppId().size() + 2), app->GetAppId() + " (") << changer;

    // Option counts differ by row. The language row has a single option because the fixture adds
    // English alone.
    const struct {
        TGameConfig::WheelRow row;
        int options;
    } counts[] = {{TGameConfig::BALL_OUT_TIME, 26},
                  {TGameConfig::MOTOR_SPEED_BLOW_OUT_1, 11},
                  {TGameConfig::MOTOR_SPEED_BETS_CLOSED_1, 5},
                  {TGameConfig::PLAYBACK_VOLUME, 16},
                  {TGameConfig::AUDIO_LANG, 1}};
    for (const auto& c : counts)
        EXPECT_EQ(panel->GetWheelSelector(0, c.row)->GetItemCount(), c.options) << c.row;
    TStyleSlider* language = panel->GetWheelSelector(0, TGameConfig::AUDIO_LANG);
    EXPECT_EQ(language->GetItem(0).mCaption, "Eng");
    EXPECT_EQ(language->GetItem(0).mId, 11);

    // The value a choice stores.
    panel->logic();
    // The stored text is not always the plain number: volume 0 is stored as "00", while 10 stays
    // "10" and voice version 4 stays "4".
    const struct {
        TGameConfig::WheelRow row;
        int number;
        const char* stored;
    } choices[] = {{TGameConfig::MOTOR_SPEED_BETS_OPEN_1, 15, "15"},
                   {TGameConfig::PLAYBACK_VOLUME, 10, "10"},
                   {TGameConfig::PLAYBACK_VOLUME, 0, "00"},
                   {TGameConfig::PLAYBACK_VOICE_VERSION_INDEX, 4, "4"}};
    for (const auto& c : choices) {
        TStyleSlider* selector = panel->GetWheelSelector(0, c.row);
        selector->SelectValue(std::to_string(c.number), c.number);
        EXPECT_EQ(selector->GetParam()->GetValue(), c.stored) << c.row;
        // The defaults above had to be unmarked after showing; a choice must set the mark.
        EXPECT_TRUE(selector->GetParam()->IsEdited()) << c.row << ": a choice is marked";
    }
}

// Every value a wheel row can show stands whole between its two arrows, in the broadest of the
// layouts' label fonts; the blow intervals' values ("1,5 sec", "700 ms") lay under the arrows.
TEST_F(GameConfigTest, EveryValueShowsWholeBetweenTheArrows)
{
    // Made before the panel, so that the labels are built while this font is in place.
    const guitest::AppGlobalFont font(16);
    ASSERT_TRUE(font.Ok());
    Instances({{"WHEEL_1", "WHEEL"}});
    Open();
    for (int r = 0; r < TGameConfig::kWheelRows; ++r) {
        const TStyleSlider* row = panel->GetWheelSelector(0, static_cast<TGameConfig::WheelRow>(r));
        ASSERT_NE(row, nullptr) << "row " << r;
        // Starts from the row's full width and takes off each arrow that exists: a row 300 wide
        // with two arrows of 40 would leave 220 for the value.
        int free = row->getWidth();
        for (bool left : {true, false})
            if (const TStyleButton2* arrow = row->GetArrow(left))
                free -= arrow->getWidth();
        const gcn::Font* valueFont = row->GetValueLabel()->getFont();
        ASSERT_NE(valueFont, nullptr);
        // Goes through all options and not just the selected one, because a caption that is too
        // wide may belong to a value seldom chosen.
        for (int i = 0; i < row->GetItemCount(); ++i) {
            const std::string& caption = row->GetItem(i).mCaption;
            EXPECT_LE(valueFont->getWidth(caption), free)
                << "row " << r << " (" << row->mpCaptionLine1->getCaption() << "): \"" << caption << "\"";
        }
    }
}

// Either right shows the timing rows. Right 44 lets them be changed, and right 24 shows the blower
// rows and the presets. One panel lives through all four keys, so rows must also disappear again
// when a right is gone.
TEST_F(GameConfigTest, TheKeysRightsShowAndUnlockTheRows)
{
    Instances({{"WHEEL_1", "WHEEL"}});
    Open();
    const struct {
        std::initializer_list<int> rights;
        bool timingShown, changeable, blowerShown, presets;
    } cases[] = {
        {{24}, true, false, true, true},
        {{44}, true, true, false, false},
        {{24, 44}, true, true, true, true},
        {{}, false, false, false, false},
    };
    for (const auto& c : cases) {
        KeyWith(c.rights);
        panel->logic();
        panel->logic();   // changeability follows what the last frame showed
        std::string name = "rights";
        for (int r : c.rights)
            name += " " + std::to_string(r);
        auto row = [&](TGameConfig::WheelRow r) { return panel->GetWheelSelector(0, r); };
        EXPECT_TRUE(row(TGameConfig::DEMO_TIME)->isVisible()) << name;
        EXPECT_TRUE(row(TGameConfig::PLAYBACK_VOLUME)->isVisible()) << name;
        EXPECT_TRUE(row(TGameConfig::AUDIO_LANG)->isEnabled()) << name;
        EXPECT_EQ(row(TGameConfig::GAME_TIME)->isVisible(), c.timingShown) << name;
        EXPECT_EQ(row(TGameConfig::BETS_OPEN_MODE)->isVisible(), c.timingShown) << name;
        // What a row lets change shows while it is shown.
        if (c.timingShown) {
            // This row does not depend on right 44: with right 24 alone it can be changed while
            // GAME_TIME beside it is locked.
            EXPECT_TRUE(row(TGameConfig::BETS_OPEN_MODE)->isEnabled()) << name;
        }
        for (auto r : {TGameConfig::GAME_TIME, TGameConfig::GAME_TIME_RANDOM, TGameConfig::BLOW_TIME_2_MIN,
                       TGameConfig::MOTOR_SPEED_BETS_CLOSED_1})
            if (row(r)->isVisible()) {
                EXPECT_EQ(row(r)->isEnabled(), c.changeable) << name << " row " << r;
            }
        EXPECT_EQ(row(TGameConfig::BLOW_TIME_2_MIN)->isVisible(), c.blowerShown) << name;
        EXPECT_EQ(row(TGameConfig::MOTOR_SPEED_BETS_OPEN_1)->isVisible(), c.blowerShown) << name;
        EXPECT_EQ(panel->GetGamePreset(0, 0)->isVisible(), c.presets) << name;
        EXPECT_TRUE(panel->GetWheelLabel(0, TGameConfig::LABEL_SPEED)->isVisible()) << name;
        // The key is taken out so that the next round's rights stand alone and do not add to
        // these.
        keys->KeyOut();
    }
}

} // namespace
} // namespace gameconfigtest
