// The MARLET player screen on the game core and the test database: the light pictures' names and
// the light buttons' numbers; construction with the generated artwork on a hidden window (lights,
// buttons, chips, the notice's place by its length); the win-number history from the results table
// (newest 22, oldest first, empty places, no repeats, a wheel id with a quote); the vocabulary
// through the game client; the round events (running light, start caption); the per-frame meters,
// credit value, pay and lock states and the chip the client plays.
#include "MarletStation.h"

#include "game/bets/BetTypes.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/credit/CreditArray.h"
#include "gui/comp/ISkinSource.h"
#include "gui/comp/TMessageBox.h"
#include "gui/comp/TStyleButton2.h"
#include "gui/comp/TStyleLabel.h"
#include "gui/comp/TStyleListBox.h"
#include "gui/comp/TStyleRadioButton.h"
#include "gui/gcn/SDLTextureGraphics.h"
#include "gui/gcn/SDLTextureLoader.h"
#include "gui/gcn/TGui.h"
#include "gui/gcn/TImage.h"
#include "layouts/marlet/TBottomPanelMARLET.h"
#include "menu/money/TPayoutPanel.h"
#include "screen/panels/TVirtualCreditSelect.h"
#include "screen/widgets/TStyleLights.h"
#include "screen/widgets/TStyleLightsButton.h"
#include "screen/widgets/TStyleNumberBar.h"
#include "support/gui/DrawOnce.h"
#include "support/gui/Screenshot.h"

#include <guichan/actionevent.hpp>
#include <guichan/gui.hpp>

#include <algorithm>
#include <cstdlib>

namespace marlettest {
namespace {

// These are static functions, so the checks run without a station, a database or a display.
TEST(MarletRules, LightPicturesAndLightButtonNumbers)
{
    // The number passed in counts from 0 while the file names count from 01, so 0 gives elipsa01,
    // 9 gives elipsa10 and 37 gives elipsa38. The three pictures come in the order b, r, w, and
    // the double-zero flag changes the folder to 00Elipsa.
    EXPECT_EQ(TBottomPanelMARLET::LightPictureNames(false, 0),
              (std::array<std::string, 3>{"Elipsa/elipsa01b.gif", "Elipsa/elipsa01r.gif", "Elipsa/elipsa01w.gif"}));
    EXPECT_EQ(TBottomPanelMARLET::LightPictureNames(true, 37)[2], "00Elipsa/elipsa38w.gif");
    EXPECT_EQ(TBottomPanelMARLET::LightPictureNames(false, 9)[0], "Elipsa/elipsa10b.gif");
    // Expected counts per button on the single-zero and the double-zero wheel. An id and its twin
    // ending in 1 must give the same count, and an id that stands for no numbers, such as
    // btnStart, gives an empty list.
    struct Row {
        const char* id;
        size_t single, dz;
    } rows[] = {{"btnZerroGame", 7, 7}, {"btnBigSeries", 17, 17}, {"btnBigSeries1", 17, 17},
                {"btnOrphans", 8, 9},   {"btnOrphans1", 8, 9},    {"btnSeries58", 12, 12}, {"btnStart", 0, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(TBottomPanelMARLET::LightButtonNumbers(row.id, false).size(), row.single) << row.id;
        EXPECT_EQ(TBottomPanelMARLET::LightButtonNumbers(row.id, true).size(), row.dz) << row.id;
    }
    // The count is 7 on both wheels, so the size check alone can't tell the lists apart. On the
    // double-zero wheel 37 takes one of the seven places instead of adding an eighth.
    const std::vector<int> zero = TBottomPanelMARLET::LightButtonNumbers("btnZerroGame", true);
    EXPECT_NE(std::find(zero.begin(), zero.end(), 37), zero.end()) << "37 stands for 00";
    const std::vector<int> single = TBottomPanelMARLET::LightButtonNumbers("btnZerroGame", false);
    EXPECT_EQ(std::find(single.begin(), single.end(), 37), single.end());
}

// Board-view skins of one colour per look, at the screen's size.
class PlainSkins : public ISkinSource {
public:
    // Makes one surface for each look, in the order of the look's integer value, because GetSkin
    // uses that value as the index.
    PlainSkins()
    {
        // SDL_FillRect takes a pixel already packed in the surface's own format. With RGBA8888 the
        // first colour is red 0x20, green 0x40, blue 0x20 and full alpha.
        const Uint32 colours[3] = {0x204020ff, 0x40a040ff, 0x505050ff};
        for (int l = 0; l < 3; ++l) {
            mSkins[l] = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_RGBA8888);
            SDL_FillRect(mSkins[l], nullptr, colours[l]);
        }
    }
    // The surfaces belong to this object and GetSkin only lends them, so whoever uses the source
    // must let go of it before it is destroyed. SDL_FreeSurface accepts null.
    ~PlainSkins() override
    {
        for (SDL_Surface* skin : mSkins)
            SDL_FreeSurface(skin);
    }
    // Views other than the board get null. The look must convert to 0, 1 or 2, as the index is not
    // checked.
    SDL_Surface* GetSkin(View view, Look look) const override
    {
        return view == View::Board ? mSkins[static_cast<int>(look)] : nullptr;
    }

private:
    SDL_Surface* mSkins[3] = {};
};

// Adds a hidden window and a picture loader to the station. The display is optional: without one
// the canvas stays null, tests about pictures skip themselves and the others still run. Several
// tests call TearDown and SetUp again for each row, so both must work repeatedly within one test.
class MarletScreen : public MarletStation {
protected:
    void SetUp() override
    {
        MarletStation::SetUp();
        // Leaves before the loader is given a renderer or made the global one, so no picture is
        // loaded through it on a machine without a display.
        if (std::getenv("DISPLAY") == nullptr)
            return;
        canvas = std::make_unique<guitest::Canvas>(1024, 768);
        // A canvas that failed to open is dropped, so that a non-null canvas means a usable
        // renderer everywhere else.
        if (!canvas->Ok()) {
            canvas.reset();
            return;
        }
        // The loader needs the renderer before the first picture is loaded, and pictures are
        // loaded while the panel is built.
        loader.SetRenderer(canvas->Renderer());
        gcn::Image::setImageLoader(&loader);
    }
    void TearDown() override
    {
        // The order matters: the station goes first with the panel that uses the pictures, then
        // the cached pictures, and the canvas last, because SDL textures must not outlive the
        // renderer that made them.
        MarletStation::TearDown();
        gcn::TImage::ClearCache();
        // The image loader is a static pointer to a member of this fixture, so it must be cleared
        // before the fixture is gone.
        gcn::Image::setImageLoader(nullptr);
        canvas.reset();
    }
    // Entry 0 is the newest result. The count may go past the stored results, and an empty place
    // reads as -1.
    std::vector<int> BarNumbers(int count) const
    {
        std::vector<int> numbers;
        for (int i = 0; i < count; ++i)
            numbers.push_back(panel->GetNumberBar()->GetEntry(i).number);
        return numbers;
    }
    bool HasScreen() const { return canvas != nullptr; }

    std::unique_ptr<guitest::Canvas> canvas;
    gcn::SDLTextureLoader loader;
};

// ---- construction ---------------------------------------------------------------------------------------

TEST_F(MarletScreen, BuildsLightsButtonsAndChipsForEitherWheel)
{
    for (const char* doubleZero : {"0", "1"}) {
        SCOPED_TRACE(doubleZero);
        // The framework has already run SetUp once, so each pass first undoes the standing station
        // and then starts a new one. This keeps the calls paired with the TearDown at the end of
        // the test.
        TearDown();
        SetUp();
        if (!HasScreen())
            GTEST_SKIP() << "no display for the pictures";
        // The wheel type has to be set before the station is loaded and the panel built, as the
        // number of lights and the buttons' numbers depend on it.
        app->SetParam("IS_DOUBLE_ZERO", doubleZero);
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        const bool dz = doubleZero[0] == '1';
        ASSERT_EQ(TBottomPanelMARLET::Current(), panel.get());
        TStyleLights* lights = panel->GetLights();
        ASSERT_NE(lights, nullptr);
        EXPECT_EQ(lights->GetCount(), dz ? 38 : 37);
        EXPECT_FALSE(lights->isEnabled());
        // The last position is index 36 or 37, so this checks that all three kinds of picture
        // reach the end of the wheel.
        for (int kind = 0; kind < 3; ++kind)
            EXPECT_NE(lights->GetLightImage(lights->GetCount() - 1, kind), nullptr) << kind;
        // The zero-game button lights its numbers' positions, 00 among them on the double-zero wheel.
        TStyleLightsButton* zero = panel->GetLightButton("btnZerroGame");
        ASSERT_NE(zero, nullptr);
        // Counts the flagged positions and adds 100 when one of them holds 37, so one figure
        // checks both facts: seven flags with 00 among them give 107, seven without it give 7.
        int flagged = 0;
        // Flags are kept by position on the wheel, not by number, so GetNumber is needed to find
        // which position holds 37.
        for (int p = 0; p < lights->GetCount(); ++p)
            if (zero->IsNumberFlagged(p)) {
                ++flagged;
                if (dz && lights->GetNumber(p) == 37)
                    flagged += 100;
            }
        EXPECT_EQ(flagged, dz ? 107 : 7);
        EXPECT_EQ(zero->GetLights(), lights);
        for (const char* id : {"btnBigSeries", "btnBigSeries1", "btnOrphans", "btnOrphans1", "btnSeries58"})
            EXPECT_NE(panel->GetLightButton(id), nullptr) << id;
        EXPECT_TRUE(panel->GetHelpButton()->IsActive());
        EXPECT_FALSE(panel->GetStartButton()->IsActive());
        EXPECT_EQ(panel->GetChipIndex(), 1);
        EXPECT_TRUE(panel->GetChip(1)->isSelected());
        EXPECT_EQ(client->GetChipValue(), Chip(1));
        EXPECT_EQ(panel->GetNumberBar()->GetCapacity(), 22);
        EXPECT_EQ(panel->GetMessageBox()->getX(), 262);
        EXPECT_EQ(panel->GetLateralBetMaxWidth(), 4);
        EXPECT_EQ(panel->GetCreditDisplayToggle()->getX(), 25);
        EXPECT_EQ(panel->GetCreditDisplayToggle()->getWidth(), 206);
        // The bar holds real results only: none on a new wheel.
        EXPECT_EQ(panel->GetNumberBar()->GetCount(), 0);
        // An empty place must read -1, since 0 is a real result.
        EXPECT_EQ(panel->GetNumberBar()->GetEntry(0).number, -1);
    }
}

TEST_F(MarletScreen, TheMalfunctionNoticeTakesItsPlaceByItsLength)
{
    // The limit lies between 38 and 39 characters: up to 38 the notice keeps its usual place, and
    // from 39 it moves to 625, 440.
    struct Row {
        std::string text;
        int x, y;
    } rows[] = {{std::string(36, 'm'), TBottomPanelMARLET::kNoticeX, 748},
                {std::string(38, 'm'), TBottomPanelMARLET::kNoticeX, 748},
                {std::string(39, 'm'), 625, 440}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text.size());
        TearDown();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        // The text must be in place before MakePanel, because the label's caption and place are
        // checked straight after the build, with no frame run in between.
        texts->texts[765] = row.text;
        MakePanel();
        EXPECT_EQ(panel->GetMalfunctionLabel()->getX(), row.x);
        EXPECT_EQ(panel->GetMalfunctionLabel()->getY(), row.y);
        EXPECT_EQ(panel->GetMalfunctionLabel()->getCaption(), row.text);
    }
}

TEST_F(MarletScreen, WithoutAParentNothingIsBuilt)
{
    // The station is loaded but MakePanel is left out, so the orphan is the only panel here.
    LoadStation();
    // The capture starts before the constructor, which prints the message, and ends after the
    // inner scope, so the destructor also runs inside it.
    testing::internal::CaptureStdout();
    {
        TBottomPanelMARLET orphan(nullptr, 0, 0, 1024, 768);
        EXPECT_EQ(orphan.GetLights(), nullptr);
        // With no parent there are no widgets, so the frame, the round events and the refresh must
        // each cope with null members.
        orphan.logic();
        orphan.OnBetsOpen();
        orphan.OnBetsClosed();
        // The winning number travels as the pointer's own value, here 3. It is not an address and
        // must never be dereferenced.
        orphan.OnWinNumber("", reinterpret_cast<void*>(intptr_t{3}));
        orphan.RefreshWinNumberHistory(true, true);
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("I need a parent!\n"), std::string::npos);
}

// ---- the history ------------------------------------------------------------------------------------------

TEST_F(MarletScreen, TheBarHoldsTheNewest22ResultsOldestFirstAndNeverRepeats)
{
    LoadStation();
    std::vector<int> thirty;
    // 7 and 37 share no factor, so the thirty values all differ (0, 7, 14, 21, 28, 35, 5 and so
    // on), and a repeated or misplaced result can't pass unnoticed.
    for (int i = 0; i < 30; ++i)
        thirty.push_back((i * 7) % 37);
    // Seed takes the results oldest first and must come before MakePanel, which fills the bar from
    // the table.
    Seed(thirty);
    MakePanel();
    // The newest first in the bar, back to the 22nd newest.
    std::vector<int> expected;
    // Indexes 29 down to 8 are 22 results. The first expected number is 29 * 7 % 37 = 18 and the
    // last is 8 * 7 % 37 = 19.
    for (int i = 29; i >= 8; --i)
        expected.push_back(thirty[static_cast<size_t>(i)]);
    EXPECT_EQ(BarNumbers(22), expected);
    EXPECT_EQ(panel->GetNumberBar()->GetCount(), 22);
    // The rows in the table have not changed, so the refresh must replace what the bar holds and
    // not append to it.
    panel->RefreshWinNumberHistory(true, true);
    EXPECT_EQ(BarNumbers(22), expected) << "a second refresh shows the same, nothing twice";
}

TEST_F(MarletScreen, AShortHistoryLeavesEmptyPlacesAndAQuotedWheelIdIsData)
{
    // An apostrophe pasted into SQL text would end the string literal early. The id is set before
    // LoadStation so that the stored results and the panel's query both use it.
    wheel = "MA_O'Reilly's wheel";
    LoadStation();
    Seed({3, 14, 15, 9, 26});
    MakePanel();
    // Five results fill entries 0 to 4, newest first, and the sixth place is empty. GetCount
    // counts the results, not the places.
    EXPECT_EQ(BarNumbers(6), (std::vector<int>{26, 9, 15, 14, 3, -1}));
    EXPECT_EQ(panel->GetNumberBar()->GetCount(), 5);
}

// ---- the vocabulary ---------------------------------------------------------------------------------------------

TEST_F(MarletScreen, ASecondPressOnTheChosenChipBetsAtTheCursor)
{
    LoadStation();
    MakePanel();
    Playing(10000);
    // The list is indexed from 0 and the keys from 1, so btnChip3 picks index 2, worth 10, and
    // btnChip6 picks index 5, worth 500. Index 0 is the eraser with value 0.
    SetChips({0, 5, 10, 25, 100, 500});
    CursorOn(17);
    Press("btnChip3");
    EXPECT_EQ(client->GetChipValue(), 10);
    EXPECT_EQ(client->GetBetCredit(), 0) << "the first press only chooses";
    Press("btnChip3");
    EXPECT_EQ(client->GetBetCredit(), client->FromVirtualCredits(10));
    // Takes the cursor off the table. The chip is still the chosen one, so the press is again a
    // betting press, yet the stake must stay as it was.
    client->SetCursor(-1, -1);
    Press("btnChip3");
    EXPECT_EQ(client->GetBetCredit(), client->FromVirtualCredits(10)) << "no spot under the cursor";
    // The chip key goes round without skipping: from the sixth chip to the eraser.
    Press("btnChip6");
    Press("btnChip");
    EXPECT_EQ(panel->GetChipIndex(), 0);
    EXPECT_EQ(client->GetChipValue(), 0);
}

TEST_F(MarletScreen, NeighbourMaximumAndSpecialBetKeys)
{
    LoadStation();
    MakePanel();
    Playing(100000);
    SetChips({0, 1, 10, 25, 100, 500});
    // btnChip2 is index 1, worth 1 in this list.
    Press("btnChip2");
    // The neighbour keys: one and two neighbours each side of the cursor number.
    bets->ClearBets();
    // The bet table and the ledger both keep the bets, so they are cleared together. Otherwise the
    // previous key's stake could count in the next comparison.
    ledger->ClearTableBets();
    CursorOn(5);
    Press("btnNeighb");
    const int64_t one = client->GetBetCredit();
    EXPECT_GT(one, 0);
    bets->ClearBets();
    ledger->ClearTableBets();
    CursorOn(5);
    Press("btnNeighb1");
    // One neighbour on each side covers three numbers and two cover five, so with the same chip
    // the second key must cost more.
    EXPECT_GT(client->GetBetCredit(), one);
    bets->ClearBets();
    ledger->ClearTableBets();
    Press("btnBigSeries1");
    EXPECT_GT(client->GetBetCredit(), 0);
}

TEST_F(MarletScreen, ThePayKeyFollowsTheOneCashOutRule)
{
    // The first row is the case that pays, and each later row changes one condition, so a failing
    // row names its cause. In the last row pays and active differ: the button is active but the
    // key does not cash out.
    struct Row {
        const char* name;
        int64_t credit;
        bool betOnTable, locked;
        const char* disabled;
        const char* denomination;
        bool pays;
        bool active;
    } rows[] = {
        {"credit", 500, false, false, "0", "1", true, true},
        {"a bet on the table (the key deck)", 500, true, false, "0", "1", false, false},
        {"no credit", 0, false, false, "0", "1", false, false},
        {"locked", 500, false, true, "0", "1", false, false},
        {"switched off", 500, false, false, "1", "1", false, false},
        {"denomination mode 2: the chooser steps", 500, false, false, "0", "2", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        app->SetParam("PAYOUT_BUTTON_DISABLED", row.disabled);
        app->SetParam("ALLOW_DENOMINATION_SELECT_WHILE_PLAYING", row.denomination);
        ASSERT_NO_FATAL_FAILURE(LoadStation());
        MakePanel();
        Playing(row.credit);
        if (row.betOnTable) {
            // The first press makes sure the chip is chosen, and the second then bets it on 17.
            CursorOn(17);
            Press("btnChip2");
            Press("btnChip2");
            ASSERT_GT(client->GetBetCredit(), 0);
        }
        if (row.locked)
            client->GetLocks().Lock(TAnyGameClient::LOCK_GENERAL);
        // The button's state is refreshed per frame, so a frame must run after the bet or the lock
        // for the button to show it.
        panel->logic();
        EXPECT_EQ(panel->GetPayButton()->IsActive(), row.active) << "the button shows the same rule";
        // The log is opened just before the press, so it holds only what the press posts: one
        // action when the key pays, none otherwise.
        stationtest::ActionLog posted(*app, {"CashOutButtonPressed"});
        Press("btnPay");
        EXPECT_EQ(posted.DrainNames().size(), row.pays ? 1u : 0u);
        EXPECT_EQ(panel->GetPayout()->isVisible(), row.pays);
        // The press opens the payout panel but takes no money yet. A bet on the table does not
        // lower this sum either, so it equals the row's credit in every case.
        EXPECT_EQ(ledger->GetCredits().Sum(), row.credit);
    }
}

TEST_F(MarletScreen, TheLockKeyWorksOnlyWhileItsButtonIsActive)
{
    LoadStation();
    MakePanel();
    Playing(0);
    panel->logic();
    EXPECT_FALSE(panel->GetLockButton()->IsActive());
    // The key reaches the panel even when the button is inactive, so the handler itself has to
    // refuse it.
    Press("btnLock");
    EXPECT_FALSE(panel->IsLockPending());
    ledger->SetCredits(credit::CreditArray::Of(300, 0, 0));
    // New credit activates the button only at the next frame, so the key is pressed after this
    // call.
    panel->logic();
    EXPECT_TRUE(panel->GetLockButton()->IsActive());
    Press("btnLock");
    EXPECT_TRUE(panel->IsLockPending());
}

// ---- round events -------------------------------------------------------------------------------------------

TEST_F(MarletScreen, TheLightRunsFromTheCloseAndStopsOnTheNumberWhichTheStartButtonShows)
{
    if (!HasScreen())
        GTEST_SKIP() << "no display for the pictures";
    // 37 is a valid result only on the double-zero wheel, so the parameter comes before the
    // station and the panel.
    app->SetParam("IS_DOUBLE_ZERO", "1");
    LoadStation();
    MakePanel();
    Playing(1000);
    panel->OnBetsOpen();
    EXPECT_TRUE(panel->GetStartButton()->IsActive());
    panel->OnBetsClosed();
    EXPECT_TRUE(panel->GetLights()->mRunning);
    EXPECT_FALSE(panel->GetStartButton()->IsActive());
    panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{37}));
    EXPECT_EQ(panel->GetNumberBar()->GetEntry(0).number, 37);
    EXPECT_EQ(panel->GetNumberBar()->GetEntry(0).colour, TStyleNumberBar::GREEN);
    EXPECT_EQ(panel->GetLights()->mTargetNumber, 37);
    EXPECT_EQ(panel->GetStartButton()->GetCaption(), "00");
    // The button is inactive while it shows the result, so its disabled colour must equal its
    // normal one.
    EXPECT_EQ(panel->GetStartButton()->GetCaptionDisabledColour(), panel->GetStartButton()->GetCaptionColour())
        << "the number on the inactive button is dimmed";
    // The light stops on the 00 within one round of the wheel.
    panel->GetLights()->setEnabled(true);
    // The limit on passes turns a light that never stops into a failed check below instead of an
    // endless loop.
    for (int pass = 0; pass < 80 && panel->GetLights()->mRunning; ++pass)
        panel->logic();
    EXPECT_FALSE(panel->GetLights()->mRunning);
    // The light's place is a wheel position, so it is translated to a number before the
    // comparison.
    EXPECT_EQ(panel->GetLights()->GetNumber(panel->GetLights()->mCurrentPosition), 37);
    // The double-zero wheel's numbers run from 0 to 37, so these are the first values outside it
    // on either side. Both must be ignored and leave the earlier result on the button.
    for (intptr_t wrong : {38, -1}) {
        panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(wrong));
        EXPECT_EQ(panel->GetStartButton()->GetCaption(), "00");
    }
    panel->OnBetsOpen();
    // -1 means no target. The new round must drop the old number, or the next run could stop on
    // it.
    EXPECT_EQ(panel->GetLights()->mTargetNumber, -1);
    EXPECT_FALSE(panel->GetLights()->mRunning);
    EXPECT_TRUE(panel->GetStartButton()->IsActive());
    EXPECT_EQ(panel->GetStartButton()->GetCaption(), "");
}

TEST_F(MarletScreen, ALockFadesThePanelOutAndTheUnlockBringsItBack)
{
    LoadStation();
    MakePanel();
    client->GetLocks().Lock(TAnyGameClient::LOCK_GENERAL);
    panel->OnClientLock();
    EXPECT_TRUE(panel->GetLockPanel()->isVisible());
    // Runs the work put off until drawing before the clock moves, so the time added next counts
    // for the fade.
    app->ExecuteDeferredDrawMethods(nullptr);
    // The station's clock is moved by hand, so a single drawLogic call sees the fade finished
    // without any waiting.
    clock.Advance(1000);
    panel->drawLogic(nullptr);
    EXPECT_FALSE(panel->isVisible()) << "faded out";
    client->GetLocks().Unlock(TAnyGameClient::LOCK_GENERAL);
    panel->OnClientUnlock();
    // The clock is not moved after the unlock: the panel must be back at once, with no fade to
    // wait for.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->GetLockPanel()->isVisible());
}

TEST_F(MarletScreen, WithTheSkinsThePanelIsDrawnAndItsCutPicturesGoOnce)
{
    if (!HasScreen())
        GTEST_SKIP() << "no display";
    PlainSkins skins;
    // The source is shared by all panels and must be set before MakePanel, because pictures are
    // cut from the skins.
    TPanelBase::SetSkinSource(&skins);
    LoadStation();
    // The second build uses the same skins, so the first panel must have released only its own cut
    // pictures and left the skins intact.
    for (int build = 0; build < 2; ++build) {
        MakePanel();
        Playing(1000);
        panel->OnBetsClosed();
        panel->OnWinNumber("SACalculateWinsCreate", reinterpret_cast<void*>(intptr_t{17}));
        panel->logic();
        const guitest::Shot shot = guitest::DrawOnce(canvas->Renderer(), top, 1024, 768);
        shot.Save("marlet_panel");
        // The time bars cut from the skins, the meter list's rows.
        const SDL_Rect bar{94, 494, 258, 11};
        EXPECT_GT(guitest::InkBox(shot, {0, 0, 0, 255}, 8, &bar).w, 0);
        const SDL_Rect meters{24, 633, 206, 97};
        EXPECT_GT(guitest::InkBox(shot, {0, 0, 0, 255}, 8, &meters).w, 0);
        // The module is reached through the panel, so the pointer has to be fetched before the
        // panel is destroyed.
        wsfwk_sdl2::TAppModule* board = panel->GetBoardModule();
        panel.reset();   // every cut picture given back once
        // A board registered with the application is not deleted here, as that would free it
        // twice. Only one the application doesn't list under this name is left to the test.
        if (board != nullptr && app->FindModule("BoardGraphics1") != board)
            delete board;
    }
    // The skins are local to this test, so the shared pointer must not survive them.
    TPanelBase::SetSkinSource(nullptr);
}

// ---- per frame ----------------------------------------------------------------------------------------------------

TEST_F(MarletScreen, TheMeterListTheCreditValueAndTheChipFollowTheClient)
{
    LoadStation();
    MakePanel();
    Playing(1234);
    // Indexes 1 and 2 both hold 5 on purpose, for the check of equal chips at the end.
    SetChips({0, 5, 5, 25, 100, 500});
    ShowCredits(true);
    panel->logic();
    TStyleListBox* meters = panel->GetMeters();
    // Cells are addressed by column and then row: column 0 holds the captions, column 1 the
    // values.
    EXPECT_EQ(meters->GetCellText(0, 0), "Credit");
    EXPECT_EQ(meters->GetCellText(1, 0), "1234");
    EXPECT_EQ(meters->GetCellText(1, 1), "0");
    EXPECT_EQ(meters->GetCellText(0, 1), "Bet");
    EXPECT_EQ(panel->GetCreditValueLabel()->getCaption(), "1 Credit = 0.01 EUR");
    EXPECT_EQ(panel->GetNetworkErrorLabel()->getCaption(), "No master!");
    ShowCredits(false);
    panel->logic();
    EXPECT_EQ(meters->GetCellText(0, 0), "Balance EUR");
    // A credit is worth 0.01 EUR here, so the same 1234 credits read 12.34 in money.
    EXPECT_EQ(meters->GetCellText(1, 0), "12.34");
    // Two chips of one value: the last of them is shown selected.
    client->SetChipValue(5);
    panel->logic();
    EXPECT_TRUE(panel->GetChip(2)->isSelected());
    EXPECT_FALSE(panel->GetChip(1)->isSelected());
}

// The meter list's captions and values side by side, never one over the other: in the balance
// font's own size and in a larger one (the parameter is shared with layouts of larger screens,
// which left "Balance100,00" of "Balance EUR" beside "100,00"), a text too wide for its cell drawn
// smaller.
TEST_F(MarletScreen, TheMeterListsCaptionsAndValuesNeverMeet)
{
    if (!HasScreen())
        GTEST_SKIP() << "no display";
    for (const char* size : {"18", "30"}) {
        SCOPED_TRACE(std::string("FONT_SZ_BALANCE ") + size);
        TearDown();
        SetUp();
        app->SetParam("FONT_SZ_BALANCE", size);
        LoadStation();
        MakePanel();
        Playing(123456);   // "1234.56"
        ShowCredits(false);
        panel->logic();
        // The text placements are read after a real draw, so they are those of the picture on the
        // screen.
        guitest::DrawOnce(canvas->Renderer(), top, 1024, 768);
        TStyleListBox* meters = panel->GetMeters();
        ASSERT_EQ(meters->GetCellText(0, 0), "Balance EUR");
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            TLBCell* caption = meters->GetCell(0, row);
            TLBCell* value = meters->GetCell(1, row);
            // One line per cell means the text was not wrapped, so the first placement covers all
            // of it.
            ASSERT_EQ(caption->GetLinePlacements().size(), 1u);
            ASSERT_EQ(value->GetLinePlacements().size(), 1u);
            // A placement is relative to its cell. The cut checks therefore use it as it is, while
            // the check between the two cells adds each cell's own x.
            const gcn::Rectangle& captionText = caption->GetLinePlacements().front().second;
            const gcn::Rectangle& valueText = value->GetLinePlacements().front().second;
            EXPECT_LE(captionText.x + captionText.width, caption->getWidth()) << "the caption is cut";
            EXPECT_GE(valueText.x, 0) << "the value is cut";
            // For example, a caption ending at 82 and a value starting at 105 pass. Touching edges
            // pass too, and only a real overlap fails.
            EXPECT_LE(caption->getX() + captionText.x + captionText.width, value->getX() + valueText.x)
                << meters->GetCellText(0, row) << " meets " << meters->GetCellText(1, row);
        }
    }
}

} // namespace
} // namespace marlettest
