// The QUENDO bottom panel's construction on the game core and the test database (no window): the
// log lines of a normal build, of a refused board module and of a camera that does not open; the
// table, bet and special-bet buttons of both wheels; the denomination label and the touch it passes
// on; the payout pop-up's place; the mini racetrack of both wheels; the jackpot display by
// "JACKPOT_ENABLE"; the message-box font rule; and the panel's rules case by case.
#include "QuendoStation.h"

#include "game/master/TRNGManager.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/credit/CreditArray.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/comp/TMessageBox.h"
#include "screen/widgets/TStyleLights2.h"

#include <algorithm>
#include "gui/comp/TStyleOdoValueLabel.h"

#include <cmath>
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/comp/TStyleTimeBar.h"
#include "layouts/quendo/TStatisticsFrame_QUENDO.h"
#include "screen/widgets/TStyleNumberBar2.h"
#include "gui/comp/TStyleGlyphLabel.h"
#include "gui/comp/TStyleStateButton.h"
#include "gui/gcn/TGui.h"
#include "layouts/quendo/QuendoRules.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TJackpotFrame.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/widgets/TStyleLights2.h"

#include <guichan/actionevent.hpp>

#include <string>
#include <vector>

namespace quendotest {
namespace {

// ---- the rules ---------------------------------------------------------------------------------------------

TEST(QuendoRules, CaptionsAreCutBeforeTheFirstBlankAfterTheCaseChange)
{
    EXPECT_EQ(quendo::FirstWord("Repeat Add", false), "repeat");
    EXPECT_EQ(quendo::FirstWord("Cash Out", true), "CASH");
    EXPECT_EQ(quendo::FirstWord("Double", true), "DOUBLE") << "a text without a blank is used whole";
    EXPECT_EQ(quendo::FirstWord("", false), "");
}

TEST(QuendoRules, DenominationAndLimitTextsKeepTheCurrencyAsWritten)
{
    EXPECT_EQ(quendo::DenominationText("0,01", "EuR"), "1 credit = 0,01 EuR ");
    EXPECT_EQ(quendo::LimitText("Min Bet", "1,00", "EuR"), "MIN BET: 1,00 EuR");
}

TEST(QuendoRules, TheMessageBoxFontSizeFallsBackOutsideFiveToHundred)
{
    struct Row {
        const char* stored;
        int size;
        bool fallback;
    } rows[] = {{"16", 16, false}, {"5", 5, false},  {"100", 100, false}, {"4", 16, true},
                {"101", 16, true}, {"0", 16, true},  {"-3", 16, true},    {"abc", 16, true},
                {"", 16, true},    {"20px", 16, true}};
    for (const Row& row : rows) {
        bool fallback = false;
        EXPECT_EQ(quendo::MessageBoxFontSize(row.stored, 16, &fallback), row.size) << row.stored;
        EXPECT_EQ(fallback, row.fallback) << row.stored;
    }
}

TEST(QuendoRules, SeparatorsFollowTheDecimalSignAndTheCurrencyItsPlace)
{
    EXPECT_EQ(quendo::PotSeparators(",", "dot", "comma").decimal, "comma");
    EXPECT_EQ(quendo::PotSeparators(",", "dot", "comma").group, "dot");
    EXPECT_EQ(quendo::PotSeparators(".", "dot", "comma").decimal, "dot");
    EXPECT_EQ(quendo::PotSeparators(".", "dot", "comma").group, "comma");
    EXPECT_EQ(quendo::CurrencyPlaceOf(0), quendo::CurrencyPlace::Prefix);
    EXPECT_EQ(quendo::CurrencyPlaceOf(1), quendo::CurrencyPlace::Suffix);
    EXPECT_EQ(quendo::CurrencyPlaceOf(2), quendo::CurrencyPlace::None);
    EXPECT_EQ(quendo::CurrencyPlaceOf(-1), quendo::CurrencyPlace::None);
}

TEST(QuendoRules, TheLoggedCameraAddressHidesItsUserAndPassword)
{
    struct Row {
        const char* address;
        const char* logged;
    } rows[] = {
        {"rtsp://admin:secret@10.0.0.5:554/live", "rtsp://***@10.0.0.5:554/live"},
        {"http://viewer@cam.local/stream?x=1", "http://***@cam.local/stream?x=1"},
        {"rtsp://10.0.0.5/live", "rtsp://10.0.0.5/live"},
        {"/video/wheel.ts", "/video/wheel.ts"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TBottomPanelQUENDO::LoggedVideoAddress(row.address), row.logged) << row.address;
}

TEST(QuendoRules, MiniTrackNamesAndFolders)
{
    EXPECT_EQ(quendo::MiniTrackName(0), "00");
    EXPECT_EQ(quendo::MiniTrackName(9), "09");
    EXPECT_EQ(quendo::MiniTrackName(37), "37");
    EXPECT_EQ(quendo::MiniTrackPicture(false, "Normal", 5), "/MiniTrack/0//Normal/05.png");
    EXPECT_EQ(quendo::MiniTrackPicture(true, "Win", 37), "/MiniTrack/00//Win/37.png");
}

TEST(QuendoRules, ChipCaptionsDecimalsAndTheLateralWidth)
{
    struct ChipRow {
        int64_t value;
        int index;
        const char* caption;
    } chips[] = {{33333, 0, "max"}, {33333, 3, "max"}, {0, 0, ""}, {0, 4, "X"}, {25, 2, "25"}, {1, 1, "1"}};
    for (const ChipRow& row : chips)
        EXPECT_EQ(quendo::ChipCaption(row.value, row.index), row.caption) << row.value << " at " << row.index;
    // Cents of one credit: 0.01 -> 1 cent, 0.02, 0.05, 0.10, 1.00.
    struct DecimalsRow {
        int64_t cents;
        int decimals;
    } decimals[] = {{0, 2}, {1, 2}, {2, 1}, {5, 1}, {10, 1}, {100, 1}};
    for (const DecimalsRow& row : decimals)
        EXPECT_EQ(quendo::OdometerDecimals(row.cents), row.decimals) << row.cents;
    struct WidthRow {
        int64_t stored, used;
        bool clamped;
    } widths[] = {{4, 4, false}, {0, 0, false}, {10, 10, false}, {11, 10, true}, {-1, 0, true}, {99, 10, true}};
    for (const WidthRow& row : widths) {
        bool clamped = false;
        EXPECT_EQ(quendo::LateralWidth(row.stored, &clamped), row.used) << row.stored;
        EXPECT_EQ(clamped, row.clamped) << row.stored;
    }
}

TEST(QuendoRules, TheEraserCaptionFollowsTheClearResult)
{
    struct Row {
        int result;
        int64_t bets;
        int32_t message;
        bool second;
    } rows[] = {{0, 5, 1718, false}, {1, 0, 695, true}, {-1, 20, 1719, false}, {-1, 0, 695, false}, {2, 0, 695, false}};
    for (const Row& row : rows) {
        const quendo::EraserCaption caption = quendo::EraserCaptionFor(row.result, row.bets);
        EXPECT_EQ(caption.message, row.message) << row.result << " " << row.bets;
        EXPECT_EQ(caption.pressSecondChip, row.second) << row.result;
    }
}

TEST(QuendoRules, OneCashOutRuleForTheButtonAndEveryPress)
{
    quendo::CashOutFacts ok;
    ok.cashOut = 100;
    ok.payoutPossible = true;
    EXPECT_TRUE(quendo::CashOutAllowed(ok));
    ok.mode = 2;
    EXPECT_TRUE(quendo::CashOutAllowed(ok)) << "without confirmation";
    struct Row {
        const char* what;
        void (*spoil)(quendo::CashOutFacts&);
    } rows[] = {
        {"nothing to pay", [](quendo::CashOutFacts& f) { f.cashOut = 0; }},
        {"a lock", [](quendo::CashOutFacts& f) { f.lockLevel = 3; }},
        {"a bet on the table", [](quendo::CashOutFacts& f) { f.betCredit = 5; }},
        {"a win not yet taken", [](quendo::CashOutFacts& f) { f.wonCredit = 5; }},
        {"no payout possible", [](quendo::CashOutFacts& f) { f.payoutPossible = false; }},
        {"the button switched off", [](quendo::CashOutFacts& f) { f.mode = 1; }},
    };
    for (const Row& row : rows) {
        quendo::CashOutFacts facts;
        facts.cashOut = 100;
        facts.payoutPossible = true;
        row.spoil(facts);
        EXPECT_FALSE(quendo::CashOutAllowed(facts)) << row.what;
    }
}

TEST(QuendoRules, PotsAreCutToWholeCreditsInIntegerCents)
{
    struct Row {
        int64_t pot, credit, numerator, denominator, shown;
    } rows[] = {
        {250000, 1, 1, 1, 250000},   // 2500.00 stays 2500.00
        {250001, 2, 1, 1, 250000},   // a credit of 0.02: the odd cent is no whole credit
        {250099, 100, 1, 1, 250000}, // a credit of 1.00
        {250000, 1, 1, 2, 125000},   // half the pot
        {250000, 1, 0, 0, 250000},   // a fraction of 0 counts as 1/1
        {250000, 1, -3, 4, 250000},
        {0, 1, 1, 1, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(quendo::PotTarget(row.pot, row.credit, row.numerator, row.denominator), row.shown)
            << row.pot << " " << row.credit << " " << row.numerator << "/" << row.denominator;
}

// ---- the panel ---------------------------------------------------------------------------------------------

class QuendoConstruction : public QuendoStation {
protected:
    // The panel's log lines that end a group, in their order.
    std::vector<std::string> GroupLines() const
    {
        std::vector<std::string> lines;
        for (const auto& [level, text] : log.Lines())
            if (text.size() > 3 && text.compare(text.size() - 3, 3, "OK!") == 0)
                lines.push_back(text);
        return lines;
    }
    // A setting of the test's own (cache only), changed in place once made.
    void Set(const char* key, const char* value)
    {
        if (wsfwk_sdl2::TAppParam* p = app->GetParam(key, 1))
            p->SetValue(value);
        else
            app->SetParam(key, value);
    }
    static std::vector<int> Rect(const gcn::Widget& w) { return {w.getX(), w.getY(), w.getWidth(), w.getHeight()}; }
};

TEST_F(QuendoConstruction, ANormalBuildLogsEveryGroupInOrder)
{
    LoadStation();
    MakePanel();
    EXPECT_EQ(GroupLines(), (std::vector<std::string>{"BottomPanel start OK!", "PlayerPayout OK!", "BoardGraphics OK!",
                                                      "BoardPanel OK!", "BoardSquareButtons OK!", "Min/max label OK!",
                                                      "MiniTrackLights OK!", "RNGButtons OK!", "Jackpot OK!",
                                                      "BtnChips OK!", "Main Buttons OK!", "Credit values OK!",
                                                      "Registration/Malfunction/Bill/Ticket/Coin labels OK!",
                                                      "WinNumbers OK!", "Statistics OK!", "BottomPanel Init OK!"}))
        << "no camera address: no video line; JACKPOT_ENABLE 0: no cyphers line";
    ASSERT_NE(panel->GetBoardPanel(), nullptr);
    EXPECT_EQ(Rect(*panel->GetBoardPanel()), (std::vector<int>{0, 370, 1920, 580}));
    EXPECT_TRUE(panel->GetBoardPanel()->isVisible());
    EXPECT_EQ(panel->GetTrackGamesCheval(), 0) << "plain chips on the racetrack whatever the parameter holds";
    ASSERT_NE(app->GetParam("TRACK_GAMES_PLAIN_CHEVAL", 15), nullptr);
    EXPECT_EQ(app->GetParam("TRACK_GAMES_PLAIN_CHEVAL", 15)->AsInt(-1), 1) << "registered with its default";
    for (const char* key : {"FONT_SZ_CHIP", "JACKPOT_MASTER_AUDIO_DELAY", "LOCK_BUTTON_DISABLED",
                            "PAYOUT_BUTTON_DISABLED", "START_BUTTON_DISABLED", "JACKPOT_ENABLE"})
        EXPECT_NE(app->GetParam(key, 15), nullptr) << key;
    EXPECT_NE(panel->GetFontApp11(), nullptr);
    EXPECT_EQ(panel->GetMessageBoxFontSize(), 16);
}

TEST_F(QuendoConstruction, ARefusedBoardModuleStopsTheBuildSilently)
{
    LoadStation();
    MakePanel(false);   // no GUI: the board module's load fails
    EXPECT_EQ(GroupLines(), (std::vector<std::string>{"BottomPanel start OK!", "PlayerPayout OK!"}));
    EXPECT_EQ(panel->GetBoardPanel(), nullptr);
    EXPECT_TRUE(panel->GetButtons().empty()) << "no widget after the refused module";
    EXPECT_EQ(panel->GetWheelVideo(), nullptr);
    EXPECT_NE(panel->GetPayout(), nullptr) << "what came before stays";
}

TEST_F(QuendoConstruction, ACameraThatDoesNotOpenLeavesTheVideoHiddenAndUnannounced)
{
    LoadStation();
    app->SetParam("JACKPOT_ENABLE", "0");
    MakePanel();
    ASSERT_NE(panel->GetWheelVideo(), nullptr);
    EXPECT_FALSE(panel->GetWheelVideo()->isVisible());
    EXPECT_EQ(log.Count("VideoPanel OK and showing!"), 0);
    EXPECT_EQ(log.Count("Loading video from: "), 1);
    ASSERT_NE(panel->GetCameraFrame(), nullptr);
    EXPECT_EQ(Rect(*panel->GetCameraFrame()), (std::vector<int>{697, 0, 520, 191}));
    EXPECT_FALSE(panel->GetCameraFrame()->IsActive());
}

TEST_F(QuendoConstruction, TheBetButtonsOfBothWheels)
{
    for (bool dz : {false, true}) {
        SCOPED_TRACE(dz ? "double zero" : "single zero");
        Set("IS_DOUBLE_ZERO", dz ? "1" : "0");
        if (!dz)
            LoadStation();
        ResetPanel();
        MakePanel();
        if (dz) {
            ASSERT_NE(panel->GetOrphans1Button(), nullptr);
            EXPECT_EQ(panel->GetZeroGameButton(), panel->GetSeries58Button()) << "one button, two members";
            EXPECT_EQ(panel->GetSeries58Button()->getCaption(), "zero");
            EXPECT_EQ(panel->FindButton("btnBigSeries")->getCaption(), "double");
            EXPECT_EQ(Rect(*panel->GetOrphans1Button()), (std::vector<int>{1530, 977, 111, 50}));
        } else {
            EXPECT_EQ(panel->GetOrphans1Button(), nullptr);
            ASSERT_NE(panel->GetZeroGameButton(), nullptr);
            EXPECT_NE(panel->GetZeroGameButton(), panel->GetSeries58Button());
            EXPECT_EQ(Rect(*panel->GetZeroGameButton()), (std::vector<int>{1530, 977, 111, 50}));
        }
        // The two sets on the board panel: the table view's shown, the racetrack view's twins hidden.
        struct Row {
            const char* id;
            int nth;
            int x, y;
            int tag;
        } rows[] = {{"btnRepeat", 0, 167, 834, 0}, {"btnUndo", 0, 1642, 834, 0}, {"btnDoubleUp", 0, 1642, 382, 0},
                    {"btnRepeat", 1, 511, 662, 1}, {"btnUndo", 1, 1297, 662, 1}, {"btnDoubleUp", 1, 1297, 550, 1},
                    {"btnTrack", 0, 168, 382, 0},  {"btnTrack", 1, 511, 550, 1}};
        for (const Row& row : rows) {
            TStyleButton2* b = panel->FindButton(row.id, row.nth);
            ASSERT_NE(b, nullptr) << row.id << row.nth;
            EXPECT_EQ(b->getParent(), panel->GetBoardPanel()) << row.id;
            EXPECT_EQ(Rect(*b), (std::vector<int>{row.x, row.y - 370, 111, 111})) << row.id << row.nth;
            EXPECT_EQ(b->GetViewTag(), row.tag) << row.id;
            EXPECT_EQ(b->isVisible(), row.tag == 0) << row.id;
            EXPECT_TRUE(b->mClickSound.empty()) << row.id;
        }
        EXPECT_EQ(panel->FindButton("btnRepeat")->getCaption(), "repeat");
        EXPECT_EQ(panel->FindButton("btnDoubleUp")->getCaption(), "DOUBLE");
        EXPECT_EQ(panel->FindButton("btnTrack", 1)->getCaption(), "table");
        ASSERT_NE(panel->FindButton("btnPay"), nullptr);
        EXPECT_EQ(panel->FindButton("btnPay")->getCaption(), "CASH");
        EXPECT_EQ(panel->FindButton("btnPay")->mClickSound, "button_press.wav");
    }
}

TEST_F(QuendoConstruction, TheDenominationLabelAndThePayoutPopUp)
{
    app->SetParam("BILL_CURRENCY", "EuR");
    LoadStation();
    MakePanel();
    TStyleGlyphLabel* label = panel->GetDenominationLabel();
    ASSERT_NE(label, nullptr);
    const std::string text = label->GetText();
    EXPECT_EQ(text.rfind("1 credit = ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 5), " EuR ") << "the currency keeps its case and one blank follows";
    // A touch on the label reaches the denomination button beneath it.
    gcn::TGui finder;
    finder.setTop(&top);
    EXPECT_EQ(finder.getMouseReceiverAt(1400, 170), panel->FindButton("btnDenomi"));
    finder.setTop(nullptr);

    ASSERT_NE(panel->GetPayout(), nullptr);
    EXPECT_EQ(Rect(*panel->GetPayout()), (std::vector<int>{720, 140, 480, 800}));
    EXPECT_EQ(panel->GetPayout()->getParent(), &top) << "on the panel's parent";
    EXPECT_FALSE(panel->GetPayout()->isVisible());
}

TEST_F(QuendoConstruction, TheMiniRacetrackOfEachWheel)
{
    LoadStation();
    for (bool dz : {false, true}) {
        SCOPED_TRACE(dz ? "double zero" : "single zero");
        Set("IS_DOUBLE_ZERO", dz ? "1" : "0");
        ResetPanel();
        MakePanel();
        TStyleLights2* lights = panel->GetMiniTrack();
        ASSERT_NE(lights, nullptr);
        EXPECT_EQ(Rect(*lights), (std::vector<int>{699, 3, 187, 187}));
        EXPECT_NE(lights->GetLight(36), nullptr);
        EXPECT_EQ(lights->GetLight(37) != nullptr, dz) << "00 only on the double-zero wheel";
        EXPECT_FALSE(panel->GetWheelChoiceButton()->isVisible()) << "one wheel: no choice";
    }
}

struct JackpotRow {
    const char* enable;
    bool display;
    bool heading;
};

class QuendoJackpot : public QuendoConstruction, public ::testing::WithParamInterface<JackpotRow> {};

TEST_P(QuendoJackpot, TheDisplayFollowsItsSwitch)
{
    const JackpotRow row = GetParam();
    LoadStation();
    // The panel reads the switch from the global settings (the test binary's own database).
    wsfwk_sdl2::TAppParam* enable = app->GetOrSet("JACKPOT_ENABLE", row.enable, "Jackpot Enable", "", 3 | (2 << 4), true);
    ASSERT_NE(enable, nullptr);
    enable->SetValue(row.enable);
    MakePanel();
    EXPECT_EQ(panel->GetJackpotEnable(), std::stoi(row.enable));
    EXPECT_EQ(log.Count("Cyphers OK!"), row.display ? 1 : 0);
    EXPECT_EQ(log.Count("Jackpot OK!"), 1);
    EXPECT_EQ(panel->GetJackpotBack() != nullptr, row.display);
    EXPECT_EQ(panel->GetJackpotFrameWidget() != nullptr, row.display);
    EXPECT_EQ(panel->GetLuckyHint() != nullptr, row.display);
    EXPECT_EQ(panel->GetJackpotHistoryButton() != nullptr, row.display);
    if (!row.display || panel->GetJackpotBack() == nullptr)
        return;
    EXPECT_EQ(Rect(*panel->GetJackpotBack()), (std::vector<int>{31, -22, 700, 200}));
    EXPECT_TRUE(panel->GetJackpotBack()->isVisible());
    EXPECT_EQ(panel->GetJackpotHeading()->isVisible(), row.heading);
    EXPECT_EQ(panel->GetJackpotHeading()->GetText(), "JACKPOT");
    EXPECT_FALSE(panel->GetJackpotFrameWidget()->isVisible());
    EXPECT_EQ(Rect(*panel->GetJackpotHistoryButton()), (std::vector<int>{31, -22, 700, 150}));
    EXPECT_EQ(panel->GetJackpotHistoryButton()->mClickSound, "menu_select.wav");
    TStyleStateButton* hint = panel->GetLuckyHint();
    EXPECT_EQ(hint->GetState(), -1) << "no state picture until the panel picks one";
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(panel->GetLuckyNumberButton()->IsActive());
    EXPECT_FALSE(panel->GetLuckyNumberButton()->mNormalWhenInactive);
    EXPECT_EQ(panel->GetLuckyBetLabel()->GetText(), "MIN BET: 100 CREDITS");
}

TEST_P(QuendoJackpot, TheMeterBlockSplitsOnlyWithoutTheJackpotDisplay)
{
    const JackpotRow row = GetParam();
    LoadStation();
    wsfwk_sdl2::TAppParam* enable = app->GetOrSet("JACKPOT_ENABLE", row.enable, "Jackpot Enable", "", 3 | (2 << 4), true);
    ASSERT_NE(enable, nullptr);
    enable->SetValue(row.enable);
    MakePanel();
    const bool split = !row.display;
    EXPECT_EQ(panel->GetCounterLeftPanel() != nullptr, split);
    struct Place {
        int row;
        bool value;
        int x, w;          // side by side
        int splitX, splitW;
    } places[] = {
        {0, false, 1241, 100, 1250, 100}, {0, true, 1341, 176, 1449, 390}, {1, true, 1341, 176, 1449, 390},
        {2, true, 1341, 176, 1449, 390},  {3, false, 1553, 120, 95, 120},  {3, true, 1686, 153, 250, 425},
        {4, false, 1553, 100, 95, 205},   {4, true, 1686, 153, 300, 375},  {5, true, 1686, 153, 300, 375},
    };
    for (const Place& p : places) {
        TStyleGlyphLabel* label = p.value ? panel->GetMeterValue(p.row) : panel->GetMeterCaption(p.row);
        ASSERT_NE(label, nullptr) << p.row;
        EXPECT_EQ(label->getX(), split ? p.splitX : p.x) << "row " << p.row << (p.value ? " value" : " caption");
        EXPECT_EQ(label->getWidth(), split ? p.splitW : p.w) << "row " << p.row << (p.value ? " value" : " caption");
    }
    // The credit toggle lies over the meter block and takes its touches.
    gcn::TGui finder;
    finder.setTop(&top);
    EXPECT_EQ(finder.getMouseReceiverAt(1500, 80), panel->GetCreditDisplayToggle());
    finder.setTop(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Switch, QuendoJackpot,
                         ::testing::Values(JackpotRow{"0", false, false}, JackpotRow{"1", true, true},
                                           JackpotRow{"2", true, false}, JackpotRow{"3", true, false}),
                         [](const ::testing::TestParamInfo<JackpotRow>& info) {
                             return std::string("Enable") + info.param.enable;
                         });

TEST_F(QuendoConstruction, ChipsMainButtonsAndTheNumberBarAfterConstruction)
{
    LoadStation();
    MakePanel();
    // The first value chip is selected and in the game client.
    for (int i = 0; i < TBottomPanel::kChips; ++i) {
        ASSERT_NE(panel->GetChip(i), nullptr) << i;
        EXPECT_EQ(panel->GetChip(i)->isSelected(), i == 1) << i;
        EXPECT_FALSE(panel->GetChip(i)->mSelectOnPress) << i;
    }
    EXPECT_EQ(panel->GetSelectedChip(), 1);
    EXPECT_EQ(client->GetChipValue(), static_cast<int64_t>(bets->GetCurrentStake()->chipValues[1]));
    EXPECT_FALSE(panel->GetChip(0)->mTwoLines) << "the eraser never shows a second line";
    EXPECT_EQ(Rect(*panel->GetChip(0)), (std::vector<int>{639, 965, 90, 90}));
    EXPECT_EQ(Rect(*panel->GetChip(5)), (std::vector<int>{1163, 940, 145, 145}));

    // START and LAST GAME wait for the round; the others can be pressed at once.
    EXPECT_FALSE(panel->GetStart()->IsActive());
    EXPECT_FALSE(panel->GetLastGame()->IsActive());
    for (TStyleButton2* b : {panel->GetHelp(), panel->GetLang(), panel->GetCreditsVisibility()})
        EXPECT_TRUE(b->IsActive()) << b->getActionEventId();
    EXPECT_EQ(panel->GetHelp()->getCaption(), "help");
    EXPECT_EQ(panel->GetHelp()->mClickSound, "menu_select.wav");
    EXPECT_EQ(panel->GetCountersIllumination()->mKeyIndex, 280);
    EXPECT_FALSE(panel->GetCountersIllumination()->isVisible());
    EXPECT_FALSE(panel->GetCountersIllumination()->IsActive());
    ASSERT_NE(panel->GetTimeBar(), nullptr);
    EXPECT_EQ(Rect(*panel->GetTimeBar()), (std::vector<int>{167, 265, 1469, 15}));
    EXPECT_EQ(panel->GetTimeBar()->GetCurrentPercent(), 0.0);

    // The history bar: the newest button at 0, button n at 59 + 46 (n - 1).
    TStyleNumberBar2* bar = panel->GetNumberBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(Rect(*bar), (std::vector<int>{168, 298, 1582, 67}));
    ASSERT_EQ(bar->GetButtonCount(), 34);
    EXPECT_EQ(bar->GetButton(0)->getX(), 0);
    EXPECT_EQ(bar->GetButton(0)->getWidth(), 59);
    for (int n : {1, 2, 33})
        EXPECT_EQ(bar->GetButton(n)->getX(), 59 + 46 * (n - 1)) << n;

    ASSERT_NE(panel->GetStatistics(), nullptr);
    EXPECT_FALSE(panel->GetStatistics()->isVisible());
    EXPECT_EQ(Rect(*panel->GetStatisticsButton()), (std::vector<int>{75, 291, 85, 80}));
    ASSERT_NE(panel->GetMessageBox(), nullptr);
    EXPECT_EQ(panel->GetMessageBox()->getX(), 450);
    EXPECT_EQ(panel->GetMessageBox()->getY(), 833);
    EXPECT_EQ(panel->GetLateralBetMaxWidth(), 4);
    EXPECT_FALSE(panel->GetHopperInfo()->isVisible());
    EXPECT_FALSE(panel->isOpaque());
}

TEST_F(QuendoConstruction, TheHandlersFollowTheStartAndResetTheVolume)
{
    LoadStation();
    MakePanel();
    panel->GetStart()->SetActive(true);
    panel->GetMute()->SetState(2);
    app->PostAction("AfterGameStartPressed", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    EXPECT_FALSE(panel->GetStart()->IsActive()) << "a start sent: START waits again";
    for (const char* name : {"OnPlayerGone", "OnScreenSaverHide", "OnClientLock"}) {
        panel->GetMute()->SetState(2);
        app->PostAction(name, nullptr, wsfwk_sdl2::AHT_ANY);
        RunQueues();
        EXPECT_EQ(panel->GetMute()->GetState(), 1) << name;
    }
    // Gone with the panel: no handler reaches a panel that is no more.
    ResetPanel();
    app->PostAction("AfterGameStartPressed", nullptr, wsfwk_sdl2::AHT_ANY);
    app->PostAction("OnPlayerGone", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
}

TEST_F(QuendoConstruction, HidingTheCreditPanelLeavesTheCaptions)
{
    LoadStation();
    MakePanel();
    panel->ToggleCreditsPanel();
    EXPECT_FALSE(panel->GetCreditPanel()->isVisible());
    for (int row = 0; row < 6; ++row)
        EXPECT_TRUE(panel->GetMeterCaption(row)->isVisible()) << row;
    EXPECT_TRUE(panel->GetCounterBackground()->isVisible());
}

TEST_F(QuendoConstruction, TheMetersFollowTheCreditAndTheBetInCreditsAndInMoney)
{
    LoadStation();
    MakePanel();
    ledger->SetCredits(credit::CreditArray::Of(2500, 0, 0));
    client->SetCoefficients(100, 1);
    client->OnBetsOpen();
    panel->logic();
    EXPECT_EQ(panel->GetOdometer(0)->GetValue(), client->ToVirtualCredits(2500));
    EXPECT_EQ(panel->GetOdometer(1)->GetValue(), 0);
    // A bet on the table shows on the bet meter and stays as the last bet.
    int x = 0, y = 0;
    ASSERT_EQ(bets->GetNumberSpot(17, &x, &y), 0);
    client->SetCursor(x, y);
    ASSERT_GE(client->PlaceBet(x, y), 0);
    panel->logic();
    const int64_t bet = client->GetBetCredit();
    ASSERT_GT(bet, 0);
    EXPECT_EQ(panel->GetOdometer(1)->GetValue(), client->ToVirtualCredits(bet));
    // In money the meters take cents, whole cents of the credit's worth.
    panel->action(gcn::ActionEvent(panel.get(), "btnCreditDisplayToggle"));
    panel->logic();
    EXPECT_EQ(panel->GetOdometer(0)->GetValue(), std::llround(client->CreditsToMoney(2500) * 100.0));
}

TEST_F(QuendoConstruction, AMessageBoxFontSizeOutOfRangeUsesTheDefaultWithOneWarning)
{
    app->SetParam("FONT_SZ_MSG_BOX", "0");
    LoadStation();
    MakePanel();
    EXPECT_EQ(panel->GetMessageBoxFontSize(), 16);
    EXPECT_NE(panel->GetMessageBoxFont(), nullptr);
    EXPECT_EQ(log.Count("is no size in 5..100"), 1);
    EXPECT_EQ(log.LevelOf("is no size in 5..100"), LOG_WARN);
}

TEST_F(QuendoConstruction, TheCreditPollStopsWhileBetsAreSettledAndRunsAgainAfter)
{
    LoadStation();
    MakePanel();
    auto settle = [&](const char* action) {
        app->PostAction(action, nullptr, wsfwk_sdl2::AHT_ANY);
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    };
    ASSERT_TRUE(client->IsCreditPollEnabled());
    settle("SACalculateWinsCreate");
    EXPECT_TRUE(client->IsCreditPollEnabled()) << "no bet on the table: the poll goes on";
    ledger->SetCredits(credit::CreditArray::Of(2500, 0, 0));
    client->SetCoefficients(100, 1);
    client->OnBetsOpen();
    int x = 0, y = 0;
    ASSERT_EQ(bets->GetNumberSpot(17, &x, &y), 0);
    client->SetCursor(x, y);
    ASSERT_GE(client->PlaceBet(x, y), 0);
    settle("SACalculateWinsCreate");
    EXPECT_FALSE(client->IsCreditPollEnabled());
    settle("SAWaitGUIDoneExit");
    EXPECT_TRUE(client->IsCreditPollEnabled());
}

// ---- the round and client events -----------------------------------------------------------------------

TEST_F(QuendoConstruction, BetsOpenAndCloseDriveStartTheLightsAndTheChip)
{
    LoadStation();
    MakePanel();
    panel->GetMiniTrack()->SetLightState(7, 2);
    clock.Advance(1234);
    panel->OnBetsOpen();
    EXPECT_EQ(panel->GetMiniTrack()->GetLight(7)->GetState(), 0) << "the last number's light goes out";
    EXPECT_NE(panel->GetBetsOpenTime(), 0u);
    EXPECT_TRUE(panel->GetStart()->IsActive()) << "START_BUTTON_DISABLED 0";
    std::vector<std::string> labels;
    while (wsfwk_sdl2::TTimedTaskHandler* task = app->FindTask(static_cast<TBottomPanelQUENDO*>(panel.get()))) {
        labels.push_back(task->GetName() + " @" + std::to_string(task->GetInterval()));
        app->RemoveTask(task, true);
    }
    std::sort(labels.begin(), labels.end());
    EXPECT_EQ(labels, (std::vector<std::string>{"TBottomPanelQUENDO::OnClearBetValueToDisplay, 3000 @3000",
                                                "TBottomPanelQUENDO::OnHideLastWinNumberInfo, 3000 @3000"}));

    // Bets close with the eraser in hand: the first value chip comes back.
    panel->action(gcn::ActionEvent(panel.get(), "btnChip1"));
    ASSERT_EQ(panel->GetSelectedChip(), 0);
    panel->OnBetsClosed();
    EXPECT_EQ(panel->GetSelectedChip(), 1);
    EXPECT_TRUE(panel->GetChip(1)->isSelected());
    EXPECT_FALSE(panel->GetStart()->IsActive());
    EXPECT_EQ(panel->GetBetsOpenTime(), 0u);
}

TEST_F(QuendoConstruction, AWinningNumberLightsItsLightAndZoomsTheVideoOnlyFromZeroToDoubleZero)
{
    LoadStation();
    MakePanel();
    stationtest::ActionLog posted(*app, {"VideoZoomIn"});
    for (int n : {0, 17, 36}) {
        panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(static_cast<intptr_t>(n)));
        EXPECT_EQ(panel->GetMiniTrack()->GetLight(n)->GetState(), 2) << n;
    }
    EXPECT_EQ(posted.DrainNames().size(), 3u);
    for (int n : {38, -1}) {
        panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(static_cast<intptr_t>(n)));
        EXPECT_TRUE(posted.DrainNames().empty()) << n;
    }
}

TEST_F(QuendoConstruction, AGeneralLockHidesTheAmountsAndAnUnlockShowsThemAlways)
{
    LoadStation();
    MakePanel();
    client->GetLocks().Lock(1);
    panel->OnClientLock();
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_FALSE(panel->GetBoardPanel()->isEnabled());
    for (int row = 0; row < 6; ++row)
        EXPECT_FALSE(panel->GetMeterValue(row)->isVisible()) << row;
    EXPECT_FALSE(panel->GetTimeBar()->isVisible());
    panel->OnClientUnlock();   // the lock is still set: the amounts show all the same
    EXPECT_TRUE(panel->isEnabled());
    for (int row = 0; row < 6; ++row)
        EXPECT_TRUE(panel->GetMeterValue(row)->isVisible()) << row;
    EXPECT_TRUE(panel->GetTimeBar()->isVisible());
    client->GetLocks().Unlock(1);
    // Another lock disables the panel but leaves the amounts.
    client->GetLocks().LockLevel(5);
    panel->OnClientLock();
    EXPECT_FALSE(panel->isEnabled());
    EXPECT_TRUE(panel->GetMeterValue(0)->isVisible());
    client->GetLocks().UnlockLevel(5);
}

TEST_F(QuendoConstruction, TheViewSwitchShowsBothSetsWhileTurningAndKeepsTheReachedOne)
{
    LoadStation();
    MakePanel();
    auto shown = [&](int nth) {
        std::vector<bool> v;
        for (const char* id : {"btnRepeat", "btnUndo", "btnDoubleUp", "btnTrack"})
            v.push_back(panel->FindButton(id, nth)->isVisible());
        return v;
    };
    const std::vector<bool> all(4, true), none(4, false);
    struct Row {
        intptr_t reached;
        std::vector<bool> table, track;
    } rows[] = {{1, all, none}, {2, none, all}, {0, all, all}, {3, all, all}};
    for (const Row& row : rows) {
        panel->OnTableTrackToggle("OnTableTrackToggle", nullptr);
        EXPECT_EQ(shown(0), all);
        EXPECT_EQ(shown(1), all);
        panel->OnTableTrackFinish("OnTableTrackFinish", reinterpret_cast<void*>(row.reached));
        EXPECT_EQ(shown(0), row.table) << row.reached;
        EXPECT_EQ(shown(1), row.track) << row.reached;
    }
}

// ---- the buttons -----------------------------------------------------------------------------------------------

TEST_F(QuendoConstruction, ALockDropsEveryPressAndTheOpenStatisticsWindowTakesThem)
{
    LoadStation();
    MakePanel();
    auto press = [&](const char* id) { panel->action(gcn::ActionEvent(panel.get(), id)); };
    client->GetLocks().LockLevel(5);
    press("btnChip4");
    EXPECT_EQ(panel->GetSelectedChip(), 1) << "locked: nothing happens";
    client->GetLocks().UnlockLevel(5);
    press("btnChip4");
    EXPECT_EQ(panel->GetSelectedChip(), 3);
    EXPECT_EQ(client->GetChipValue(), static_cast<int64_t>(bets->GetCurrentStake()->chipValues[3]));
    press("btnChip");
    EXPECT_EQ(panel->GetSelectedChip(), 4) << "the next chip";

    press("btnStatistics");
    ASSERT_TRUE(panel->GetStatistics()->isVisible());
    press("btnChip2");
    EXPECT_EQ(panel->GetSelectedChip(), 4) << "the window takes the press";
}

// The board voids the top edge row of cells in every stake once it has loaded: a street there is
// refused by the real client, the same street on the bottom edge row is placed.
TEST_F(QuendoConstruction, TheBoardsTopEdgeRowTakesNoBetAndTheBottomEdgeDoes)
{
    LoadStation();
    MakePanel();
    ASSERT_NE(panel->GetBoardModule(), nullptr);
    ledger->SetCredits(credit::CreditArray::Of(100000, 0, 0));
    client->SetCoefficients(100, 1);
    client->OnBetsOpen();
    // A voided cell answers no bet type.
    for (int x = 1; x <= 25; ++x)
        EXPECT_LT(static_cast<int>(bets->GetBetType(x, 0)), 0) << x;
    EXPECT_GT(static_cast<int>(bets->GetBetType(4, 6)), 0);
    client->AddBet(4, 0, 100);
    EXPECT_EQ(client->GetBetAt(4, 0), 0) << "the top edge's street";
    EXPECT_EQ(client->GetBetCredit(), 0);
    ASSERT_EQ(client->AddBet(4, 6, 100), 0);
    EXPECT_GT(client->GetBetAt(4, 6), 0) << "the bottom edge's street";
    EXPECT_GT(client->GetBetCredit(), 0);
}

TEST_F(QuendoConstruction, GroupBetsOfTheBoardViewAndTheEraser)
{
    LoadStation();
    MakePanel();
    ledger->SetCredits(credit::CreditArray::Of(100000, 0, 0));
    client->SetCoefficients(100, 1);
    client->OnBetsOpen();
    auto press = [&](const char* id) { panel->action(gcn::ActionEvent(panel.get(), id)); };
    press("btnZerroGame");
    const int64_t zeroGame = client->GetBetCredit();
    EXPECT_GT(zeroGame, 0) << "the zero game's bets are on the table";
    press("btnOrphans");
    EXPECT_GT(client->GetBetCredit(), zeroGame);
    // The eraser: the first press takes it up, the next one takes bets off, never on.
    press("btnChip1");
    EXPECT_EQ(panel->GetSelectedChip(), 0);
    EXPECT_EQ(client->GetChipValue(), 0);
    const int64_t before = client->GetBetCredit();
    press("btnChip1");
    EXPECT_EQ(panel->GetSelectedChip(), 0);
    EXPECT_LE(client->GetBetCredit(), before);
}

TEST_F(QuendoConstruction, CashOutPaysNothingWhenTheRuleRefusesOrTheButtonIsOff)
{
    LoadStation();
    app->SetParam("PAYOUT_BUTTON_DISABLED", "1");
    MakePanel();
    ASSERT_NE(panel->FindButton("btnPay"), nullptr) << log.Count("BoardGraphics OK!");
    panel->logic();
    EXPECT_FALSE(panel->FindButton("btnPay")->IsActive()) << "switched off";
    const int before = log.Count("PayOut");
    panel->action(gcn::ActionEvent(panel.get(), "btnPay"));
    EXPECT_EQ(log.Count("PayOut"), before) << "switched off: nothing logged, nothing paid";
    EXPECT_FALSE(panel->GetPayout()->isVisible());
}

TEST_F(QuendoConstruction, CaptionsFollowTheLanguageAndFallBackToTheirDefaults)
{
    LoadStation();
    MakePanel();
    // Another language: a few messages have texts of their own, the rest fall back.
    texts->texts[1013] = "Einsatz";
    texts->texts[696] = "Wiederholen Plus";
    texts->texts[1717] = "Doppelt";
    texts->texts[1527] = "Hoechst";
    panel->SetCaptions();
    EXPECT_EQ(panel->GetMeterCaption(1)->GetText(), "EINSATZ");
    EXPECT_EQ(panel->GetMeterCaption(2)->GetText(), "WIN") << "no text of its own: the default";
    EXPECT_EQ(panel->FindButton("btnRepeat", 0)->getCaption(), "wiederholen") << "cut before the first blank";
    EXPECT_EQ(panel->FindButton("btnRepeat", 1)->getCaption(), "wiederholen") << "both views' buttons";
    EXPECT_EQ(panel->FindButton("btnDoubleUp")->getCaption(), "DOPPELT");
    EXPECT_EQ(panel->GetMaxBetLabel()->GetText().rfind("HOECHST: ", 0), 0u) << panel->GetMaxBetLabel()->GetText();
    EXPECT_EQ(panel->FindButton("btnPay")->getCaption(), "CASH");
}

TEST_F(QuendoConstruction, EachFrameTheButtonsFollowTheCreditTheBetAndTheMasterLink)
{
    LoadStation();
    MakePanel();
    panel->logic();
    // No master link in this station: the box says so every frame, the label too.
    EXPECT_TRUE(panel->GetMessageBox()->isVisible());
    EXPECT_FALSE(panel->FindButton("btnLock")->IsActive()) << "nothing to lock for";
    EXPECT_FALSE(panel->FindButton("btnRepeat")->IsActive()) << "no credit to repeat with";
    ledger->SetCredits(credit::CreditArray::Of(2500, 0, 0));
    client->SetCoefficients(100, 1);
    client->OnBetsOpen();
    panel->logic();
    EXPECT_TRUE(panel->FindButton("btnLock")->IsActive());
    EXPECT_TRUE(panel->FindButton("btnRepeat", 0)->IsActive());
    EXPECT_TRUE(panel->FindButton("btnNeighb")->IsActive());
    EXPECT_FALSE(panel->GetWheelChoiceButton()->isVisible()) << "one wheel";
    // A bet on the table: the denomination stays as it is.
    int x = 0, y = 0;
    ASSERT_EQ(bets->GetNumberSpot(17, &x, &y), 0);
    client->SetCursor(x, y);
    ASSERT_GE(client->PlaceBet(x, y), 0);
    panel->logic();
    EXPECT_FALSE(panel->FindButton("btnDenomi")->IsActive());
    EXPECT_FALSE(panel->FindButton("btnPay")->IsActive()) << "a bet on the table: no cash-out";
}

TEST_F(QuendoConstruction, NoTaskOrHandlerOfThePanelOutlivesIt)
{
    LoadStation();
    MakePanel();
    panel->OnBetsOpen();   // two one-shots queued for 3 s later
    TBottomPanelQUENDO* gone = panel.get();
    ResetPanel();
    EXPECT_EQ(app->FindTask(gone), nullptr);
    clock.Advance(5000);
    app->PostAction("AfterGameStartPressed", nullptr, wsfwk_sdl2::AHT_ANY);
    app->PostAction("SACalculateWinsCreate", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();   // nothing reaches the panel that is gone
    app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
    EXPECT_EQ(TBottomPanelQUENDO::Current(), nullptr);
}

} // namespace
} // namespace quendotest
