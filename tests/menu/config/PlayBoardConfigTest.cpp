// The playboard setup panel on the Firebird test database: the option lists as the stored values
// show in them, the RAM-clear state (cleared, not cleared, not known), the logic-door restriction
// heard while the panel stays open, the QUENDO rows; the rows by denomination mode, the worth
// labels, the forced indivisible denominations; the checks and corrections before a save (rows
// read on a connection of the test's own), the save for all stations and what follows it, the
// board panel's save; RAM clear and counter reset through the recording command runner.
#include "PlayboardFixture.h"

#include "fwk/app/TApplication.h"
#include "fwk/base/TextUtils.h"
#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TParamMan.h"
#include "fwk/locks/TLocks.h"
#include "game/client/TAnyGameClient.h"
#include "db/TDBManager.h"
#include "db/TGameDBSrv.h"
#include "gui/comp/TDBEdit.h"
#include "gui/comp/TPanelBase.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleConfirmButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleSlider.h"
#include "menu/config/TPlayBoardConfig.h"
#include "menu/config/TStakeSetup.h"
#include "support/fwk/WaitFor.h"

#include <guichan/actionevent.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace playboardtest {
namespace {

// A board that keeps the text of each message and then shows it as usual, so tests can check what
// the attendant was told without reading the message box.
class NotedBoard : public TPlayBoardConfig {
public:
    explicit NotedBoard(gcn::Container* parent, int width = 820, int height = 1024)
        : TPlayBoardConfig(parent, 0, 0, width, height)
    {
    }
    void ShowMessage(const std::string& title, const std::string& line1, const std::string& line2,
                     int timeoutMs) override
    {
        // The parts are joined with bars, so an empty first line shows as two bars in a row, as in
        // "ERROR||Invalid value". The timeout is not kept.
        messages.push_back(title + "|" + line1 + "|" + line2);
        TPlayBoardConfig::ShowMessage(title, line1, line2, timeoutMs);
    }
    // Gives an empty string before the first message, so a comparison fails cleanly instead of
    // reading past an empty list.
    std::string Last() const { return messages.empty() ? std::string() : messages.back(); }
    std::vector<std::string> messages;
};

// Adds the panel under test to the playboard fixture, with helpers that act as the attendant
// would: keys by id, selectors by stored value.
class PlayboardPanel : public PlayboardTest {
protected:
    void SetUp() override
    {
        PlayboardTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the application is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Tests start on a cleared machine; one that needs another state sets it before building
        // the panel.
        RamCleared(true);
        // Counts the posts of this action. The handler belongs to the main queue, so a test must
        // run Pass before it reads the counter.
        app->AddActionListener("UpdateMCIDConfigurationAfterDenomiChange",
                               new wsfwk_sdl2::TahLambda([this](const std::string&, void*) { ++denominationPosts; }),
                               wsfwk_sdl2::AHT_MAIN);
    }
    void TearDown() override
    {
        // The panel is a member of this class and would otherwise live until the fixture is
        // destroyed, after the base has taken the application down.
        panel.reset();
        PlayboardTest::TearDown();
    }
    NotedBoard& Build(int width = 820, int height = 1024)
    {
        // Without this the assignment below would build the new panel while the old one still
        // exists, and both would be attached at the same time.
        panel.reset();
        panel = std::make_unique<NotedBoard>(&top, width, height);
        return *panel;
    }
    // Built when not yet, shown (the fade-in refreshes it) with one frame's logic.
    NotedBoard& Open()
    {
        // An existing panel is kept with its size and values. After storing other settings, reset
        // or rebuild it first, as the tests below do.
        if (!panel)
            Build();
        panel->Show();
        Pass();
        panel->logic();
        return *panel;
    }
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    TStyleSlider* Sel(const std::string& key) { return panel->GetSelector(key); }
    std::string Caption(const std::string& key)
    {
        TStyleSlider* s = Sel(key);
        return s->GetItem(s->GetValue()).mCaption;
    }
    // Moves the selector to the item with that value, as the attendant does.
    void Choose(const std::string& key, const std::string& value)
    {
        // Searches by stored value, not by caption. If no item has the value the slider stays put
        // and the assertion fails; the closing logic() lets dependent rows follow the choice.
        TStyleSlider* s = Sel(key);
        for (int i = 0; i < s->GetItemCount(); ++i)
            if (s->GetItem(i).mValue == value)
                s->SetIndex(i, true, false);
        ASSERT_EQ(s->GetSelectedValue(), value) << key;
        panel->logic();
    }
    std::string Global(const std::string& key) { return StoredValue("GLOBAL", key).value_or("<none>"); }

    std::unique_ptr<NotedBoard> panel;
    std::atomic<int> denominationPosts{0};
};

// Two rounds of seven settings are stored, and a panel built after each must show every one with
// the right caption and give back the same stored value.
TEST_F(PlayboardPanel, OptionListsShowTheStoredValues)
{
    // The same value can read differently by row: 1 is "1 X BASE" for the first multiplier but
    // "OFF" for the second and third. A value missing from the list, such as 120 for SCREEN_SAVER,
    // is shown with a star.
    const struct {
        const char* key;
        const char* stored;
        const char* caption;
    } rounds[][7] = {
        {{"BILL_CURRENCY_TO_CREDIT", "1000", "1.000"},
         {"VIRTUAL_CREDIT_COEFF_2", "1", "OFF"},
         {"VIRTUAL_CREDIT_COEFF_1", "1", "1 X BASE"},
         {"SCREEN_SAVER", "100", "100 sec"},
         {"BILL_CURRENCY", "", "   "},
         {"SYSTEM_THOUSAND_SEPARATOR", "", "NONE"},
         {"SHOW_MAIN_BALANCE_IN_CREDIT", "3", "Balance CREDIT/MONEY"}},
        {{"BILL_CURRENCY_TO_CREDIT", "1000000", "1.000.000"},
         {"VIRTUAL_CREDIT_COEFF_3", "1", "OFF"},
         {"VIRTUAL_CREDIT_COEFF_1", "30", "30 X BASE"},
         {"SCREEN_SAVER", "120", "*120"},
         {"BILL_CURRENCY", "AUTO", "AUTO"},
         {"SYSTEM_DECIMAL_SEPARATOR", ".", "."},
         {"FONT_SZ_CHIP", "17", "17 pix"}},
    };
    for (const auto& round : rounds) {
        for (const auto& c : round)
            Store(c.key, c.stored);
        // Built but not shown: the selectors must already stand on the stored values after
        // construction.
        Build();
        for (const auto& c : round) {
            EXPECT_EQ(Caption(c.key), c.caption) << c.key << "=" << c.stored;
            EXPECT_EQ(Sel(c.key)->GetSelectedValue(), c.stored) << c.key;
        }
    }
    EXPECT_EQ(Sel("SCREEN_SAVER")->GetItemCount(), 7) << "the unknown value added as an item";
    EXPECT_EQ(Sel("SYSTEM_DECIMAL_SEPARATOR")->GetSelectedId(), 1);
    TStyleSlider* currency = Sel("BILL_CURRENCY");
    ASSERT_EQ(currency->GetItemCount(), 44);
    // The list has 44 entries, and id 13 must not be among them.
    for (int i = 0; i < 44; ++i)
        EXPECT_NE(currency->GetItem(i).mId, 13);
    EXPECT_EQ(Sel("BILL_CURRENCY_TO_CREDIT")->GetItemCount(), 22);
    EXPECT_EQ(Sel("FONT_SZ_GLOBAL")->GetItemCount(), 17);
    EXPECT_EQ(Sel("FONT_SZ_CHIP")->GetItemCount(), 18);

    // The conversion and the number format need a restart; the player-screen settings do not.
    for (const char* key : {"BILL_CREDIT_TO_CURRENCY", "BILL_CURRENCY_TO_CREDIT", "BILL_CURRENCY", "MCNT_DIVISOR",
                            "DENOMINATION_MODE", "SYSTEM_DECIMAL_SEPARATOR", "SYSTEM_CURRENCY_DECIMAL_PLACES"})
        EXPECT_TRUE(app->TParamMan::IsWatched(key)) << key;
    for (const char* key : {"LOCK_BUTTON_DISABLED", "SCREEN_SAVER", "FONT_SZ_GLOBAL"})
        EXPECT_FALSE(app->TParamMan::IsWatched(key)) << key;
    EXPECT_EQ(app->GetParam("START_BUTTON_DISABLED", 15)->GetValue(), "0") << "made by the panel";

    // The stake row: toggles 15, 18 .. 36 with EDIT 14, 17 .. 35 under them.
    EXPECT_EQ(panel->GetStakeButton(0)->getActionEventId(), "btn15");
    EXPECT_EQ(panel->GetStakeButton(0)->mCaptionLine2, "[ 15 ]");
    EXPECT_EQ(panel->GetStakeEditButton(0)->getActionEventId(), "btn14");
    // The ids go up by three for each stake: the toggle is 15 + 3 * n and its EDIT key 14 + 3 * n,
    // so stake 7 has 36 and 35.
    EXPECT_EQ(panel->GetStakeButton(7)->getActionEventId(), "btn36");
    EXPECT_EQ(panel->GetStakeEditButton(7)->getActionEventId(), "btn35");
    EXPECT_EQ(panel->GetStakeEditButton(7)->getY(), panel->GetStakeButton(7)->getY() + 58);
    EXPECT_EQ(panel->GetStakePanel(5)->GetStake(), 5);
    // The board limits panel is of the same kind as the stake panels but belongs to no stake,
    // which -1 stands for.
    EXPECT_EQ(panel->GetBoardLimitsPanel()->GetStake(), -1);
    EXPECT_FALSE(panel->GetClearTerminalButton()->isVisible());
    EXPECT_EQ(panel->GetClearTerminalButton()->GetRequestedCaptionLine2(), "Terminal");
}

// The two conversion selectors may be open only when the machine is known to be cleared. "Not
// known" must lock them just like "not cleared", although in the third case the database itself
// holds the cleared state.
TEST_F(PlayboardPanel, ConversionOnlyOnAMachineWhoseRamIsCleared)
{
    auto* db = app->GetDBManager();
    const struct {
        const char* what;
        bool cleared;
        bool known;
        bool enabled;
    } cases[] = {{"cleared", true, true, true}, {"a value in counter 52", false, true, false},
                 {"the database does not answer in time", true, false, false}};
    for (const auto& c : cases) {
        RamCleared(c.cleared);
        std::mutex m;
        std::condition_variable cv;
        bool release = false;
        // The wait bound belongs to the shared database manager, so it is remembered here and put
        // back right after the panel is built.
        const unsigned bound = db->callerWaitMs.load();
        if (!c.known) {
            // The DB thread is kept busy past the bound of the panel's query.
            db->Submit<TGameDBSrv, int>(
                [&](TGameDBSrv*, auto&, auto&) {
                    std::unique_lock<std::mutex> lock(m);
                    // Waits for the release but no longer than the test's bound, so a failure
                    // further down cannot block the database thread for good.
                    cv.wait_for(lock, std::chrono::milliseconds(stationtest::BoundMs()), [&] { return release; });
                    return 0;
                },
                0, false, false, false);
            // With the thread busy, the panel's query gives up after 50 ms instead of holding up
            // the test for the usual bound.
            db->callerWaitMs = 50;
        }
        Build();
        // The usual bound is back before the showing, but the thread is released only after Pass,
        // so the panel is also shown while the database is still busy.
        db->callerWaitMs = bound;
        panel->Show();
        Pass();
        {
            std::lock_guard<std::mutex> lock(m);
            release = true;
        }
        cv.notify_all();
        EXPECT_EQ(panel->IsRamCleared(), c.enabled) << c.what;
        EXPECT_EQ(Sel("BILL_CREDIT_TO_CURRENCY")->isEnabled(), c.enabled) << c.what;
        EXPECT_EQ(Sel("BILL_CURRENCY_TO_CREDIT")->isEnabled(), c.enabled) << c.what;
        // The currency itself is not part of the conversion lock and stays open in all three
        // cases.
        EXPECT_TRUE(Sel("BILL_CURRENCY")->isEnabled()) << c.what;
        // The blocking task refers to m, cv and release of this round, so the database work has to
        // be drained before they go out of scope.
        Flush();
    }
    // One line for three cases: an answer of "not cleared" is a known state and must not be logged
    // as unknown.
    EXPECT_EQ(log->Count("the RAM clear state is not known"), 1);
}

TEST_F(PlayboardPanel, LogicDoorRestrictionIsHeardWhileOpen)
{
    // Right 47 is given so that the door restriction alone decides whether the two service buttons
    // react.
    keys->GrantSingleAccess(Rights({47}));
    app->SetRestriction(wsfwk_sdl2::TParamMan::R_LOGIC_DOOR, true);
    Open();
    EXPECT_FALSE(panel->GetRamClearButton()->IsActive());
    EXPECT_FALSE(panel->GetResetCountersButton()->IsActive());
    EXPECT_EQ(panel->GetRamClearButton()->GetRequestedCaptionLine2(), "Open Logic door");
    Press("btnRamClear");
    Press("btnResetCounters");
    // Far past the delay before a service script starts, so a press that was wrongly accepted
    // would show up in the runner by now.
    clock.Advance(1000);
    app->ProcessTask(0);
    EXPECT_TRUE(runner.Calls().empty()) << "no reaction with the door closed";
    EXPECT_TRUE(panel->messages.empty());

    app->SetRestriction(wsfwk_sdl2::TParamMan::R_LOGIC_DOOR, false);
    // No rebuild and no frame lies between the lifted restriction and this check: the buttons must
    // follow the change at once. The caption is renewed only by the logic() call below.
    EXPECT_TRUE(panel->GetRamClearButton()->IsActive());
    EXPECT_TRUE(panel->GetResetCountersButton()->IsActive());
    panel->logic();
    EXPECT_EQ(panel->GetRamClearButton()->GetRequestedCaptionLine2(), "");

    // The panel gone, a change of the mask reaches nothing.
    panel.reset();
    // There is nothing to compare here; the test passes if the change runs through without calling
    // into the destroyed panel.
    app->SetRestriction(wsfwk_sdl2::TParamMan::R_LOGIC_DOOR, true);
    app->SetRestriction(wsfwk_sdl2::TParamMan::R_LOGIC_DOOR, false);
}

TEST_F(PlayboardPanel, QuendoMovesTheLastFontRowsUp)
{
    for (int layout : {0, 8}) {
        // Set before Build, because the choice of rows is made when the panel is constructed.
        LayoutVariant = layout;
        Build();
        Open();
        const bool quendo = layout == 8;
        // The rows are left out, not made and hidden: a hidden row was shown again by the first
        // refresh of its restrictions and lay under the rows moved up into its place.
        if (quendo) {
            EXPECT_EQ(panel->GetSelector("FONT_SZ_BALANCE"), nullptr);
            EXPECT_EQ(panel->GetSelector("FONT_SZ_GAME_MESSAGE"), nullptr);
        } else {
            EXPECT_TRUE(Sel("FONT_SZ_BALANCE")->isVisible());
            EXPECT_TRUE(Sel("FONT_SZ_GAME_MESSAGE")->isVisible());
            EXPECT_TRUE(Sel("FONT_SZ_BALANCE")->mpCaptionLine1->isVisible());
        }
        // Rows are 38 apart. FONT_SZ_MSG_BOX has one left-out row above it and moves from 670 to
        // 632; SCREEN_SAVER has two and moves up 76, from 746 to 670.
        EXPECT_EQ(Sel("FONT_SZ_MSG_BOX")->getY(), quendo ? 632 : 670);
        EXPECT_EQ(Sel("SCREEN_SAVER")->getY(), quendo ? 670 : 746);
    }
}

// The rows on the panel heights the setup menu gives: on a 768-line screen the last Miscellaneous
// and Graphics rows ran under Save, RAM CLEAR and Reset Counters and past the bottom. Every row
// and caption line of every denomination mode stands on the panel, clear of the bottom row's
// buttons, of Board Limits Setup and of the other rows' captions; at 1024 lines the rows keep their
// places.
TEST_F(PlayboardPanel, EveryRowStandsClearOfTheBottomButtonsOnEachScreenHeight)
{
    // Two heights times three modes give six panels, each built from scratch, since the height is
    // fixed at construction.
    for (const int height : {1024, 768}) {
        for (const char* mode : {"0", "1", "2"}) {
            SCOPED_TRACE(std::to_string(height) + " lines, mode " + mode);
            Build(820, height);
            Open();
            // The mode is changed on the open panel, so the rows checked are those left after a
            // live switch.
            Choose("DENOMINATION_MODE", mode);
            if (height == 1024) {
                EXPECT_EQ(Sel("MCNT_DIVISOR")->getY(), 176);
                EXPECT_EQ(Sel("AUDIO_ANNOUNCE_ON_TERMINAL")->getY(), 784);
                EXPECT_EQ(Sel("SCREEN_SAVER")->getY(), 746);
            }
            // Name and rectangle of each visible row and caption line. getDimension is relative to
            // the parent, so the comparisons below hold only while rows, captions and buttons
            // share one parent.
            std::vector<std::pair<std::string, gcn::Rectangle>> shown;
            const auto add = [&](const std::string& name, gcn::Widget* w) {
                if (w != nullptr && w->isVisible())
                    shown.emplace_back(name, w->getDimension());
            };
            for (const char* key :
                 {"BILL_CREDIT_TO_CURRENCY", "MCNT_DIVISOR", "DENOMINATION_MODE", "VIRTUAL_CREDIT_COEFF_1",
                  "VIRTUAL_CREDIT_COEFF_2", "VIRTUAL_CREDIT_COEFF_3", "LOCK_BUTTON_DISABLED", "PAYOUT_BUTTON_DISABLED",
                  "CLOSE_ADMIN_MENU_ON_KEY_OUT", "START_BUTTON_DISABLED", "SHOW_MAIN_BALANCE_IN_CREDIT",
                  "IGNORE_MINIMAL_BET_IF_NO_BALANCE", "ALLOW_ALLWAYS_BOARD_TRACK_TOGGLE", "DISABLE_CLEAR_ALL_AFTER_BLOW",
                  "SHOW_WIN_VALUES_AT_WIN", "AUDIO_ANNOUNCE_ON_TERMINAL", "SYSTEM_DECIMAL_SEPARATOR",
                  "SYSTEM_THOUSAND_SEPARATOR", "SYSTEM_CURRENCY_DECIMAL_PLACES", "FONT_SZ_GLOBAL", "FONT_SZ_CHIP",
                  "FONT_SZ_BALANCE", "FONT_SZ_MSG_BOX", "FONT_SZ_GAME_MESSAGE", "SCREEN_SAVER",
                  "ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "ALLOW_INDIVISIBLE_DENOMINATIONS"}) {
                // Each key listed must exist, so this test relies on a layout that leaves no font
                // rows out.
                TStyleSlider* sel = Sel(key);
                ASSERT_NE(sel, nullptr) << key;
                // Skips the captions of a hidden row along with the row itself.
                if (!sel->isVisible())
                    continue;
                EXPECT_LE(sel->getY() + sel->getHeight(), height) << key;
                EXPECT_LE(sel->getX() + sel->getWidth(), 820) << key;
                // Empty caption lines are left out, because an overlap with a label that shows
                // nothing does no harm.
                for (TStyleLabel* line : {sel->mpCaptionLine1, sel->mpCaptionLine2})
                    if (!line->getCaption().empty())
                        add(std::string(key) + " caption", line);
                add(key, sel);
            }
            const std::vector<std::pair<std::string, gcn::Widget*>> buttons = {
                {"Save", panel->GetSaveButton()},          {"Exit", panel->GetExitButton()},
                {"Save for ALL", panel->GetSaveForAllButton()}, {"Defaults", panel->GetClearTerminalButton()},
                {"RAM CLEAR", panel->GetRamClearButton()}, {"Reset Counters", panel->GetResetCountersButton()},
                {"Board Limits Setup", panel->GetBoardLimitsButton()}};
            // The buttons shown stand apart (Board Limits Setup joins the bottom row on a short panel).
            for (size_t i = 0; i < buttons.size(); ++i)
                for (size_t j = i + 1; j < buttons.size(); ++j)
                    if (buttons[i].second->isVisible() && buttons[j].second->isVisible()) {
                        // Each pair is compared once. Pairs with a hidden button are skipped,
                        // since Board Limits Setup and others are not shown in every state.
                        EXPECT_FALSE(buttons[i].second->getDimension().isIntersecting(buttons[j].second->getDimension()))
                            << buttons[i].first << " over " << buttons[j].first;
                    }
            for (const auto& [name, box] : shown) {
                // Visibility of the button is not asked for here: a row may not lie even in the
                // place of a hidden button, which could appear there later.
                for (const auto& [button, widget] : buttons)
                    EXPECT_FALSE(box.isIntersecting(widget->getDimension())) << name << " under " << button;
                if (name.find(" caption") == std::string::npos)
                    continue;
                for (const auto& [other, otherBox] : shown) {
                    // The part before the first space is the row's key, so "FONT_SZ_CHIP caption"
                    // is never compared with the other caption line of its own row.
                    if (other != name && other.find(" caption") != std::string::npos &&
                        other.substr(0, other.find(' ')) != name.substr(0, name.find(' '))) {
                        EXPECT_FALSE(box.isIntersecting(otherBox)) << name << " over " << other;
                    }
                }
            }
            for (int i = 0; i < TPlayBoardConfig::kStakes; ++i) {
                // EDIT buttons show only in mode 2 for enabled stakes; in the other modes this
                // loop has nothing to check.
                if (panel->GetStakeEditButton(i)->isVisible()) {
                    EXPECT_LE(panel->GetStakeEditButton(i)->getY() + panel->GetStakeEditButton(i)->getHeight(),
                              Sel("LOCK_BUTTON_DISABLED")->getY())
                        << "the stake row above the Miscellaneous rows";
                }
            }
        }
    }
}

// Mode 0 shows neither toggles nor multipliers, mode 1 the multipliers, mode 2 the stake toggles
// in place of Board Limits Setup. The panel is opened once and switched live, so rows must also go
// away again.
TEST_F(PlayboardPanel, RowsFollowTheDenominationMode)
{
    // One enabled stake is enough to tell the two conditions of an EDIT button apart: in mode 2 it
    // shows for stake 2 but not for stake 0.
    Store("STAKE_2_ENABLE", "1");
    Store("BILL_CURRENCY", "EUR");
    const struct {
        const char* mode;
        bool toggles, boardLimits, multi;
    } cases[] = {{"0", false, true, false}, {"1", false, true, true}, {"2", true, false, false}};
    Open();
    for (const auto& c : cases) {
        Choose("DENOMINATION_MODE", c.mode);
        EXPECT_EQ(panel->GetStakeButton(0)->isVisible(), c.toggles) << c.mode;
        EXPECT_EQ(panel->GetStakeButton(7)->isVisible(), c.toggles) << c.mode;
        EXPECT_EQ(panel->GetStakeEditButton(2)->isVisible(), c.toggles) << c.mode << ": stake 2 is enabled";
        EXPECT_FALSE(panel->GetStakeEditButton(0)->isVisible()) << c.mode;
        EXPECT_EQ(panel->GetBoardLimitsButton()->isVisible(), c.boardLimits) << c.mode;
        for (const char* key : {"VIRTUAL_CREDIT_COEFF_1", "VIRTUAL_CREDIT_COEFF_3", "ALLOW_INDIVISIBLE_DENOMINATIONS",
                                "ALLOW_DENOMINATION_SELECT_WHILE_PLAYING"})
            EXPECT_EQ(Sel(key)->isVisible(), c.multi) << c.mode << " " << key;
        // The single credit label and the labels per denomination take turns, so exactly one kind
        // is expected in each mode.
        EXPECT_EQ(panel->GetCreditLabel()->isVisible(), !c.multi) << c.mode;
        EXPECT_EQ(panel->GetCoeffLabel(1)->isVisible(), c.multi) << c.mode;
    }
    // The keyboard's toggle key flips a toggle; its EDIT key opens the stake panel.
    Press("btn15");
    // The loop ended in mode 2, so the toggles are in use. The press selects stake 0 at once, but
    // its EDIT button appears only with the next logic().
    EXPECT_TRUE(panel->GetStakeButton(0)->isSelected());
    panel->logic();
    EXPECT_TRUE(panel->GetStakeEditButton(0)->isVisible());
    Press("btn14");
    // The stake panel is visible only after the queued work has run.
    Pass();
    EXPECT_TRUE(panel->GetStakePanel(0)->isVisible());
    EXPECT_EQ(panel->GetStakePanel(0)->GetSubtitleLabel()->getCaption(), "VALUES ARE IN CREDITS");
    // The toggle carries the stake's straight-up minimum turned from credits into money, followed
    // by the stored currency.
    EXPECT_EQ(panel->GetStakeButton(0)->getCaption(),
              MyUtils::FormatMoney(client->CreditsToMoney(panel->GetStakePanel(0)->GetStraightUpMinimum())) + " EUR");
}

// Five credits make 1 EUR, so a credit is worth 1 / 5 = 0.20 and a pulse of 10 credits 10 * 0.20 =
// 2.00. The other labels follow from the same base.
TEST_F(PlayboardPanel, LabelsTellWhatCreditsAndPulsesAreWorth)
{
    // Fixes two decimal places, which the expected texts rely on.
    MyUtils::CurrencyDecimalPlaces = 2;
    Store("BILL_CREDIT_TO_CURRENCY", "5");
    Store("BILL_CURRENCY_TO_CREDIT", "1");
    Store("MCNT_DIVISOR", "10");
    Store("BILL_CURRENCY", "EUR");
    Store("DENOMINATION_MODE", "0");
    Store("SYSTEM_DECIMAL_SEPARATOR", ",");
    Store("SYSTEM_THOUSAND_SEPARATOR", ".");
    Open();
    EXPECT_EQ(panel->GetCreditLabel()->getCaption(), "1 credit = 0.20 EUR");
    EXPECT_EQ(panel->GetPulseLabel()->getCaption(), "1 pulse = 2.00 EUR");
    Choose("DENOMINATION_MODE", "1");
    // Multipliers apply to the base credit of 0.20: 5 gives 1.00 and 10 gives 2.00. A second
    // multiplier of 1 means OFF and leaves its label empty.
    Choose("VIRTUAL_CREDIT_COEFF_1", "5");
    Choose("VIRTUAL_CREDIT_COEFF_2", "1");
    Choose("VIRTUAL_CREDIT_COEFF_3", "10");
    // Each denomination's line reads whole, as the credit label does.
    EXPECT_EQ(panel->GetCoeffLabel(0)->getCaption(), "1 credit = 1.00 EUR");
    EXPECT_EQ(panel->GetCoeffLabel(1)->getCaption(), "") << "OFF";
    EXPECT_EQ(panel->GetCoeffLabel(2)->getCaption(), "1 credit = 2.00 EUR");
    // Equal separators warn; nothing refuses the save for it.
    EXPECT_FALSE(panel->GetSeparatorWarning()->isVisible());
    // The thousand separator is already ".", so this choice makes both equal and brings up the
    // warning. Validate still returns an empty text, its sign for no error.
    Choose("SYSTEM_DECIMAL_SEPARATOR", ".");
    EXPECT_TRUE(panel->GetSeparatorWarning()->isVisible());
    EXPECT_EQ(panel->Validate(""), "");
}

// While the first multiplier is above 1 the indivisible setting is held at 1 and locked. The
// attendant's own choice is kept aside and comes back when the multiplier returns to 1.
TEST_F(PlayboardPanel, IndivisibleForcedWhileTheFirstDenominationIsAboveTheBase)
{
    Store("DENOMINATION_MODE", "1");
    Store("VIRTUAL_CREDIT_COEFF_1", "1");
    Store("ALLOW_INDIVISIBLE_DENOMINATIONS", "0");
    Open();
    TStyleSlider* indivisible = Sel("ALLOW_INDIVISIBLE_DENOMINATIONS");
    EXPECT_EQ(indivisible->GetSelectedId(), 0);
    Choose("VIRTUAL_CREDIT_COEFF_1", "2");
    EXPECT_EQ(indivisible->GetSelectedId(), 1);
    EXPECT_FALSE(indivisible->isEnabled());
    // The remembered value is the 0 chosen before the forcing, not the forced 1.
    EXPECT_EQ(panel->GetSavedIndivisible(), 0);
    // A further frame must not remember again: by now the selector stands on the forced 1, and
    // taking that would lose the earlier 0.
    panel->logic();
    EXPECT_EQ(panel->GetSavedIndivisible(), 0) << "remembered once";
    Choose("VIRTUAL_CREDIT_COEFF_1", "1");
    EXPECT_EQ(indivisible->GetSelectedId(), 0) << "the earlier choice back";
    EXPECT_TRUE(indivisible->isEnabled());
    // Once given back, the memory is emptied, so the next forcing remembers the choice of that
    // time.
    EXPECT_EQ(panel->GetSavedIndivisible(), TPlayBoardConfig::kNothingSaved);
}

// Each case stores settings, opens a new panel, makes the attendant's choices and saves. Either a
// check refuses and nothing is written, or contradictory settings are corrected and stored.
TEST_F(PlayboardPanel, ChecksAndCorrectionsBeforeASave)
{
    keys->GrantSingleAccess(Rights({}));
    // Rows stay in the database from case to case, so the order matters: "credits 0" sets the
    // amount back to 1 because the case before left it at 0. Equal multipliers of 5 and 5 keep the
    // second and switch the third off, and mode 2 without a stake turns on stake 0.
    const struct {
        const char* what;
        bool ramCleared;
        std::vector<std::pair<const char*, const char*>> stored;   // before the panel is built
        std::vector<std::pair<const char*, const char*>> chosen;   // by the attendant
        const char* error;                                          // "" saved
        std::vector<std::pair<const char*, const char*>> rows;     // global rows after the save
        int denominationPosts;
    } cases[] = {
        {"amount 0", true, {{"BILL_CURRENCY_TO_CREDIT", "0"}}, {{"MCNT_DIVISOR", "3"}},
         "Invalid value for \"Conversion\" - it must be greater than 0.", {{"MCNT_DIVISOR", "100"}}, 0},
        {"credits 0", true, {{"BILL_CURRENCY_TO_CREDIT", "1"}, {"BILL_CREDIT_TO_CURRENCY", "0"}},
         {{"MCNT_DIVISOR", "3"}}, "Invalid value for \"= Credit\" - it must be greater than 0.",
         {{"MCNT_DIVISOR", "100"}}, 0},
        {"denomination on a machine not cleared", false, {{"BILL_CREDIT_TO_CURRENCY", "1"}},
         {{"BILL_CREDIT_TO_CURRENCY", "5"}},
         "Can not change \"Accounting denomination\" if machine is not RAM CLEARED!!!",
         {{"BILL_CREDIT_TO_CURRENCY", "1"}}, 0},
        {"mode 0", true,
         {{"BILL_CREDIT_TO_CURRENCY", "1"}, {"DENOMINATION_MODE", "0"}, {"VIRTUAL_CREDIT_COEFF_2", "3"},
          {"VIRTUAL_CREDIT_COEFF_3", "4"}, {"STAKE_1_ENABLE", "1"}},
         {},
         "",
         {{"VIRTUAL_CREDIT_COEFF_2", "1"}, {"VIRTUAL_CREDIT_COEFF_3", "1"}, {"STAKE_1_ENABLE", "0"}},
         0},
        {"mode 1 with equal multipliers", true,
         {{"DENOMINATION_MODE", "1"}, {"VIRTUAL_CREDIT_COEFF_2", "5"}, {"VIRTUAL_CREDIT_COEFF_3", "5"}},
         {},
         "",
         {{"VIRTUAL_CREDIT_COEFF_2", "5"}, {"VIRTUAL_CREDIT_COEFF_3", "1"}},
         0},
        {"mode 2 without a stake", true,
         {{"DENOMINATION_MODE", "2"}, {"VIRTUAL_CREDIT_COEFF_1", "4"}, {"STAKE_1_ENABLE", "0"}},
         {},
         "",
         {{"VIRTUAL_CREDIT_COEFF_1", "1"}, {"STAKE_0_ENABLE", "1"}, {"STAKE_1_ENABLE", "0"}, {"STAKE_7_ENABLE", "0"}},
         0},
        {"denomination changed on a cleared machine", true, {{"DENOMINATION_MODE", "0"}},
         {{"BILL_CREDIT_TO_CURRENCY", "10"}}, "", {{"BILL_CREDIT_TO_CURRENCY", "10"}}, 1},
    };
    for (const auto& c : cases) {
        RamCleared(c.ramCleared);
        // The same starting value in each case. Where a check refuses the save, the attendant's 3
        // must not have replaced this 100.
        Store("MCNT_DIVISOR", "100");
        for (const auto& s : c.stored)
            Store(s.first, s.second);
        // Open would keep the old panel with the values of the case before.
        panel.reset();
        Open();
        for (const auto& s : c.chosen) {
            if (Sel(s.first)->isEnabled()) {
                Choose(s.first, s.second);
                continue;
            }
            // A locked selector does not move; the value may still change another way.
            EXPECT_FALSE(c.ramCleared) << c.what;
            // Writes straight to the parameter behind the locked selector, so that the check made
            // at saving is tested and not just the lock on the row.
            Sel(s.first)->GetParam()->SetValue(s.second);
            panel->logic();
        }
        // Set to zero right before the save, so that only posts caused by the save are counted.
        denominationPosts = 0;
        Press("btnRepeat");
        // First the queued stores, then the main queue: the rows are read below and the counting
        // handler runs in Pass.
        Flush();
        Pass();
        // A successful save may word its message in different ways, so a part is looked for. A
        // refusal must match in full, with an empty first line.
        if (std::string(c.error).empty())
            EXPECT_NE(panel->Last().find("PARAMETERS SAVED!"), std::string::npos) << c.what << ": " << panel->Last();
        else
            EXPECT_EQ(panel->Last(), std::string("ERROR||") + c.error) << c.what;
        for (const auto& r : c.rows)
            EXPECT_EQ(Global(r.first), r.second) << c.what << ": " << r.first;
        EXPECT_EQ(denominationPosts.load(), c.denominationPosts) << c.what;
    }
    // Asked once after all cases: at least one of the saves changed a setting that needs a
    // restart.
    EXPECT_TRUE(RestartLocked()) << "a watched setting was stored";
}

// Goes through the ways the key for all stations can be refused, then the save itself, and follows
// two kinds of rows: this station's own and those of its group.
TEST_F(PlayboardPanel, SaveForAllStationsAndWhatFollowsIt)
{
    const std::string own = app->GetAppId();
    // The group is the part of the id before the first underscore. An id without one would make
    // group and station the same, and the checks that keep the two apart would lose their sense.
    const std::string group = own.substr(0, own.find('_'));
    // Deletes before it inserts, so calling it again for a key leaves one row, and writes past the
    // panel on a separate connection.
    auto ownRow = [&](const char* key, const char* value) {
        stationtest::ExecuteOnOwnConnection("DELETE FROM CONFIGURATION WHERE CLIENT_IP = '" + own + "' AND ATTR_NAME = '" + key + "'");
        stationtest::ExecuteOnOwnConnection("INSERT INTO CONFIGURATION (CLIENT_IP, ATTR_NAME, ATTR_STRING_VALUE) VALUES ('" + own + "', '" + key +
               "', '" + value + "')");
    };
    keys->GrantSingleAccess(Rights({}));
    // An amount of 0 makes the conversion check refuse the first attempt to save for all.
    Store("BILL_CURRENCY_TO_CREDIT", "0");
    ownRow("SCREEN_SAVER", "600");
    Open();
    // The "Clear Terminal" key alone drops nothing.
    Press("btnChip");
    Flush();
    // The station's own 600 serves as the probe: it may disappear only with a successful save for
    // all.
    EXPECT_EQ(StoredValue(own, "SCREEN_SAVER"), "600");
    // A failing check stores and deletes nothing.
    Choose("LOCK_BUTTON_DISABLED", "1");
    Press("btnBigSeries");
    Flush();
    EXPECT_EQ(panel->Last(), "ERROR||Invalid value for \"Conversion\" - it must be greater than 0.");
    EXPECT_EQ(StoredValue(own, "SCREEN_SAVER"), "600");
    // Compared as "not 1" because the group may have no such row at all, which is just as right as
    // another value.
    EXPECT_NE(StoredValue(group, "LOCK_BUTTON_DISABLED"), std::optional<std::string>("1"));

    // Without an attendant the key does nothing either.
    Store("BILL_CURRENCY_TO_CREDIT", "1");
    // The panel is rebuilt so that it reads the corrected amount; the choices are then made again
    // on the new one.
    panel.reset();
    Open();
    Choose("LOCK_BUTTON_DISABLED", "1");
    Choose("SCREEN_SAVER", "30");
    keys->KeyOut();
    // Moves well past any short time the key's access might outlast its removal, and the frame
    // after it lets the button see that no key is in.
    clock.Advance(10000);
    panel->logic();
    EXPECT_FALSE(panel->GetSaveForAllButton()->IsActive());
    Press("btnBigSeries");
    // The refusal asks for a key and keeps the choices: nothing is chosen again before the save
    // below, yet it stores 1 and 30.
    EXPECT_EQ(panel->Last(), "|Please insert admin key|for the changes to take effect.");

    // Saved for all: the group's value written, this station's own rows gone, the group's values
    // shown (they survive the drop of the station's own values that follows).
    keys->GrantSingleAccess(Rights({}));
    // Lets the button become active again with the new key before it is pressed.
    panel->logic();
    Press("btnBigSeries");
    Flush();
    EXPECT_EQ(panel->Last(), "PARAMETERS SAVED!|You must RESTART ALL GAMING MACHINES|for the changes to take effect.");
    EXPECT_EQ(StoredValue(group, "LOCK_BUTTON_DISABLED"), "1");
    EXPECT_EQ(StoredValue(group, "SCREEN_SAVER"), "30");
    // The own row has to go, otherwise the station would keep its 600 in front of the group's 30.
    EXPECT_EQ(StoredValue(own, "SCREEN_SAVER"), std::nullopt);
    // Read from the open panel: dropping the station's own values must not throw the selectors
    // back to older ones.
    EXPECT_EQ(Sel("LOCK_BUTTON_DISABLED")->GetSelectedValue(), "1");
    EXPECT_EQ(Sel("SCREEN_SAVER")->GetSelectedValue(), "30");
}

TEST_F(PlayboardPanel, ABoardPanelSaveAlsoSavesThisPanel)
{
    keys->GrantSingleAccess(Rights({}));
    Store("DENOMINATION_MODE", "0");
    Store("MCNT_DIVISOR", "100");
    Open();
    // Changed on the main panel but not saved there; the last check expects the save of the board
    // panel to take it along.
    Choose("MCNT_DIVISOR", "5");
    Press("btn13");
    Pass();
    TStakeSetup* board = panel->GetBoardLimitsPanel();
    ASSERT_TRUE(board->isVisible());
    EXPECT_EQ(board->GetSubtitleLabel()->getCaption(), "VALUES ARE IN CREDITS");
    // One frame of the opened panel before its field is filled in and its save button used.
    board->logic();
    board->GetField("BET_MAX_PB")->SetText("777");
    board->GetSaveButton()->Activate();
    Flush();
    EXPECT_EQ(Global("BET_MAX_PB"), "777");
    // Both values must be stored by the single press: the limit from the board panel and the
    // divisor from the panel behind it.
    EXPECT_EQ(Global("MCNT_DIVISOR"), "5");
}

// A service key waits its delay, runs one script through the recording runner and then reports.
// Exit status 0 sets the restart lock; status 1 leaves it off and shows the status.
TEST_F(PlayboardPanel, ServiceScriptsRunThroughTheRunnerAndLockOnlyOnSuccess)
{
    // The expected script paths begin with this directory.
    app->CreateParam("WorkingDir", "/opt/station", 1, "", "");
    const struct {
        const char* id;
        int status;
        const char* script;
        bool locked;
        const char* message;
    } cases[] = {
        {"btnRamClear", 0, "power /opt/station/presets/RAM_CLEAR.sh", true,
         "-- RAM CLEAR --|You must RESTART THE GAMING MACHINE|for the changes to take effect."},
        {"btnResetCounters", 1, "power /opt/station/presets/RESET_COUNTERS.sh", false,
         "ERROR|RESET ALL COUNTERS failed!|Exit status 1"},
    };
    for (const auto& c : cases) {
        // Takes off a lock left by an earlier round, so the check at the end tells what this
        // script did.
        client->GetLocks().Unlock(TAnyGameClient::LOCK_RESTART_REQUIRED);
        runner.Clear();
        // The exit status the recording runner will report for the script.
        runner.result = c.status;
        keys->GrantSingleAccess(Rights({47}));
        panel.reset();
        Open();
        ASSERT_TRUE(panel->GetRamClearButton()->isVisible());
        Press(c.id);
        // Must be swallowed while the first is pending; the single recorded call checked below
        // proves it.
        Press(c.id);   // a second confirmation while the first is under way
        EXPECT_NE(panel->Last().find("Please wait..."), std::string::npos) << c.id;
        EXPECT_TRUE(runner.Calls().empty()) << "not before its 500 ms";
        // One millisecond past the delay makes the task due, and ProcessTask starts it.
        clock.Advance(TPlayBoardConfig::kServiceDelayMs + 1);
        app->ProcessTask(0);
        // The result comes back to the panel later, so the passes go on until the service is no
        // longer marked as running.
        ASSERT_TRUE(PassUntil([&] { return !panel->IsServiceRunning(); })) << c.id;
        const auto calls = runner.Calls();
        ASSERT_EQ(calls.size(), 1u) << c.id;
        EXPECT_EQ(calls[0].kind + " " + calls[0].text, c.script);
        EXPECT_EQ(RestartLocked(), c.locked) << c.id;
        EXPECT_EQ(panel->Last(), c.message);
    }
    // Without right 47 the buttons are hidden and the ids do nothing.
    runner.Clear();
    // A valid key without right 47, so it is the missing right that blocks the service and not a
    // missing attendant.
    keys->GrantSingleAccess(Rights({}));
    panel.reset();
    Open();
    EXPECT_FALSE(panel->GetRamClearButton()->isVisible());
    EXPECT_FALSE(panel->GetResetCountersButton()->isVisible());
    Press("btnRamClear");
    // Longer than the service delay, so a script started in spite of the missing right would have
    // been recorded.
    clock.Advance(1000);
    app->ProcessTask(0);
    Pass();
    EXPECT_TRUE(runner.Calls().empty());
}

} // namespace
} // namespace playboardtest
