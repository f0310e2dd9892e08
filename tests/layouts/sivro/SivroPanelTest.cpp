// The SIVRO player screen on the game core and the test database (no window): the construction
// with default settings and its variants (settings, another width, no parent, a refused board), the
// settings it registers, the statistics window, the round and client events, the buttons with the
// erase mode, the pay and denomination rules, the per-frame texts and the pure rules of the frame;
// the pot displays rolling with their digits on a hidden window's renderer.
#include "SivroStation.h"

#include "fwk/base/TextUtils.h"
#include "fwk/core/TAppParam.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/credit/CreditArray.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "jackpot/TJackpotClient.h"
#include "layouts/sivro/SivroParams.h"
#include "layouts/sivro/TBottomPanelSIVRO.h"
#include "layouts/sivro/TStatisticsFrame_SIVRO.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/board/TBoardPanel.h"
#include "screen/widgets/TStyleCircleBar.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "screen/widgets/TStyleNumberBlock.h"
#include "gui/comp/TStyleCyphers2.h"
#include "support/fwk/CapturedLog.h"
#include "support/screen/HiddenRendererGui.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>

#include <map>

namespace sivrotest {
namespace {

// The order is x, y, width, height, so a whole placement compares against one literal. The
// position is relative to the widget's parent, as guichan keeps it.
std::vector<int> Rect(const gcn::Widget* w) { return {w->getX(), w->getY(), w->getWidth(), w->getHeight()}; }

// ---- the pure rules ----------------------------------------------------------------------------------------

TEST(SivroRules, LuckyNumberText)
{
    // Mode 0 gives an empty text whatever the number is. In mode 1 the number 37 is written "00",
    // while a negative number becomes "?" if the question mark is asked for and stays empty
    // otherwise.
    struct Row {
        int mode, lucky;
        bool question;
        const char* text;
    } rows[] = {{0, 17, true, ""},  {1, 17, false, "17"}, {1, 37, false, "00"}, {1, 0, false, "0"},
                {1, -1, true, "?"}, {1, -1, false, ""},   {1, -3, true, "?"},   {2, -3, false, ""}};
    for (const Row& row : rows)
        EXPECT_EQ(sivro::LuckyNumberText(row.mode, row.lucky, row.question), row.text) << row.mode << " " << row.lucky;
}

// The rule works on whole cents with integers. At 5 cents a credit a pot of 123456 holds 24691
// whole credits, so 123455 is shown. Half of it at 100 cents a credit is 61728, cut to 617
// credits, which is 61700.
TEST(SivroRules, PotsAreCutToWholeCreditsInCentsAndABadFractionCountsAsWhole)
{
    struct Row {
        int64_t pot, centsPerCredit, numerator, denominator;
        int64_t shown;
        bool corrected;
    } rows[] = {
        {250000, 1, 1, 1, 250000, false},   // 2500.00 stays 2500.00 (no float on the way)
        {123456, 5, 1, 1, 123455, false},   // cut down to the credit below
        {123456, 100, 1, 2, 61700, false},
        {123456, 100, 0, 2, 123400, true},  // numerator 0: 1/1
        {123456, 100, 3, -1, 123400, true},
        {999, 0, 1, 1, 999, false},         // a credit worth nothing: no cut
    };
    for (const Row& row : rows) {
        // The fraction is put right first and only the result goes into the target, so a numerator
        // of 0 or a negative denominator does not reach the calculation. The corrected flag tells
        // the caller that 1/1 was put in its place.
        const sivro::PotFraction fraction = sivro::SanePotFraction(row.numerator, row.denominator);
        EXPECT_EQ(fraction.corrected, row.corrected) << row.numerator << "/" << row.denominator;
        EXPECT_EQ(sivro::PotTarget(row.pot, row.centsPerCredit, fraction), row.shown) << row.pot;
    }
}

TEST(SivroRules, JackpotBetIsACeilingDivisionAndAWorthlessCreditGivesNone)
{
    // 150 cents at 50 a credit are exactly 3 credits, and one cent more makes 4. A minimum of 0
    // still asks for one credit, even where the credit is worth nothing: the row 0, 0 gives 1 but
    // 150, 0 gives 0. The last row would not fit 32 bits.
    struct Row {
        int64_t minCents, centsPerCredit, credits;
    } rows[] = {{150, 50, 3}, {151, 50, 4}, {100, 100, 1}, {0, 100, 1}, {5, 100, 1}, {150, 0, 0}, {0, 0, 1},
                {1000000000000, 1, 1000000000000}};
    for (const Row& row : rows)
        EXPECT_EQ(sivro::JackpotBetCredits(row.minCents, row.centsPerCredit), row.credits)
            << row.minCents << " at " << row.centsPerCredit;
}

// ---- the panel on the game core ------------------------------------------------------------------------------

class SivroScreen : public SivroStation {
protected:
    // The board module loads only after LoadStation, so a test that wants a complete panel calls
    // that first. A panel made without it stops at the board, which one test below does on
    // purpose.
    void MakePanel(int width = 1280)
    {
        gui = std::make_unique<gcn::Gui>();
        // The tree gets its top before the panel is built, because the panel hangs some widgets,
        // such as the message box and the status line, on that top beside itself.
        gui->setTop(&top);
        panel = std::make_unique<TBottomPanelSIVRO>(&top, 0, 0, width, 1024);
        panel->SetPanelVisible(true);
    }
    // Tests that loop over rows call this by hand and then SetUp again, so it has to cope with a
    // station on which no panel was made yet. That is what the checks for null are for.
    void TearDown() override
    {
        // The board is asked for while the panel still exists, since the panel is the way to reach
        // it. It is freed further down, after the panel and the gui are gone.
        wsfwk_sdl2::TAppModule* board = panel ? panel->GetBoardModule() : nullptr;
        panel.reset();
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        // The lookup by name decides who frees the board. If the application lists this very
        // module, it is left to the application, and deleting it here as well would free it twice.
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;   // left unlisted beside the results station's own board
        // The station goes last because the lookup above still uses the application.
        SivroStation::TearDown();
    }
    // The action goes straight to the panel, past the button widget. The button's active look and
    // its selection are therefore neither checked nor changed, and the panel's own rules have to
    // decide. Tests that depend on a toggled button select it themselves.
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    // Indexes start at 0 but button ids at 1, so "btnChip3" stands for index 2 here.
    int64_t Chip(int index) const
    {
        return static_cast<int64_t>(bets->GetCurrentStake()->chipValues[static_cast<size_t>(index)]);
    }
    // Coefficients of 100 and 1 make a credit worth one cent, so 1234 credits are 12.34. The bets
    // are opened on the client; tests that look at the start button also call the panel's own
    // OnBetsOpen.
    void Playing(int64_t credits)
    {
        ledger->SetCredits(credit::CreditArray::Of(credits, 0, 0));
        client->SetCoefficients(100, 1);
        client->OnBetsOpen();
    }
    // A failed ASSERT here marks the test as failed but returns from this helper alone, so the
    // calling test runs on. The same holds for the other void helpers.
    void CursorOn(int number)
    {
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        client->SetCursor(x, y);
    }
    // The bet goes to the client directly with its own amount, so the chip chosen on the panel
    // plays no part and the cursor is not set. An answer of 0 means the bet was accepted.
    void BetOn(int number, int64_t amount)
    {
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        ASSERT_EQ(client->AddBet(x, y, amount), 0);
    }
    // The cursor is left off the board, so a test that goes on with a cell has to set the cursor
    // again after this call.
    void ClearAll()
    {
        client->SetCursor(-1, -1);
        ASSERT_EQ(client->ClearBets(true), 1);
    }
    // The spot is not asserted here because gtest's ASSERT macros need a function returning void.
    int64_t BetAt(int number)
    {
        int x = 0, y = 0;
        bets->GetNumberSpot(number, &x, &y);
        return client->GetBetAt(x, y);
    }
    std::string Caption(TBottomPanelSIVRO::Value v) const { return panel->GetCaptionLabel(v)->getCaption(); }
    std::string Value(TBottomPanelSIVRO::Value v) const { return panel->GetValueLabel(v)->getCaption(); }
    // Declared before the panel, so that the panel is destroyed first even if the members go by
    // their destructors.
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<TBottomPanelSIVRO> panel;
};

TEST_F(SivroScreen, WithDefaultSettingsTheScreenHasEveryWidgetInItsPlace)
{
    bets = nullptr;
    LoadStation();
    // The operator's chips, replaced by the layout's own.
    for (size_t i = 0; i < 6; ++i)
        bets->GetCurrentStake()->chipValues[i] = 100 + i;
    // The stake's chips have to be in place before this call, because building the panel
    // overwrites them. The values 100 to 105 occur nowhere in the layout, so a chip that was not
    // replaced would show up in the check below.
    MakePanel();
    ASSERT_NE(panel->GetBoardPanel(), nullptr);
    EXPECT_EQ(Rect(panel->GetBoardPanel()), (std::vector<int>{0, 176, 1280, 608}));
    EXPECT_EQ(TBottomPanelSIVRO::Current(), panel.get());

    // Chips: the layout's four values on the stake and the buttons, the second chosen.
    const int64_t chips[] = {1, 5, 10, 25, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Chip(i), chips[i]) << i;
    // The choice is held twice, as an index in the panel and as a value in the client. Index 1 and
    // value 5 must agree, or the player would bet another chip than the one marked.
    EXPECT_EQ(panel->GetSelectedChip(), 1);
    EXPECT_EQ(client->GetChipValue(), 5);
    const char* captions[] = {"1", "5", "10", "25"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(panel->GetChip(i), nullptr);
        EXPECT_EQ(panel->GetChip(i)->getCaption(), captions[i]) << "each chip shows what it bets";
        EXPECT_EQ(panel->GetChip(i)->isSelected(), i == 1) << i;
        EXPECT_EQ(panel->GetChip(i)->getY(), 811);
        // The chip button does not select itself when pressed. The mark follows the chip in use,
        // which a refused press must leave as it was.
        EXPECT_FALSE(panel->GetChip(i)->mSelectOnPress);
    }
    // The stake has six chip values but the layout has buttons for the first four. Indexes 4 and 5
    // can still be chosen through their actions, so code that turns a chip index into a button
    // must expect null.
    EXPECT_EQ(panel->GetChip(4), nullptr) << "four chip buttons";

    // The neighbour width: 2, its radio chosen.
    EXPECT_EQ(panel->GetNeighbourWidth(), 2);
    // The radio's index is the width less one, so width 2 is the button at index 1.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel->GetNeighbourWidthButton(i)->isSelected(), i == 1) << i;

    // The balance row, left to right: credit, max win, bet, last bet, win, last win.
    using P = TBottomPanelSIVRO;
    EXPECT_EQ(Caption(P::kCredit), panel->IsShowInCredits() ? "CREDITS" : "EUR");
    const std::pair<P::Value, const char*> row[] = {
        {P::kMaxWin, "MAX WIN"}, {P::kBet, "BET"}, {P::kLastBet, "LAST BET"}, {P::kWin, "WIN"}, {P::kLastWin, "LAST WIN"}};
    // x carries the left edge of the caption before. Each caption must start further right than
    // the last, which checks the order of the row without fixing its pixels.
    int x = panel->GetCaptionLabel(P::kCredit)->getX();
    for (const auto& [value, text] : row) {
        EXPECT_EQ(Caption(value), text);
        EXPECT_GT(panel->GetCaptionLabel(value)->getX(), x) << text;
        x = panel->GetCaptionLabel(value)->getX();
        EXPECT_EQ(Value(value), "") << "empty until the first frame";
    }

    // The status line.
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "Network error!");
    EXPECT_EQ(panel->GetBillStatusLabel()->getCaption(), "Bill: Not ready");
    EXPECT_EQ(panel->GetTicketStatusLabel()->getCaption(), "Ticket: Not ready");
    EXPECT_EQ(panel->GetGameIdLabel()->getCaption(), "Game: 0");
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the rest of the board's text open.
    EXPECT_EQ(panel->GetBoardLabel()->getCaption().rfind("BOARD: ", 0), 0u);
    EXPECT_EQ(panel->GetMalfunctionLabel()->getCaption(), "Malfunction voids all plays and pays");
    EXPECT_EQ(Rect(panel->GetMalfunctionLabel()), (std::vector<int>{12, 7, 450, 17}));
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getParent(), &top) << "the status line lies beside the panel";
    EXPECT_EQ(panel->GetGameIdLabel()->getParent(), panel.get());

    // The boxes centred on the panel; the overlays, pop-ups and twins hidden; start inactive.
    EXPECT_EQ(panel->GetMessageBox()->getX(), 211);
    EXPECT_EQ(panel->GetMessageBox()->getParent(), &top);
    // The boxes hang on the panel's middle: 1280 / 2 - 298 gives 342 here, 640 - 429 gives the
    // message box its 211, and 640 - 150 gives the payout panel its 490.
    EXPECT_EQ(panel->GetBonusSpinMessageBox()->getX(), 342);
    EXPECT_FALSE(panel->GetClientLockPanel()->isVisible());
    EXPECT_EQ(panel->GetClientLockOverlay(), panel->GetClientLockPanel());
    EXPECT_FALSE(panel->GetPayout()->isVisible());
    EXPECT_EQ(Rect(panel->GetPayout()), (std::vector<int>{490, 262, 300, 500}));
    EXPECT_FALSE(panel->GetCreditSelect()->isVisible());
    // Two buttons can share one id and the index tells them apart, but not in the same sense for
    // each pair. For "btnTrack" index 1 belongs to the board view, for "btnRepeat" it is index 0.
    EXPECT_FALSE(panel->GetButton("btnTrack", 0)->isVisible()) << "the racetrack twin waits";
    EXPECT_TRUE(panel->GetButton("btnTrack", 1)->isVisible());
    EXPECT_FALSE(panel->GetButton("btnRepeat", 1)->isVisible());
    EXPECT_FALSE(panel->GetButton("btnStart")->IsActive());
    EXPECT_TRUE(panel->GetButton("btnRepeat", 0)->mClickSound.empty()) << "the board twin is silent";
    EXPECT_FALSE(panel->GetButton("btnRepeat", 1)->mClickSound.empty());
    EXPECT_TRUE(panel->GetButton("btnZerroGame")->mClickSound.empty());
    EXPECT_FALSE(panel->GetButton("btnLock")->mClickSound.empty());
    // The lock button exists but covers no area, so it cannot be touched on the screen. Its action
    // still works when it is sent by id.
    EXPECT_EQ(Rect(panel->GetButton("btnLock")), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_FALSE(panel->GetClearButton()->isSelected());
    EXPECT_FALSE(panel->GetJackpotPanel()->isVisible());
    EXPECT_FALSE(panel->GetJackpotPanelDisabled()->isVisible());
    EXPECT_EQ(panel->GetJackpotBetLabel()->getCaption(), "JACKPOT BET: 100 CREDITS");
    EXPECT_EQ(panel->GetDenominationLabel()->getCaption(), "EUR 0.05");
    EXPECT_TRUE(panel->GetGameMessageLabel()->IsUpperCase());
    EXPECT_FALSE(panel->isOpaque());
    // The older numbers apart, as many as the bar holds whole.
    EXPECT_EQ(panel->GetNumberBar()->GetCapacity(), 14);
    EXPECT_EQ(panel->GetPotDecimalPlaces(), 2);

    // The balance row's toggle lies over the row and takes its touches.
    TStyleButton2* toggle = panel->GetCreditDisplayToggle();
    // The toggle spans x 381 to 1261 and y 816 to 884, so the point 500, 850 used next lies inside
    // it. It must be above the labels in the tree, or they would take the touch.
    EXPECT_EQ(Rect(toggle), (std::vector<int>{381, 816, 880, 68}));
    EXPECT_EQ(panel->getWidgetAt(500, 850), toggle) << "drawn over the balance row";

    // The blink task and the erase mode's end are bound.
    wsfwk_sdl2::TTimedTaskHandler* task = app->FindTask(static_cast<TBottomPanelSIVRO*>(panel.get()));
    // The task is found by the object it is bound to, and the pointer's type matters: the blink
    // hangs on the derived class, while the delayed clears further down are looked up through
    // TBottomPanel.
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->GetName(), "TBottomPanelSIVRO::BtnStartBlink, 500");
    EXPECT_EQ(task->GetInterval(), 500u);
    EXPECT_TRUE(app->IsTaskInQueue(task, 0));
}

TEST_F(SivroScreen, AnotherWidthMovesOnlyTheBoxesAndThePayoutPanel)
{
    LoadStation();
    MakePanel(1024);
    // Half the width moves and the offset stays: 512 - 429 puts the message box at 83, 512 - 298
    // the bonus box at 214 and 512 - 150 the payout panel at 362. The start button and the chips
    // keep fixed positions.
    EXPECT_EQ(panel->GetMessageBox()->getX(), 1024 / 2 - 429);
    EXPECT_EQ(panel->GetBonusSpinMessageBox()->getX(), 1024 / 2 - 298);
    EXPECT_EQ(panel->GetPayout()->getX(), 1024 / 2 - 150);
    EXPECT_EQ(panel->GetButton("btnStart")->getX(), 1088);
    EXPECT_EQ(panel->GetChip(3)->getX(), 273);
}

TEST_F(SivroScreen, TheSettingsAreRegisteredWithTheirDefaultsCaptionsAndChangeLog)
{
    LoadStation();
    MakePanel();
    struct Row {
        const char* key;
        const char* value;
        const char* caption;
        bool logged;
    } rows[] = {
        {"ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying", true},
        {"FONT_SZ_CHIP", "13", "ChipSelect FontSize", false},
        {"FONT_SZ_MSG_BOX", "22", "MessageBox FontSize", false},
        {"FONT_SZ_GAME_MESSAGE", "25", "GameMessage FontSize", false},
        {"FONT_SZ_BALANCE", "27", "GameMessage FontSize", false},
        {"JACKPOT_POT_DENOMI_STEVEC", "1", "Denomi Stevec", false},
        {"JACKPOT_POT_DENOMI_IMENOVALEC", "1", "Denomi Imenovalec", false},
        {"JACKPOT_POT_VALUE_DECIMAL_PLACES", "2", "Pot value decimal plces", false},
        {"JACKPOT_QUESTIONMARK_WHEN_HIDEN", "0", "Show questionmark when Lucky hidden", false},
        {"PAYOUT_BUTTON_DISABLED", "0", "Is Payout(inPlayerGUI) Disabled", true},
        {"LATERAL_BET_MAX_WIDTH", "4", "LateralBetMaxWidth", false},
    };
    // Both lists must have the same length before they are walked by one index. A setting added to
    // kAllParams therefore fails here until it gets a row of its own.
    ASSERT_EQ(std::size(rows), std::size(sivro::kAllParams));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_STREQ(sivro::kAllParams[i]->key, row.key) << "in the order they are registered";
        EXPECT_EQ(sivro::kParamMask, 0x4F);
        wsfwk_sdl2::TAppParam* param = app->GetParam(row.key, 15);
        ASSERT_NE(param, nullptr) << row.key;
        EXPECT_EQ(param->AsString(), row.value) << row.key;
        EXPECT_EQ(param->GetCaption(), row.caption) << row.key;
        // The parameter stores the opposite of the column: true means that changes are not logged.
        EXPECT_EQ(param->GetNoChangeLog(), !row.logged) << row.key;
    }
    EXPECT_EQ(panel->GetFontSize(TBottomPanelSIVRO::kFontMsgBox), 22);
    EXPECT_EQ(panel->GetFontSize(TBottomPanelSIVRO::kFontGameMessage), 25);
    EXPECT_EQ(panel->GetFontSize(TBottomPanelSIVRO::kFontBalance), 27);
    EXPECT_EQ(panel->GetLateralMaxWidth(), 4);
    EXPECT_EQ(panel->GetPayoutMode(), 0);
}

TEST_F(SivroScreen, SettingsChangeTheScreenAndABadFontSizeIsClamped)
{
    // The parameters are put in place before the station loads and each check runs on the finished
    // panel. Sizes are held within 5 to 100, so 300 becomes 100 and 2 becomes 5. The chip size
    // stays at 26 although its setting says 60.
    struct Row {
        const char* name;
        std::map<std::string, std::string> params;
        std::function<void(TBottomPanelSIVRO&)> check;
    } rows[] = {
        {"font sizes outside 5 to 100", {{"FONT_SZ_BALANCE", "300"}, {"FONT_SZ_MSG_BOX", "2"}},
         [](TBottomPanelSIVRO& p) {
             EXPECT_EQ(p.GetFontSize(TBottomPanelSIVRO::kFontBalance), 100);
             EXPECT_EQ(p.GetFontSize(TBottomPanelSIVRO::kFontMsgBox), 5);
             EXPECT_NE(p.GetFont(TBottomPanelSIVRO::kFontBalance), nullptr) << "the screen still comes up";
         }},
        {"chip font size changes nothing", {{"FONT_SZ_CHIP", "60"}},
         [](TBottomPanelSIVRO& p) { EXPECT_EQ(p.GetFontSize(TBottomPanelSIVRO::kFontChip), 26); }},
        {"pay off still makes the button", {{"PAYOUT_BUTTON_DISABLED", "1"}},
         [](TBottomPanelSIVRO& p) {
             EXPECT_EQ(p.GetPayoutMode(), 1);
             ASSERT_NE(p.GetButton("btnPay"), nullptr);
             EXPECT_EQ(Rect(p.GetButton("btnPay")), (std::vector<int>{23, 905, 169, 94}));
         }},
        {"pot decimals 0", {{"JACKPOT_POT_VALUE_DECIMAL_PLACES", "0"}, {"JACKPOT_QUESTIONMARK_WHEN_HIDEN", "1"}},
         [](TBottomPanelSIVRO& p) {
             EXPECT_EQ(p.GetPotDecimalPlaces(), 0);
             EXPECT_TRUE(p.GetQuestionMarkWhenHidden());
         }},
        {"money display", {{"SHOW_MAIN_BALANCE_IN_CREDIT", "0"}},
         [](TBottomPanelSIVRO& p) {
             EXPECT_FALSE(p.IsShowInCredits());
             EXPECT_EQ(p.GetCaptionLabel(TBottomPanelSIVRO::kCredit)->getCaption(), "EUR");
         }},
        {"credit display", {{"SHOW_MAIN_BALANCE_IN_CREDIT", "1"}},
         [](TBottomPanelSIVRO& p) {
             EXPECT_EQ(p.GetCaptionLabel(TBottomPanelSIVRO::kCredit)->getCaption(), "CREDITS");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a new station, because the panel takes its settings while it is built. The
        // first pass takes down the station the fixture had set up, and the last row's station is
        // left for gtest to take down.
        TearDown();
        SetUp();
        for (const auto& [key, value] : row.params)
            app->SetParam(key, value);
        // An ASSERT that fails inside LoadStation leaves just that function. This wrapper passes
        // the failure on, so that no panel is made on a station that did not load.
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        row.check(*panel);
    }
}

TEST_F(SivroScreen, WithoutAParentNothingIsBuiltAndARefusedBoardLeavesAHarmlessPanel)
{
    LoadStation();
    // Capturing begins after the station is loaded, which keeps the output of loading out of the
    // comparison.
    testing::internal::CaptureStdout();
    {
        TBottomPanelSIVRO orphan(nullptr, 0, 0, 1280, 1024);
        EXPECT_EQ(orphan.GetCreditSelect(), nullptr);
        EXPECT_EQ(orphan.GetBoardPanel(), nullptr);
        // No timed task may be bound to this panel. It lives for this block alone, and a task left
        // in the queue would later call a dead object.
        EXPECT_EQ(app->FindTask(static_cast<TBottomPanelSIVRO*>(&orphan)), nullptr);
        orphan.logic();
        orphan.OnBetsOpen();
        orphan.OnBetsClosed();
        orphan.OnClientLock();
        orphan.OnClientUnlock();
        // The pointer argument carries the number of the view itself and does not point to
        // anything, so it must not be dereferenced.
        orphan.OnTableTrackToggle("OnTableTrackToggle", reinterpret_cast<void*>(intptr_t{2}));
        orphan.SetCaptions();
        orphan.RestoreChipSelection();
        orphan.BtnStartBlink(nullptr, nullptr);
        orphan.action(gcn::ActionEvent(&orphan, "btnClear"));
        EXPECT_TRUE(orphan.IsAfterGameDone());
    }
    // The output is collected after the block has closed, so anything the destructor prints would
    // be in it too.
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t at = out.find("I need a parent!\n");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at), "I need a parent!\n") << "and nothing after it";
}

TEST_F(SivroScreen, ARefusedBoardStopsTheBuildAndLaterCallsFindNothingToDo)
{
    // No game core: the board module cannot load.
    MakePanel();
    EXPECT_EQ(panel->GetBoardPanel(), nullptr);
    // The build runs in steps and stops at the refused board. The credit selection comes before
    // that point and exists, while the chips, the buttons and the blink task come after it and do
    // not.
    EXPECT_NE(panel->GetCreditSelect(), nullptr) << "what came before the board stays";
    EXPECT_EQ(panel->GetChip(1), nullptr);
    EXPECT_EQ(panel->GetButton("btnStart"), nullptr);
    EXPECT_EQ(app->FindTask(static_cast<TBottomPanelSIVRO*>(panel.get())), nullptr) << "no task of its own";
    panel->logic();
    // These actions arrive although none of their buttons were made, so each handler has to look
    // for its widget before using it. The events that follow ask the same of the client and round
    // handlers.
    for (const char* id : {"btnChip2", "btnClear", "btnClear", "btnTrack", "btnRepeat", "btnPay", "btnStart", "btnChip",
                           "btnNeighb1", "btnStatistics", "btnCreditDisplayToggle", "btnDenomiPlus"})
        Press(id);
    panel->OnBetsOpen();
    panel->OnBetsClosed();
    panel->OnClientLock();
    panel->OnClientUnlock();
    panel->OnTableTrackToggle("OnTableTrackToggle", reinterpret_cast<void*>(intptr_t{1}));
    panel->OnScreenSaverShow();
    panel->OnBetsStakeChange("OnBetsStakeChange", nullptr);
    panel->ShowInsertCredit();
    panel->BtnStartBlink(nullptr, nullptr);
    panel->SetCaptions();
    // A second frame runs after the events, so that any state they left behind is also met by a
    // panel without widgets.
    panel->logic();
}

// ---- the statistics window ---------------------------------------------------------------------------------

TEST_F(SivroScreen, TheStatisticsWindowFollowsTheScreenWidthAndTheWheel)
{
    // In each row the expected places depend on the ScreenW setting and the file on the wheel. The
    // panel itself is made 1280 wide both times, so the window takes its size from the setting and
    // not from its parent.
    struct Row {
        int screenW;
        bool doubleZero;
        std::vector<int> circle, history, hot, cold;
        int perRow;
        const char* background;
    } rows[] = {
        // The history whole rows of tiles apart; the hot and the cold numbers two rows of five under
        // their titles.
        {1280, false, {391, 130, 400, 400}, {40, 40, 200, 568}, {900, 146, 250, 94}, {900, 316, 250, 94}, 4,
         "StatisticsWindow.png"},
        {1024, true, {291, 97, 303, 303}, {24, 20, 150, 430}, {640, 109, 250, 94}, {640, 269, 250, 94}, 3,
         "00_StatisticsWindow.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screenW);
        TearDown();
        SetUp();
        app->SetParam("ScreenW", std::to_string(row.screenW));
        app->SetParam("IS_DOUBLE_ZERO", row.doubleZero ? "1" : "0");
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        auto* window = dynamic_cast<TStatisticsFrame_SIVRO*>(panel->GetStatisticsFrame());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->GetHomeY(), 226);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(Rect(window->GetCircleBar()), row.circle);
        EXPECT_EQ(Rect(window->GetHistoryBlock()), row.history);
        EXPECT_EQ(window->GetHistoryBlock()->mColumns, row.perRow);
        EXPECT_EQ(window->GetHistoryBlock()->mCount, 73);
        EXPECT_EQ(window->GetHistoryBlock()->mColumnGap, 4);
        EXPECT_EQ(window->GetHistoryBlock()->mRowGap, 4);
        EXPECT_EQ(window->GetHistoryBlock()->mGapAfterFirst, 20);
        // Here mColumns counts rows: ten numbers in two rows give five in each. The history runs
        // in the other column mode, where the same field is the number of tiles in a row.
        EXPECT_EQ(window->GetHotBlock()->mColumns, 2) << "two rows of five";
        EXPECT_EQ(window->GetHistoryBlock()->mColumnMode, 1);
        EXPECT_EQ(Rect(window->GetHotBlock()), row.hot);
        EXPECT_EQ(Rect(window->GetColdBlock()), row.cold);
        EXPECT_EQ(window->GetHotBlock()->mCount, 10);
        EXPECT_EQ(window->GetColdBlock()->mColumnMode, 0);
        EXPECT_EQ(window->GetBackgroundFile(), row.background);
        // With a double zero the circle draws 38 segments but still counts 37 pockets for its
        // results. The next test shows the effect: a 00 is not entered there.
        EXPECT_EQ(window->GetCircleBar()->GetPocketCount(), 37);
        EXPECT_EQ(window->GetCircleBar()->GetSegmentCount(), row.doubleZero ? 38 : 37);
    }
}

TEST_F(SivroScreen, A00ResultStaysOutOfTheCircleButEntersTheHistory)
{
    app->SetParam("IS_DOUBLE_ZERO", "1");
    LoadStation();
    MakePanel();
    auto* window = dynamic_cast<TStatisticsFrame_SIVRO*>(panel->GetStatisticsFrame());
    ASSERT_NE(window, nullptr);
    // Cleared first, so that results brought along by the station cannot be mistaken for the three
    // sent below.
    window->ClearData();
    // The winning number travels in the pointer argument. 37 stands for 00, and 38 is beyond the
    // wheel and must leave no trace in any of the displays.
    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{37}));
    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{12}));
    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{38}));   // not a number
    EXPECT_EQ(window->GetCircleBar()->GetResults(), (std::vector<int>{12}));
    // The newest result is at index 0. The 12 came after the 37, so it is first, and the dropped
    // 38 has not pushed either of them on.
    EXPECT_EQ(window->GetHistoryBlock()->GetEntry(0).number, 12);
    EXPECT_EQ(window->GetHistoryBlock()->GetEntry(1).number, 37);
    EXPECT_EQ(panel->GetNumberBar()->GetEntry(0).number, 12);
    EXPECT_EQ(panel->GetNumberBar()->GetEntry(1).number, 37);
}

TEST_F(SivroScreen, TheStatisticsButtonOpensTheWindowAndOnlyItClosesIt)
{
    LoadStation();
    MakePanel();
    auto* window = panel->GetStatisticsFrame();
    Press("btnStatistics");
    EXPECT_TRUE(window->isVisible());
    Press("btnChip3");
    EXPECT_EQ(panel->GetSelectedChip(), 2) << "other presses act on the panel while the window is open";
    EXPECT_TRUE(window->isVisible());
    Press("btnStatistics");
    // The window's own flag is read here instead of its visibility, because it changes as soon as
    // the closing begins.
    EXPECT_FALSE(dynamic_cast<TStatisticsFrame*>(window)->IsShown()) << "closing";
}

// ---- round and client events ------------------------------------------------------------------------------

TEST_F(SivroScreen, RoundEventsMoveTheStartButtonTheEraseChipAndTheClears)
{
    LoadStation();
    MakePanel();
    Playing(1000);
    panel->OnBetsOpen();
    EXPECT_TRUE(panel->GetButton("btnStart")->IsActive());

    // Bets close with the erase chip at index 0, 4 or 5: only index 0 goes back to the second chip.
    for (int index : {0, 4, 5}) {
        SCOPED_TRACE(index);
        // A chip worth 0 is the erase chip. Indexes 0 and 4 are set to 0 and index 5 is 0 from the
        // layout, so all three cases start with an erase chip in use.
        bets->GetCurrentStake()->chipValues[0] = 0;
        bets->GetCurrentStake()->chipValues[4] = 0;
        Press("btnChip" + std::to_string(index + 1));
        EXPECT_EQ(panel->GetSelectedChip(), index);
        panel->OnBetsClosed();
        // Index 0 has a button and goes back to index 1 when the bets close. Indexes 4 and 5 stay
        // chosen although they are worth just as little.
        EXPECT_EQ(panel->GetSelectedChip(), index == 0 ? 1 : index);
        EXPECT_FALSE(panel->GetButton("btnStart")->IsActive());
        panel->OnBetsOpen();
    }

    // Two bets-opens a second apart: two clears, each 3000 ms after its open.
    panel->OnClearBetValueToDisplay();
    RunQueues();
    // Five seconds are longer than the 3000 ms delay, so the clears left by the bets-opens above
    // run out before the bet that is measured is placed.
    clock.Advance(5000);
    RunQueues();
    BetOn(17, 5);
    panel->logic();
    EXPECT_EQ(panel->GetDisplayedBet(), 5);
    panel->OnBetsOpen();
    clock.Advance(1000);
    RunQueues();
    panel->OnBetsOpen();
    // The opens are at 0 and 1000 ms. After 1999 more the clock stands at 2999 and the bet is
    // still shown; 2 ms later, at 3001, the first clear has run. The second is due at 4000. No
    // frame is drawn in between, so the change comes from the clear itself.
    struct Step {
        uint32_t ms;
        int64_t shown;
    } steps[] = {{1999, 5}, {2, 0}};
    for (const Step& step : steps) {
        clock.Advance(step.ms);
        RunQueues();
        EXPECT_EQ(panel->GetDisplayedBet(), step.shown) << step.ms;
    }
    int clears = 0;
    // The lookup hands out one task at a time, so each one has to be removed before the next can
    // be found. Without the removal the loop would not end.
    while (wsfwk_sdl2::TTimedTaskHandler* task = app->FindTask(static_cast<TBottomPanel*>(panel.get()))) {
        if (task->GetName() == "TBottomPanelSIVRO::OnClearBetValueToDisplay, 3000")
            ++clears;
        app->RemoveTask(task, true);
    }
    EXPECT_EQ(clears, 1) << "the second clear is still to come";
}

TEST_F(SivroScreen, LocksHideTheValuesOnlyUnderTheGeneralLockAndUnlockShowsThemAll)
{
    LoadStation();
    MakePanel();
    struct Row {
        uint32_t lock;
        bool valuesShown;
    } rows[] = {{1, false}, {6, true}, {15, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lock);
        // The lock is set on the client first and the panel's event is then called by hand, since
        // the panel reads from the client which lock is in force. Only lock 1 hides the values; 6
        // and 15 leave them on the screen.
        client->GetLocks().Lock(row.lock);
        panel->OnClientLock();
        EXPECT_FALSE(panel->isEnabled());
        EXPECT_FALSE(panel->GetBoardPanel()->isEnabled());
        // A locked board stops taking touches but stays in sight, so the player still sees the
        // bets.
        EXPECT_TRUE(panel->GetBoardPanel()->isVisible());
        for (int v = 0; v < TBottomPanelSIVRO::kValueCount; ++v)
            EXPECT_EQ(panel->GetValueLabel(static_cast<TBottomPanelSIVRO::Value>(v))->isVisible(), row.valuesShown);
        if (row.lock == 1) {
            Press("btnChip3");
            EXPECT_EQ(panel->GetSelectedChip(), 1) << "presses are dropped while locked";
        }
        // The same lock is taken off again, so that the next row runs under its own lock alone.
        client->GetLocks().Unlock(row.lock);
        panel->OnClientUnlock();
        EXPECT_TRUE(panel->isEnabled());
        EXPECT_TRUE(panel->GetBoardPanel()->isEnabled());
        for (int v = 0; v < TBottomPanelSIVRO::kValueCount; ++v)
            EXPECT_TRUE(panel->GetValueLabel(static_cast<TBottomPanelSIVRO::Value>(v))->isVisible());
    }
}

TEST_F(SivroScreen, TheViewToggleSwapsTheTrackTwinsAndMovesTheGameLine)
{
    LoadStation();
    MakePanel();
    struct Row {
        intptr_t view;
        bool boardTwin;
        int lineY;
        int lateral;
    } rows[] = {{2, false, 790, 3}, {1, true, 769, 0}, {7, true, 769, 3}};
    // View 7 is neither of the two known views. It gets the board's twin and line position, but it
    // does not show the line and does not reset the lateral width, so the toggle must not treat it
    // as view 1 throughout.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        // The width and the line's visibility are put into a known state before each view. A width
        // of 0 or a visible line afterwards can then come only from the toggle.
        client->SetLateralWidth(3);
        panel->GetGameMessageLabel()->setVisible(false);
        panel->OnTableTrackToggle("OnTableTrackToggle", reinterpret_cast<void*>(row.view));
        EXPECT_EQ(panel->GetButton("btnTrack", 1)->isVisible(), row.boardTwin);
        EXPECT_EQ(panel->GetButton("btnTrack", 0)->isVisible(), !row.boardTwin);
        EXPECT_EQ(panel->GetGameMessageLabel()->getY(), row.lineY);
        EXPECT_EQ(client->GetLateralWidth(), row.lateral) << "reset on the board view only";
        EXPECT_EQ(panel->GetGameMessageLabel()->isVisible(), row.view != 7);
    }
}

TEST_F(SivroScreen, TheScreenSaverAndAStakeChangeGoBackToTheirChips)
{
    LoadStation();
    MakePanel();
    Playing(100);
    // The fourth chip is chosen first, so the return to index 1 can be seen. The screen saver
    // drops the player's choice, while the stake change below keeps it.
    Press("btnChip4");
    panel->OnScreenSaverShow();
    EXPECT_EQ(panel->GetSelectedChip(), 1);
    EXPECT_EQ(client->GetChipValue(), 5);
    Press("btnChip3");
    // The index stays at 2 while the value behind it goes from 10 to 50. The panel must read the
    // value again and pass it to the client, or the button would show one amount and bet another.
    bets->GetCurrentStake()->chipValues[2] = 50;
    panel->OnBetsStakeChange("OnBetsStakeChange", nullptr);
    EXPECT_EQ(client->GetChipValue(), 50);
    EXPECT_EQ(panel->GetChip(2)->getCaption(), "50");
}

// ---- buttons -------------------------------------------------------------------------------------------------

TEST_F(SivroScreen, TheChipKeyCyclesAndASecondPressOfTheChipInUseBetsAtTheCursor)
{
    LoadStation();
    MakePanel();
    Playing(1000);
    // The cycle starts from index 1 and runs over all six values, including the two without a
    // button, before it comes back to where it began.
    const int expected[] = {2, 3, 4, 5, 0, 1};
    for (int index : expected) {
        Press("btnChip");
        EXPECT_EQ(panel->GetSelectedChip(), index);
        EXPECT_EQ(client->GetChipValue(), Chip(index)) << index;
    }
    // The cycle has left index 1 in use, so the first press of "btnChip3" is a change of chip.
    // Only a press of the chip already in use may place a bet.
    CursorOn(17);
    Press("btnChip3");
    EXPECT_EQ(BetAt(17), 0) << "the first press selects";
    Press("btnChip3");
    EXPECT_EQ(BetAt(17), 10) << "the second bets where the cursor stands";
    client->SetCursor(-1, -1);
    Press("btnChip3");
    EXPECT_EQ(client->GetBetCredit(), 10) << "outside the board it only selects";
    panel->logic();
    EXPECT_TRUE(panel->GetChip(2)->isSelected()) << "the frame shows the client's chip";
}

TEST_F(SivroScreen, TheClearButtonsEraseModeRunsOnTheRealClient)
{
    LoadStation();
    MakePanel();
    Playing(1000);
    BetOn(17, 5);
    BetOn(20, 10);
    CursorOn(17);
    // The first press (which selects the button) clears the cursor cell and takes the erase chip.
    panel->GetClearButton()->SetSelected(true);
    Press("btnClear");
    EXPECT_EQ(BetAt(17), 0);
    EXPECT_EQ(BetAt(20), 10);
    EXPECT_EQ(client->GetChipValue(), 0);
    EXPECT_TRUE(panel->IsEraseMode());
    // A touch on an empty cell ends the mode through the client's "ClientClearEmptyBet".
    app->PostAction("ClientClearEmptyBet", nullptr, wsfwk_sdl2::AHT_ANY);
    // A posted action waits in the queue. Without this call the mode would still be on when it is
    // checked.
    RunQueues();
    EXPECT_FALSE(panel->IsEraseMode());
    EXPECT_FALSE(panel->GetClearButton()->isSelected());
    EXPECT_EQ(client->GetChipValue(), 5) << "the chip in use again";
    // The second press (unselected): the cursor cell, or every bet when it is empty.
    Press("btnClear");
    // The cursor still stands on 17, whose bet went with the first press. The cell is empty, so
    // this press takes all bets, including the 10 on number 20.
    EXPECT_EQ(BetAt(20), 0);
    EXPECT_EQ(client->GetBetCredit(), 0);
}

TEST_F(SivroScreen, NeighboursActOnAStraightUpCursorOnly)
{
    LoadStation();
    MakePanel();
    Playing(100000);
    // The width chosen here applies to "btnNeighb1". "btnNeighb" works with the lateral width
    // instead, which is why the two totals below must differ.
    Press("btnSetNeighbWide3");
    EXPECT_EQ(panel->GetNeighbourWidth(), 3);
    client->SetCursor(-1, -1);
    Press("btnNeighb1");
    EXPECT_EQ(client->GetBetCredit(), 0) << "no cell";
    CursorOn(17);
    Press("btnNeighb1");
    const int64_t one = client->GetBetCredit();
    EXPECT_GT(one, 0) << "neighbours of 17, width 3";
    ClearAll();
    CursorOn(17);
    Press("btnNeighb");
    EXPECT_GT(client->GetBetCredit(), 0) << "the lateral width, mode 4";
    EXPECT_NE(client->GetBetCredit(), one) << "another count and mode than the second button's";
    ClearAll();
    int x = 0, y = 0;
    ASSERT_EQ(bets->GetNumberSpot(17, &x, &y), 0);
    client->SetCursor(x, y + 1);   // a split between rows
    // Cell type 1 is the straight-up bet. The check runs only if the cell beside the number really
    // is of another type, because on a straight-up cell these buttons are meant to bet.
    if (bets->GetBetType(x, y + 1) != 1) {
        Press("btnNeighb1");
        Press("btnNeighb");
        Press("btnMax");
        EXPECT_EQ(client->GetBetCredit(), 0) << "not a straight-up cell";
    }
}

TEST_F(SivroScreen, StartNeedsTheActiveButtonAndCreditAndGoesInactiveOnlyWhenSent)
{
    LoadStation();
    MakePanel();
    Playing(0);
    panel->OnBetsOpen();
    Press("btnStart");
    EXPECT_TRUE(panel->GetButton("btnStart")->IsActive()) << "no credit: nothing sent";
    // The credit is now there, so the press gets past the credit check and it is the request
    // itself that decides whether the button changes.
    ledger->SetCredits(credit::CreditArray::Of(100, 0, 0));
    Press("btnStart");
    // Without a wheel the request is not queued: the button stays for another press.
    EXPECT_TRUE(panel->GetButton("btnStart")->IsActive());
}

TEST_F(SivroScreen, PayFollowsOneRuleForTheButtonAndEveryPress)
{
    // The button's look and the effect of a press are separate columns because they can differ: in
    // denomination mode 2 the button is active, yet the press does not open the panel.
    struct Row {
        const char* name;
        const char* mode;
        const char* denomination;
        int64_t credit, bet;
        bool possible;
        bool panelShown;
        bool payActive;
    } rows[] = {
        {"mode 0 opens the panel", "0", "1", 100, 0, true, true, true},
        {"mode 1 does nothing", "1", "1", 100, 0, true, false, false},
        {"a bet on the table", "0", "1", 100, 5, true, false, false},
        {"payout not possible (keyboard)", "0", "1", 100, 0, false, false, false},
        {"no credit", "0", "1", 0, 0, true, false, false},
        {"denomination mode 2", "0", "2", 100, 0, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        app->SetParam("PAYOUT_BUTTON_DISABLED", row.mode);
        app->SetParam("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", row.denomination);
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        // The ledger gets the bet on top of the credit. 105 credits with 5 on the table leave 100
        // to pay out, and the sum in the ledger stays 105, which the last check relies on.
        Playing(row.credit + row.bet);
        if (row.bet > 0)
            BetOn(17, row.bet);
        ledger->canPayOut = row.possible;
        // The button's state is worked out in the frame, so a frame has to run after the bet and
        // the payout flag are set and before the button is looked at.
        panel->logic();
        EXPECT_EQ(panel->GetButton("btnPay")->IsActive(), row.payActive);
        Press("btnPay");
        EXPECT_EQ(panel->GetPayout()->isVisible(), row.panelShown);
        EXPECT_EQ(ledger->GetCredits().Sum(), row.credit + row.bet) << "nothing paid out here";
    }
}

TEST_F(SivroScreen, TheLockButtonHoldsTheOperatorsOff)
{
    for (const char* disabled : {"0", "1"}) {
        SCOPED_TRACE(disabled);
        TearDown();
        SetUp();
        app->SetParam("LOCK_BUTTON_DISABLED", disabled);
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        Playing(100);
        Press("btnLock");
        EXPECT_EQ(panel->IsLockPending(), disabled[0] == '0');
    }
}

TEST_F(SivroScreen, DenominationStepsActOnlyWhereTheirButtonsWouldBeActive)
{
    for (const char* allowed : {"0", "1"}) {
        SCOPED_TRACE(allowed);
        TearDown();
        SetUp();
        app->SetParam("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", allowed);
        // Three coefficients, 1, 2 and 5, give the plus button somewhere to go. The client starts
        // at the first, so there is nothing below it for the minus button.
        app->SetParam("DENOMINATION_MODE", "1");
        app->SetParam("VIRTUAL_CREDIT_COEFF_1", "1");
        app->SetParam("VIRTUAL_CREDIT_COEFF_2", "2");
        app->SetParam("VIRTUAL_CREDIT_COEFF_3", "5");
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        Playing(1000);
        panel->logic();
        const bool on = allowed[0] == '1';
        EXPECT_EQ(panel->GetButton("btnDenomiPlus")->IsActive(), on);
        EXPECT_FALSE(panel->GetButton("btnDenomiMinus")->IsActive()) << "at the first coefficient";
        BetOn(17, 5);
        const int64_t before = client->GetVirtualCreditCoefficient();
        // No frame has run since the bet, so where the setting allows it the plus button still
        // looks active from the frame before. The press has to apply the rule itself and cannot
        // rely on the button's state.
        Press("btnDenomiPlus");
        Press("btnDenomi");
        EXPECT_EQ(client->GetVirtualCreditCoefficient(), before) << "a bet on the table";
        // With this frame the button catches up with the bet and goes inactive.
        panel->logic();
        EXPECT_FALSE(panel->GetButton("btnDenomiPlus")->IsActive());
    }
}

// ---- the frame and the captions ----------------------------------------------------------------------------

TEST_F(SivroScreen, TheFrameShowsTheAmountsInCreditsOrMoneyAndKeepsTheLastBetAndWin)
{
    LoadStation();
    MakePanel();
    Playing(1234);
    BetOn(17, 5);
    panel->logic();
    using P = TBottomPanelSIVRO;
    // The credit shown is what is left after the bet: 1234 - 5 = 1229 credits, at a cent each
    // 12.29. The text is made by the same formatting function as a money amount, so the comparison
    // does not depend on separators.
    const std::string money = MyUtils::FloatToStr(2, true, 12.29);
    EXPECT_EQ(Value(P::kCredit), panel->IsShowInCredits() ? "1229" : money);
    EXPECT_EQ(Value(P::kBet), panel->IsShowInCredits() ? "5" : MyUtils::FloatToStr(2, true, 0.05));
    // The display may start in credits or in money. It is brought to money first, so that the two
    // presses of the toggle are checked from a known side.
    if (panel->IsShowInCredits())
        Press("btnCreditDisplayToggle");
    panel->logic();
    EXPECT_EQ(Value(P::kCredit), money);
    EXPECT_EQ(Caption(P::kCredit), "EUR");
    Press("btnCreditDisplayToggle");
    panel->logic();
    EXPECT_EQ(Value(P::kCredit), "1229");
    EXPECT_EQ(Caption(P::kCredit), "CREDITS");
    ClearAll();
    panel->logic();
    EXPECT_EQ(Value(P::kBet), "5") << "the last non-zero bet stays";
    // Taking the bets off leaves the last amount on the display. It goes to 0 through this action,
    // which has to be run from the queue and followed by a frame.
    app->PostAction("ClientClearBet", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    panel->logic();
    EXPECT_EQ(Value(P::kBet), "0");
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "NETWORK ERROR!") << "no wheel";
    EXPECT_TRUE(panel->GetMessageBox()->isVisible());
    EXPECT_EQ(panel->GetMessageBox()->GetCellText(0, 1), "CRITICAL ERROR:");
    // The caption was "Game: 0" after the build. The frame writes it in capitals, so this also
    // shows that the frame has been over it.
    EXPECT_EQ(panel->GetGameIdLabel()->getCaption(), "GAME: 0");
    EXPECT_EQ(panel->GetDenominationLabel()->getCaption(), "EUR " + MyUtils::FloatToStr(2, true, 0.01));
}

TEST_F(SivroScreen, AHiddenPanelSkipsItsFrame)
{
    LoadStation();
    MakePanel();
    Playing(1234);
    // The captions are empty until the first frame, so an empty text after logic() proves that the
    // hidden panel left before writing anything.
    panel->setVisible(false);
    panel->logic();
    EXPECT_EQ(Value(TBottomPanelSIVRO::kCredit), "");
    panel->setVisible(true);
    panel->logic();
    EXPECT_NE(Value(TBottomPanelSIVRO::kCredit), "");
}

TEST_F(SivroScreen, ButtonStatesFollowTheClient)
{
    LoadStation();
    MakePanel();
    Playing(1000);
    panel->logic();
    EXPECT_TRUE(panel->GetButton("btnRepeat", 0)->isVisible()) << "no bet: the board twin";
    EXPECT_FALSE(panel->GetButton("btnRepeat", 1)->isVisible());
    EXPECT_TRUE(panel->GetClearButton()->isEnabled());
    EXPECT_FALSE(panel->GetButton("btnNeighb1")->IsActive()) << "no cursor";
    // The bet and the cursor drive different buttons. The bet swaps the repeat twins and makes pay
    // inactive, and the cursor on a number is what the neighbour button needs.
    BetOn(17, 5);
    CursorOn(17);
    panel->logic();
    EXPECT_FALSE(panel->GetButton("btnRepeat", 0)->isVisible());
    EXPECT_TRUE(panel->GetButton("btnRepeat", 1)->isVisible());
    EXPECT_TRUE(panel->GetButton("btnNeighb1")->IsActive());
    EXPECT_FALSE(panel->GetButton("btnPay")->IsActive()) << "a bet on the table";
    client->CloseBetsUnlessKiosk();
    panel->logic();
    EXPECT_FALSE(panel->GetClearButton()->isEnabled());
}

TEST_F(SivroScreen, TheBlinkShowsTheNormalLookWithoutTheMastersGo)
{
    LoadStation();
    MakePanel();
    Playing(100);
    TStyleButton2* start = panel->GetButton("btnStart");
    // Set to the opposite of what is expected, so that the check proves the blink step wrote the
    // look and did not just find it.
    start->mLookInactive = true;
    panel->BtnStartBlink(nullptr, nullptr);
    EXPECT_FALSE(start->mLookInactive) << "no wheel: item 18 reads 0";
}

TEST_F(SivroScreen, AnAcceptedPressWithoutCreditAsksForCreditOnlyWhileBetsAreOpen)
{
    LoadStation();
    MakePanel();
    Playing(0);
    Press("btnChip3");
    EXPECT_TRUE(panel->GetMessageBox()->isVisible());
    EXPECT_EQ(panel->GetMessageBox()->GetCellText(0, 2), "--- INSERT CREDIT ---");
    // The fade is added to the 3500 ms of showing, so the box stays fully readable for the whole
    // time before it starts to fade.
    EXPECT_EQ(panel->GetMessageBox()->GetHideTime(), clock.Ticks() + 3500 + TMessageBox::kFadeMs);
    // Hidden at once, so that a box seen after the next press could only come from that press.
    panel->GetMessageBox()->HideNow();
    client->CloseBetsUnlessKiosk();
    Press("btnChip3");
    EXPECT_FALSE(panel->GetMessageBox()->isVisible()) << "bets closed: nothing";
    ledger->SetCredits(credit::CreditArray::Of(100, 0, 0));
    // The bets are opened again, so the credit is the one reason left for the message not to
    // appear.
    client->OnBetsOpen();
    Press("btnChip3");
    EXPECT_FALSE(panel->GetMessageBox()->isVisible()) << "credit: nothing";
}

TEST_F(SivroScreen, TheJackpotAreaFollowsTheLevelsAndTheLuckyNumber)
{
    LoadStation();
    auto* jackpot = new TJackpotClient();
    // The module is registered with the application under the name by which the client is looked
    // up, and this test does not delete it. It is in place before the panel is built.
    jackpot->Register(app.get(), "JackpotClient1", nullptr);
    MakePanel();
    Playing(100);
    panel->logic();
    EXPECT_FALSE(panel->GetJackpotPanel()->isVisible()) << "no levels";
    EXPECT_FALSE(panel->GetJackpotPanelDisabled()->isVisible());
    jackpot->SetLevels(2, 2);
    panel->logic();
    EXPECT_FALSE(panel->GetJackpotPanel()->isVisible());
    EXPECT_TRUE(panel->GetJackpotPanelDisabled()->isVisible()) << "levels, no lucky number: the disabled look";
    jackpot->SetLuckyNumber(37);
    panel->logic();
    EXPECT_FALSE(panel->GetJackpotPanelDisabled()->isVisible());
    // Whether the area is shown depends on the test database, so it is compared with the client's
    // own answer and not with a fixed value.
    EXPECT_EQ(panel->GetJackpotPanel()->isVisible(), jackpot->IsAvailable()) << "the jackpot's database decides";
    EXPECT_EQ(panel->GetLuckyNumberLabel()->getCaption(),
              sivro::LuckyNumberText(jackpot->GetMode(0), 37, false)) << "the frame's rule on the client's values";
    // The jackpot bet: a credit worth a cent and the level's minimum (none set: one credit).
    EXPECT_EQ(panel->GetJackpotBetLabel()->getCaption().rfind("JACKPOT BET: ", 0), 0u);
}

TEST_F(SivroScreen, CaptionsFollowTheLanguage)
{
    LoadStation();
    MakePanel();
    texts->texts[1013] = "Einsatz";
    texts->texts[1012] = "Gewinn";
    texts->texts[765] = "Fehlfunktion";
    panel->SetCaptions();
    // The balance captions are put into capitals whatever the language table holds, while the
    // malfunction line keeps its text as it is written there.
    EXPECT_EQ(Caption(TBottomPanelSIVRO::kBet), "EINSATZ");
    EXPECT_EQ(Caption(TBottomPanelSIVRO::kWin), "GEWINN");
    // No text was set for this caption, so it keeps its English wording beside the translated
    // ones.
    EXPECT_EQ(Caption(TBottomPanelSIVRO::kLastWin), "LAST WIN");
    EXPECT_EQ(panel->GetMalfunctionLabel()->getCaption(), "Fehlfunktion");
}

// ---- the pot displays with their digits (a hidden window's renderer) -----------------------------------------

// The master's pot as the test sets it.
struct PotMasterView : IJackpotMasterView {
    int64_t pot = -1;
    // Only level 0 has the pot set by the test. The other levels answer -1, the same value level 0
    // has before the first frame sets a pot.
    int64_t Pot(int level) override { return level == 0 ? pot : -1; }
    int64_t HiddenPot(int) override { return 0; }
    std::string Status(int) override { return "OK"; }
    int LuckyNumber() override { return 17; }
    int LuckyLevel() override { return 1; }
    int BonusFlag() override { return 0; }
    int BonusPercent() override { return 0; }
};

class SivroPots : public SivroScreen {
protected:
    void TearDown() override
    {
        // The order matters: first the panel and the application that use the pictures, then the
        // shared pictures, then the window with its renderer. Close must also accept a window that
        // was not opened, because the row loop begins with a TearDown.
        SivroScreen::TearDown();
        TPanelBase::ResetShared();   // the shared pictures go while their renderer lives
        windowGui.Close();
    }
    // The station with the pot fraction, its pot from the master, a credit worth the cents given,
    // the panel built over the renderer and showing money (the pot's own cents).
    void Build(const char* numerator, const char* denominator, int64_t creditsPerEuro)
    {
        app->SetParam("JACKPOT_POT_DENOMI_STEVEC", numerator);
        app->SetParam("JACKPOT_POT_DENOMI_IMENOVALEC", denominator);
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        if (!windowGui.Open(1280, 1024))
            GTEST_SKIP() << "no display: " << windowGui.error;
        // The application gets the window before the panel is made, because the digit displays
        // create their textures while the panel is built.
        app->SetGui(&windowGui);
        auto* jackpot = new TJackpotClient();
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        jackpot->SetLevels(1, 1);
        jackpot->SetMasterView(master);
        MakePanel();
        ledger->SetCredits(credit::CreditArray::Of(100, 0, 0));
        // The first coefficient is the number of credits to a euro: 100 makes a credit worth one
        // cent and 20 makes it worth five, which sets the step to which the pot is cut.
        client->SetCoefficients(creditsPerEuro, 1);
        if (panel->IsShowInCredits())
            Press("btnCreditDisplayToggle");
        ASSERT_FALSE(panel->IsShowInCredits());
        ASSERT_NE(panel->GetPotCyphers(), nullptr);
        ASSERT_GT(panel->GetPotCyphers()->GetDigitCount(), 0) << "digits need the renderer";
    }
    // One frame as the player screen runs it: the jackpot client's poll of the master, the panel's
    // logic, then the displays' own per-frame step (their roll).
    void Frame(int64_t cents)
    {
        // Each step hands the amount on to the next: the client's poll takes it from the master,
        // the panel's logic takes it from the client and sets the displays' target, and drawLogic
        // moves the digits. In another order the display would be a frame behind.
        master->pot = cents;
        dynamic_cast<TJackpotClient*>(app->FindModule("JackpotClient1"))->OnGetUpdateLuckyNumberTimer();
        panel->logic();
        // The clock does not run by itself. Without these 16 ms no time would pass between two
        // frames for the digits to roll in.
        clock.Advance(16);
        for (TStyleCyphers2* pot : {panel->GetPotCyphers(), panel->GetPotCyphersDisabled()})
            pot->drawLogic(nullptr);
    }
    // Frames of the same pot until the display shows it (at most 3000); what it showed on the way,
    // in order.
    std::vector<int64_t> RollTo(int64_t cents, int64_t kept)
    {
        // The list begins with what the display shows before the first frame here and grows only
        // when the amount changes. If the pot is already shown it returns that one entry. 3000
        // frames are 48 seconds on the test clock, which ends a roll that does not arrive.
        std::vector<int64_t> shown{panel->GetPotCyphers()->GetDisplayedValue()};
        for (int frame = 0; frame < 3000 && shown.back() != kept; ++frame) {
            Frame(cents);
            if (panel->GetPotCyphers()->GetDisplayedValue() != shown.back())
                shown.push_back(panel->GetPotCyphers()->GetDisplayedValue());
        }
        return shown;
    }
    std::shared_ptr<PotMasterView> master = std::make_shared<PotMasterView>();
    stationtest::HiddenRendererGui windowGui;
};

TEST_F(SivroPots, TheFirstPotRollsUpFromBelowToWholeCredits)
{
    // The pot is what the master reports and kept is what the display must end on. At 20 credits
    // to a euro 123456 cents are 24691 whole credits of 5 cents, so 123455 is kept. Half of it at
    // a cent a credit is 61728, with nothing to cut.
    struct Row {
        const char* name;
        const char *numerator, *denominator;
        int64_t creditsPerEuro, pot, kept;
        int fractionWarnings;
    } rows[] = {
        {"2500.00 at a cent a credit", "1", "1", 100, 250000, 250000, 0},
        {"cut to whole credits of 5 cents", "1", "1", 20, 123456, 123455, 0},
        {"half the pot", "1", "2", 100, 123456, 61728, 0},
        {"a numerator of 0 counts as 1/1", "0", "2", 100, 250000, 250000, 1},
        {"a negative denominator counts as 1/1", "3", "-1", 100, 250000, 250000, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        // A new log for each row, opened before the panel is built, so that the warnings counted
        // belong to this row alone.
        stationtest::CapturedLog log;
        ASSERT_NO_FATAL_FAILURE(Build(row.numerator, row.denominator, row.creditsPerEuro));
        Frame(row.pot);
        const std::vector<int64_t> shown = RollTo(row.pot, row.kept);
        ASSERT_GE(shown.size(), 3u) << "it rolls, it does not jump to the pot";
        // The first entry is what the display held before it moved, so the limit applies to the
        // second. For 250000 that amount must lie from 249000 to 249999.
        EXPECT_GE(shown[1], row.kept - 1000) << "first shown at most a thousand below";
        EXPECT_LT(shown[1], row.kept);
        // Between the two the digits roll (a ten turns a step after its unit, so the composed
        // amount may dip for a frame at a carry): the last amount shown is the pot's.
        EXPECT_EQ(shown.back(), row.kept) << "it arrives at the whole-credit pot and stays";
        // GetValue is the target, which is set at once. GetDisplayedValue, used by RollTo, is what
        // the digits have reached so far. The disabled look keeps the same target, so switching
        // between the two does not change the pot.
        EXPECT_EQ(panel->GetPotCyphers()->GetValue(), row.kept);
        EXPECT_EQ(panel->GetPotCyphersDisabled()->GetValue(), row.kept) << "both looks keep the pot";
        EXPECT_EQ(log.Count("pot fraction"), row.fractionWarnings) << "said once, not every frame";
    }
}

TEST_F(SivroPots, AFallingPotIsShownLowerAtOnceAndARisingOneRolls)
{
    ASSERT_NO_FATAL_FAILURE(Build("1", "1", 100));
    TStyleCyphers2& pot = *panel->GetPotCyphers();
    Frame(250000);
    // The display must have arrived before the pot falls, or the lower amount below could simply
    // be a roll that had not got far yet.
    ASSERT_EQ(RollTo(250000, 250000).back(), 250000);
    // A won pot starts again lower: the display never stays above it.
    Frame(100000);
    // Checked after a single frame, so the drop has to happen at once and may not roll down
    // through amounts the pot no longer holds.
    EXPECT_LE(pot.GetDisplayedValue(), 100000);
    EXPECT_EQ(RollTo(100000, 100000).back(), 100000);
    // A small rise (other stations' bets) rolls through the amounts between.
    Frame(100300);
    // The target is at the new pot after one frame while the digits are still on their way. At
    // least three entries below mean a start, something between and the end.
    EXPECT_EQ(pot.GetValue(), 100300);
    const std::vector<int64_t> shown = RollTo(100300, 100300);
    EXPECT_GE(shown.size(), 3u) << "rolled, not jumped";
    EXPECT_EQ(shown.back(), 100300);
}

} // namespace
} // namespace sivrotest
