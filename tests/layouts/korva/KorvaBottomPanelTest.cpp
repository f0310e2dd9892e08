// The KORVA player screen on the game core and the test database (no window): the number rules
// (gate, eraser captions, marquee gap, lucky window and picture, pot value and fraction, jackpot
// minimum bet, ticket lines); the construction variants (wheel, kiosk, jackpot levels, bet mode,
// long press) and its failures (no parent, no board); the buttons' effects on chips and bets
// through the game client; the round events and the per-frame meters and boxes, on the manual
// clock.
#include "KorvaStation.h"

#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/credit/CreditArray.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleOdoValueLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "jackpot/TJackpotClient.h"
#include "fwk/platform/TimeSource.h"
#include "layouts/korva/KorvaRules.h"
#include "layouts/korva/TBottomPanelKORVA.h"
#include "screen/board/TBoardPanel.h"
#include "screen/widgets/TStyleLights2.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>

#include <functional>
#include <map>

namespace korvatest {
namespace {

// ---- the number rules ------------------------------------------------------------------------------------

TEST(KorvaRules, TheGateLetsAPressThroughOnlyWhenNoRuleBefore)
{
    using korva::Gate;
    // The facts are positional: lock level, button id, payout open, chooser open, statistics open,
    // jackpot film, then an optional seventh flag for the tolerated device fault. The rows pin the
    // order of the rules: each step from payout to statistics turns one earlier flag off and
    // leaves the later ones on, so the result shows which rule is asked first. With lock 3, the
    // seventh flag lets "btnPay" through, while "btnChip2" still gets Gate::Ignored when the
    // chooser is open.
    struct Row {
        korva::GateFacts facts;
        Gate expected;
    } rows[] = {
        {{3, "btnChip2", false, false, false, false}, Gate::Ignored},        // a lock
        {{0, "", false, false, false, false}, Gate::Ignored},                // no id
        {{0, "buttonDISABLED", true, true, true, false}, Gate::Ignored},     // an inactive button
        {{0, "btnChip2", true, true, true, true}, Gate::ToPayout},           // payout first
        {{0, "btnChip2", false, true, true, true}, Gate::ToChooser},
        {{0, "btnChip2", false, false, true, true}, Gate::ToStatistics},
        {{0, "btnStatistics", false, false, true, false}, Gate::Handled},    // its own button
        {{0, "btnChip2", false, false, false, true}, Gate::Ignored},         // the jackpot film
        {{0, "btnChip2", false, false, false, false}, Gate::Handled},
        // A money-in device's fault under "ALLOW_PAYOUT_WHILE_ERROR": CASH OUT and the payout only.
        {{3, "btnPay", false, false, false, false, true}, Gate::Handled},
        {{3, "btnChip2", true, false, false, false, true}, Gate::ToPayout},
        {{3, "btnChip2", false, true, false, false, true}, Gate::Ignored},
        {{3, "btnPay", false, false, false, false, false}, Gate::Ignored},
    };
    for (const Row& row : rows)
        EXPECT_EQ(korva::PassGate(row.facts), row.expected) << row.facts.id << " lock " << row.facts.lockLevel;
}

TEST(KorvaRules, TheEraserCaptionFollowsTheClearResult)
{
    // The bytes column is the length of the "Clear All" text, 9 in English. It matters just for
    // result 0, where 9 keeps the font (0) and 11 picks font 7. A refusal (-1) looks at the bets
    // as well: 20 left gives message 1719, 0 left gives the same 695 as a full clear.
    struct Row {
        int result;
        int64_t bets;
        size_t bytes;
        int message, font;
    } rows[] = {
        {0, 5, 9, 1718, 0},    // one cell cleared: "Clear All" next, font kept
        {0, 5, 11, 1718, 7},   // a long "Clear All" takes the small font
        {1, 0, 9, 695, 8},     // all cleared
        {-1, 20, 9, 1719, 8},  // refused while bets remain
        {-1, 0, 9, 695, 8},    // refused, nothing left
        {2, 0, 9, 695, 8},
    };
    for (const Row& row : rows) {
        const korva::EraserCaption caption = korva::EraserCaptionFor(row.result, row.bets, row.bytes);
        EXPECT_EQ(caption.message, row.message) << row.result << " " << row.bets;
        EXPECT_EQ(caption.font, row.font) << row.result << " " << row.bytes;
    }
}

TEST(KorvaRules, MarqueeGapLuckyWindowAndPicture)
{
    // The gap is 200 less 15 for each line, with a floor of 20: 3 lines give 200 - 45 = 155, 12
    // lines give exactly 20, and 40 lines would go negative but stay at 20.
    for (const auto& [lines, gap] : std::map<int, int>{{0, 200}, {1, 185}, {3, 155}, {12, 20}, {40, 20}})
        EXPECT_EQ(korva::MarqueeGap(lines), gap) << lines;
    // Phases 22 to 49 are open whatever the stamp says, and the rows test both edges, 21/22 and
    // 49/50. Phase 20 opens only with a stamp other than 0 and more than 2000 elapsed, so exactly
    // 2000 is still closed. A stamp of 0 counts as not set, which keeps 5000 elapsed closed too.
    struct Window {
        int phase;
        uint32_t stamp, elapsed;
        bool open;
    } windows[] = {{21, 0, 0, false}, {22, 0, 0, true},       {49, 0, 0, true},      {50, 0, 0, false},
                   {20, 100, 1999, false}, {20, 100, 2000, false}, {20, 100, 2001, true}, {20, 0, 5000, false}};
    for (const Window& w : windows)
        EXPECT_EQ(korva::LuckyWindowOpen(w.phase, w.stamp, w.elapsed), w.open) << w.phase << " " << w.elapsed;
    // The arguments are level, a flag, the number and a second flag. The number comes back as the
    // picture index when the level is 1, both flags are true and the number is not negative; each
    // line below breaks one of these conditions and expects -1, no picture.
    EXPECT_EQ(korva::LuckyPicture(1, true, 17, true), 17);
    EXPECT_EQ(korva::LuckyPicture(0, true, 17, true), -1) << "a random level shows no lucky number";
    EXPECT_EQ(korva::LuckyPicture(1, true, -1, true), -1);
    EXPECT_EQ(korva::LuckyPicture(1, true, -3, true), -1);
    EXPECT_EQ(korva::LuckyPicture(1, false, 17, true), -1);
    EXPECT_EQ(korva::LuckyPicture(1, true, 17, false), -1);
}

TEST(KorvaRules, PotsRoundToTheCentAndARefusedFractionCountsAsWhole)
{
    // Cents are rounded before the fraction is applied, and the fraction then cuts: 99.99 gives
    // 9999 cents, times 3/4 is 7499.25, shown as 7499. A zero denominator or a negative numerator
    // is replaced by 1/1 and reported through the corrected flag, so the full pot is shown.
    struct Row {
        double money;
        int32_t numerator, denominator;
        int64_t cents;
        bool corrected;
    } rows[] = {
        {12.34, 1, 1, 1234, false},      // 12.34 * 100 is 1233.99...: rounded, not cut
        {0.29, 1, 1, 29, false},
        {1000.00, 1, 2, 50000, false},
        {12.34, 1, 0, 1234, true},       // denominator 0
        {12.34, -3, 4, 1234, true},
        {99.99, 3, 4, 7499, false},
    };
    for (const Row& row : rows) {
        // The fraction has to pass through SanePotFraction first: PotDisplayCents is given its
        // result, not the raw parameters, so a denominator of 0 does not reach the division.
        const korva::PotFraction fraction = korva::SanePotFraction(row.numerator, row.denominator);
        EXPECT_EQ(fraction.corrected, row.corrected) << row.numerator << "/" << row.denominator;
        EXPECT_EQ(korva::PotDisplayCents(row.money, fraction), row.cents) << row.money;
    }
}

TEST(KorvaRules, JackpotMinimumBetAndTicketLines)
{
    // The division rounds up, so that the bet in credits is worth at least the minimum: 100 cents
    // at 3 cents a credit is 33.3, so 34 credits. The result does not fall below 1, even for a
    // minimum of 0, and a credit value of 0 also gives 1 instead of a division by zero. The last
    // row needs more than 32 bits.
    struct Row {
        int64_t minCents, centsPerCredit, credits;
    } rows[] = {{100, 1, 100}, {100, 3, 34}, {250, 100, 3}, {5, 100, 1}, {0, 100, 1}, {100, 0, 1}, {1000000000000, 1, 1000000000000}};
    for (const Row& row : rows)
        EXPECT_EQ(korva::MinBetCredits(row.minCents, row.centsPerCredit), row.credits) << row.minCents;
    // The split falls between words, and a second line that has text ends with a space. A single
    // word stays whole on the first line and leaves the second empty, without that space.
    EXPECT_EQ(korva::SplitInTheMiddle("PUT BETS TO CREATE TICKET"),
              (std::pair<std::string, std::string>{"PUT BETS", "TO CREATE TICKET "}));
    EXPECT_EQ(korva::SplitInTheMiddle("TICKET"), (std::pair<std::string, std::string>{"TICKET", ""}));
    EXPECT_EQ(korva::SplitInTheMiddle("CREATE TICKET"), (std::pair<std::string, std::string>{"CREATE", "TICKET "}));
}

// The master's jackpot state as the test sets it.
struct FakeMasterView : IJackpotMasterView {
    // Values are cents by zero-based level; the pot test uses index 0 as gold and 1 as silver. -1
    // stands for a pot that is not known.
    int64_t pots[4] = {-1, -1, -1, -1};
    int lucky = -1, luckyLevel = 0;
    // The level indexes the array directly, so it must be 0 to 3.
    int64_t Pot(int level) override { return pots[level]; }
    int64_t HiddenPot(int) override { return 0; }
    std::string Status(int) override { return "OK"; }
    int LuckyNumber() override { return lucky; }
    int LuckyLevel() override { return luckyLevel; }
    int BonusFlag() override { return 0; }
    int BonusPercent() override { return 0; }
};

// ---- the panel on the game core ------------------------------------------------------------------------------

class KorvaScreen : public KorvaStation {
protected:
    // Parameters, the station and any jackpot client have to be in place before this call, because
    // the constructor decides which widgets exist. It can also run without LoadStation, which is
    // how the refused board is tested.
    void MakePanel()
    {
        gui = std::make_unique<gcn::Gui>();
        gui->setTop(&top);
        panel = std::make_unique<TBottomPanelKORVA>(&top, 0, 0, 1920, 1080);
        // RunFrameLogic does nothing on a hidden panel, so the per-frame tests depend on this
        // call.
        panel->SetPanelVisible(true);
    }
    // Tests that loop over rows also call this by hand, so it has to cope with a fixture that has
    // no panel or gui yet and leave it ready for another SetUp.
    void TearDown() override
    {
        // The board pointer is fetched while the panel still exists; after the reset there is
        // nobody left to ask for it.
        wsfwk_sdl2::TAppModule* board = panel ? panel->GetBoardModule() : nullptr;
        panel.reset();
        // The top widget belongs to the fixture, not to the Gui. Detaching it first keeps it from
        // holding on to the focus handler of a destroyed Gui.
        if (gui)
            gui->setTop(nullptr);
        gui.reset();
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;   // left unlisted beside the results station's own board
        // The base class goes last because the module lookup above still needs the app.
        KorvaStation::TearDown();
    }
    // The event goes straight to the panel's handler with the button's id. No mouse input is
    // involved, so neither the button's visibility nor its long press plays a part; what stops a
    // press here is the panel's own gate.
    void Press(const std::string& id) { panel->action(gcn::ActionEvent(panel.get(), id)); }
    // The index is the one GetSelectedChip returns, so "btnChip1" is index 0, the eraser, and
    // "btnChip3" is index 2. The value is read from the current stake on each call, which keeps
    // the tests free of fixed chip values.
    int64_t Chip(int index) const { return static_cast<int64_t>(bets->GetCurrentStake()->chipValues[static_cast<size_t>(index)]); }
    // Gives the player credits and opens the bets on the client. It is called after LoadStation,
    // which provides the ledger and the client. The panel's own OnBetsOpen is not called here;
    // tests that check its reaction call it themselves.
    void Playing(int64_t credits)
    {
        ledger->SetCredits(credit::CreditArray::Of(credits, 0, 0));
        client->SetCoefficients(100, 1);
        client->OnBetsOpen();
    }
    // Turns a number into table coordinates, so a following chip press bets on that number. A
    // failed assertion returns from this helper only: the calling test carries on with the cursor
    // where it was.
    void CursorOn(int number)
    {
        int x = 0, y = 0;
        ASSERT_EQ(bets->GetNumberSpot(number, &x, &y), 0);
        client->SetCursor(x, y);
    }
    // Declared before the panel, so that by C++ member order the panel would be destroyed first,
    // the same order TearDown uses.
    std::unique_ptr<gcn::Gui> gui;
    std::unique_ptr<TBottomPanelKORVA> panel;
};

TEST_F(KorvaScreen, EachVariantBuildsItsOwnWidgets)
{
    // A jackpotAvailable of 0 means that no jackpot client is registered at all. In the checks a
    // null pointer means the variant does not build the widget, whereas an invisible one is built
    // and waits to be shown.
    struct Row {
        const char* name;
        std::map<std::string, std::string> params;
        int jackpotAvailable, jackpotEnabled;
        std::function<void(TBottomPanelKORVA&)> check;
    };
    const Row rows[] = {
        {"single zero", {}, 0, 0,
         [](TBottomPanelKORVA& p) {
             ASSERT_NE(p.GetMiniTrack(), nullptr);
             EXPECT_NE(p.GetMiniTrack()->GetLight(36), nullptr);
             EXPECT_EQ(p.GetMiniTrack()->GetLight(37), nullptr) << "37 lights";
             // 3968 is 0xF80, that is bits 7 to 11 set.
             EXPECT_EQ(p.GetMiniTrack()->GetLight(5)->GetIgnoreMask(), 3968u);
             EXPECT_TRUE(p.GetMiniTrack()->isVisible());
             EXPECT_FALSE(p.GetMiniTable()->isVisible());
             EXPECT_NE(p.FindButton("btnZerroGame"), nullptr);
             EXPECT_NE(p.FindButton("btnZerroGameTrack"), nullptr);
             EXPECT_EQ(p.FindButton("btnMax"), nullptr);
             EXPECT_EQ(p.GetPayoutMode(), 0);
             EXPECT_EQ(p.GetWinCaption()->getCaption(), "WIN");
             EXPECT_FALSE(p.FindRadio("btnBetMode")->isSelected()) << "paint by default";
             EXPECT_EQ(p.FindButton("btnRepeat")->mLongPressTime, 500);
             EXPECT_TRUE(p.FindRadio("btnChip2")->isSelected());
             // Indexes count from 0, so the selected "btnChip2" is chip 1.
             EXPECT_EQ(p.GetSelectedChip(), 1);
             // The wide bet keeps its selection while hidden; these radios appear when the view
             // switches to the racetrack.
             EXPECT_TRUE(p.FindRadio("btnWideBet0")->isSelected());
             EXPECT_FALSE(p.FindRadio("btnWideBet0")->isVisible());
             EXPECT_EQ(p.FindButton("btnTicket"), nullptr);
             EXPECT_EQ(p.GetJackpotLevels(), 0);
             EXPECT_EQ(p.FindButton("gold_frame"), nullptr);
             EXPECT_FALSE(p.FindButton("btnSetRNG")->isVisible()) << "one wheel";
             EXPECT_FALSE(p.FindButton("btnStart")->isVisible());
             // The two buttons of each shared id, the board-side ones on the board panel.
             EXPECT_NE(p.FindButton("btnDenomi", 1), nullptr);
             ASSERT_NE(p.FindButton("btnTrack", 1), nullptr);
             EXPECT_FALSE(p.FindButton("btnTrack", 1)->isVisible()) << "the table-view button waits";
             EXPECT_EQ(p.FindButton("btnUndo")->getParent(), &p);
             EXPECT_EQ(p.FindButton("btnUndo")->getX(), 1736);
         }},
        {"double zero", {{"IS_DOUBLE_ZERO", "1"}}, 0, 0,
         [](TBottomPanelKORVA& p) {
             EXPECT_NE(p.GetMiniTrack()->GetLight(37), nullptr) << "38 lights, 37 the 00";
             EXPECT_NE(p.GetMiniTable()->GetLight(37), nullptr);
             EXPECT_NE(p.FindButton("btnMax"), nullptr);
             EXPECT_EQ(p.FindButton("btnZerroGame"), nullptr);
             EXPECT_EQ(p.FindButton("btnZerroGameTrack"), nullptr);
             EXPECT_NE(p.FindButton("btnSeries58Track"), nullptr);
         }},
        {"kiosk", {{"KIOSK_MODE", "1"}, {"PAYOUT_BUTTON_DISABLED", "0"}}, 2, 2,
         [](TBottomPanelKORVA& p) {
             // The row also sets "PAYOUT_BUTTON_DISABLED" to "0", and the mode is still 1 where
             // the plain variant has 0, so kiosk mode overrides that parameter.
             EXPECT_EQ(p.GetPayoutMode(), 1) << "no cash-out in kiosk mode";
             EXPECT_EQ(p.GetWinCaption()->getCaption(), "MAX WIN");
             EXPECT_NE(p.FindButton("btnTicket"), nullptr);
             EXPECT_NE(p.GetKioskPanel(), nullptr);
             EXPECT_NE(p.GetTicketMinPriceLabel(), nullptr);
             EXPECT_FALSE(p.FindButton("btnCreditsVisibility")->IsActive());
             // This row does register a jackpot client with two enabled levels, so the 0 comes
             // from kiosk mode and not from a missing client.
             EXPECT_EQ(p.GetJackpotLevels(), 0) << "no jackpot in kiosk mode";
             EXPECT_EQ(p.FindButton("gold_frame"), nullptr);
         }},
        {"one jackpot level", {}, 4, 1,
         [](TBottomPanelKORVA& p) {
             ASSERT_NE(p.FindButton("gold_frame"), nullptr);
             EXPECT_EQ(p.FindButton("gold_frame")->getY(), 76);
             // Four levels are available but one is enabled: the enabled count decides how many
             // frames are built.
             EXPECT_EQ(p.FindButton("silver_frame"), nullptr);
             ASSERT_NE(p.GetGoldPot(), nullptr);
             EXPECT_EQ(p.GetSilverPot(), nullptr);
             EXPECT_EQ(p.GetJackpotMinBetLabel()->getY(), 60);
             EXPECT_NE(p.FindButton("btnJackpotHistory"), nullptr);
             EXPECT_NE(p.GetLuckyPicture(), nullptr);
             EXPECT_EQ(p.GetLogo(), nullptr) << "the frames stand where the logo would";
         }},
        {"two jackpot levels", {}, 4, 2,
         [](TBottomPanelKORVA& p) {
             EXPECT_EQ(p.FindButton("gold_frame")->getY(), 27);
             ASSERT_NE(p.FindButton("silver_frame"), nullptr);
             EXPECT_EQ(p.FindButton("silver_frame")->getY(), 120);
             EXPECT_NE(p.GetSilverPot(), nullptr);
             // The label keeps 16 pixels above the gold frame in both layouts: 76 - 16 = 60 with
             // one level, 27 - 16 = 11 with two.
             EXPECT_EQ(p.GetJackpotMinBetLabel()->getY(), 11);
             EXPECT_FALSE(p.FindButton("gold_selector")->isVisible());
             // Only pop-ups take the touches: none of them is up, so the board takes bets.
             for (gcn::Widget* taking : p.GetTouchTakingPanels())
                 EXPECT_FALSE(taking->isVisible()) << taking->getId();
         }},
        {"no long press", {{"AUTOREPEAT_ENABLED", "0"}}, 0, 0,
         [](TBottomPanelKORVA& p) { EXPECT_EQ(p.FindButton("btnRepeat")->mLongPressTime, 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // GoogleTest calls SetUp once per test, but the variants are chosen at construction, so
        // each row needs a fresh station and panel. The first pass tears down a fixture that has
        // no panel yet, and the last row is left to the framework's own TearDown.
        TearDown();
        SetUp();
        for (const auto& [key, value] : row.params)
            app->SetParam(key, value);
        // A fatal assertion inside LoadStation would just return from it. The wrapper ends this
        // test instead of building a panel on a half-loaded station.
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        if (row.jackpotAvailable > 0) {
            auto* jackpot = new TJackpotClient();
            jackpot->Register(app.get(), "JackpotClient1", nullptr);
            jackpot->SetLevels(row.jackpotAvailable, row.jackpotEnabled);
        }
        MakePanel();
        // An ASSERT that fails inside a check leaves that lambda only, so the remaining rows still
        // run.
        row.check(*panel);
    }
}

TEST_F(KorvaScreen, WithoutAParentNothingIsBuiltAndWithoutABoardThePanelStillRuns)
{
    LoadStation();
    // Capturing starts before the constructor, which prints the message. The inner scope below
    // ends before the output is read, so whatever the destructor prints is captured as well.
    testing::internal::CaptureStdout();
    {
        TBottomPanelKORVA orphan(nullptr, 0, 0, 1920, 1080);
        EXPECT_EQ(orphan.FindButton("btnLock"), nullptr);
        EXPECT_EQ(orphan.GetCreditSelect(), nullptr);
        orphan.RunFrameLogic();
        orphan.OnBetsOpen();
        // The winning number itself travels in the pointer argument: 17 is cast to void* and read
        // back as an integer, so no memory stands behind it.
        orphan.OnWinsCalculated("SACalculateWinsExecute", reinterpret_cast<void*>(intptr_t{17}));
        orphan.SetCaptions();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t at = out.find("I need a parent!\n");
    // This has to be a fatal check, since substr with npos below would throw.
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find("I need a parent!", at + 1), std::string::npos) << "once";
    // Output from before the message is accepted, because the comparison starts where the message
    // was found.
    EXPECT_EQ(out.substr(at), "I need a parent!\n") << "and nothing after it";
}

TEST_F(KorvaScreen, ARefusedBoardLeavesThePanelRunningWithoutOne)
{
    // No game core: the board module cannot load.
    MakePanel();
    EXPECT_EQ(panel->GetBoardPanel(), nullptr);
    ASSERT_NE(panel->FindButton("btnRepeat"), nullptr) << "the board's buttons stay on the panel";
    EXPECT_EQ(panel->FindButton("btnRepeat")->getParent(), panel.get());
    panel->RunFrameLogic();
    // "btnChip1" comes twice because its two presses take different paths: the first selects the
    // eraser, the second tries to clear. There is nothing to compare afterwards; the test passes
    // when each call returns without a board.
    for (const char* id : {"btnChip1", "btnChip1", "btnTrack", "btnRepeat", "btnPay", "btnStart", "btnChip"})
        Press(id);
    panel->OnBetsOpen();
    panel->OnBetsClosed();
    panel->OnWinsCalculated("SACalculateWinsExecute", reinterpret_cast<void*>(intptr_t{3}));
    panel->RunFrameLogic();
}

TEST_F(KorvaScreen, TheChipKeyCyclesThroughTheChipsAndAnyButtonEndsTheEraser)
{
    LoadStation();
    MakePanel();
    Playing(100000);
    // The panel starts on chip 1, so the first press gives 2. After 5 comes the eraser, 0, and the
    // press after it gives 2, not 1: any button first swaps the eraser for chip 1, and the chip
    // key then moves one further.
    const int expected[] = {2, 3, 4, 5, 0, 2, 3};
    for (int index : expected) {
        Press("btnChip");
        EXPECT_EQ(panel->GetSelectedChip(), index);
        // The panel's index and the client's chip value must move together, as the client places
        // bets with its own value.
        EXPECT_EQ(client->GetChipValue(), Chip(index)) << index;
    }
    Press("btnChip1");
    EXPECT_EQ(panel->GetSelectedChip(), 0);
    Press("btnUndo");
    EXPECT_EQ(panel->GetSelectedChip(), 1) << "the eraser gives way to the first value chip";
    EXPECT_EQ(client->GetChipValue(), Chip(1));
    // A second press of a value chip with the cursor on a number places that chip there.
    CursorOn(17);
    // Chip 1 is selected at this point, so this press changes the chip and bets nothing.
    Press("btnChip3");
    EXPECT_EQ(client->GetBetCredit(), 0) << "the first press only picks the chip";
    Press("btnChip3");
    EXPECT_EQ(client->GetBetCredit(), Chip(2));
}

// The value chips carry their stake's values, the eraser none: the player sees what a press bets.
TEST_F(KorvaScreen, TheChipButtonsShowTheirValues)
{
    LoadStation();
    MakePanel();
    Playing(100000);
    ASSERT_NE(panel->GetChipButton(0), nullptr);
    EXPECT_EQ(panel->GetChipButton(0)->getCaption(), "");
    std::map<std::string, int64_t> seen;   // caption -> value: each value its own caption
    for (int i = 1; i < 6; ++i) {
        SCOPED_TRACE(i);
        const int64_t value = Chip(i);
        // Only the eraser may have the value 0; a value chip with 0 would clear instead of bet.
        ASSERT_NE(value, 0);
        const std::string caption = panel->GetChipButton(i)->getCaption();
        // This value is captioned with a word, so it skips the digit and uniqueness checks below.
        if (value == 33333) {
            EXPECT_EQ(caption, "max");
            continue;
        }
        ASSERT_FALSE(caption.empty());
        EXPECT_NE(caption.find_first_of("0123456789"), std::string::npos) << caption;
        // emplace does not overwrite an existing caption but returns the entry already there. Two
        // chips of equal value may therefore share a caption, while two different values under one
        // caption fail.
        const auto [at, added] = seen.emplace(caption, value);
        EXPECT_TRUE(added || at->second == value) << caption << " shows " << at->second << " and " << value;
    }
}

TEST_F(KorvaScreen, TheEraserClearsTheCellThenEverything)
{
    app->SetParam("DISABLE_CLEAR_ALL_AFTER_BLOW", "0");   // clearing all is not tied to the master's phase
    LoadStation();
    MakePanel();
    Playing(100000);
    ASSERT_EQ(Chip(0), 0) << "the test stake's eraser";
    // "btnChip2" is the chip in use: each press places it under the cursor.
    CursorOn(17);
    Press("btnChip2");
    CursorOn(20);
    Press("btnChip2");
    ASSERT_EQ(client->GetBetCredit(), 2 * Chip(1));
    TStyleRadioButton* eraser = panel->FindRadio("btnChip1");
    // The cursor returns to 17 so that the eraser has a bet under it. Of the two equal bets, the
    // one on 20 must survive the first clearing.
    CursorOn(17);
    Press("btnChip1");
    EXPECT_EQ(client->GetChipValue(), 0) << "the first press makes the eraser the chip";
    EXPECT_EQ(client->GetBetCredit(), 2 * Chip(1));
    Press("btnChip1");
    EXPECT_EQ(client->GetBetCredit(), Chip(1)) << "the cell under the cursor";
    // One cell cleared is result 0 of the caption rule, which announces what the next press will
    // do.
    EXPECT_EQ(eraser->getCaption(), "Clear All");
    EXPECT_EQ(panel->GetScratchCaption(), "Clear All");
    // The cell under the cursor is already empty, so this press reaches the bet on 20 by clearing
    // the whole table.
    Press("btnChip1");
    EXPECT_EQ(client->GetBetCredit(), 0) << "then every bet";
    EXPECT_EQ(eraser->getCaption(), "Clear");
    EXPECT_EQ(eraser->getFont(), panel->GetFont(8));
}

TEST_F(KorvaScreen, AnEraserRefusedToClearAllSaysDenied)
{
    LoadStation();   // clearing all only while the master is in its betting phases: no master here
    MakePanel();
    Playing(100000);
    CursorOn(17);
    Press("btnChip2");
    CursorOn(20);
    Press("btnChip2");
    CursorOn(17);
    Press("btnChip1");
    Press("btnChip1");
    ASSERT_EQ(panel->FindRadio("btnChip1")->getCaption(), "Clear All");
    // Same third press as in the test above, but without the parameter change. The clear is
    // refused with a bet still on the table, which the caption rule turns into message 1719.
    Press("btnChip1");
    EXPECT_EQ(client->GetBetCredit(), Chip(1)) << "refused: the other bet stays";
    EXPECT_EQ(panel->FindRadio("btnChip1")->getCaption(), "Denied");
}

TEST_F(KorvaScreen, ALockedStationTakesNoPress)
{
    LoadStation();
    MakePanel();
    Playing(100000);
    // A lock level other than 0 stops a press at the gate. Unlocking the same level below and
    // repeating "btnChip4" shows that the lock alone held it back.
    client->GetLocks().LockLevel(5);
    Press("btnChip4");
    Press("btnChip");
    EXPECT_EQ(panel->GetSelectedChip(), 1);
    client->GetLocks().UnlockLevel(5);
    Press("btnChip4");
    EXPECT_EQ(panel->GetSelectedChip(), 3);
}

TEST_F(KorvaScreen, TheRoundChangesWhatThePanelShows)
{
    // Set before LoadStation and MakePanel, so that the start button is in use for the rest of the
    // test.
    app->SetParam("START_BUTTON_DISABLED", "0");
    LoadStation();
    MakePanel();
    Playing(100000);
    TStyleButton2* start = panel->FindButton("btnStart");
    ASSERT_NE(start, nullptr);

    // Moves the clock off 0 first, because a stamp of 0 is what the panel holds when bets are
    // closed; the two states could not be told apart otherwise.
    clock.Advance(1000);
    panel->OnBetsOpen();
    EXPECT_EQ(panel->GetBetsOpenStamp(), MyUtils::GetTicks());
    Press("btnChip1");   // the eraser when bets close gives way to the first value chip
    panel->OnBetsClosed();
    EXPECT_EQ(panel->GetBetsOpenStamp(), 0u);
    EXPECT_FALSE(start->isVisible());
    EXPECT_EQ(panel->GetSelectedChip(), 1);

    panel->OnWinsCalculated("SACalculateWinsExecute", reinterpret_cast<void*>(intptr_t{17}));
    // State 2 is the lit winning number and 0 is off. Both small views are updated, although just
    // one of them is visible, so a later view switch shows the right light.
    EXPECT_EQ(panel->GetMiniTrack()->GetLight(17)->GetState(), 2);
    EXPECT_EQ(panel->GetMiniTable()->GetLight(17)->GetState(), 2);
    EXPECT_EQ(panel->GetLastWinPicture()->GetIndex(), 17);
    EXPECT_TRUE(panel->GetLastWinLabel()->isVisible());
    panel->OnWinsCalculated("SACalculateWinsExecute", reinterpret_cast<void*>(intptr_t{38}));
    // Valid numbers end at 37, the 00 of the double-zero wheel. A result outside the range leaves
    // the previous picture in place.
    EXPECT_EQ(panel->GetLastWinPicture()->GetIndex(), 17) << "38 is no number";

    // The next bets open: the lights go out; 7000 ms later the win information goes and the start
    // button comes back.
    panel->OnBetsOpen();
    EXPECT_EQ(panel->GetMiniTrack()->GetLight(17)->GetState(), 0);
    clock.Advance(6999);
    // Advancing the clock does not deliver anything by itself; the delayed action runs when the
    // queues are worked off. At 6999 ms it is not due, and the 2 ms below bring the total to 7001.
    RunQueues();
    EXPECT_TRUE(panel->GetLastWinLabel()->isVisible());
    clock.Advance(2);
    RunQueues();
    EXPECT_FALSE(panel->GetLastWinLabel()->isVisible());
    EXPECT_EQ(panel->GetLastWinPicture()->GetIndex(), -1);
    EXPECT_TRUE(start->isVisible());

    // The view switch: to the racetrack the wide bets and laterals, back the presets.
    panel->OnTableTrackToggle("OnTableTrackToggle", reinterpret_cast<void*>(intptr_t{2}));
    // The argument names the view being switched to, 2 for the racetrack and 1 for the table. A
    // switch is two events, the toggle and then the finish, and the checks follow the second.
    panel->OnTableTrackFinish("OnTableTrackFinish", reinterpret_cast<void*>(intptr_t{2}));
    EXPECT_TRUE(panel->FindRadio("btnWideBet4")->isVisible());
    EXPECT_TRUE(panel->FindButton("btnAdditionalRedLeft")->isVisible());
    EXPECT_FALSE(panel->FindButton("btnZerroGame")->isVisible());
    // The small view shows the layout that the large one does not: the mini table beside the
    // racetrack, the mini track beside the table.
    EXPECT_FALSE(panel->GetMiniTrack()->isVisible());
    EXPECT_TRUE(panel->GetMiniTable()->isVisible());
    EXPECT_EQ(panel->GetLastWinLabel()->getY(), 215);
    panel->OnTableTrackToggle("OnTableTrackToggle", reinterpret_cast<void*>(intptr_t{1}));
    panel->OnTableTrackFinish("OnTableTrackFinish", reinterpret_cast<void*>(intptr_t{1}));
    EXPECT_FALSE(panel->FindRadio("btnWideBet4")->isVisible());
    EXPECT_FALSE(panel->FindButton("btnAdditionalRedLeft")->isVisible());
    EXPECT_TRUE(panel->FindButton("btnZerroGame")->isVisible());
    EXPECT_TRUE(panel->GetMiniTrack()->isVisible());
    EXPECT_EQ(panel->GetLastWinLabel()->getY(), 126);
}

TEST_F(KorvaScreen, InKioskModeTheStartButtonIsLeftAloneAndTheWinMeterShowsTheLargestWin)
{
    app->SetParam("KIOSK_MODE", "1");
    LoadStation();
    MakePanel();
    Playing(0);
    TStyleButton2* start = panel->FindButton("btnStart");
    // The button is made visible by hand because closing the bets hides it outside kiosk mode;
    // staying visible is what proves that the panel left it alone.
    start->setVisible(true);
    panel->OnBetsClosed();
    EXPECT_TRUE(start->isVisible());
    panel->OnBetsOpen();
    CursorOn(17);
    // The bet goes directly through the client, so the win meter is tested independently of the
    // chip buttons.
    client->PlaceBet(client->GetCursorX(), client->GetCursorY());
    panel->RunFrameLogic();
    EXPECT_EQ(panel->GetWinMeter()->GetValue(), client->ToVirtualCredits(client->GetMaxPossibleWin()));
    EXPECT_EQ(panel->GetStatusLabel()->getCaption(), "Please put some bets and then select CREATE TICKET.");
}

TEST_F(KorvaScreen, EachFrameBringsTheMetersUpAndShowsTheLostMaster)
{
    LoadStation();
    MakePanel();
    Playing(12345);
    panel->RunFrameLogic();
    EXPECT_EQ(panel->GetCreditMeter()->GetValue(), client->ToVirtualCredits(12345));
    EXPECT_EQ(panel->GetBetMeter()->GetValue(), 0);
    // No master link: the critical box every frame.
    ASSERT_NE(panel->GetMessageBox(), nullptr);
    EXPECT_TRUE(panel->GetMessageBox()->isVisible());
    // The last bet stays on the meter once the table is empty.
    CursorOn(17);
    Press("btnChip2");
    // "btnChip2" is already the selected chip, so both presses place a bet rather than one of them
    // picking the chip.
    Press("btnChip2");
    panel->RunFrameLogic();
    const int64_t bet = client->GetBetCredit();
    ASSERT_GT(bet, 0);
    EXPECT_EQ(panel->GetBetMeter()->GetValue(), client->ToVirtualCredits(bet));
    // Both the table and the ledger are emptied, so the bet credit drops to 0 and the meter can
    // only be showing the remembered bet.
    bets->ClearBets();
    ledger->ClearTableBets();
    panel->RunFrameLogic();
    EXPECT_EQ(panel->GetLastBetCredit(), bet);
    EXPECT_EQ(panel->GetBetMeter()->GetValue(), client->ToVirtualCredits(bet));
    // Bets given back (their round was not played) leave no bet to show.
    app->PostAction("ClientBetsGivenBack", reinterpret_cast<void*>(intptr_t{bet}), wsfwk_sdl2::AHT_ANY);
    // The posted action waits in the queue until this call, and the meter follows with the next
    // frame.
    RunQueues();
    panel->RunFrameLogic();
    EXPECT_EQ(panel->GetLastBetCredit(), 0);
    EXPECT_EQ(panel->GetBetMeter()->GetValue(), 0);
    // A hidden panel does nothing per frame.
    panel->SetPanelVisible(false);
    // The credits change to 777 while the panel is hidden; a meter still at 12345 proves that the
    // frame was skipped.
    ledger->SetCredits(credit::CreditArray::Of(777, 0, 0));
    panel->RunFrameLogic();
    EXPECT_EQ(panel->GetCreditMeter()->GetValue(), client->ToVirtualCredits(12345));
}

// The displays' digits need the renderer: here what they are given (the widget's rolling is its own).
TEST_F(KorvaScreen, ThePotsShowTheJackpotClientsPotsToTheCent)
{
    // The denominator is a parameter string and the numerator keeps its default of 1. In the last
    // row 1000 cents become 500, and 3 cents become 1.5, shown as 1 because the fraction cuts.
    struct Row {
        const char* denominator;
        int64_t gold, silver;       // cents from the master
        int64_t shownGold, shownSilver;
    } rows[] = {
        {"1", 1234, 500000, 1234, 500000},   // 12.34 shows 12.34
        {"0", 1234, 99, 1234, 99},           // a denominator of 0 counts as 1/1
        {"2", 1000, 3, 500, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.denominator);
        TearDown();
        SetUp();
        app->SetParam("JACKPOT_POT_DENOMI_IMENOVALEC", row.denominator);
        app->SetParam("J_DISPLAY_SHOW_CURRENCY_SIGN", "1");
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        auto* jackpot = new TJackpotClient();
        jackpot->Register(app.get(), "JackpotClient1", nullptr);
        jackpot->SetLevels(4, 2);
        // The test keeps its own shared pointer so that it can change the pots after handing the
        // view over.
        auto master = std::make_shared<FakeMasterView>();
        jackpot->SetMasterView(master);
        master->pots[0] = row.gold;
        master->pots[1] = row.silver;
        // Called by hand in place of the timer: this is the step in which the client takes the
        // pots from the view. It comes before MakePanel, so the panel finds the values when it is
        // built.
        jackpot->OnGetUpdateLuckyNumberTimer();
        MakePanel();
        Playing(0);   // a credit is a cent
        ASSERT_NE(panel->GetGoldPot(), nullptr);
        ASSERT_NE(panel->GetSilverPot(), nullptr);
        EXPECT_EQ(panel->PotTarget(0), row.shownGold);
        EXPECT_EQ(panel->PotTarget(1), row.shownSilver);
        master->pots[1] = -1;   // not known: shown as nothing won
        jackpot->OnGetUpdateLuckyNumberTimer();
        panel->RunFrameLogic();
        // Both 0 and -1 are accepted for an unknown pot; what matters is that the earlier silver
        // amount is gone.
        EXPECT_LE(panel->PotTarget(1), 0);
    }
}

TEST_F(KorvaScreen, CaptionsFollowTheLanguageAndTheSharedDefaults)
{
    LoadStation();
    MakePanel();
    EXPECT_EQ(panel->FindButton("btnTrack", 1)->GetCaption(), "TABLE");
    EXPECT_EQ(panel->FindButton("btnTrack", 1)->GetRequestedCaptionLine2(), "LAYOUT");
    EXPECT_EQ(panel->FindButton("btnSeries58")->GetCaption(), "SERIE");
    EXPECT_EQ(panel->FindButton("btnZerroGame")->GetCaption(), "ZERO");
    // Short captions are padded with spaces to 10 bytes: "PAINT" has 5 letters and gets 5 spaces.
    EXPECT_EQ(panel->FindRadio("btnBetMode")->getCaption(), "PAINT     ");
    EXPECT_EQ(panel->FindRadio("btnBetMode")->mCaptionLine2, "DRAG&DROP");
    EXPECT_EQ(panel->GetCreditCaption()->getCaption(), panel->IsShowInCredits() ? "CREDIT" : "EUR");
    // The panel does not read the texts again by itself; the new ones show after SetCaptions,
    // which also puts this one in capitals.
    texts->texts[1707] = "Malen und Ziehen";
    texts->texts[1013] = "Einsatz";
    panel->SetCaptions();
    EXPECT_EQ(panel->FindRadio("btnBetMode")->getCaption(), "MALEN UND ZIEHEN") << "10 bytes or more: no padding";
    EXPECT_EQ(panel->FindButton("btnUndo")->GetCaption(), "UNDO");
    EXPECT_EQ(panel->FindButton("btnUndo")->GetRequestedCaptionLine2(), "");
}

} // namespace
} // namespace korvatest
