// What the bottom panel makes and reads when it is built: the display mode's start in credits and
// toggle, the child panels per layout, the spare label, its parameters and the wheel's playback
// volume for the master.
#include "BottomPanelFixture.h"

#include "db/DBParamCalls.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "screen/panels/TPlayerPanels.h"

namespace paneltest {
namespace {

// Each test sets its parameters, and the layout where it matters, before MakePanel, because the
// panel takes them up while it is constructed; a change to an existing panel's settings is tested
// by building a new panel.
class BottomPanelBuild : public BottomPanelTest {};

// The mode works as bits: bit 0 starts the display in credits, bit 1 makes the toggle active, and
// modes 4 to 7 repeat the pattern of 0 to 3 here. Mode 6 (binary 110) has bit 0 clear and bit 1
// set, so it starts in currency with an active toggle. What sets the upper four apart shows in the
// chip captions.
TEST_F(BottomPanelBuild, DisplayModeSetsStartInCreditsAndToggle)
{
    struct Case {
        const char* mode;
        bool inCredits;
        bool toggleActive;
    } cases[] = {
        {"0", false, false}, {"1", true, false}, {"2", false, true}, {"3", true, true},
        {"4", false, false}, {"5", true, false}, {"6", false, true}, {"7", true, true},
    };
    // Loaded once for all the modes; MakePanel finds the client in place and builds only the
    // panel.
    LoadStation();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        app->SetParam("SHOW_MAIN_BALANCE_IN_CREDIT", c.mode);
        MakePanel();
        EXPECT_EQ(panel->GetDisplayMode(), std::atoll(c.mode));
        EXPECT_EQ(panel->IsShowInCredits(), c.inCredits);
        TStyleButton2* toggle = panel->GetCreditDisplayToggle();
        ASSERT_NE(toggle, nullptr);
        // An inactive station button parks its id.
        EXPECT_EQ(toggle->getActionEventId(), c.toggleActive ? "btnCreditDisplayToggle" : "buttonDISABLED");
        EXPECT_EQ(toggle->getParent(), panel.get());
        EXPECT_TRUE(toggle->isVisible());
        EXPECT_EQ(toggle->IsActive(), c.toggleActive);
        // Must go before the next MakePanel, which replaces the top container first and frees the
        // old panel only after the new one is built. Without this the old panel would outlive its
        // parent, and two panels would be on the action bus together.
        panel.reset();
    }
}

TEST_F(BottomPanelBuild, DefaultDisplayModeStartsInCurrencyWithTheToggleActive)
{
    // No mode is set and no station loaded here: MakePanel loads the station itself, and the mode
    // comes from the parameter's default.
    MakePanel();
    EXPECT_EQ(panel->GetDisplayMode(), 2);
    EXPECT_FALSE(panel->IsShowInCredits());
    EXPECT_TRUE(panel->GetCreditDisplayToggle()->IsActive());
    wsfwk_sdl2::TAppParam* mode = app->GetParam("SHOW_MAIN_BALANCE_IN_CREDIT", 15);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->AsString(), "2");
}

TEST_F(BottomPanelBuild, JackpotHistoryPanelOnlyForItsLayouts)
{
    LoadStation();
    for (int variant = 1; variant <= 9; ++variant) {
        SCOPED_TRACE(variant);
        // The constructor picks the child panels by the layout variant, so it is set first;
        // TearDown puts the saved variant back.
        SetLayout(variant);
        MakePanel();
        TLastGamesPanel* lastGames = panel->GetLastGamesPanel();
        ASSERT_NE(lastGames, nullptr);
        EXPECT_EQ(lastGames->getParent(), panel.get());
        // MakePanel has shown the parent, so a hidden result comes from the child's own state.
        EXPECT_FALSE(lastGames->isVisible());
        EXPECT_TRUE(lastGames->IsPlayerMode());
        // The child covers the whole panel, kWidth by kHeight.
        EXPECT_EQ(Box(lastGames), "0,0 800x200");
        const bool hasHistory = variant == 1 || variant == 3 || variant == 8;
        TJackpotHistoryPanel* history = panel->GetJackpotHistoryPanel();
        // Checks both directions: a missing history panel for 1, 3 and 8, and an unwanted one for
        // the other variants.
        ASSERT_EQ(history != nullptr, hasHistory);
        if (history != nullptr) {
            EXPECT_EQ(history->getParent(), panel.get());
            EXPECT_FALSE(history->isVisible());
            EXPECT_EQ(Box(history), "0,0 800x200");
        }
        panel.reset();
    }
}

TEST_F(BottomPanelBuild, SpareLabelIsAHiddenWhiteTick)
{
    MakePanel();
    TStyleLabel* spare = panel->GetSpareLabel();
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(spare->getCaption(), "`");
    EXPECT_EQ(spare->getParent(), panel.get());
    EXPECT_FALSE(spare->isVisible());
    // Only the first seven characters, "0,0 10x", are compared, which leaves the height out.
    EXPECT_EQ(Box(spare).substr(0, 7), "0,0 10x") << "a label of the panel base is one pixel taller";
    EXPECT_TRUE(spare->getForegroundColor() == gcn::Color(255, 255, 255, 255));
}

TEST_F(BottomPanelBuild, StartStateOfTheMembers)
{
    // Overrides the "0" from SetUp, so a true IsDoubleZero below shows that the parameter was
    // read.
    app->SetParam("IS_DOUBLE_ZERO", "1");
    MakePanel();
    EXPECT_EQ(panel->GetSelectedChip(), 1);
    EXPECT_FALSE(panel->IsLockPending());
    EXPECT_FALSE(panel->IsGameStartPending());
    EXPECT_TRUE(panel->IsDoubleZero());
    EXPECT_EQ(panel->GetBlinkStamp(), 1u);
    EXPECT_EQ(panel->GetJackpotDecimalPlaces(), 2);
    EXPECT_EQ(panel->GetMasterPlaybackVolume(), 100) << "no wheel: the master plays at 100";
    EXPECT_TRUE(panel->GetHistoryCopy().empty());
    EXPECT_EQ(panel->mLatchedBet, 0);
    EXPECT_EQ(panel->mLatchedWon, 0);
}

// Every parameter the panel registers, with the default, caption and description the
// configuration shows, and where a change is stored.
TEST_F(BottomPanelBuild, RegistersItsParameters)
{
    struct Case {
        const char* key;
        const char* def;
        const char* caption;
        const char* description;
    } cases[] = {
        {"SHOW_MAIN_BALANCE_IN_CREDIT", "2", "ShowMainBalanceInCredit",
         "Should be the balance shown in credits(1) or in cash(1)."},
        {"JACKPOT_MASTER_AUDIO_DELAY", "-1", "Jackpot Master Audio Delay",
         "Jackpot Master Audio Delay (ms). Special values: -1 = master only audio, -2 = terminal only audio, -3 = "
         "no audio"},
        {"J_DISPLAY_SHOW_CURRENCY_SIGN", "1", "Show Currency Sign",
         "Ali prikazujemo znak valute na levi strani vrednosti jackpota. 1-true, 0-false, 2-ignore "
         "stevec/imenovalec and show value in credits."},
        {"JACKPOT_POT_DENOMI_STEVEC", "1", "Denomi Stevec",
         "Stevec ulomka s katerim množimo vrednost na display-u terminala."},
        {"JACKPOT_POT_DENOMI_IMENOVALEC", "1", "Denomi Imenovalec",
         "Imenovalec ulomka s katerim množimo vrednost na display-u terminala."},
        {"JACKPOT_POT_VALUE_DECIMAL_PLACES", "2", "Pot value decimal plces",
         "Koliko decimalnih mest prikazujemo na display-u za POT Value. Podprte vrednosti so 0 in 2"},
        {"AUDIO_ANNOUNCE_ON_TERMINAL", "0", "Audio Announce On Terminal",
         "Ali predvajamo audio zmagovalne stevilke na terminalu."},
    };
    MakePanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        wsfwk_sdl2::TAppParam* p = app->GetParam(c.key, 15);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->AsString(), c.def);
        EXPECT_EQ(p->GetCaption(), c.caption);
        EXPECT_EQ(p->GetDescription(), c.description);
        // One key of the seven is stored globally, the rest per group. The std::string makes this
        // a comparison of text; two char pointers would compare addresses.
        const bool global = std::string(c.key) == "JACKPOT_MASTER_AUDIO_DELAY";
        EXPECT_EQ(p->GetWriteDomain(), global ? GLOBAL : GROUP) << "where a change is stored";
        EXPECT_TRUE(p->GetNoChangeLog());
    }
}

TEST_F(BottomPanelBuild, JackpotDisplaySettingsAreRead)
{
    // All four values differ from their defaults (1, 1, 1 and 2), so a setting that is not read
    // fails the test. Numerator 3 and denominator 4 also differ from each other, which catches a
    // swap.
    app->SetParam("J_DISPLAY_SHOW_CURRENCY_SIGN", "0");
    app->SetParam("JACKPOT_POT_DENOMI_STEVEC", "3");
    app->SetParam("JACKPOT_POT_DENOMI_IMENOVALEC", "4");
    app->SetParam("JACKPOT_POT_VALUE_DECIMAL_PLACES", "0");
    MakePanel();
    EXPECT_EQ(panel->GetJackpotCurrencySign(), 0);
    EXPECT_EQ(panel->GetJackpotNumerator(), 3);
    EXPECT_EQ(panel->GetJackpotDenominator(), 4);
    EXPECT_EQ(panel->GetJackpotDecimalPlaces(), 0);
}

// The volume the master plays the jackpot sound with is the wheel's own setting in the database.
TEST_F(BottomPanelBuild, MasterPlaybackVolumeOfTheCurrentWheel)
{
    LoadStation();
    // Needs the application's modules from LoadStation, and switches to the real clock, so Advance
    // no longer moves the time in this test.
    StartMaster();
    MakePanel();
    EXPECT_EQ(panel->GetMasterPlaybackVolume(), 100) << "no setting for the wheel";
    panel.reset();
    // Written for the simulator's only wheel while no panel exists; the next panel reads it when
    // built, and 35 takes the place of the fallback 100.
    dbparams::SetSpecificParamSync(*manager, "WHEEL_1", station, "PLAYBACK_VOLUME", "35", "", "", false);
    MakePanel();
    EXPECT_EQ(panel->GetMasterPlaybackVolume(), 35);
}

} // namespace
} // namespace paneltest

namespace paneltest {
namespace {

// The layouts' start-button blink: due once a millisecond has passed since the stamp, never while
// stopped; the check leaves the stamp alone.
TEST_F(BottomPanelBuild, BlinkIsDueAMillisecondAfterItsStamp)
{
    MakePanel();
    // The manual clock starts at 1000, so a stamp of 1 lies far more than a millisecond back.
    EXPECT_TRUE(panel->IsBlinkDue()) << "started at construction (stamp 1)";
    panel->StopBlink();
    EXPECT_FALSE(panel->IsBlinkDue());
    // The manual clock stands still between calls: with the stamp at the current tick 0 ms have
    // passed and no blink is due, and Advance(1) brings the difference to exactly 1.
    const uint32_t now = MyUtils::GetTicks();
    panel->SetBlinkStart(now);
    EXPECT_FALSE(panel->IsBlinkDue());
    Advance(1);
    EXPECT_TRUE(panel->IsBlinkDue());
    // Asked twice on purpose: the first check must not use up the blink, so a layout has to set
    // the stamp again itself.
    EXPECT_TRUE(panel->IsBlinkDue());
    EXPECT_EQ(panel->GetBlinkStamp(), now);
    // Restarting goes back to stamp 1 rather than the current tick, so the blink is due at once.
    panel->StartBlink();
    EXPECT_EQ(panel->GetBlinkStamp(), 1u);
}

} // namespace
} // namespace paneltest
