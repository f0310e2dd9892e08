// The TREVIX player screen's own panel on the game core and the test database (no window): the
// caption and parameter rules; construction and its failures (no parent, a refused board); the
// parameter rows a fresh database gets; the control, special-bet, stake and chip groups as the
// tables place them; the starting chip and the bet mode.
#include "TrevixScreen.h"

#include "fwk/core/TActionHandler.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "gui/comp/SDLTrueTypeFont.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleRadioButton.h"
#include "layouts/trevix/TBottomPanelTREVIX.h"
#include "layouts/trevix/TrevixCaptions.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/board/TBoardPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "support/fwk/AppTestSupport.h"
#include "support/fwk/CapturedLog.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>
#include <guichan/mouseevent.hpp>

#include <map>

namespace trevixtest {
namespace {

// ---- the rules ---------------------------------------------------------------------------------------

TEST(TrevixRules, CaptionsSplitAtTheFirstBlank)
{
    // Only the first blank is taken out. The double blank in "orphans  cheval bet" therefore
    // leaves one at the start of the second part, and a leading blank makes the first part empty.
    // Without a blank the whole text is the first part.
    struct Row {
        const char* text;
        const char* first;
        const char* second;
    } rows[] = {
        {"repeat add", "repeat", "add"},
        {"delete", "delete", ""},
        {"orphans  cheval bet", "orphans", " cheval bet"},   // everything after the first blank
        {" lead", "", "lead"},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        const auto [first, second] = trevix::SplitCaption(row.text);
        EXPECT_EQ(first, row.first) << row.text;
        EXPECT_EQ(second, row.second) << row.text;
    }
}

// Both ends of 5 to 100 are allowed, so 4 and 101 are the first values refused. The whole text has
// to be a number: "12pt" is refused and not read as 12.
TEST(TrevixRules, AFontSizeOutsideItsRangeTakesTheRowDefault)
{
    struct Row {
        const char* value;
        int size;
        bool rejected;
    } rows[] = {{"16", 16, false}, {"5", 5, false}, {"100", 100, false}, {"4", 26, true},
                {"101", 26, true}, {"-3", 26, true}, {"abc", 26, true},  {"", 26, true}, {"12pt", 26, true}};
    for (const Row& row : rows) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails in the accepted rows as well as in the refused ones.
        bool rejected = !row.rejected;
        EXPECT_EQ(trevix::FontSize(row.value, 26, &rejected), row.size) << row.value;
        EXPECT_EQ(rejected, row.rejected) << row.value;
    }
}

// With a single denomination there is nothing to choose, so the result is 0 whatever the parameter
// says. With more, the value comes back unchanged, 2 as 2 and not as 1.
TEST(TrevixRules, DenominationSelectNeedsAChoiceAndANonZeroValue)
{
    struct Row {
        int64_t value;
        int denominations;
        int64_t allowed;
    } rows[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {0, 3, 0}, {1, 3, 1}, {2, 3, 1}};
    for (const Row& row : rows)
        EXPECT_EQ(trevix::AllowDenominationSelect(row.value, row.denominations), row.allowed)
            << row.value << " x " << row.denominations;
}

// The limit lies between five and six characters, and the blank counts: "CASH O" is already long.
TEST(TrevixRules, TheCashOutCaptionTakesTheSmallFontFromSixCharacters)
{
    EXPECT_FALSE(trevix::PayCaptionIsLong("PAGAR"));
    EXPECT_TRUE(trevix::PayCaptionIsLong("CASH O"));
    EXPECT_TRUE(trevix::PayCaptionIsLong("CASH OUT"));
    // In UTF-8 these five letters take ten bytes, so a count of bytes would wrongly call the
    // caption long.
    EXPECT_FALSE(trevix::PayCaptionIsLong("ÉÀÜÖÑ")) << "characters, not bytes";
}

// ---- the panel -------------------------------------------------------------------------------------


TEST_F(TrevixScreen, WithoutAParentOnlyTheComplaintIsPrinted)
{
    // The station is complete here, so the missing parent is the only thing that can stop the
    // construction.
    LoadStation();
    stationtest::CapturedLog log;
    testing::internal::CaptureStdout();
    {
        // The inner block also destroys the panel before the output is read, so a line printed by
        // the destructor would be caught too.
        TBottomPanelTREVIX orphan(nullptr, 0, 0, 1280, 1024);
        EXPECT_EQ(orphan.FindWidget("btnLock"), nullptr);
        EXPECT_EQ(orphan.GetCreditSelect(), nullptr);
        EXPECT_EQ(orphan.GetFont(TBottomPanelTREVIX::App11), nullptr);
        // A panel that gave up must not be left as the current one, since it has no widgets and no
        // fonts.
        EXPECT_EQ(TBottomPanelTREVIX::Current(), nullptr);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // Other output may come before the complaint. From its first occurrence to the end the text
    // must match exactly, which rules out a second complaint as well as a later line.
    const size_t at = out.find("I need a parent!\n");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at), "I need a parent!\n") << "once, and nothing after it";
    EXPECT_TRUE(ProgressLines(log).empty());
}

// The panel object stays usable after the failure: what was made before the board remains, and
// what would have followed reads as null or empty.
TEST_F(TrevixScreen, ARefusedBoardStopsAfterThePayoutAndReleasesTheHandedFonts)
{
    // No game core: the board module cannot load.
    stationtest::CapturedLog log;
    // Called without LoadStation on purpose, unlike in the other tests that make a panel.
    MakePanel();
    const std::vector<std::string> lines = ProgressLines(log);
    ASSERT_FALSE(lines.empty());
    // In a full construction "BoardGraphics OK!" comes straight after this line, so the stop lies
    // exactly at the board module.
    EXPECT_EQ(lines.back(), "PlayerPayout OK!");
    EXPECT_TRUE(panel->MadeWidgets().empty()) << "no buttons";
    EXPECT_EQ(panel->GetBoardPanel(), nullptr);
    EXPECT_NE(panel->GetCreditSelect(), nullptr);
    EXPECT_NE(panel->GetPayout(), nullptr);
    for (auto font : {TBottomPanelTREVIX::App11, TBottomPanelTREVIX::App18, TBottomPanelTREVIX::App46})
        EXPECT_NE(panel->GetFont(font), nullptr) << "kept: " << font;
    // A released font must read as null here, so that nobody is handed a pointer to a font that is
    // gone.
    for (auto font : {TBottomPanelTREVIX::App110, TBottomPanelTREVIX::App14, TBottomPanelTREVIX::MsgBox,
                      TBottomPanelTREVIX::Bold14, TBottomPanelTREVIX::Balance})
        EXPECT_EQ(panel->GetFont(font), nullptr) << "released: " << font;
}

TEST_F(TrevixScreen, TheConstructionWritesItsProgressAndPlacesItsChildPanels)
{
    LoadStation();
    stationtest::CapturedLog log;
    MakePanel();
    // The whole list is compared, so the order of the construction steps is fixed by this test,
    // and so is the line "LastWinNumber OK!" appearing twice. A new or moved step has to be
    // entered here.
    EXPECT_EQ(ProgressLines(log), (std::vector<std::string>{"BottomPanel start OK!", "PlayerPayout OK!",
                                                            "BoardGraphics OK!", "BoardPanel OK!",
                                                            "HotColdPanel OK!", "Labels OK!",
                                                            "LastWinNumber OK!", "LastWinNumber OK!",
                                                            "VideoPanel OK!", "RNGButtons OK!", "Jackpot all OK!",
                                                            "Cyphers OK!", "Chips OK!"}));
    EXPECT_EQ(TBottomPanelTREVIX::Current(), panel.get());
    ASSERT_NE(panel->GetPayout(), nullptr);
    // The payout stands in the middle of the screen: (1280 - 480) / 2 = 400 and (1024 - 800) / 2 =
    // 112.
    EXPECT_EQ(Box(*panel->GetPayout()), "400,112 480x800");
    // The payout is a child of the top container and not of the panel, so its position counts from
    // the screen's corner.
    EXPECT_EQ(panel->GetPayout()->getParent(), &top);
    EXPECT_FALSE(panel->GetPayout()->isVisible());
    ASSERT_NE(panel->GetBoardPanel(), nullptr);
    // The board panel ends at 348 + 569 = 917, just above the row of chips and special bets that
    // begins at 923.
    EXPECT_EQ(Box(*panel->GetBoardPanel()), "0,348 1280x569");
    EXPECT_FALSE(panel->GetBoardPanel()->isFocusable());
    ASSERT_NE(panel->GetCreditSelect(), nullptr);
    EXPECT_FALSE(panel->GetCreditSelect()->isVisible());
    EXPECT_FALSE(panel->GetCreditSelect()->isFocusable());
    for (int f = 0; f < TBottomPanelTREVIX::kFontCount; ++f)
        EXPECT_NE(panel->GetFont(static_cast<TBottomPanelTREVIX::Font>(f)), nullptr) << f;
    // Compared with a font opened here from the same file at size 16, so no pixel height has to be
    // written into the test.
    EXPECT_EQ(panel->GetFont(TBottomPanelTREVIX::MsgBox)->getHeight(),
              gcn::SDLTrueTypeFont(MyUtils::GetResourcePath() + "AppFont.ttf", 16).getHeight());

    // The credit poll follows the round's two actions while bets are on the table.
    Playing(1000);
    // The poll is switched only while bets lie on the table, so without this bet the first check
    // below would fail.
    BetOn(17, 10);
    app->PostAction("SACalculateWinsCreate", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    // The poll stops when the wins are worked out and comes back only when the wait for the screen
    // is over. Each action needs its own RunQueues, or both would be handled before the first
    // check.
    EXPECT_FALSE(client->IsCreditPollEnabled());
    app->PostAction("SAWaitGUIDoneExit", nullptr, wsfwk_sdl2::AHT_ANY);
    RunQueues();
    EXPECT_TRUE(client->IsCreditPollEnabled());
}

// Loading the station and making the panel is what writes these rows; the test sets none of them
// itself.
TEST_F(TrevixScreen, AFreshDatabaseGetsTheParameterRows)
{
    LoadStation();
    MakePanel();
    // Values and texts are compared letter for letter as they are stored, spelling and double
    // blanks included. A change to a default or a text in the panel has to be repeated here.
    struct Row {
        const char* key;
        const char* value;
        const char* caption;
        const char* description;
    } rows[] = {
        {"FONT_SZ_MSG_BOX", "16", "MessageBox FontSize", "Font size [5..100]"},
        {"FONT_SZ_GAME_MESSAGE", "18", "GameMessage FontSize", "Font size [5..100]"},
        {"FONT_SZ_BALANCE", "26", "GameMessage FontSize", "Velikost pisave [5..100]"},
        {"ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying",
         "Can player change  denomination(vitual credit coefficient) in the game (0=false, 1=true)."},
        {"FONT_SZ_CHIP", "15", "ChipSelect FontSize", "Velikost pisave [5..100]"},
        {"LOCK_BUTTON_DISABLED", "0", "Is Lock Button(inPlayerGUI) Disabled", "Can the player lock the playstation."},
        {"PAYOUT_BUTTON_DISABLED", "0", "Is Payout(inPlayerGUI) Disabled",
         "Is the payout button disabled. 0-ON with confirmation, 1-OFF, 2-ON without confirmation."},
        {"TOUCH_BET_MODE", "1", "Touch Bet Mode",
         "Beting mode with touch screen. This is default state of the button. 0-dragdrop, 1-paint"},
    };
    for (const Row& row : rows) {
        wsfwk_sdl2::TAppParam* p = app->GetParam(row.key, 15);
        ASSERT_NE(p, nullptr) << row.key;
        EXPECT_EQ(p->GetValue(), row.value) << row.key;
        EXPECT_EQ(p->GetCaption(), row.caption) << row.key;
        EXPECT_EQ(p->GetDescription(), row.description) << row.key;
    }
}

// Covers both ways to be refused: 500 is a number above the range and "x" is no number at all.
// Each must fall back to the default of its own row, 16 and 26.
TEST_F(TrevixScreen, AFontSizeOutOfRangeFallsBackToItsDefault)
{
    // Set before the station and the panel are made, because the panel opens its fonts while it is
    // constructed.
    app->SetParam("FONT_SZ_MSG_BOX", "500");
    app->SetParam("FONT_SZ_BALANCE", "x");
    LoadStation();
    MakePanel();
    const int size16 = gcn::SDLTrueTypeFont(MyUtils::GetResourcePath() + "AppFont.ttf", 16).getHeight();
    // The balance uses the bold font file, so its height has to be measured from that file and not
    // from the one used for the message box.
    const int size26 = gcn::SDLTrueTypeFont(MyUtils::GetResourcePath() + "AppFontBold.ttf", 26).getHeight();
    EXPECT_EQ(panel->GetFont(TBottomPanelTREVIX::MsgBox)->getHeight(), size16);
    EXPECT_EQ(panel->GetFont(TBottomPanelTREVIX::Balance)->getHeight(), size26);
}

// The table of the screen: id (nth of it) -> rectangle on the screen, on the board panel or not,
// view tag, click sound.
TEST_F(TrevixScreen, EveryButtonStandsWhereTheTableSays)
{
    LoadStation();
    MakePanel();
    struct Row {
        const char* id;
        // "btnRepeat" and "btnTrack" exist once for each view, 0 for the board and 1 for the
        // racetrack; the racetrack's are 4 pixels larger each way.
        int nth;
        const char* box;   // screen coordinates
        bool onBoard;
        // In this table the rows with tag 1, the racetrack's, are the ones that start hidden,
        // while those with tags 0 and 2 start visible.
        int tag;
        const char* sound;
        bool visible;
    } rows[] = {
        {"btnLock", 0, "1199,134 68x68", false, 0, "button_press.wav", true},
        {"btnLang", 0, "8,158 80x43", false, 0, "button_press.wav", true},
        {"btnHelp", 0, "1192,7 80x49", false, 0, "menu_select.wav", true},
        {"btnRepeat", 0, "1180,723 90x94", true, 0, "", true},
        {"btnClear", 0, "1180,817 90x94", true, 2, "", true},
        {"btnNeighb", 0, "550,925 90x90", false, 0, "", true},
        {"btnTrack", 0, "10,723 90x94", true, 0, "", true},
        {"btnRepeat", 1, "1178,721 94x98", true, 1, "", false},
        {"btnTrack", 1, "8,721 94x98", true, 1, "", false},
        {"btnZerroGame", 0, "370,925 90x90", false, 0, "", true},
        {"btnBigSeries", 0, "100,925 90x90", false, 0, "", true},
        {"btnOrphans1", 0, "280,925 90x90", false, 0, "", true},
        {"btnOrphans", 0, "190,925 90x90", false, 0, "", true},
        {"btnSeries58", 0, "10,925 90x90", false, 0, "", true},
        {"btnZeroGameTrack", 0, "463,533 211x29", true, 1, "", false},
        {"btnBigSeriesTrack", 0, "264,534 115x49", true, 1, "", false},
        {"btnOrphansTrackPlain", 0, "256,684 115x49", true, 1, "", false},
        {"btnOrphansTrackCheval", 0, "945,594 109x53", true, 1, "", false},
        {"btnSeries58Track", 0, "612,704 211x29", true, 1, "", false},
        {"btnUndo", 0, "10,817 90x94", true, 2, "", true},
        {"btnPay", 0, "6,60 83x94", false, 0, "button_press.wav", true},
        {"btnMax", 0, "460,925 90x90", false, 0, "", true},
    };
    // Read from the panel and not written as numbers, so the screen positions are worked out from
    // where the board really stands.
    const int boardX = panel->GetBoardPanel()->getX(), boardY = panel->GetBoardPanel()->getY();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.id) + " #" + std::to_string(row.nth));
        TStyleButton2* b = Button(row.id, row.nth);
        ASSERT_NE(b, nullptr);
        gcn::Rectangle r = b->getDimension();
        if (row.onBoard) {
            EXPECT_EQ(b->getParent(), panel->GetBoardPanel());
            // A widget's position counts from its parent, so the board's own is added to get
            // screen coordinates. "btnRepeat" lies at y 375 on the board, and 348 + 375 gives the
            // 723 of the table.
            r.x += boardX;
            r.y += boardY;
        } else {
            EXPECT_EQ(b->getParent(), panel.get());
        }
        EXPECT_EQ(std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                      std::to_string(r.height),
                  row.box);
        EXPECT_EQ(b->GetViewTag(), row.tag);
        EXPECT_EQ(b->mClickSound, row.sound);
        EXPECT_EQ(b->isVisible(), row.visible);
        EXPECT_EQ(b->mPressShiftX, 0);
        EXPECT_EQ(b->mPressShiftY, 0);
    }
    // The captions: lower case and split; the racetrack's as the language texts leave them (one line, or
    // the board button's two).
    EXPECT_EQ(Button("btnRepeat")->GetCaption(), "repeat");
    // The text "repeat add" is cut by the SplitCaption rule into the button's two lines; "delete"
    // has no blank, so its second line stays empty.
    EXPECT_EQ(Button("btnRepeat")->GetRequestedCaptionLine2(), "add");
    EXPECT_EQ(Button("btnTrack", 1)->GetCaption(), "table");
    EXPECT_EQ(Button("btnTrack", 1)->GetRequestedCaptionLine2(), "view");
    EXPECT_EQ(Button("btnClear")->GetCaption(), "delete");
    EXPECT_EQ(Button("btnClear")->GetRequestedCaptionLine2(), "");
    EXPECT_EQ(Button("btnZeroGameTrack")->GetCaption(), "zero game");
    // This caption contains a blank and still stays on one line, unlike "big series" below. The
    // racetrack's buttons do not all follow the splitting rule.
    EXPECT_FALSE(Button("btnZeroGameTrack")->mTwoLines);
    EXPECT_EQ(Button("btnBigSeriesTrack")->GetCaption(), "big");
    EXPECT_EQ(Button("btnBigSeriesTrack")->GetRequestedCaptionLine2(), "series");
    EXPECT_EQ(Button("btnBigSeriesTrack")->getAlignment(), gcn::Graphics::LEFT);
    EXPECT_EQ(Button("btnOrphansTrackCheval")->getAlignment(), gcn::Graphics::RIGHT);
    EXPECT_EQ(Button("btnSeries58Track")->GetImageNormal(), nullptr) << "imageless";
    // The cash-out caption keeps its capitals, while the other captions checked here are in lower
    // case.
    EXPECT_EQ(Button("btnPay")->GetCaption(), "CASH");
    EXPECT_EQ(Button("btnPay")->GetRequestedCaptionLine2(), "OUT");
    // "CASH OUT" has reached the six characters of PayCaptionIsLong and therefore takes the small
    // bold font.
    EXPECT_EQ(Button("btnPay")->getFont(), panel->GetFont(TBottomPanelTREVIX::Bold14)) << "8 characters";
    EXPECT_EQ(Button("btnUndo")->GetCaptionOffsetY(), 10);
    // A press on a button of the board panel reaches this panel, once.
    for (const char* id : {"btnUndo", "btnRepeat", "btnNeighb"}) {
        // Emptied for each button, so a press reported twice shows as two entries and a lost one
        // as none.
        panel->heard.clear();
        Click(*Button(id));
        EXPECT_EQ(panel->heard, (std::vector<std::string>{id})) << id;
    }

    // The wide bets: hidden, "+0" chosen.
    for (const char* id : {"btnWideBet0", "btnWideBet1", "btnWideBet2", "btnWideBet4", "btnWideBet6"}) {
        // The cast gives null for a missing widget and for one of another type, so the check below
        // covers both.
        auto* r = dynamic_cast<TStyleRadioButton*>(panel->FindWidget(id));
        ASSERT_NE(r, nullptr) << id;
        EXPECT_FALSE(r->isVisible()) << id;
        EXPECT_EQ(r->isSelected(), std::string(id) == "btnWideBet0") << id;
        EXPECT_EQ(r->getY(), 925) << id;
    }
    // The stake labels: one pixel higher than passed, ending at the same right edge.
    EXPECT_EQ(Box(*panel->GetCreditValueLabel()), "105,223 159x14");
    // The minimum-bet line reaches left over the free space so the higher minimums fit beside it.
    EXPECT_EQ(Box(*panel->GetMinBetLabel()), "874,223 300x14");
    // Both bet labels end at x 1174: 874 + 300 and 1015 + 159. Widening the minimum's label must
    // move its left edge and not this one.
    EXPECT_EQ(Box(*panel->GetMaxBetLabel()), "1015,236 159x14");
    // An rfind from position 0 that returns 0 means that the text starts with these words. The
    // amount after them depends on the stake and is left open.
    EXPECT_EQ(panel->GetCreditValueLabel()->getCaption().rfind("1 credit = ", 0), 0u)
        << panel->GetCreditValueLabel()->getCaption();
    EXPECT_EQ(panel->GetMinBetLabel()->getCaption().rfind("Min Bet: ", 0), 0u);
    EXPECT_NE(panel->GetMaxBetLabel()->getCaption().find(" EUR"), std::string::npos);
}

// The double-zero wheel has one special bet fewer in each view, and several of its buttons carry
// another bet's caption than their id suggests.
TEST_F(TrevixScreen, TheSpecialBetsOfEachWheel)
{
    for (const bool doubleZero : {false, true}) {
        SCOPED_TRACE(doubleZero ? "double zero" : "single zero");
        TearDown();
        SetUp();
        // The kind of wheel has to be known before the station loads, since the panel chooses its
        // button tables while it is made.
        app->SetParam("IS_DOUBLE_ZERO", doubleZero ? "1" : "0");
        LoadStation();
        MakePanel();
        int table = 0, track = 0;
        for (const char* id : {"btnZerroGame", "btnBigSeries", "btnOrphans1", "btnOrphans", "btnSeries58"})
            table += static_cast<int>(panel->FindAll(id).size());
        for (const char* id : {"btnZeroGameTrack", "btnBigSeriesTrack", "btnOrphansTrackPlain",
                               "btnOrphansTrackCheval", "btnSeries58Track"})
            for (gcn::Widget* w : panel->FindAll(id)) {
                ++track;
                auto* b = dynamic_cast<TStyleButton2*>(w);
                ASSERT_NE(b, nullptr);
                EXPECT_FALSE(b->isVisible()) << id;
                EXPECT_EQ(b->GetViewTag(), 1) << id;
                EXPECT_EQ(b->GetImageNormal(), nullptr) << id;
                EXPECT_EQ(b->GetImagePressed(), nullptr) << id;
            }
        // A single-zero wheel has five buttons for the board view and five for the racetrack. The
        // other wheel drops the zero game's button from each, which leaves 4 + 4 = 8.
        EXPECT_EQ(table + track, doubleZero ? 8 : 10);
        if (doubleZero) {
            EXPECT_EQ(panel->FindWidget("btnZerroGame"), nullptr);
            EXPECT_EQ(panel->FindWidget("btnZeroGameTrack"), nullptr);
            // With the zero game's own button gone, the getter gives the big series button and not
            // null, so its callers still have a button to work with.
            EXPECT_EQ(panel->GetZeroGameButton(), panel->FindWidget("btnBigSeries"));
            EXPECT_EQ(panel->GetZeroGameTrackButton(), panel->FindWidget("btnBigSeriesTrack"));
            // On this wheel the ids do not name the bet: "btnSeries58" reads "zero game" and
            // "btnBigSeriesTrack" reads "double zero game". Go by the table of the wheel and not
            // by the id.
            EXPECT_EQ(Button("btnSeries58")->GetCaption(), "zero");
            EXPECT_EQ(Button("btnSeries58")->GetRequestedCaptionLine2(), "game");
            EXPECT_EQ(Button("btnBigSeriesTrack")->GetCaption(), "double zero game");
            EXPECT_EQ(Button("btnOrphansTrackPlain")->GetCaption(), "orphans plain") << "one line";
            EXPECT_EQ(Box(*Button("btnSeries58Track")), "528,198 226x28");
        } else {
            EXPECT_EQ(panel->GetZeroGameButton(), panel->FindWidget("btnZerroGame"));
            EXPECT_EQ(Button("btnZerroGame")->GetCaption(), "zero");
        }
    }
}

TEST_F(TrevixScreen, TheDenominationButtonShowsTheCreditOrTheSmallestBet)
{
    LoadStation();
    MakePanel();
    ASSERT_NE(panel->GetDenomiButton(), nullptr);
    EXPECT_EQ(Box(*panel->GetDenomiButton()), "6,7 84x49");
    EXPECT_EQ(panel->GetDenomiButton()->isVisible(), panel->GetAllowDenominationSelect() != 0);
    // The expected value is worked out by the same rule from the parameter's default of 1 and the
    // real number of denominations, so the test holds for a database with one or with several.
    EXPECT_EQ(panel->GetAllowDenominationSelect(),
              trevix::AllowDenominationSelect(1, panel->GetCreditSelect()->mDenominationCount));
    const std::string credit = panel->DenominationText();
    EXPECT_EQ(panel->GetDenomiButton()->GetCaption(), credit);
    // Takes the last four characters. A text shorter than that would make substr throw, which also
    // fails the test.
    EXPECT_EQ(credit.substr(credit.size() - 4), " EUR") << "the currency keeps its case: " << credit;
    panel->GetCreditSelect()->mMode = 1;
    EXPECT_EQ(panel->DenominationText(), credit);
    // Mode 2: the stake's smallest straight-up bet.
    bets->GetCurrentStake()->SetMinimal(1, 500);
    panel->GetCreditSelect()->mMode = 2;
    // The minimum was raised to 500 so that the smallest bet cannot read the same as the credit
    // value. The text is worked out at each call, so changing the mode is enough.
    EXPECT_NE(panel->DenominationText(), credit);
    EXPECT_EQ(panel->DenominationText().substr(panel->DenominationText().size() - 4), " EUR");
}

// The chip values are changed before the panel is made, because it sets each chip's caption, font
// and second line during construction.
TEST_F(TrevixScreen, ChipsTakeTheirFontAndLineByValueAndTheSecondIsInUse)
{
    LoadStation();
    TBetStake* stake = bets->GetCurrentStake();
    ASSERT_NE(stake, nullptr);
    // A chip of 33333 is shown as "max bet" and not as a number, and a chip of 0 has an empty
    // caption. Giving the first chip this value too checks what the eraser does with it.
    stake->chipValues[0] = 33333;
    stake->chipValues[2] = 33333;
    stake->chipValues[3] = 0;
    stake->chipValues[4] = 25;
    stake->chipValues[5] = 500;
    MakePanel();
    // From the second chip on they stand 75 apart and are 95 wide, so neighbours overlap by 20.
    // The eraser stands 104 before the second, with 9 free between them.
    const int xs[] = {774, 878, 953, 1028, 1103, 1178};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        TStyleRadioButton* chip = panel->GetChip(i);
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->getActionEventId(), "btnChip" + std::to_string(i + 1));
        EXPECT_EQ(Box(*chip), std::to_string(xs[i]) + ",923 95x95");
        EXPECT_FALSE(chip->mSelectOnPress);
        // Chips 0 and 2 were given the maximum value above, so these two take the smaller font and
        // the second line, and their caption moves up by 2.
        const bool max = i == 0 || i == 2;
        EXPECT_EQ(chip->getFont(), panel->GetFont(max ? TBottomPanelTREVIX::App18 : TBottomPanelTREVIX::App25));
        EXPECT_EQ(chip->mCaptionLine2, max ? "bet" : "");
        EXPECT_EQ(chip->mCaptionOffsetY, max ? -2 : 0);
        if (i == 0) {
            // The eraser holds "bet" as its second line like the other maximum chip, but with
            // mTwoLines off that line is not drawn.
            EXPECT_FALSE(chip->mTwoLines) << "the eraser draws one line";
        }
        EXPECT_EQ(chip->isSelected(), i == 1);
    }
    EXPECT_EQ(panel->GetChip(2)->getCaption(), "max");
    EXPECT_EQ(panel->GetChip(3)->getCaption(), "");
    EXPECT_EQ(panel->GetChip(4)->getCaption(), "25");
    EXPECT_EQ(panel->GetChipIndex(), 1);
    // No button was pressed up to here: the construction itself hands the second chip's value to
    // the client, so the selected chip and the value bet with agree from the start.
    EXPECT_EQ(client->GetChipValue(), Chip(1));
    EXPECT_TRUE(panel->HasGlow()) << "TREVIX's artwork has its glow strip";
    // A chip chosen by its button; the eraser too.
    panel->action(gcn::ActionEvent(panel->GetChip(4), "btnChip5"));
    // "btnChip5" is the chip at index 4, which was given the value 25 above. The event went
    // straight to the panel's handler, without a mouse click.
    EXPECT_EQ(client->GetChipValue(), 25);
    EXPECT_EQ(panel->GetChipIndex(), 4);
}

// Only "0" gives drag and drop. A missing value, "1" and the unknown values "2" and "-1" all give
// paint, so a wrong entry ends in the default mode.
TEST_F(TrevixScreen, TheBetModeFollowsTouchBetMode)
{
    struct Row {
        const char* value;   // null: not set
        // The button is selected for drag and drop and not for paint, the reverse of the
        // parameter, where 1 means paint.
        bool selected;
        const char* posted;
    } rows[] = {{nullptr, false, "SetBetModePaint"},
                {"1", false, "SetBetModePaint"},
                {"0", true, "SetBetModeDragDrop"},
                {"2", false, "SetBetModePaint"},
                {"-1", false, "SetBetModePaint"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value != nullptr ? row.value : "missing");
        TearDown();
        SetUp();
        // A global row, as the parameter is read from the cache and the global domain.
        if (row.value != nullptr)
            app->CreateParam("TOUCH_BET_MODE", row.value, 2, "", "");
        LoadStation();
        std::vector<std::string> posted;
        // The listeners are added before the panel is made, because the panel posts its starting
        // mode during construction and a later listener could miss it.
        for (const char* name : {"SetBetModePaint", "SetBetModeDragDrop"})
            app->AddActionListener(name, new wsfwk_sdl2::TahLambda([&posted](const std::string& n, void*) {
                                       posted.push_back(n);
                                   }),
                                   wsfwk_sdl2::AHT_MAIN);
        MakePanel();
        RunQueues();
        wsfwk_sdl2::TAppParam* p = app->GetParam("TOUCH_BET_MODE", 3);
        ASSERT_NE(p, nullptr);
        // An unknown value is left in the parameter as it was and only treated as paint. A missing
        // one is created as "1".
        EXPECT_EQ(p->GetValue(), row.value != nullptr ? row.value : "1");
        TStyleRadioButton* mode = panel->GetBetMode();
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(Box(*mode), "664,923 97x97");
        EXPECT_EQ(mode->isSelected(), row.selected);
        EXPECT_TRUE(mode->mDeselectOnClick);
        EXPECT_FALSE(mode->mSelectOnPress);
        // The mode must be posted exactly once, so a second message would fail here as much as a
        // wrong one.
        EXPECT_EQ(posted, (std::vector<std::string>{row.posted}));
    }
}

} // namespace
} // namespace trevixtest
