// Chips, button states and the win display of the board: which buttons a winning number lights in
// both views, what winning and losing chips show, the amount texts, the deferred captions, the win
// animations on the time seam, the possible wins and the kiosk fade.
#include "BoardFixture.h"

#include "fwk/base/TextUtils.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "screen/board/TBoardChipSet.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace boardtest {
namespace {

using BG = TBoardGraphics;

// Every board button 0 to 49 as a small square in rows of ten.
void AllBoardButtons(TestBoard& t)
{
    // Buttons measure 30 by 24 on a pitch of 36 by 30, so neighbours never touch: button 17 lands
    // at (252, 30) and button 49 at (324, 120).
    for (int n = 0; n < 50; ++n)
        t.PutBoardButton(n, new TBoardButton((n % 10) * 36, (n / 10) * 30, 30, 24));
}

// Collects the numbers whose button is in the WIN state in one view. Buttons the view does not
// have come back as null and are skipped, so a sparse racetrack can be read with the same loop.
// LIT, MARKED and SPECIAL buttons do not count as lit here.
std::set<int> LitButtons(TBoardGraphics* b, bool track)
{
    std::set<int> lit;
    for (int n = 0; n < TBoardGraphics::kButtons; ++n) {
        TBoardButton* button = track ? b->GetTrackButton(n) : b->GetBoardButton(n);
        if (button != nullptr && button->GetState() == TBoardButton::WIN)
            lit.insert(n);
    }
    return lit;
}

// One winning number with the exact set of buttons it must light in each view. The sets are
// compared whole, so a button that lights without being listed fails the test as well as one that
// stays dark.
struct WinCase {
    int number;
    std::set<int> board;
    std::set<int> track;
};

class ShowWinsTest : public BoardFixture, public ::testing::WithParamInterface<WinCase> {};

TEST_P(ShowWinsTest, LightsTheNumberAndItsFamiliesInBothViews)
{
    // The button and spot hooks are set before Load. An ASSERT in the lambda leaves the lambda
    // alone; the test body goes on after OnRenderThread.
    const WinCase& c = GetParam();
    OnRenderThread([&] {
        MakeSkins();
        AddGameModules();
        TestBoard* b = NewBoard();
        b->boardButtons = AllBoardButtons;
        // The racetrack lacks even (45) and the third dozen (40): parity and dozens stay dark there.
        b->trackButtons = [](TestBoard& t) {
            // Each number expected to light on the track (0, 17, 20, 36, 37) has a button here. A
            // family button missing from this list stays out of LitButtons, which is why the track
            // sets are smaller than the board sets.
            for (int n : {0, 17, 20, 36, 37, 38, 39, 44, 46, 47, 48, 49})
                t.PutTrackButton(n, new TBoardButton((n % 10) * 36, (n / 10) * 30, 30, 24));
        };
        // No chip spots on the track: this test looks at buttons alone.
        b->trackSpots = [](TestBoard&) {};
        ASSERT_EQ(b->Load(nullptr), 0);
        b->ShowWins(c.number);
        EXPECT_EQ(LitButtons(b, false), c.board) << c.number;
        EXPECT_EQ(LitButtons(b, true), c.track) << c.number;
        // Holds for every case, including 38 and -1: the wins count as shown even when no button
        // lights.
        EXPECT_TRUE(b->AreWinsShown());
        b->Unload();
    });
}

// The cases cover a number's families and the edges of the range. For 20 the dozen is (20 - 1) /
// 12 = 1, the second one, and 20 % 3 = 2 gives column 2; 36 closes the third dozen and the third
// column. 0 and 37 light their own button and no family. 38 and -1 have no button and must light
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ShowWinsTest,
    ::testing::Values(WinCase{0, {0}, {0}},
                      // 17 is black (11 to 18: the odd numbers are black).
                      WinCase{17, {17, BG::BTN_BLACK, BG::BTN_ODD, BG::BTN_LOW, BG::BTN_DOZEN_2, BG::BTN_COLUMN_2},
                              {17, BG::BTN_BLACK, BG::BTN_LOW}},
                      WinCase{36, {36, BG::BTN_RED, BG::BTN_EVEN, BG::BTN_HIGH, BG::BTN_DOZEN_3, BG::BTN_COLUMN_3},
                              {36, BG::BTN_RED, BG::BTN_HIGH}},
                      WinCase{20, {20, BG::BTN_BLACK, BG::BTN_EVEN, BG::BTN_HIGH, BG::BTN_DOZEN_2, BG::BTN_COLUMN_2},
                              {20, BG::BTN_BLACK, BG::BTN_HIGH}},
                      WinCase{37, {37}, {37}},
                      WinCase{38, {}, {}}, WinCase{-1, {}, {}}));

// The win display on the default test board: 2 won (bet 5 on its straight-up cell, win 180),
// 1 lost (bet 3).
class WinValuesTest : public BoardFixture {
protected:
    // The base fixture is set up first, then its client is filled. The cell of 1 gets a bet but no
    // win, which makes its chip the losing one. The per-cell win and the per-number win of 2 are
    // separate entries, and both are 180 here.
    void SetUp() override
    {
        BoardFixture::SetUp();
        client.bets[NumberCell(2)] = 5;
        client.wins[NumberCell(2)] = 180;
        client.bets[NumberCell(1)] = 3;
        client.numberWins[2] = 180;
    }
    // The board view's spot on a number's straight-up cell. It stays owned by the board, so the
    // pointer is of no use after the board is deleted.
    THotSpot* Spot(TBoardGraphics* b, int n) { return b->GetBoardSpot(NumberCell(n).first, NumberCell(n).second); }
    // The bets closed and 2 won: four frames of the win animation, 120 ms apart.
    void PlayTheWinOfTwo(TestBoard* b)
    {
        // Bets are closed before the wins are shown, and the clock moves after each draw. The
        // frames are therefore drawn at 0, 120, 240 and 360 ms, while the clock is left at 480 ms:
        // a caller that draws once more gets a fifth frame at 480 ms.
        b->OnBetsClosed();
        b->ShowWins(2);
        for (int frame = 0; frame < 4; ++frame) {
            b->DrawChipLayers();
            clock.Advance(120);
        }
    }
};

TEST_F(WinValuesTest, TheModeChoosesWhatWinningChipsAndTheNumberShow)
{
    // The mode acts like two independent switches: 1 puts the win on the winning chip, 2 puts it
    // on the number's button, and 3 = 1 + 2 does both. With 0 the chip keeps its bet of 5 and the
    // button has no caption.
    struct Row {
        int mode;
        const char* winningChip;
        const char* caption;
    } rows[] = {{0, "5", ""}, {1, "180", ""}, {2, "5", "180"}, {3, "180", "180"}};
    OnRenderThread([&] {
        MakeSkins();
        AddGameModules();
        // Each mode gets a fresh board, created and loaded after the station parameter is set, so
        // no state of the previous mode carries over.
        for (const Row& r : rows) {
            SetStationParam("SHOW_WIN_VALUES_AT_WIN", std::to_string(r.mode));
            TestBoard* b = NewBoard();
            ASSERT_EQ(b->Load(nullptr), 0);
            EXPECT_EQ(b->GetShowWinValuesMode(), r.mode);
            b->ShowWins(2);
            EXPECT_EQ(Spot(b, 2)->GetState(), TBoardChip::SCALED) << r.mode;
            EXPECT_EQ(Spot(b, 2)->GetText(), r.winningChip) << r.mode;
            EXPECT_EQ(Spot(b, 1)->GetState(), TBoardChip::STAKE) << "a losing chip shows its bet";
            EXPECT_EQ(Spot(b, 1)->GetText(), "3");
            EXPECT_EQ(b->GetBoardButton(2)->GetCaption(), r.caption) << r.mode;
            // The caption index is checked just for the modes that give the number a caption, 2
            // and 3.
            if (*r.caption != '\0') {
                EXPECT_EQ(b->GetBoardButton(2)->GetCaptionIndex(), 1);
            }
            // The order matters: the board is unloaded, taken out of the application and then
            // deleted. Deleting it earlier would hand RemoveModule a dangling pointer.
            b->Unload();
            app->RemoveModule(b);
            delete b;
        }
    });
}

TEST_F(WinValuesTest, NumberTextsInMoneyDisplay)
{
    // The number punctuation is static state shared by the whole process. It is saved here and put
    // back after the render-thread block, otherwise later tests would format amounts with a comma
    // and dots.
    const char savedDecimal = MyUtils::DecimalSeparator;
    const char savedThousand = MyUtils::ThousandSeparator;
    const std::string savedGrouping = MyUtils::ThousandGrouping;
    OnRenderThread([&] {
        SetStationParam("BILL_CURRENCY", "EUR");
        TestBoard* b = LoadedBoard();
        // Setting the money value of a credit does not switch the display: NumberText still gives
        // plain credits until RefreshChipLabels(true). After that 99900 credits * 0.01 read as
        // 999.00.
        client.moneyPerCredit = 0.01;
        EXPECT_EQ(b->NumberText(99900), "99900") << "credit display shows virtual credits";
        b->RefreshChipLabels(true);
        // The currency gives way as the amount grows: 999.00 keeps a space before EUR, amounts
        // from 1000.00 to 9999.99 lose the space, and 10000.00 loses the currency as well.
        struct {
            int64_t credits;
            const char* text;
        } rows[] = {{99900, "999.00 EUR"}, {999999, "9999.99EUR"}, {1000000, "10000.00"}, {100000, "1000.00EUR"}};
        for (const auto& r : rows)
            EXPECT_EQ(b->NumberText(r.credits), r.text);
        // A chip shows the bare amount, without the currency that the same credits get on a
        // number.
        EXPECT_EQ(b->ChipText(99900), "999.00");
        // Other separators come from the station's number punctuation.
        MyUtils::DecimalSeparator = ',';
        // A grouping of '\3' means groups of three digits. The fields are changed before SetLocale
        // is called, both here and in the restore below. The thousands separator does not push the
        // currency out: "9.999,99EUR" is longer than "9999.99EUR" and still carries it.
        MyUtils::ThousandSeparator = '.';
        MyUtils::ThousandGrouping = std::string(1, '\3');
        MyUtils::SetLocale("C");
        EXPECT_EQ(b->NumberText(999999), "9.999,99EUR");
        b->Unload();
    });
    // Restores the punctuation in the same order, fields first and then SetLocale. NumberLocale is
    // assigned last, so the classic locale is what the next test finds, whatever SetLocale left
    // there.
    MyUtils::DecimalSeparator = savedDecimal;
    MyUtils::ThousandSeparator = savedThousand;
    MyUtils::ThousandGrouping = savedGrouping;
    MyUtils::SetLocale("C");
    MyUtils::NumberLocale = std::locale::classic();
}

// Counts the recomputations of the number captions (each asks every number's winning bets).
class CountingClient : public FakeClient {
public:
    // Counts on number 0 alone, so a pass over all numbers adds one and not one per number. The
    // answer comes from FakeClient unchanged, and counting does not alter what the board shows.
    uint32_t GetWinningBetKinds(int number) override
    {
        if (number == 0)
            ++recomputations;
        return FakeClient::GetWinningBetKinds(number);
    }
    int recomputations = 0;
};

class CaptionDebounceTest : public BoardFixture {
protected:
    CountingClient counting;
};

TEST_F(CaptionDebounceTest, TwoChipChangesApartRecomputeTheCaptionsOnceAfterTheLast)
{
    OnRenderThread([&] {
        MakeSkins();
        AddGameModules();
        // The board is built by hand because it needs the counting client, which must be attached
        // before Load.
        auto* b = new TestBoard();
        b->SetClient(&counting);
        b->Register(app.get(), "BoardGraphics1", nullptr);
        ASSERT_EQ(b->Load(nullptr), 0);
        Tick(1, 1);   // the tasks reach their queue
        // Drops whatever was counted while loading, so that the checks below see the chip changes
        // alone.
        counting.recomputations = 0;
        const auto one = NumberCell(1);
        b->SetChipValue(one.first, one.second, 5);
        Tick(1, 200);
        // The second change comes 200 ms after the first and must restart the wait. At the first
        // check 600 ms have passed since the first change, so a wait that was not restarted would
        // already have fired.
        b->SetChipValue(one.first, one.second, 10);
        Tick(1, 400);
        EXPECT_EQ(counting.recomputations, 0) << "400 ms after the second change";
        // 400 + 101 = 501 ms after the second change, just past the 500 ms wait.
        Tick(1, 101);
        EXPECT_EQ(counting.recomputations, 1) << "500 ms after the second change";
        Tick(1, 600);
        EXPECT_EQ(counting.recomputations, 1) << "the task paused itself";
        b->Unload();
    });
}

TEST_F(WinValuesTest, RacetrackBetsShowTheirWinOnTheBoardsNumberAndBoardBetsOnTheTracks)
{
    // The kinds are bit masks. A view puts a win on the number's caption when it cannot show the
    // winning bet as a chip of its own: the racetrack split goes on the board's 1, the plain split
    // on the track's 3. The straight up on 2 needs no caption in either view, although its win is
    // 36.
    client.winningKinds[1] = 0x1000;   // a racetrack split wins with 1
    client.winningKinds[2] = 0x2;      // only a straight up wins with 2
    client.winningKinds[3] = 0x4;      // a split wins with 3
    client.numberWins = {{1, 34}, {2, 36}, {3, 18}};
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        b->ShowIncompatibleBetsAsWinsOnNumbers();
        EXPECT_EQ(b->GetBoardButton(1)->GetCaption(), "34");
        EXPECT_EQ(b->GetBoardButton(2)->GetCaption(), "");
        EXPECT_EQ(b->GetBoardButton(3)->GetCaption(), "");
        EXPECT_EQ(b->GetTrackButton(1)->GetCaption(), "");
        EXPECT_EQ(b->GetTrackButton(2)->GetCaption(), "");
        EXPECT_EQ(b->GetTrackButton(3)->GetCaption(), "18");
        b->Unload();
    });
}

TEST_F(WinValuesTest, PossibleWinsHighlightTheLargestOnlyWhenTheyDiffer)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        // Three equal wins: there is no largest one to point out, so the captions appear without a
        // highlight.
        client.numberWins = {{1, 36}, {2, 36}, {3, 36}};
        b->ShowPossibleWinsOnButtons(3000);
        for (int n = 1; n <= 3; ++n) {
            EXPECT_EQ(b->GetBoardButton(n)->GetCaption(), "36");
            EXPECT_FALSE(b->GetBoardButton(n)->IsCaptionHighlighted()) << n;
        }
        EXPECT_TRUE(b->GetHidePossibleWinsTask()->IsActive());
        // A second call while the first period is still running replaces the captions. Now 72
        // stands out from 36 and 18, and 2 is highlighted in both views.
        client.numberWins = {{1, 36}, {2, 72}, {3, 18}};
        b->ShowPossibleWinsOnButtons(3000);
        EXPECT_TRUE(b->GetBoardButton(2)->IsCaptionHighlighted());
        EXPECT_TRUE(b->GetTrackButton(2)->IsCaptionHighlighted());
        EXPECT_FALSE(b->GetBoardButton(1)->IsCaptionHighlighted());
        // The toggle hides them again at once.
        b->TogglePossibleWinsOnNumbers(3000);
        EXPECT_EQ(b->GetBoardButton(2)->GetCaption(), "");
        EXPECT_FALSE(b->GetHidePossibleWinsTask()->IsActive());
        b->Unload();
    });
}

TEST_F(WinValuesTest, LosingChipsFadeOutInModeZero)
{
    OnRenderThread([&] {
        SetStationParam("WIN_CHIP_ANIMATION", "0");
        TestBoard* b = LoadedBoard();
        b->OnBetsClosed();
        b->ShowWins(2);
        // ShowWins only arms the animation; the value 1 stands for "armed" and is not a time. Time
        // spent between ShowWins and the first draw therefore does not shorten the fade.
        EXPECT_EQ(b->GetWinAnimationStart(), 1) << "armed";
        std::vector<int> alphas;
        b->DrawChipLayers();   // the animation starts on this frame
        alphas.push_back(b->GetChipsAlpha());
        // The steps add up to 750, 1090 and 2000 ms after the first frame. The expected values fit
        // a loss of 7 for every 30 ms: 255 - 175 = 80 at 750 ms, about 1 at 1090 ms, and 0 from
        // then on without going negative.
        for (uint32_t step : {750u, 340u, 910u}) {
            clock.Advance(step);
            b->DrawChipLayers();
            alphas.push_back(b->GetChipsAlpha());
        }
        EXPECT_EQ(alphas, (std::vector<int>{255, 80, 1, 0}));
        // The animation still counts as running when the chips have faded out completely. Opening
        // the bets ends it and makes the chips opaque again for the next round.
        EXPECT_TRUE(b->IsWinAnimationRunning());
        b->OnBetsOpen();
        EXPECT_FALSE(b->IsWinAnimationRunning());
        EXPECT_EQ(b->GetChipsAlpha(), 255);
        b->Unload();
    });
}

// Modes 1 and 2 differ in what the winning chip does: it spins, or it pulses. Only the chips of the
// view on screen move; the other view's losing chip stays home.
TEST_F(WinValuesTest, WinningChipsSpinInModeOneAndPulseInModeTwo)
{
    OnRenderThread([&] {
        SetStationParam("SCREEN_DPI", "96");
        MakeSkins();
        AddGameModules();
        // Both modes run through the same frames on a fresh board, so the differences below come
        // from the mode alone.
        for (int mode : {1, 2}) {
            SetStationParam("WIN_CHIP_ANIMATION", std::to_string(mode));
            TestBoard* b = NewBoard();
            ASSERT_EQ(b->Load(nullptr), 0);
            PlayTheWinOfTwo(b);
            THotSpot* winner = Spot(b, 2);
            THotSpot* loser = Spot(b, 1);
            // The same losing cell in the racetrack view. The fall moves the chips of the view on
            // screen, so this one must stay exactly at its home position.
            THotSpot* otherViewsLoser = b->GetTrackSpot(NumberCell(1).first, NumberCell(1).second);
            if (mode == 1) {
                // Each mode must leave the other's effect alone: a spinning chip keeps scale 1, a
                // pulsing chip keeps angle 0.
                EXPECT_GT(winner->GetAngle(), 0.0);
                EXPECT_DOUBLE_EQ(winner->GetScale(), 1.0);
            } else {
                EXPECT_DOUBLE_EQ(winner->GetAngle(), 0.0);
                EXPECT_GT(winner->GetScale(), 1.0);
            }
            // Y grows downwards, so a falling chip has a larger y than its home.
            EXPECT_GT(loser->GetY(), loser->GetHomeY()) << mode;
            EXPECT_EQ(otherViewsLoser->GetY(), otherViewsLoser->GetHomeY()) << mode;
            EXPECT_EQ(otherViewsLoser->GetX(), otherViewsLoser->GetHomeX()) << mode;
            b->Unload();
            app->RemoveModule(b);
            delete b;
        }
    });
}

// The most opaque pixel of a render-target texture within the rectangle.
int MostOpaque(SDL_Texture* texture, const SDL_Rect& area)
{
    // The rectangle is clipped to the texture, so a chip that reaches over the edge is read
    // without leaving the pixel data. The result is 0 when the rectangle lies outside or all of
    // its pixels are fully transparent.
    const TexturePixels pixels = ReadTexture(texture);
    int most = 0;
    for (int y = std::max(0, area.y); y < std::min(pixels.h, area.y + area.h); ++y)
        for (int x = std::max(0, area.x); x < std::min(pixels.w, area.x + area.w); ++x)
            most = std::max(most, static_cast<int>(pixels.Alpha(x, y)));
    return most;
}

// A winning chip on the winning number's own cell lets the number and its win show through:
// upright and see-through while it turns (it hid them); a winning chip elsewhere keeps its look, and
// the next bets bring the opaque chip back.
TEST_F(WinValuesTest, AWinningChipOnTheWinningNumberLetsItShowThrough)
{
    OnRenderThread([&] {
        SetStationParam("SCREEN_DPI", "96");
        SetStationParam("WIN_CHIP_ANIMATION", "1");
        MakeSkins();
        AddGameModules();
        TestBoard* b = NewBoard();
        ASSERT_EQ(b->Load(nullptr), 0);
        PlayTheWinOfTwo(b);
        // The helper moved the clock on after its last frame, so this draws one more at 480 ms. It
        // is the frame whose pixels are read below.
        b->DrawChipLayers();
        RunDeferred();
        THotSpot* winner = Spot(b, 2);
        ASSERT_EQ(winner->GetState(), TBoardChip::SCALED);
        EXPECT_TRUE(winner->IsOverWinningNumber());
        EXPECT_GT(winner->GetAngle(), 0.0) << "it still turns";
        // Takes the maximum over the chip's rectangle: if even the most opaque pixel stays below
        // 200, no part of the chip or its value covers the number completely.
        const int alpha = MostOpaque(b->GetBoardChipSet()->chipLayer, winner->GetChipRect());
        EXPECT_GT(alpha, 0) << "the chip is drawn";
        // Seen through: the chip and its value each let most of what lies under them show (an
        // opaque chip's pixels are 255).
        EXPECT_LT(alpha, 200) << "and seen through";
        EXPECT_FALSE(b->GetTrackSpot(NumberCell(1).first, NumberCell(1).second)->IsOverWinningNumber());
        // Another number wins: the chip on 2 is no longer on the winner's cell.
        b->OnBetsOpen();
        EXPECT_FALSE(winner->IsOverWinningNumber()) << "the next bets";
        // The client still reports a win of 180 on the cell of 2. The mark has to follow the
        // winning number, not the fact that the chip won.
        b->ShowWins(5);
        EXPECT_FALSE(winner->IsOverWinningNumber());
        b->Unload();
        app->RemoveModule(b);
        delete b;
    });
}

TEST_F(WinValuesTest, InTheFallALosingChipOnTheWinCentreDropsStraightDown)
{
    OnRenderThread([&] {
        SetStationParam("WIN_CHIP_ANIMATION", "1");
        SetStationParam("SCREEN_DPI", "96");
        MakeSkins();
        AddGameModules();
        TestBoard* b = NewBoard();
        // A losing chip whose home is the centre of button 2 (75, 75), and one left of it.
        b->boardSpots = [](TestBoard& t) {
            // Three spots replace the default ones on the board. The spot of 2 covers 50 to 100 in
            // both directions, so its centre is (75, 75).
            const auto two = NumberCell(2);
            t.PutBoardSpot(new THotSpot(two.first, two.second, 50, 50, 50, 50));
            auto* onCentre = new THotSpot(3, 2, 50, 50, 50, 50);
            // A top left of (50, 50) puts the chip's centre, its home, at (75, 75), exactly on the
            // win centre. The distance between the two is then 0, the case where working out a
            // direction away from the winner would divide by zero.
            onCentre->SetChipTopLeft(50, 50);
            t.PutBoardSpot(onCentre);
            auto* left = new THotSpot(1, 2, 0, 50, 50, 50);
            left->SetChipTopLeft(0, 50);
            t.PutBoardSpot(left);
        };
        // Both cells have bets but no entry in the client's wins, so their chips lose.
        client.bets[{3, 2}] = 1;
        client.bets[{1, 2}] = 1;
        client.betTypes[{3, 2}] = 2;
        client.betTypes[{1, 2}] = 2;
        ASSERT_EQ(b->Load(nullptr), 0);
        TBoardChipSet* set = b->GetBoardChipSet();
        // Remembers the layer textures after Load and before the first frame. Comparing the
        // pointers afterwards shows that drawing reuses the layers and does not recreate them.
        SDL_Texture* layers[2] = {set->chipLayer, set->stakeLayer};
        b->OnBetsClosed();
        b->ShowWins(2);
        EXPECT_EQ(b->GetBoardWinCentre().x, 75);
        EXPECT_EQ(b->GetBoardWinCentre().y, 75);
        THotSpot* onCentre = b->GetBoardSpot(3, 2);
        THotSpot* left = b->GetBoardSpot(1, 2);
        // Checks the setup itself: if the home were not on the centre, the test for straight
        // falling would prove nothing.
        ASSERT_EQ(onCentre->GetHomeX(), 75);
        for (int frame = 0; frame < 5; ++frame) {
            b->DrawChipLayers();
            clock.Advance(100);
        }
        EXPECT_EQ(onCentre->GetX(), 75) << "no sideways motion, and no NaN";
        EXPECT_GT(onCentre->GetY(), 75);
        // The left chip starts on the left of the win centre, so flying away from it means a
        // smaller x than at the start.
        EXPECT_LT(left->GetX(), left->GetStartX()) << "flies away from the winning number";
        EXPECT_GT(b->GetBoardSpot(NumberCell(2).first, NumberCell(2).second)->GetAngle(), 0.0) << "the winner spins";
        EXPECT_EQ(set->chipLayer, layers[0]) << "the layers are kept";
        ASSERT_TRUE(set->texts);
        // Three chips lie on this board, so three texts are enough however many frames are drawn.
        // A cache that grew with each of the five frames would pass that limit.
        EXPECT_LE(set->texts->Size(), 3u) << "the chip texts are rendered once, not every frame";
        EXPECT_EQ(set->stakeLayer, layers[1]);
        b->Unload();
    });
}

TEST_F(BoardFixture, ButtonRequestsRepaintOnlyTheVisibleView)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        // The rows are one sequence on the same button, so their order matters: each request meets
        // the state the previous row left. The third row asks for LIT on a winning button and must
        // leave it WIN; request 5 then takes the win away. Rows must not be reordered or dropped
        // without working out the states after them again.
        struct {
            int request;
            int state;
        } rows[] = {{1, TBoardButton::LIT}, {2, TBoardButton::WIN}, {1, TBoardButton::WIN}, {5, TBoardButton::NORMAL},
                    {3, TBoardButton::MARKED}, {6, TBoardButton::NORMAL}, {7, TBoardButton::SPECIAL},
                    {4, TBoardButton::NORMAL}, {2, TBoardButton::WIN}, {0, TBoardButton::NORMAL}};
        for (const auto& r : rows) {
            b->SetButtonState(1, r.request);
            EXPECT_EQ(b->GetBoardButton(1)->GetState(), r.state) << r.request;
            EXPECT_EQ(b->GetTrackButton(1)->GetState(), r.state) << r.request;
        }
        b->Unload();
    });
}

// A racetrack with the zero and its racetrack cell only: the numbers 1 to 3 have no spot there.
void ZeroAndCornerOnTheTrack(TestBoard& t)
{
    // Both spots are outlined by a polygon, a triangle for the zero and a square for cell (3, 10).
    // The last argument is the number of points and has to match the array.
    const board::Point zero[3] = {{200, 0}, {300, 0}, {200, 100}};
    const auto z = NumberCell(0);
    t.PutTrackSpot(new THotSpot(z.first, z.second, 0, 0, 0, 0, zero, 3));
    const board::Point corner[4] = {{200, 120}, {260, 120}, {260, 180}, {200, 180}};
    t.PutTrackSpot(new THotSpot(3, 10, 0, 0, 0, 0, corner, 4));
}

// A chip change reaches the cell's chip in every view that has the cell, and only those; clearing
// all chips takes every chip of both views home and off, even in the middle of the fall.
TEST_F(BoardFixture, ChipChangesReachEveryViewThatHasTheCell)
{
    const auto zero = NumberCell(0);
    const auto one = NumberCell(1);
    const std::pair<int, int> corner{3, 10};
    OnRenderThread([&] {
        SetStationParam("WIN_CHIP_ANIMATION", "1");
        SetStationParam("SCREEN_DPI", "96");
        MakeSkins();
        AddGameModules();
        TestBoard* b = NewBoard();
        b->trackSpots = ZeroAndCornerOnTheTrack;
        ASSERT_EQ(b->Load(nullptr), 0);
        // The two views must differ for this test to mean something: cell 1 exists on the board
        // alone, the corner on the track alone, and the zero in both. A chip change for a cell
        // that one view lacks must simply pass that view by.
        ASSERT_EQ(b->GetTrackSpot(one.first, one.second), nullptr);
        ASSERT_EQ(b->GetBoardSpot(corner.first, corner.second), nullptr);
        THotSpot* boardZero = b->GetBoardSpot(zero.first, zero.second);
        THotSpot* trackZero = b->GetTrackSpot(zero.first, zero.second);
        THotSpot* boardOne = b->GetBoardSpot(one.first, one.second);
        THotSpot* trackCorner = b->GetTrackSpot(corner.first, corner.second);

        b->SetChipValue(one.first, one.second, 5);
        b->SetChipValue(corner.first, corner.second, 7);
        b->SetChipValue(zero.first, zero.second, 9);
        struct Row {
            THotSpot* spot;
            int state;
            const char* text;
        };
        // Compares state and text of each listed spot; the step name and the row index tell which
        // one failed.
        const auto expect = [](const std::vector<Row>& rows, const char* step) {
            for (size_t i = 0; i < rows.size(); ++i) {
                EXPECT_EQ(rows[i].spot->GetState(), rows[i].state) << step << ", row " << i;
                EXPECT_EQ(rows[i].spot->GetText(), rows[i].text) << step << ", row " << i;
            }
        };
        expect({{boardZero, TBoardChip::PLACED, "9"}, {trackZero, TBoardChip::PLACED, "9"},
                {boardOne, TBoardChip::PLACED, "5"}, {trackCorner, TBoardChip::PLACED, "7"}},
               "set");
        b->ClearChip(zero.first, zero.second);
        b->ClearChip(corner.first, corner.second);
        EXPECT_EQ(boardZero->GetState(), TBoardChip::ERASED);
        EXPECT_EQ(trackZero->GetState(), TBoardChip::ERASED);
        EXPECT_EQ(trackCorner->GetState(), TBoardChip::ERASED);
        EXPECT_EQ(boardOne->GetState(), TBoardChip::PLACED) << "another cell keeps its chip";

        // 0 wins, 1 loses; the losing chip falls away, then everything is cleared.
        client.bets[zero] = 2;
        client.wins[zero] = 72;
        client.bets[one] = 5;
        client.winningKinds[1] = 0x1000;   // a racetrack bet wins with 1: its board number shows it
        client.numberWins[1] = 34;
        b->SetChipValue(zero.first, zero.second, 2);
        b->OnBetsClosed();
        b->ShowWins(0);
        ASSERT_TRUE(b->AreWinsShown());
        EXPECT_EQ(boardZero->GetState(), TBoardChip::SCALED);
        EXPECT_EQ(boardOne->GetState(), TBoardChip::STAKE);
        for (int frame = 0; frame < 4; ++frame) {
            b->DrawChipLayers();
            clock.Advance(100);
        }
        // Makes sure the chip has really left its home, otherwise the position checks after
        // ClearAllChips would pass without anything being reset.
        ASSERT_NE(boardOne->GetY(), boardOne->GetHomeY()) << "the losing chip is on its way down";
        // Makes the chips see-through first, so that the alpha of 255 below shows ClearAllChips
        // bringing them back.
        b->SetChipsTransparent(0);
        b->ClearAllChips();
        for (THotSpot* spot : {boardZero, trackZero, boardOne, trackCorner}) {
            EXPECT_EQ(spot->GetState(), TBoardChip::ERASED);
            EXPECT_EQ(spot->GetX(), spot->GetHomeX());
            EXPECT_EQ(spot->GetY(), spot->GetHomeY());
        }
        EXPECT_EQ(b->GetChipsAlpha(), 255);
        EXPECT_FALSE(b->AreWinsShown());
        EXPECT_EQ(b->GetBoardButton(1)->GetCaption(), "34") << "the captions were recomputed";
        b->Unload();
    });
}

// The chip labels follow the money or credit display in both views, and the chip values of the
// stake reach both chip sets.
TEST_F(BoardFixture, ChipLabelsAndValuesAreRefreshedInBothViews)
{
    const auto zero = NumberCell(0);
    const auto two = NumberCell(2);
    // These bets are set before the board loads, and the board takes its chips from them: no
    // SetChipValue call follows.
    client.bets[zero] = 250;
    client.bets[two] = 1500;
    OnRenderThread([&] {
        SetStationParam("BILL_CURRENCY", "EUR");
        TestBoard* b = LoadedBoard();
        client.moneyPerCredit = 0.01;
        b->RefreshChipLabels(true);
        EXPECT_EQ(b->GetBoardSpot(zero.first, zero.second)->GetText(), "2.50");
        EXPECT_EQ(b->GetTrackSpot(zero.first, zero.second)->GetText(), "2.50");
        EXPECT_EQ(b->GetTrackSpot(two.first, two.second)->GetText(), "15.00");
        // The value of a chip stays in credits whatever the display shows: 1500 credits read
        // "15.00" in money and "1500" in credits. A cell without a bet has the value 0.
        EXPECT_EQ(b->GetTrackSpot(two.first, two.second)->GetValue(), 1500);
        EXPECT_EQ(b->GetBoardSpot(NumberCell(1).first, NumberCell(1).second)->GetValue(), 0);
        b->RefreshChipLabels(false);
        EXPECT_EQ(b->GetBoardSpot(two.first, two.second)->GetText(), "1500");
        EXPECT_EQ(b->GetTrackSpot(zero.first, zero.second)->GetText(), "250");

        const int32_t values[6] = {2, 10, 20, 50, 200, 1000};
        // The new values reach the chip sets through RefreshChipValues, which takes them from the
        // client, so the client has to be changed first. The six values fill the client's array.
        std::copy(std::begin(values), std::end(values), client.chipValues);
        b->RefreshChipValues();
        for (TBoardChipSet* set : {b->GetBoardChipSet(), b->GetTrackChipSet()})
            EXPECT_TRUE(std::equal(std::begin(values), std::end(values), set->chipValues));
        b->Unload();
    });
}

// Clearing the highlights keeps only the winning buttons; resetting the states clears those too,
// in both views.
TEST_F(BoardFixture, HighlightsAndStatesAreClearedInBothViews)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        // Puts a different state on each of the buttons 0 to 3, in both views and directly on the
        // buttons. It runs again before the second half because ClearButtonHighlights has already
        // removed three of the four states.
        const auto set = [&] {
            for (TBoardButton* v : {b->GetBoardButton(0), b->GetTrackButton(0)})
                v->SetWin(false);
            for (TBoardButton* v : {b->GetBoardButton(1), b->GetTrackButton(1)})
                v->SetLit(false);
            for (TBoardButton* v : {b->GetBoardButton(2), b->GetTrackButton(2)})
                v->SetMarked(false);
            for (TBoardButton* v : {b->GetBoardButton(3), b->GetTrackButton(3)})
                v->SetSpecial(false);
        };
        // The states of buttons 0 to 3 of one view in number order, which is the order of the
        // expected vectors.
        const auto states = [&](bool track) {
            std::vector<int> s;
            for (int n = 0; n <= 3; ++n)
                s.push_back((track ? b->GetTrackButton(n) : b->GetBoardButton(n))->GetState());
            return s;
        };
        using Btn = TBoardButton;
        set();
        b->ClearButtonHighlights();
        for (bool track : {false, true})
            EXPECT_EQ(states(track), (std::vector<int>{Btn::WIN, Btn::NORMAL, Btn::NORMAL, Btn::NORMAL})) << track;
        set();
        b->ResetButtonStates();
        for (bool track : {false, true})
            EXPECT_EQ(states(track), (std::vector<int>{Btn::NORMAL, Btn::NORMAL, Btn::NORMAL, Btn::NORMAL})) << track;
        b->Unload();
    });
}

// Possible wins stay for their period; then the captions go and the numbers whose wins a view
// cannot show as chips get theirs back.
TEST_F(WinValuesTest, PossibleWinsGiveWayToTheIncompatibleBetsAfterTheirPeriod)
{
    client.winningKinds[1] = 0x1000;   // a racetrack bet wins with 1
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        Tick(1, 1);   // the tasks reach their queue
        // Number 1 has a racetrack bet as its winning kind and number 2 has none. After the period
        // 1 therefore gets its caption back, on the board but not on the track, and 2 stays empty.
        client.numberWins = {{1, 36}, {2, 72}};
        b->ShowPossibleWinsOnButtons(3000);
        EXPECT_EQ(b->GetTrackButton(2)->GetCaption(), "72");
        // The hide task is tested on both sides of its 3000 ms: at 2999 ms the captions must still
        // be there, at 3001 ms they must be gone.
        Tick(1, 2999);
        EXPECT_EQ(b->GetBoardButton(2)->GetCaption(), "72") << "still within the period";
        Tick(1, 2);
        EXPECT_EQ(b->GetBoardButton(2)->GetCaption(), "");
        EXPECT_EQ(b->GetTrackButton(2)->GetCaption(), "");
        EXPECT_EQ(b->GetBoardButton(1)->GetCaption(), "36");
        EXPECT_EQ(b->GetTrackButton(1)->GetCaption(), "");
        EXPECT_FALSE(b->GetHidePossibleWinsTask()->IsActive());
        b->Unload();
    });
}

// The winning number shows no total when nothing was won on it.
TEST_F(WinValuesTest, ANumberNothingWasWonOnGetsNoCaption)
{
    OnRenderThread([&] {
        // Mode 2 would put the win on the number's button. Number 0 has no win at the client, so
        // the button lights up but its caption stays empty and does not read "0".
        SetStationParam("SHOW_WIN_VALUES_AT_WIN", "2");
        TestBoard* b = LoadedBoard();
        b->ShowWins(0);
        EXPECT_EQ(b->GetBoardButton(0)->GetState(), TBoardButton::WIN);
        EXPECT_EQ(b->GetBoardButton(0)->GetCaption(), "");
        EXPECT_EQ(b->GetTrackButton(0)->GetCaption(), "");
        b->Unload();
    });
}

class KioskTest : public BoardFixture {};

TEST_F(KioskTest, TheChipFadeEndsWithOneClearOfAllBets)
{
    // Kiosk mode is switched on before the board is loaded; the fade task is then expected to
    // exist.
    client.kiosk = true;
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        ASSERT_NE(b->GetKioskFadeTask(), nullptr);
        b->ShowWins(17);
        EXPECT_TRUE(b->AreWinsShown());
        EXPECT_TRUE(LitButtons(b, false).empty()) << "kiosk mode lights nothing";
        b->OnKioskTicketClearChips();
        ASSERT_TRUE(b->GetKioskFadeTask()->IsActive());
        b->OnKioskTicketClearChips();   // already fading: nothing
        std::vector<int> alphas;
        // One fade step per tick of 31 ms. The first tick leaves 255, then each takes 7: after 36
        // steps 255 - 252 = 3 is left, and the next step stops at 0 instead of -4. The fade is
        // over by then, and the remaining ticks show that the bets are not cleared again.
        for (int k = 0; k < 45; ++k) {
            Tick(1, 31);
            alphas.push_back(b->GetChipsAlpha());
        }
        EXPECT_EQ(alphas[0], 255);
        EXPECT_EQ(alphas[1], 248);
        EXPECT_EQ(alphas[36], 3);
        EXPECT_EQ(alphas[37], 0);
        EXPECT_EQ(client.clearAllBetsCalls, 1);
        EXPECT_FALSE(b->GetKioskFadeTask()->IsActive());
        // Outside a fade, clearing the whole ticket clears the bets itself, so the count goes from
        // 1 to 2.
        b->OnKioskTicketClearAll();
        EXPECT_EQ(client.clearAllBetsCalls, 2);
        b->Unload();
    });
}

// Clearing the ticket in the middle of the fade hides the chips at once and clears the bets once:
// the fade stops and does not clear them a second time.
TEST_F(KioskTest, ClearingAllInTheMiddleOfTheFadeClearsTheBetsOnce)
{
    client.kiosk = true;
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        ASSERT_NE(b->GetKioskFadeTask(), nullptr);
        b->OnKioskTicketClearChips();
        // Ten ticks leave the fade well short of its end: by the steps of the test above the alpha
        // is 255 - 9 * 7 = 192.
        for (int k = 0; k < 10; ++k)
            Tick(1, 31);
        ASSERT_GT(b->GetChipsAlpha(), 0);
        b->OnKioskTicketClearAll();
        EXPECT_EQ(b->GetChipsAlpha(), 0);
        EXPECT_FALSE(b->GetKioskFadeTask()->IsActive());
        // The rest of the fade would need 28 more steps from 192. Forty ticks are enough for a
        // fade that was still running to reach its end and clear the bets a second time.
        for (int k = 0; k < 40; ++k)
            Tick(1, 31);
        EXPECT_EQ(client.clearAllBetsCalls, 1);
        EXPECT_EQ(b->GetChipsAlpha(), 0);
        b->Unload();
    });
}

TEST_F(BoardFixture, TransparentChipsComeBackAfterTheirTimeOrASecondToggle)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        Tick(1, 1);
        b->ToggleChipsTransparent(1000);
        EXPECT_EQ(b->GetChipsAlpha(), 90);
        b->ToggleChipsTransparent(1000);
        EXPECT_EQ(b->GetChipsAlpha(), 255) << "second toggle within the period";
        // Starts a new period of 1000 ms after the toggles. The chips must still be see-through at
        // 999 ms and opaque at 1001 ms, and the task that brings them back must have stopped
        // itself.
        b->SetChipsTransparent(1000);
        Tick(1, 999);
        EXPECT_EQ(b->GetChipsAlpha(), 90);
        Tick(1, 2);
        EXPECT_EQ(b->GetChipsAlpha(), 255);
        EXPECT_FALSE(b->GetOpaqueTask()->IsActive());
        b->Unload();
    });
}

} // namespace
} // namespace boardtest
