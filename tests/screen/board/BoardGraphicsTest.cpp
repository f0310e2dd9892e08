// The board graphics module: loading and its failures, the view switch and cross-fade, the hit
// test, the cursors and the end of the module's tasks at unload.
#include "BoardFixture.h"

#include "app/SkinSurfaces.h"
#include "fwk/core/TTimedTaskHandler.h"
#include "gui/comp/TCurrentChipSprite.h"
#include "screen/board/TBoardChipSet.h"
#include "support/fwk/CapturedLog.h"
#include "support/fwk/TempDir.h"

#include "fwk/util/ImageCache.h"
#include "game/GameServices.h"

#include <filesystem>
#include <set>

namespace boardtest {
namespace {

namespace fs = std::filesystem;

// Adds nothing to the fixture but a suite name. The bodies run inside OnRenderThread, because
// pictures, layers and read-backs need the renderer. LoadedBoard is the short way in; a test that
// must change something before Load calls MakeSkins, AddGameModules and NewBoard itself. Values
// that Load reads from the fake client must be set before it too.
class BoardLoadTest : public BoardFixture {};

TEST_F(BoardLoadTest, LoadsBothViewsWithPicturesLayersAndCursors)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        EXPECT_NE(b->GetBoardBackground(), nullptr);
        EXPECT_NE(b->GetTrackBackground(), nullptr);
        EXPECT_NE(b->GetCaptionPanel(0), nullptr);
        EXPECT_NE(b->GetCaptionPanel(1), nullptr);
        // The crops of the two views lie in one index range: the board's start at 0 and the
        // racetrack's at 4, and the atlas test below adds a button state of 0 to 2 to these bases.
        for (int i = 0; i < 8; ++i)
            EXPECT_NE(b->GetSkinCrop(i), nullptr) << i;
        ASSERT_NE(b->GetBoardChipSet(), nullptr);
        // Both views get a full chip set. The eight ring frames divide the circle into steps of 45
        // degrees, so the angle at index 3 is 3 * 45 = 135.
        for (TBoardChipSet* set : {b->GetBoardChipSet(), b->GetTrackChipSet()}) {
            EXPECT_NE(set->chipLayer, nullptr);
            EXPECT_NE(set->stakeLayer, nullptr);
            EXPECT_NE(set->movingLayer, nullptr);
            EXPECT_NE(set->font, nullptr);
            EXPECT_EQ(set->ringFrames.size(), 8u);
            EXPECT_DOUBLE_EQ(set->ringAngles[3], 135.0);
            EXPECT_EQ(set->chipValues[5], 500);
        }
        // Pointer equality shows that the second set refers to the same texture rather than to an
        // equal copy, while the layers, which are drawn into, have to differ per view.
        EXPECT_EQ(b->GetTrackChipSet()->boardImages[2], b->GetBoardChipSet()->boardImages[2]) << "shared pictures";
        EXPECT_NE(b->GetTrackChipSet()->chipLayer, b->GetBoardChipSet()->chipLayer) << "own layers";
        EXPECT_EQ(b->GetBoardSpot(NumberCell(2).first, NumberCell(2).second)->GetChipSet(), b->GetBoardChipSet());
        // KORVA cursors: chips 50 x 50 in 7 frames, eraser 95 x 100 in 2; both hidden.
        ASSERT_NE(b->GetChipCursor(), nullptr);
        // A hidden cursor is recognised by a negative X; the cursor tests further down rely on the
        // same sign.
        EXPECT_EQ(b->GetChipCursor()->GetFrameCount(), 7u);
        EXPECT_TRUE(b->GetChipCursor()->GetX() < 0);
        ASSERT_NE(b->GetEraseCursor(), nullptr);
        EXPECT_EQ(b->GetEraseCursor()->GetFrameCount(), 2u);
        // The button cut its picture out of the board's normal skin.
        const SDL_Point at = b->GetBoardButton(1)->GetPicturePlace(TBoardButton::WIN);
        // The picture lies somewhere inside an atlas, so the sample point is the button's place in
        // it plus 5 pixels, not (5, 5) of the texture. The three channels are then packed as
        // 0xRRGGBB to compare with the skin colour; alpha is left out.
        const Rgba p = TexturePixel(Renderer(), b->GetBoardButton(1)->GetPicture(TBoardButton::WIN), at.x + 5, at.y + 5);
        EXPECT_EQ((uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b), kSkinColours[2]);
        EXPECT_FALSE(b->IsTrackMode());
        EXPECT_TRUE(b->AreWinsShown());
        b->Unload();
    });
}

// With Bets1 registered but not GameClient1, Load has to return -1 and the getters must still give
// null, so a caller can tell that no buttons, crops, chip sets or fade task were left behind.
TEST_F(BoardLoadTest, AMissingModuleFailsTheLoadAndChangesNothing)
{
    OnRenderThread([&] {
        // The skins are made as usual, which leaves the absent module as the reason for the
        // failure.
        MakeSkins();
        (new NamedModule())->Register(app.get(), "Bets1", nullptr);
        TestBoard* b = NewBoard();
        EXPECT_EQ(b->Load(nullptr), -1);
        EXPECT_EQ(b->GetBoardButton(1), nullptr);
        EXPECT_EQ(b->GetSkinCrop(0), nullptr);
        EXPECT_EQ(b->GetBoardChipSet(), nullptr);
        EXPECT_EQ(b->GetFadeTask(), nullptr);
    });
}

// A resource directory with the generated artwork except the files named.
class BoardAssetTest : public BoardFixture {
protected:
    // Copies the artwork file by file into the test's own directory and points the resource path
    // there, so the shared artwork is never changed. It must run before the board is loaded, as
    // the pictures are looked up during Load. Subdirectories are not copied.
    void UseArtworkWithout(std::initializer_list<const char*> missing)
    {
        for (const auto& entry : fs::directory_iterator(guitest::GeneratedResourceDir())) {
            if (!entry.is_regular_file())
                continue;
            const std::string name = entry.path().filename().string();
            bool skip = false;
            for (const char* m : missing)
                skip = skip || name == m;
            if (!skip)
                fs::copy_file(entry.path(), fs::path(dir.path()) / name);
        }
        // The path needs its closing slash, since file names are appended to it directly, as the
        // messages checked below show.
        MyUtils::SetResourcePath(dir.path() + "/");
    }
    // As a member it outlives the test body and TearDown, so the copied files are still there
    // while the board is loaded and unloaded. googletest builds a new fixture object for each
    // test, so no two tests share a directory.
    stationtest::TempDir dir;
};

TEST_F(BoardAssetTest, WithoutThePanelTheButtonsHaveNoCaptionBackgrounds)
{
    UseArtworkWithout({"IndicoPremioPanel.png"});
    // Capturing has to begin before the load, which is when the message is printed.
    // GetCapturedStdout then ends the capture and returns the text.
    testing::internal::CaptureStdout();
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        EXPECT_EQ(b->GetCaptionPanel(0), nullptr);
        // The load itself still succeeds without the panel, as LoadedBoard checks. A caption can
        // be set as well; its painting is what reports -1, there being no background to paint on.
        b->GetBoardButton(1)->SetCaption("5", false, 0);
        EXPECT_EQ(b->GetBoardButton(1)->PaintCaption(), -1);
        b->Unload();
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Can not load image file " + dir.path() + "/IndicoPremioPanel.png"), std::string::npos) << out;
}

TEST_F(BoardAssetTest, AMissingChipStripFallsBackToTheCommonStrip)
{
    UseArtworkWithout({"chips3.png"});
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        TBoardChipSet* set = b->GetBoardChipSet();
        ASSERT_NE(set->boardImages[3], nullptr);
        // The common strip is grey, the strip of chip 3 would be red.
        const Rgba p = TexturePixel(Renderer(), set->boardImages[3], 25, 3);
        // Equal red and green values tell the grey common strip from the red one, so a non-null
        // picture alone would not be enough to prove the fallback.
        EXPECT_EQ(p.r, 0x60);
        EXPECT_EQ(p.g, 0x60);
        b->Unload();
    });
}

TEST_F(BoardAssetTest, WithoutChipPicturesThereAreNoChipLayers)
{
    // The common strip has to go as well as the six numbered ones, or each chip would fall back to
    // it and the layers would be made after all.
    UseArtworkWithout({"chips0.png", "chips1.png", "chips2.png", "chips3.png", "chips4.png", "chips5.png", "chips.png"});
    testing::internal::CaptureStdout();
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        EXPECT_EQ(b->GetBoardChipSet()->chipLayer, nullptr);
        EXPECT_EQ(b->GetTrackChipSet()->chipLayer, nullptr);
        // A chip set on such a board paints nothing and does not fail.
        b->SetChipValue(NumberCell(1).first, NumberCell(1).second, 5);
        b->Unload();
    });
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR: Can not load: " + dir.path() + "/chips3.png(tried also chips.png)"), std::string::npos) << out;
}

// ---- view switch --------------------------------------------------------------------------------

struct ToggleCase {
    int value;
    bool trackActive;
    // A bit mask of the views that can show the current bets: 1 for the board, 2 for the
    // racetrack, 3 for both and 0 for neither.
    int compatibility;
    bool switches;
};

class ToggleTrackModeTest : public BoardFixture, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(ToggleTrackModeTest, SwitchesOnlyWhereTheBetsAllowIt)
{
    const ToggleCase& c = GetParam();
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        // The racetrack cases first have to get there. Both views are allowed, the switch is made,
        // and twenty ticks outlast the cross-fade, which ends on its fourteenth run. Without them
        // the fade would still be active and the cases that expect no switch would fail on
        // IsActive.
        if (c.trackActive) {
            client.compatibility = 3;
            b->ToggleTrackMode(1);
            for (int k = 0; k < 20; ++k)
                Tick(1, 31);
            // Delivers what the preparing switch posted before the recorder below starts
            // listening, so that the log holds the actions of the tested call alone.
            Flush();
        }
        ASSERT_EQ(b->IsTrackMode(), c.trackActive);
        ActionRecord log(*app, "OnTableTrackToggle");
        client.compatibility = c.compatibility;
        b->ToggleTrackMode(c.value);
        const auto posted = log.Drain();
        if (c.switches) {
            EXPECT_NE(b->IsTrackMode(), c.trackActive);
            ASSERT_EQ(posted.size(), 1u);
            // The action carries the view switched to: 1 for the board, 2 for the racetrack.
            EXPECT_EQ(posted[0].second, c.trackActive ? 1 : 2);
            EXPECT_TRUE(b->GetFadeTask()->IsActive());
            // No tick has run yet, so this is the start value of the fade: 0 is the board fully
            // shown and 255 the racetrack, and a switch starts from the view it leaves.
            EXPECT_EQ(b->GetViewFade(), c.trackActive ? 255 : 0);
        } else {
            EXPECT_EQ(b->IsTrackMode(), c.trackActive);
            EXPECT_TRUE(posted.empty());
            EXPECT_FALSE(b->GetFadeTask()->IsActive());
        }
        b->Unload();
    });
}

// Two cases traced: {3, true, 2, false} asks for the other view, the board, but mask 2 lacks the
// board's bit 1, so the racetrack stays. {0, true, 1, true} follows the bets: mask 1 rules out the
// racetrack now shown and allows the board, so it switches. With mask 0 there is nowhere to go and
// the view is kept.
INSTANTIATE_TEST_SUITE_P(
    ValueViewCompatibility, ToggleTrackModeTest,
    ::testing::Values(ToggleCase{1, false, 3, true}, ToggleCase{1, true, 3, false},    // already there
                      ToggleCase{2, false, 3, false}, ToggleCase{2, true, 3, true},    // any other value: board
                      ToggleCase{3, false, 3, true}, ToggleCase{3, true, 3, true},     // the other view
                      ToggleCase{1, false, 1, false}, ToggleCase{3, true, 2, false},   // the target cannot show the bets
                      ToggleCase{0, false, 3, false}, ToggleCase{0, true, 3, false},   // following: both fine
                      ToggleCase{0, false, 2, true}, ToggleCase{0, true, 1, true},     // following: the other view only
                      ToggleCase{0, false, 0, false}, ToggleCase{0, true, 0, false})); // neither view

// The shelves an atlas is packed on: no two boxes overlap, each stays within the width (one wider
// than it alone on its shelf), and the whole holds them all.
TEST(ButtonAtlasTest, PackedBoxesNeverOverlapAndStayWithinTheWidth)
{
    struct Case {
        const char* what;
        std::vector<SDL_Rect> sizes;
        int width;
    };
    // The sizes sit on the limits: 30 + 30 + 40 fills a width of 100 exactly, two boxes of 60
    // cannot share a shelf, and at most ten cells of 37 fit into 400. In the empty case the loops
    // do not run and the area stays 0.
    const std::vector<Case> cases = {
        {"none", {}, 100},
        {"one row", {{0, 0, 30, 10}, {0, 0, 30, 20}, {0, 0, 40, 5}}, 100},
        {"wrapping", {{0, 0, 60, 10}, {0, 0, 60, 12}, {0, 0, 60, 8}, {0, 0, 10, 30}}, 100},
        {"wider than the width", {{0, 0, 150, 10}, {0, 0, 20, 10}}, 100},
        {"a board's cells", std::vector<SDL_Rect>(40, SDL_Rect{0, 0, 37, 53}), 400},
    };
    for (const Case& c : cases) {
        std::vector<SDL_Point> places;
        const SDL_Point whole = board::PackShelves(c.sizes, c.width, places);
        ASSERT_EQ(places.size(), c.sizes.size()) << c.what;
        int area = 0;
        for (size_t i = 0; i < places.size(); ++i) {
            const SDL_Rect a{places[i].x, places[i].y, c.sizes[i].w, c.sizes[i].h};
            area += a.w * a.h;
            // For the box of 150 in a width of 100 the limit becomes max(100, 150) = 150, so it
            // passes only if it starts at the left edge.
            EXPECT_TRUE(a.x + a.w <= std::max(c.width, a.w) && a.x + a.w <= whole.x && a.y + a.h <= whole.y) << c.what;
            for (size_t j = 0; j < i; ++j) {
                const SDL_Rect b{places[j].x, places[j].y, c.sizes[j].w, c.sizes[j].h};
                // Boxes that merely touch do not intersect for SDL, so packing without gaps is
                // allowed.
                EXPECT_FALSE(SDL_HasIntersection(&a, &b)) << c.what << ": boxes " << j << " and " << i;
            }
        }
        EXPECT_LE(area, whole.x * whole.y) << c.what;
    }
}

// A view's buttons take their pictures from one texture per state (the view's atlas), each at a
// place of its own, with the pixels (colour and the transparent outside of the outline) of the
// picture a button cuts for itself; and a state is painted from there.
TEST_F(BoardLoadTest, AViewsButtonsShareOnePicturePerStateCutAsTheirOwn)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        // The member pointer lets one loop check both views. The crop is the view's first index
        // among the skin crops, to which the state is added.
        struct View {
            const char* what;
            TBoardButton* (TestBoard::*button)(int) const;
            int crop;
        };
        SDL_Texture* boardNormal = nullptr;
        for (const View& view : {View{"board", &TestBoard::GetBoardButton, 0}, View{"track", &TestBoard::GetTrackButton, 4}}) {
            std::set<SDL_Texture*> pictures[3];
            std::vector<SDL_Rect> places;
            int buttons = 0;
            for (int n = 0; n < TBoardGraphics::kButtons; ++n) {
                // Numbers without a button or with an empty box have nothing cut from the skin, so
                // they are left out before counting.
                TBoardButton* button = (b->*view.button)(n);
                if (button == nullptr || button->GetBoundingBox().w <= 0)
                    continue;
                ++buttons;
                const SDL_Rect box = button->GetBoundingBox();
                for (int state = 0; state < 3; ++state) {
                    pictures[state].insert(button->GetPicture(state));
                    const SDL_Point place = button->GetPicturePlace(state);
                    // Only checked on a few buttons: each pixel is read back on its own.
                    if (buttons % 7 != 1)
                        continue;
                    // The reference picture is cut afresh by the button itself. Both the surface
                    // and the texture made from it belong to the test, which frees the surface
                    // once it is copied and the texture after the comparison.
                    SDL_Surface* cut = button->CutStateSurface(b->GetSkinCrop(view.crop + state));
                    ASSERT_NE(cut, nullptr);
                    SDL_Texture* own = wsfwk_sdl2::TAppGuiModule::TargetTextureFromSurface(cut, box.w, box.h);
                    SDL_FreeSurface(cut);
                    // The corners are where an outline can leave transparent pixels, and the
                    // middle stands for the inked part.
                    for (const SDL_Point p : {SDL_Point{0, 0}, SDL_Point{box.w - 1, 0}, SDL_Point{0, box.h - 1},
                                              SDL_Point{box.w - 1, box.h - 1}, SDL_Point{box.w / 2, box.h / 2}}) {
                        const Rgba a = TexturePixel(Renderer(), button->GetPicture(state), place.x + p.x, place.y + p.y);
                        const Rgba o = TexturePixel(Renderer(), own, p.x, p.y);
                        EXPECT_EQ(a.a, o.a) << view.what << " button " << n << " state " << state;
                        // The colour stored under a fully transparent pixel has no visible effect
                        // and may differ, so colours are compared just where the button's own
                        // picture has ink.
                        if (o.a != 0) {
                            EXPECT_TRUE(a.r == o.r && a.g == o.g && a.b == o.b)
                                << view.what << " button " << n << " state " << state;
                        }
                    }
                    wsfwk_sdl2::TCanvas::DestroyTexture(own);
                }
                places.push_back(SDL_Rect{button->GetPicturePlace(0).x, button->GetPicturePlace(0).y, box.w, box.h});
            }
            // With a single button the checks for one shared texture and for separate places would
            // pass without proving anything.
            ASSERT_GT(buttons, 1) << view.what;
            for (int state = 0; state < 3; ++state)
                EXPECT_EQ(pictures[state].size(), 1u) << view.what << " state " << state;
            for (size_t i = 0; i < places.size(); ++i)
                for (size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(SDL_HasIntersection(&places[i], &places[j])) << view.what << ": places overlap";
            if (boardNormal == nullptr)
                boardNormal = *pictures[0].begin();
            else
                EXPECT_NE(*pictures[0].begin(), boardNormal) << "each view has its own";
        }

        // The win state painted into the background from the atlas.
        TBoardButton* one = b->GetBoardButton(1);
        ASSERT_NE(one, nullptr);
        one->SetWin(false);
        ASSERT_EQ(one->PaintState(), 0);
        const SDL_Rect box = one->GetBoundingBox();
        const Rgba p = TexturePixel(Renderer(), b->GetBoardBackground(), box.x + box.w / 2, box.y + box.h / 2);
        EXPECT_EQ((uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b), kSkinColours[2]);
        b->Unload();
    });
}

TEST_F(BoardLoadTest, TheCrossFadeEndsOnTheFourteenthRun)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        ActionRecord log(*app, "OnTableTrackFinish");
        b->ToggleTrackMode(1);
        std::vector<int> fades;
        // The fade goes up by 20 per run from 0: the thirteenth run gives 12 * 20 = 240, and the
        // fourteenth would give 260, is capped at 255 and ends the task. Two more ticks show that
        // the value stays there and that the finish action is posted once.
        for (int k = 0; k < 16; ++k) {
            Tick(1, 31);
            fades.push_back(b->GetViewFade());
        }
        EXPECT_EQ(fades[0], 0);
        EXPECT_EQ(fades[1], 20);
        EXPECT_EQ(fades[12], 240);
        EXPECT_EQ(fades[13], 255);
        EXPECT_EQ(fades[15], 255);
        EXPECT_FALSE(b->GetFadeTask()->IsActive());
        const auto finished = log.Drain();
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].second, 2);
        b->Unload();
    });
}

TEST_F(BoardLoadTest, TheCursorIsCarriedToTheOtherViewOnlyFromTheBoardRows)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        const auto two = NumberCell(2);
        client.cursorX = two.first;
        client.cursorY = two.second;
        b->ToggleTrackMode(1);
        ASSERT_FALSE(client.cursorCalls.empty());
        EXPECT_EQ(client.cursorCalls.back(), two);
        // A racetrack cell (row 10) has a spot in the racetrack view but is never carried over.
        client.cursorX = 3;
        client.cursorY = 10;
        // No tick lies between the two switches, so this one comes while the first fade is still
        // under way. The pair (-1, -1) means that the cursor is on no cell.
        b->ToggleTrackMode(2);
        EXPECT_EQ(client.cursorCalls.back(), std::make_pair(-1, -1));
        b->Unload();
    });
}

// ---- hit test and cursors -----------------------------------------------------------------------

struct HitCase {
    const char* what;
    int x, y;     // screen
    int number;   // the number whose spot is hit, -1 for none
};

class HitTestTest : public BoardFixture, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTestTest, FindsTheSpotUnderTheFinger)
{
    const HitCase& c = GetParam();
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        THotSpot* hit = b->HitTest(c.x, c.y);
        if (c.number < 0) {
            EXPECT_EQ(hit, nullptr) << c.what;
        } else {
            ASSERT_NE(hit, nullptr) << c.what;
            EXPECT_EQ(std::make_pair(hit->GetCellX(), hit->GetCellY()), NumberCell(c.number)) << c.what;
        }
        b->Unload();
    });
}

INSTANTIATE_TEST_SUITE_P(
    Board, HitTestTest,
    ::testing::Values(HitCase{"zero's top-left corner", kLeft, kTop, 0},
                      HitCase{"number 3 at the top", kLeft + 60, kTop + 10, 3},
                      HitCase{"border of 3 and 2 goes to 2", kLeft + 60, kTop + 50, 2},
                      HitCase{"border of 0 and 1 goes to 1", kLeft + 50, kTop + 120, 1},
                      HitCase{"left of the board", kLeft - 1, kTop + 10, -1},
                      HitCase{"above the board", kLeft + 10, kTop - 1, -1},
                      HitCase{"right edge belongs to the board (no spot there)", kLeft + kWidth, kTop + 10, -1},
                      HitCase{"over no spot", kLeft + 300, kTop + 10, -1}));

TEST_F(BoardLoadTest, OverlappingSpotsGoToTheLastColumnAndThenTheFirstRow)
{
    OnRenderThread([&] {
        MakeSkins();
        AddGameModules();
        TestBoard* b = NewBoard();
        // Replaces the spots of the test layout and must be set before Load. The point (70, 70)
        // lies in the first three rectangles: column 4 wins over column 2, and row 1 then wins
        // over row 3.
        b->boardSpots = [](TestBoard& t) {
            t.PutBoardSpot(new THotSpot(2, 1, 0, 0, 100, 100));
            t.PutBoardSpot(new THotSpot(4, 3, 50, 50, 100, 100));
            t.PutBoardSpot(new THotSpot(4, 1, 60, 60, 100, 100));
            t.PutBoardSpot(new THotSpot(6, 5, 300, 0, 50, 50));
        };
        client.betTypes[{6, 5}] = -1;
        ASSERT_EQ(b->Load(nullptr), 0);
        THotSpot* overlap = b->HitTest(kLeft + 70, kTop + 70);
        ASSERT_NE(overlap, nullptr);
        EXPECT_EQ(overlap->GetCellX(), 4);
        EXPECT_EQ(overlap->GetCellY(), 1) << "within a column the smaller row";
        EXPECT_EQ(b->HitTest(kLeft + 10, kTop + 10)->GetCellX(), 2);
        EXPECT_EQ(b->HitTest(kLeft + 310, kTop + 10), nullptr) << "a cell without a bet type";
        // A disabled spot is still hit; the cursor is not put on it.
        overlap->SetEnabled(false);
        EXPECT_EQ(b->HitTest(kLeft + 70, kTop + 70), overlap);
        b->MoveCursorToCell(4, 1);
        EXPECT_TRUE(b->GetChipCursor()->GetX() < 0);
        b->MoveCursorToCell(2, 1);
        // A spot's home is relative to the board and the cursor's place is on the screen, hence
        // the added kLeft.
        EXPECT_EQ(b->GetChipCursor()->GetX(), kLeft + b->GetBoardSpot(2, 1)->GetHomeX());
        EXPECT_EQ(b->GetChipCursor()->GetCellColumn(), 2);
        b->Unload();
    });
}

TEST_F(BoardLoadTest, TheCursorsFollowTheRulesOfTheViewAndTheLayout)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        const auto one = NumberCell(1);
        b->MoveCursorToCell(one.first, one.second);
        EXPECT_FALSE(b->GetChipCursor()->GetX() < 0);
        client.canPlaceBets = false;
        b->MoveCursorToCell(one.first, one.second);
        EXPECT_TRUE(b->GetChipCursor()->GetX() < 0) << "bets closed";
        // Bets are allowed again so that row 0 is the one reason left for hiding the cursor.
        client.canPlaceBets = true;
        LayoutVariant = 8;
        b->MoveCursorToCell(0, 0);
        EXPECT_TRUE(b->GetChipCursor()->GetX() < 0) << "row 0 in the QUENDO layout";
        LayoutVariant = 7;
        EXPECT_EQ(b->GetHotSpot(one.first, one.second), b->GetBoardSpot(one.first, one.second));
        EXPECT_EQ(b->GetHotSpot(3, 10), nullptr) << "rows 9 and 10 are not reachable";
        // The racetrack does have a spot at this cell, so the null above comes from the row rule
        // of GetHotSpot and not from a missing spot.
        EXPECT_NE(b->GetTrackSpot(3, 10), nullptr);
        // The eraser: inside the board (edges included) it follows, outside it hides.
        b->SetEraseMode(true);
        b->MoveEraseCursor(kLeft + kWidth, kTop + kHeight);
        EXPECT_FALSE(b->GetEraseCursor()->GetX() < 0);
        b->MoveEraseCursor(kLeft + kWidth + 1, kTop);
        EXPECT_TRUE(b->GetEraseCursor()->GetX() < 0);
        // Brings the eraser back into the board first; otherwise it would already be hidden and
        // leaving erase mode would show nothing.
        b->MoveEraseCursor(kLeft + 5, kTop + 5);
        b->SetEraseMode(false);
        EXPECT_TRUE(b->GetEraseCursor()->GetX() < 0);
        b->Unload();
    });
}

TEST_F(BoardLoadTest, TheGameCoreReachesTheBoardThroughItsInterface)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        IBoardGraphics* board = game::FindModuleAs<IBoardGraphics>(IBoardGraphics::kModuleName);
        // The cast matters: with several base classes the interface part can have another address
        // than the object, so the pointers are compared as the same type.
        ASSERT_EQ(board, static_cast<IBoardGraphics*>(b));
        IHotSpot* spot = board->HitTest(kLeft + 60, kTop + 10);
        ASSERT_NE(spot, nullptr);
        EXPECT_EQ(std::make_pair(spot->GetCellX(), spot->GetCellY()), NumberCell(3));
        // The rectangle is relative to the board, unlike the hit test's screen point: 60 after
        // subtracting kLeft falls between 50 and 100. The board area, in contrast, is given in
        // screen coordinates.
        const BoardRect r = spot->GetRect();
        EXPECT_EQ(r.left, 50);
        EXPECT_EQ(r.width, 50);
        const BoardRect area = board->GetBoardArea();
        EXPECT_EQ(area.left, kLeft);
        EXPECT_EQ(area.height, kHeight);
        spot->GetChip()->MoveTo(80, 30, false);
        EXPECT_EQ(b->GetBoardSpot(NumberCell(3).first, NumberCell(3).second)->GetX(), 80);
        spot->HighlightButtons();
        EXPECT_EQ(b->GetBoardButton(3)->GetState(), TBoardButton::LIT);
        spot->ResetButtons();
        EXPECT_EQ(b->GetBoardButton(3)->GetState(), TBoardButton::NORMAL);
        board->MoveCursorToCell(NumberCell(3).first, NumberCell(3).second);
        EXPECT_EQ(board->GetCursorCellX(), NumberCell(3).first);
        board->SetChipValue(NumberCell(3).first, NumberCell(3).second, 10);
        // The value was set while the board was shown, yet the racetrack's spot has it too, so
        // both views stay in step and a switch needs no second call.
        EXPECT_EQ(b->GetTrackSpot(NumberCell(3).first, NumberCell(3).second)->GetText(), "10");
        b->Unload();
    });
}

// ---- round handlers and unload ------------------------------------------------------------------

TEST_F(BoardLoadTest, LoadDrawsTheBetsAlreadyOnTheTable)
{
    const auto two = NumberCell(2);
    // The bet must be on the fake client before the load, which is when the chips already lying on
    // the table are drawn.
    client.bets[two] = 25;
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        THotSpot* spot = b->GetBoardSpot(two.first, two.second);
        EXPECT_EQ(spot->GetState(), TBoardChip::PLACED);
        EXPECT_EQ(spot->GetText(), "25");
        EXPECT_EQ(TexturePixel(Renderer(), b->GetBoardChipSet()->chipLayer, spot->GetHomeX(), spot->GetHomeY() - 20).a, 255);
        EXPECT_EQ(b->GetTrackSpot(two.first, two.second)->GetState(), TBoardChip::PLACED);
        b->OnBetsOpen();
        EXPECT_EQ(spot->GetMaximum(), client.spotMax);
        b->Unload();
    });
}

TEST_F(BoardLoadTest, BetsNeitherViewCanShowAreReported)
{
    // Mask 0 is set before Load, which picks the starting view by it. The board is kept and the
    // message is logged once.
    client.compatibility = 0;
    stationtest::CapturedLog log;
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        EXPECT_FALSE(b->IsTrackMode());
        b->Unload();
    });
    EXPECT_EQ(log.Count("Current bet position is not compatible with board nor track."), 1);
}

// Leaves as much work pending as possible and then destroys the board. There are no expectations
// on values: the test passes if the queues and actions run through without calling into the
// deleted object.
TEST_F(BoardLoadTest, AfterUnloadNoTaskOrHandlerReachesTheModule)
{
    OnRenderThread([&] {
        TestBoard* b = LoadedBoard();
        // Starts the cross-fade and runs no tick, so its task is still active at Unload, along
        // with whatever the transparency and the chip moves below have started.
        b->ToggleTrackMode(1);
        b->SetChipsTransparent(100);
        const auto one = NumberCell(1);
        b->GetBoardSpot(one.first, one.second)->MoveTo(300, 100, false);
        b->GetBoardSpot(one.first, one.second)->MoveTo(-1, -1, false);
        // The order counts: Unload ends the tasks and handlers while the object is alive,
        // RemoveModule takes it out of the application, and only then does the test delete it.
        b->Unload();
        app->RemoveModule(b);
        delete b;
        // Every queue runs and the round's actions fire: nothing of the board is left to run.
        for (int k = 0; k < 5; ++k) {
            Tick(0, 60);
            Tick(1, 60);
        }
        app->PostAction("SACloseBetsEnter");
        // The number travels in the data pointer, and 3 asks for the other view, so a handler left
        // behind would really try to switch.
        app->PostAction("ToggleTrackMode", reinterpret_cast<void*>(intptr_t{3}));
        // Posted names reach the queues here first; running the queues before this step would find
        // neither action.
        app->ProcessPostedActions();
        app->ExecuteQueued(wsfwk_sdl2::AHT_DRAW);
        app->ExecuteQueued(wsfwk_sdl2::AHT_MAIN);
        RunDeferred();
    });
}

} // namespace
} // namespace boardtest
