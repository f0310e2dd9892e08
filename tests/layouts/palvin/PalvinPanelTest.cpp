// The PALVIN bottom panel on the game core and the test database: what each wheel builds (the
// special-bet row and its alias, the win-number pictures, the number lights, chips, start and
// wide-bet buttons), the parameters it registers (defaults, captions, change logging, bad font
// sizes), the jackpot display (separators, decimals, bet lines, video present or missing), the
// status lines, the failures (no parent, a refused board) and, with a renderer under Xvfb, the
// pictures (a missing win picture keeps the places of the others) and a screenshot per wheel.
#include "PalvinStation.h"

#include "fwk/core/TAppParam.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleCyphers2.h"
#include "gui/comp/TStyleImageList.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/TGui.h"
#include "layouts/palvin/TBottomPanelPALVIN.h"
#include "layouts/palvin/TStatisticsFrame_PALVIN.h"
#include "screen/board/TBoardPanel.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/panels/TVideoPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights.h"
#include "screen/widgets/TStyleLightsButton.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "support/fwk/TempDir.h"
#include "support/gui/DrawOnce.h"
#include "support/gui/Screenshot.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>
#include <guichan/image.hpp>

#include <filesystem>
#include <iterator>
#include <map>

namespace palvintest {
namespace {

// Both wheels go through one loop, and what differs between them stands in the rows. The double
// zero drops btnZerroGame, so the big series moves to its place at x 10, series 5/8 comes before
// the orphans, and the pay button ends at 363 instead of 435.
TEST_F(PalvinScreen, EachWheelBuildsItsOwnRowLightsAndPictures)
{
    // winPictures counts one place per number: 0 to 36 make 37, and the double zero adds a 38th at
    // index 37. payClicks says whether btnPay has a click sound of its own on that wheel.
    struct Row {
        bool doubleZero;
        std::map<std::string, int> specialX;
        bool payClicks;
        size_t winPictures;
    } rows[] = {
        {false,
         {{"btnZerroGame", 10}, {"btnBigSeries", 82}, {"btnOrphans", 151}, {"btnSeries58", 221}, {"btnMax", 292},
          {"btnMem", 363}, {"btnPay", 435}},
         true, 37},
        {true,
         {{"btnBigSeries", 10}, {"btnSeries58", 82}, {"btnOrphans", 151}, {"btnMax", 221}, {"btnMem", 292},
          {"btnPay", 363}},
         false, 38},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.doubleZero ? "double zero" : "single zero");
        // gtest has already run SetUp before the body, so the pass begins with TearDown to keep
        // the two in pairs. The SetUp of the last pass is matched by gtest's own TearDown after
        // the test.
        TearDown();
        SetUp();
        // The wheel has to be set before the station loads and the panel is built, because the
        // widgets are checked straight after MakePanel with no frame in between.
        app->SetParam("IS_DOUBLE_ZERO", row.doubleZero ? "1" : "0");
        // A fatal failure inside LoadStation returns from that helper alone. The wrapper stops the
        // test here, before a panel is built on a half-loaded station.
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        TBottomPanelPALVIN& p = *panel;
        ASSERT_NE(p.GetBoardPanel(), nullptr);
        for (const auto& [id, x] : row.specialX) {
            TStyleButton2* b = p.FindButton(id);
            ASSERT_NE(b, nullptr) << id;
            EXPECT_EQ(std::vector<int>({b->getX(), b->getY(), b->getWidth(), b->getHeight()}),
                      std::vector<int>({x, 686, 65, 66}))
                << id;
            // The two sides are equal when a sound exists exactly where it is expected. For btnPay
            // on the single zero the right side is false, so the sound must be set; for the other
            // buttons of the row, and for btnPay on the double zero, it is true and the sound must
            // be empty.
            EXPECT_EQ(b->mClickSound.empty(), !(id == "btnPay" && row.payClicks)) << id;
        }
        if (row.doubleZero) {
            // Code that goes through the alias still gets a button on a double-zero table, but it
            // is the big series. Whoever uses GetZerroGameButton must not take it as proof that a
            // zero game exists.
            EXPECT_EQ(p.FindButton("btnZerroGame"), nullptr) << "no zero game on a double-zero table";
            EXPECT_EQ(p.GetZerroGameButton(), p.GetBigSeriesButton()) << "the alias names the big series";
        } else {
            EXPECT_NE(p.GetZerroGameButton(), p.GetBigSeriesButton());
        }
        EXPECT_EQ(static_cast<size_t>(p.GetWinNumberImages()->GetImageCount()), row.winPictures)
            << "a place per number even without pictures";
        EXPECT_EQ(p.GetWinNumberImages()->GetIndex(), 0);
        // The ring of number lights belongs to the double-zero table. On the single zero the
        // widget still exists, since the start button below is compared with it on both wheels,
        // but it is hidden and disabled.
        EXPECT_EQ(p.GetNumberLights()->isVisible(), row.doubleZero);
        EXPECT_EQ(p.GetNumberLights()->isEnabled(), row.doubleZero);
        ASSERT_NE(p.GetLightsStartButton(), nullptr);
        EXPECT_EQ(p.GetLightsStartButton()->getActionEventId(), "btnStart");
        EXPECT_EQ(p.GetLightsStartButton()->getX(), 69);
        EXPECT_EQ(p.GetLightsStartButton()->GetLights(), p.GetNumberLights());

        // The chips: the second one selected and its value with the client; the eraser's caption.
        EXPECT_EQ(p.GetSelectedChip(), 1);
        // Three places hold the chosen chip: the panel's index, the radio's selected state and the
        // client's chip value. They are checked together because a change to one of them alone
        // would show one chip and bet another.
        EXPECT_TRUE(p.GetChip(1)->isSelected());
        EXPECT_FALSE(p.GetChip(0)->isSelected());
        EXPECT_EQ(client->GetChipValue(), Chip(1));
        for (int i = 0; i < 6; ++i)
            EXPECT_FALSE(p.GetChip(i)->mSelectOnPress) << "chosen on the completed click";
        EXPECT_EQ(p.GetChip(0)->getX(), 505);
        EXPECT_EQ(p.GetChip(5)->getX(), 931);

        // Before the first round START is drawn but inactive. Its visibility and its active state
        // are separate, and the play tests rely on the active state to decide whether a press
        // counts.
        TStyleButton2* start = p.FindButton("btnStart");
        ASSERT_NE(start, nullptr);
        EXPECT_FALSE(start->IsActive());
        EXPECT_TRUE(start->isVisible());
        ASSERT_NE(p.GetBlinkTask(), nullptr);
        EXPECT_EQ(p.GetBlinkTask()->GetName(), "TBottomPanelPALVIN::BtnStartBlink, 500");

        // The number in a wide bet's action id is the width and not the index: index 4 carries
        // btnWideBet6. Width 0 is selected from the start although the whole row is hidden until
        // the racetrack is shown.
        for (int i = 0; i < TBottomPanelPALVIN::kWideBets; ++i)
            EXPECT_FALSE(p.GetWideBet(i)->isVisible()) << i;
        EXPECT_TRUE(p.FindRadio("btnWideBet0")->isSelected());
        EXPECT_EQ(p.GetWideBet(4)->GetOwnActionId(), "btnWideBet6");
        // Two buttons share the action id btnTrack, and the second argument picks the one at index
        // 1, the racetrack's. A search by id without the index finds the board's button, so the
        // order in which the two are added matters.
        ASSERT_NE(p.FindButton("btnTrack", 1), nullptr);
        EXPECT_EQ(p.FindButton("btnTrack", 1), p.GetTrackRacetrackButton());
        EXPECT_FALSE(p.GetTrackRacetrackButton()->isVisible()) << "the racetrack's twin waits";

        EXPECT_EQ(p.GetMessageBox()->getX(), 1024 / 2 - 250);
        EXPECT_EQ(p.GetMessageBox()->getY(), 635);
        EXPECT_FALSE(p.GetLockPanel()->isVisible());
        EXPECT_FALSE(p.GetPayout()->isVisible());
        EXPECT_FALSE(p.GetCreditSelect()->isVisible());
        EXPECT_EQ(p.GetCreditDisplayToggle()->getX(), 491);
        EXPECT_EQ(p.GetCreditDisplayToggle()->getHeight(), 198);
        EXPECT_EQ(p.GetNumberBar()->GetCapacity(), 10) << "11 pushed, 10 drawn";
        EXPECT_EQ(p.GetMetersList()->GetCellText(0, 2), "Bet");
        EXPECT_EQ(p.GetGameIdLabel()->getCaption(), "Game: 0");
        EXPECT_EQ(p.GetMalfunctionLabel()->getCaption(), "Malfunction voids all plays and pays");
        EXPECT_EQ(p.GetBillStatusLabel()->getCaption(), "Bill: Not ready");
        // The devices' lines one under the other below START, whole inside the 1024 x 768 screen
        // (along its bottom edge they were cut in half) and clear of the time bar (83..701).
        const TStyleLabel* devices[] = {p.GetBillStatusLabel(), p.GetTicketStatusLabel(), p.GetCoinStatusLabel()};
        for (size_t i = 0; i < std::size(devices); ++i) {
            SCOPED_TRACE(devices[i]->getCaption());
            EXPECT_GT(devices[i]->getX(), 701);
            EXPECT_LE(devices[i]->getX() + devices[i]->getWidth(), 1024);
            EXPECT_LE(devices[i]->getY() + devices[i]->getHeight(), 768);
            // The first line has no neighbour above it. From the second on, a line may start at
            // the foot of the one before but not higher, so the captions can touch without
            // covering each other.
            if (i > 0) {
                EXPECT_GE(devices[i]->getY(), devices[i - 1]->getY() + devices[i - 1]->getHeight());
            }
        }
        // The statistics window and its touch area over the number bar.
        ASSERT_NE(p.GetStatistics(), nullptr);
        // The cast proves the derived window was built, not just some statistics frame. The button
        // over the number bar must have no normal picture, or it would cover the numbers it lies
        // on.
        EXPECT_NE(dynamic_cast<TStatisticsFrame_PALVIN*>(p.GetStatistics()), nullptr);
        EXPECT_EQ(p.GetStatistics()->GetHomeY(), 107);
        EXPECT_EQ(p.FindButton("btnStatistics")->GetImageNormal(), nullptr);
        for (gcn::Widget* taking : p.GetTouchTakingPanels())
            EXPECT_FALSE(taking->isVisible()) << taking->getId() << ": the board takes the touches";
    }
}

// Three values give the three kinds of caption: 0 becomes X, 250 is written as it stands, and
// 33333 is replaced by a dollar sign.
TEST_F(PalvinScreen, ChipCaptionsShowTheStakesChips)
{
    LoadStation();
    // The pointer leads to the stake the game itself uses, so writing through it changes what the
    // panel reads. This has to happen before MakePanel, as the captions are checked without a
    // later frame. Chip 1 is the one selected at the start, so the client must then hold 250.
    TBetStake* stake = bets->GetCurrentStake();
    ASSERT_NE(stake, nullptr);
    stake->chipValues[0] = 0;
    stake->chipValues[1] = 250;
    stake->chipValues[5] = 33333;
    MakePanel();
    EXPECT_EQ(panel->GetChip(0)->getCaption(), "X");
    EXPECT_EQ(panel->GetChip(1)->getCaption(), "250");
    EXPECT_EQ(panel->GetChip(5)->getCaption(), "$");
    EXPECT_EQ(client->GetChipValue(), 250);
}

// A changed key, default or caption breaks this table, and that is its use: stored settings are
// found again by these keys. FONT_SZ_BALANCE shares its caption with FONT_SZ_GAME_MESSAGE, so a
// caption does not identify a parameter; the key does.
TEST_F(PalvinScreen, ParametersAreRegisteredWithTheirDefaultsAndTheRightsAreAudited)
{
    LoadStation();
    MakePanel();
    struct Row {
        const char* key;
        const char* value;
        const char* caption;
        // Stated the other way round from the parameter's own flag, which is GetNoChangeLog. The
        // three settings that decide what the player's buttons may do are logged, while the font
        // sizes, the wide-bet limit and the question mark are not.
        bool logged;
    } rows[] = {
        {"FONT_SZ_CHIP", "13", "ChipSelect FontSize", false},
        {"ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", "1", "AllowDenominationSelectWhilePlaying", true},
        {"LOCK_BUTTON_DISABLED", "0", "Is Lock Button(inPlayerGUI) Disabled", true},
        {"PAYOUT_BUTTON_DISABLED", "0", "Is Payout(inPlayerGUI) Disabled", true},
        {"LATERAL_BET_MAX_WIDTH", "4", "LateralBetMaxWidth", false},
        {"FONT_SZ_MSG_BOX", "16", "MessageBox FontSize", false},
        {"FONT_SZ_GAME_MESSAGE", "18", "GameMessage FontSize", false},
        {"FONT_SZ_BALANCE", "18", "GameMessage FontSize", false},
        {"JACKPOT_QUESTIONMARK_WHEN_HIDEN", "0", "Show questionmark when Lucky hidden", false},
    };
    for (const Row& row : rows) {
        wsfwk_sdl2::TAppParam* p = app->GetParam(row.key, 15);
        ASSERT_NE(p, nullptr) << row.key;
        EXPECT_EQ(p->AsString(), row.value) << row.key;
        EXPECT_EQ(p->GetCaption(), row.caption) << row.key;
        EXPECT_EQ(!p->GetNoChangeLog(), row.logged) << row.key;
        EXPECT_EQ(p->GetWriteDomain(), 4) << row.key << ": created in the group domain";
    }
    EXPECT_EQ(panel->GetAllowDenominationSelectWhilePlaying(), 1);
    EXPECT_EQ(panel->GetPayoutButtonMode(), 0);
    EXPECT_EQ(panel->GetLateralBetMaxWidth(), 4);
    // The message box font is used at its registered size, 16. The chip font is in use at 23
    // although FONT_SZ_CHIP holds 13, so the parameter's value and the panel's size must not be
    // taken for the same number.
    EXPECT_EQ(panel->GetFontSize(TBottomPanelPALVIN::FMSG), 16);
    EXPECT_EQ(panel->GetFontSize(TBottomPanelPALVIN::FCHIP), 23);
}

// The values are stored before the station loads, so the panel finds them there instead of
// registering its defaults. Text that is no number reads as 0, not as the default 4. Font sizes
// are held to 5 and 100: 1 becomes 5, 300 becomes 100, and 20 passes unchanged.
TEST_F(PalvinScreen, StoredValuesAreReadAndBadFontSizesHeld)
{
    app->SetParam("PAYOUT_BUTTON_DISABLED", "2");
    app->SetParam("LOCK_BUTTON_DISABLED", "1");
    app->SetParam("LATERAL_BET_MAX_WIDTH", "x");   // no number
    app->SetParam("FONT_SZ_MSG_BOX", "1");
    app->SetParam("FONT_SZ_BALANCE", "300");
    app->SetParam("FONT_SZ_GAME_MESSAGE", "20");
    LoadStation();
    MakePanel();
    EXPECT_EQ(panel->GetPayoutButtonMode(), 2);
    EXPECT_EQ(panel->GetLockButtonDisabled(), 1);
    EXPECT_EQ(panel->GetLateralBetMaxWidth(), 0);
    EXPECT_EQ(panel->GetFontSize(TBottomPanelPALVIN::FMSG), 5);
    EXPECT_EQ(panel->GetFontSize(TBottomPanelPALVIN::FBAL), 100);
    EXPECT_EQ(panel->GetFontSize(TBottomPanelPALVIN::FGAME), 20);
    // The font must exist at the held size too. A size corrected in the number alone, with no font
    // loaded for it, would pass the checks above.
    EXPECT_NE(panel->GetFont(TBottomPanelPALVIN::FBAL), nullptr);
}

// With a decimal comma the groups are parted by the dot picture, and with a decimal point by the
// comma picture, so the two pictures swap places. Separator, wheel and decimals all change
// together between the two rows, so a failing row does not tell by itself which of them caused it.
TEST_F(PalvinScreen, TheJackpotDisplayFollowsTheSeparatorDecimalsAndWheel)
{
    struct Row {
        const char* separator;
        bool doubleZero;
        const char* decimals;
        const char* group;
        const char* point;
        int betY;
        gcn::Color colour;
    } rows[] = {
        {",", false, "2", "/JackpotCypherDot.gif", "/JackpotCypherComma.gif", 38, gcn::Color(255, 255, 255, 255)},
        {".", true, "0", "/JackpotCypherComma.gif", "/JackpotCypherDot.gif", 36, gcn::Color(0, 0, 0, 255)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.separator);
        TearDown();
        SetUp();
        app->SetParam("SYSTEM_DECIMAL_SEPARATOR", row.separator);
        app->SetParam("IS_DOUBLE_ZERO", row.doubleZero ? "1" : "0");
        app->SetParam("JACKPOT_POT_VALUE_DECIMAL_PLACES", row.decimals);
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        TBottomPanelPALVIN& p = *panel;
        EXPECT_EQ(p.GetPotGroupPicture(), row.group);
        EXPECT_EQ(p.GetPotDecimalPicture(), row.point);
        EXPECT_EQ(p.GetPotValueDecimalPlaces(), std::atoi(row.decimals));
        // The normal and the disabled pot lie at the same place, so switching between them does
        // not move the number. The positions count from the box: starting at 105 and ending at 271
        // gives a width of 166, for two decimals as for none.
        for (TStyleCyphers2* pot : {p.GetJackpotCyphers(), p.GetJackpotCyphersDisabled()}) {
            ASSERT_NE(pot, nullptr);
            EXPECT_EQ(pot->GetDecimals(), std::atoi(row.decimals));
            EXPECT_EQ(std::vector<int>({pot->getX(), pot->getY(), pot->getX() + pot->getWidth()}),
                      std::vector<int>({105, 8, 271}))
                << "ends at the box's right edge";
        }
        for (TPanelBase* box : {p.GetJackpotBox(), p.GetJackpotBoxDisabled()}) {
            EXPECT_FALSE(box->isVisible());
            EXPECT_EQ(std::vector<int>({box->getX(), box->getY(), box->getWidth(), box->getHeight()}),
                      std::vector<int>({100, 158, 271, 60}));
        }
        // The line's height is measured inside its own box, so the parent is checked along with
        // it. A label added to the other box would have the right y and still vanish with the
        // wrong picture.
        EXPECT_EQ(p.GetJackpotBetLabel()->getY(), row.betY);
        EXPECT_EQ(p.GetJackpotBetLabel()->getParent(), p.GetJackpotBox());
        EXPECT_EQ(p.GetJackpotBetLabelDisabled()->getParent(), p.GetJackpotBoxDisabled());
        EXPECT_EQ(p.GetJackpotBetLabelDisabled()->getY(), row.betY);
        EXPECT_EQ(p.GetJackpotBetLabelDisabled()->getHeight(), p.GetJackpotBetLabel()->getHeight() + 1);
        // Both lines lie inside their 271 x 60 box, clear of its edges (the descenders of "jp" were
        // cut at its foot).
        for (TStyleLabel* line : {p.GetJackpotBetLabel(), p.GetJackpotBetLabelDisabled()}) {
            // At y 38 the 60 high box leaves 22 for a line, and at y 36 it leaves 24. The disabled
            // line is one taller than the other, so it is the one that meets this limit first when
            // the font grows.
            EXPECT_LE(line->getY() + line->getHeight(), 60);
            EXPECT_LT(line->getX() + line->getWidth(), 271);
        }
        EXPECT_EQ(p.GetJackpotBetLabel()->getForegroundColor(), row.colour);
        EXPECT_EQ(p.GetJackpotBetLabel()->getCaption(), "Jackpot Bet: 100 credits");
        EXPECT_EQ(p.GetJackpotBetLabelDisabled()->getCaption(), "Min bet: 100 credits");
        EXPECT_EQ(p.GetLuckyNumberLabel()->getCaption(), "");
        // The pot's denomination starts as 1 over 1, which leaves a value scaled by it unchanged
        // until a real ratio arrives.
        EXPECT_EQ(p.GetPotDenomiNumerator(), 1);
        EXPECT_EQ(p.GetPotDenomiDenominator(), 1);
        EXPECT_FALSE(p.GetJackpotQuestionMarkWhenHidden());
    }
}

// The two win labels share the video's fate: with the video they exist, and the win label starts
// hidden; without it both are null. Code that touches them has to allow for null. The round's end
// depends on the video being visible, so a missing one must count as finished.
TEST_F(PalvinScreen, TheJackpotVideoIsLoadedHiddenOrLeftOutWhenMissing)
{
    LoadStation();
    MakePanel();
    ASSERT_NE(panel->GetJackpotVideo(), nullptr);
    EXPECT_FALSE(panel->GetJackpotVideo()->isVisible());
    EXPECT_EQ(panel->GetJackpotVideo()->getY(), 152);
    ASSERT_NE(panel->GetJackpotWinLabel(), nullptr);
    EXPECT_EQ(panel->GetJackpotWinLabel()->getCaption(), "JACKPOT WIN");
    EXPECT_FALSE(panel->GetJackpotWinLabel()->isVisible());
    EXPECT_EQ(panel->GetJackpotWinValueLabel()->getCaption(), "INIT");
    EXPECT_EQ(panel->GetJackpotWinValueLabel()->getY(), 500);
    EXPECT_TRUE(panel->IsAfterGameDone()) << "the hidden video holds nothing";
    // Making the widget visible stands in for a playing video. No jackpot has to be won for the
    // check, because IsAfterGameDone answers by what is shown.
    panel->GetJackpotVideo()->setVisible(true);
    EXPECT_FALSE(panel->IsAfterGameDone()) << "the round waits while the video plays";
    panel->GetJackpotVideo()->setVisible(false);

    TearDown();
    SetUp();
    // The file has to be gone before the station and the panel are built, so the fixture is
    // started afresh instead of reusing the first panel.
    WithoutFiles({"JackpotWin.mp4"});
    LoadStation();
    MakePanel();
    EXPECT_EQ(panel->GetJackpotVideo(), nullptr);
    EXPECT_EQ(panel->GetJackpotWinLabel(), nullptr);
    EXPECT_EQ(panel->GetJackpotWinValueLabel(), nullptr);
    EXPECT_TRUE(panel->IsAfterGameDone()) << "a missing video holds no round";
}

// The constructor gives up after its complaint when there is no parent, and the object must still
// bear calls: lookups give null, a press does nothing, and the round is not held.
TEST_F(PalvinScreen, WithoutAParentOnlyTheComplaintAndWithoutABoardNoWidgets)
{
    LoadStation();
    testing::internal::CaptureStdout();
    {
        // The panel lives in a block inside the capture, so whatever its destructor prints is
        // caught as well. Text before the complaint is allowed by the check below, but nothing may
        // follow it.
        TBottomPanelPALVIN orphan(nullptr, 0, 0, 1024, 768);
        EXPECT_EQ(orphan.FindButton("btnLock"), nullptr);
        EXPECT_EQ(orphan.GetBoardPanel(), nullptr);
        orphan.action(gcn::ActionEvent(nullptr, "btnChip3"));
        EXPECT_TRUE(orphan.IsAfterGameDone());
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t at = out.find("I need a parent!\n");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at), "I need a parent!\n") << "and nothing after it";
}

TEST_F(PalvinScreen, ARefusedBoardLeavesAPanelWithoutWidgetsThatTakesPresses)
{
    // No game core: the board module cannot load.
    MakePanel();
    // A board that cannot load ends the build early, so every widget pointer may be null. The
    // presses below go through the handlers for chips, statistics, credit display and start, and
    // pass simply by not crashing on those nulls.
    EXPECT_EQ(panel->GetBoardPanel(), nullptr);
    EXPECT_EQ(panel->FindButton("btnRepeat"), nullptr);
    EXPECT_EQ(panel->GetStatistics(), nullptr);
    EXPECT_EQ(panel->GetMessageBox(), nullptr);
    for (const char* id : {"btnChip1", "btnStatistics", "btnCloseStatistics", "btnCreditDisplayToggle", "btnStart"})
        Press(id);
    EXPECT_TRUE(panel->IsAfterGameDone());
}

// Pictures need a renderer, so the test skips without a display. The double zero is used because
// it has both the 38 win pictures and the visible lights. One file is taken away to show that its
// place stays empty instead of the later pictures moving down by one.
TEST_F(PalvinScreen, ThePicturesLoadAndAMissingWinPictureKeepsTheOthersPlaces)
{
    if (!UseRenderer())
        GTEST_SKIP() << "no display";
    app->SetParam("IS_DOUBLE_ZERO", "1");
    WithoutFiles({"00_WinNumbers/LastWin5.png"});
    LoadStation();
    testing::internal::CaptureStdout();
    MakePanel();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error Loading " + MyUtils::GetResourcePath() + "/00_WinNumbers/LastWin5.png\n"),
              std::string::npos)
        << out;
    TStyleImageList& pictures = *panel->GetWinNumberImages();
    ASSERT_EQ(pictures.GetImageCount(), 38);
    // The picture at 6 is number 6's, not number 7's.
    EXPECT_EQ(pictures.GetImage(5), nullptr);
    ASSERT_NE(pictures.GetImage(6), nullptr);
    // The cache hands out the same object for the same file and arguments, so comparing pointers
    // shows which file sits at index 6. The Release on the next line gives back what this extra
    // LoadCached took; the list keeps its own hold.
    EXPECT_EQ(pictures.GetImage(6), gcn::TImage::LoadCached("/00_WinNumbers/LastWin6.png", true, 1));
    gcn::TImage::Release(dynamic_cast<gcn::TImage*>(pictures.GetImage(6)));
    for (int light = 0; light < 38; ++light)
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_NE(panel->GetNumberLights()->GetLightImage(light, kind), nullptr) << light << " " << kind;
    // A light has the kinds 0, 1 and 2. Kind 3 must give null and not run on into the pictures of
    // the next light.
    EXPECT_EQ(panel->GetNumberLights()->GetLightImage(0, 3), nullptr) << "three looks a light";
    // The chooser's picture (drawn at its own size) holds its three buttons: the message box's
    // picture, 499 wide, left the third standing out of the box.
    const gcn::Image* chooserBack = panel->GetCreditSelect()->GetBackgroundImage();
    ASSERT_NE(chooserBack, nullptr);
    for (TStyleButton2* button : panel->GetCreditSelect()->mpDenominationButtons)
        EXPECT_LE(button->getX() + button->getWidth(), chooserBack->getWidth()) << button->getActionEventId();
}

// The station is loaded on the first pass alone, when there is no client yet. The second pass
// changes the wheel's parameter and builds a new panel on the same station.
TEST_F(PalvinScreen, AScreenshotOfEachWheel)
{
    if (!UseRenderer())
        GTEST_SKIP() << "no display";
    for (bool doubleZero : {false, true}) {
        SCOPED_TRACE(doubleZero);
        app->SetParam("IS_DOUBLE_ZERO", doubleZero ? "1" : "0");
        if (client == nullptr)
            LoadStation();
        MakePanel();
        const guitest::Shot shot = guitest::DrawOnce(renderer, top, 1024, 768);
        EXPECT_FALSE(shot.Save(doubleZero ? "palvin_double_zero" : "palvin_single_zero").empty());
        // The last win number's picture (number 0, green) in its place, beside its digit.
        EXPECT_TRUE(guitest::RegionIs(shot, SDL_Rect{90, 25, 12, 8}, guitest::Colour{0x20, 0x80, 0x40, 0xff}, 8));
        // The module is fetched while the panel still exists, as the getter belongs to the panel.
        // The panel goes first because it uses the board. The module is then deleted here unless
        // the application still has it under its name, which would leave the application with a
        // dangling pointer.
        wsfwk_sdl2::TAppModule* board = panel->GetBoardModule();
        panel.reset();
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;
    }
}

} // namespace
} // namespace palvintest
