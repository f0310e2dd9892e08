// The QUENDO board module on the real board base, with the generated skins and artwork of QUENDO's
// resource folder and the bet types of the real bet grid of each wheel: the counts of both views,
// the screen points a touch finds on the table and on the racetrack (cell and lit buttons), the
// voided top edge row, the racetrack against the wheel order, the chips of the ring and the oval's
// inside, each number's win sprite (rectangle, atlas, drawn while the number wins), the even and
// odd fields' own pictures by language (and without their files), the racetrack captions, a load
// without the bets module, and both views drawn with chips and a win.
#include "BoardTouches.h"
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/gui/Screenshot.h"
#include "support/fwk/TempDir.h"
#include "support/screen/TestBoard.h"

#include "app/SkinSurfaces.h"
#include "fwk/app/TAppModule.h"
#include "fwk/util/ImageCache.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "gui/sprite/TSpriteAnimation.h"
#include "layouts/common/BoardModules.h"
#include "layouts/common/LayoutBoard.h"
#include "layouts/quendo/QuendoBoardTables.h"
#include "layouts/quendo/TBoardGraphicsQUENDO.h"
#include "screen/board/BoardGeometry.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/THotSpot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {
namespace quendo_board {

using boardtouch::Blacks;
using boardtouch::ExpectTouchesAt;
using boardtouch::Links;
using boardtouch::LitBy;
using boardtouch::Range;
using boardtouch::Reds;
using boardtouch::Touch;
using boardtouch::With;
constexpr int kTop = 370;   // screen y of board y 0

class QuendoNamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

class QuendoBoard : public guitest::RenderThreadTest {
protected:
    void TearDown() override
    {
        boardtest::FreeSkins();
        LayoutVariant = 0;
        RenderThreadTest::TearDown();
    }

    // language: "DEF_LANGUAGE" (empty: not set).
    TBoardGraphicsQUENDO* Loaded(bool doubleZero, bool withBets = true, const std::string& language = "")
    {
        LayoutVariant = 8;
        EXPECT_TRUE(guitest::UseLayoutResources("QUENDO"));
        EXPECT_TRUE(boardtest::LoadGeneratedSkins(guitest::LayoutResourceDir("QUENDO"), 1920, doubleZero));
        app->CreateParam("IS_DOUBLE_ZERO", doubleZero ? "1" : "0", 1, "", "");
        if (!language.empty())
            app->CreateParam("DEF_LANGUAGE", language, 1, "", "");
        if (withBets)
            (new QuendoNamedModule())->Register(app.get(), "Bets1", nullptr);
        (new QuendoNamedModule())->Register(app.get(), "GameClient1", nullptr);
        bets::BuildCells(cells, doubleZero);
        // As the bets module answers: a cell of type 0 ("Unknown (void)") has no bet type.
        for (int x = 0; x < bets::kColumns; ++x)
            for (int y = 0; y < bets::kRows; ++y) {
                const int type = static_cast<int>(cells[bets::CellIndex(x, y)]->betType);
                client.betTypes[{x, y}] = type == 0 ? -1 : type;
            }
        auto* board = new TBoardGraphicsQUENDO();
        board->SetClient(&client);
        static int loadNow = 1;
        loadResult = board->Register(app.get(), "BoardGraphics1", &loadNow, -1);
        return board;
    }

    static int CountSpots(TBoardGraphics* board, bool track)
    {
        int n = 0;
        for (int x = 0; x < TBoardGraphics::kColumns; ++x)
            for (int y = 0; y < TBoardGraphics::kRows; ++y)
                n += (track ? board->GetTrackSpot(x, y) : board->GetBoardSpot(x, y)) != nullptr ? 1 : 0;
        return n;
    }
    static int CountButtons(TBoardGraphics* board, bool track)
    {
        int n = 0;
        for (int i = 0; i < TBoardGraphics::kButtons; ++i)
            n += (track ? board->GetTrackButton(i) : board->GetBoardButton(i)) != nullptr ? 1 : 0;
        return n;
    }
    static TSpriteAnimation* Sprite(TBoardButton* b) { return dynamic_cast<TSpriteAnimation*>(b->GetWinAnimation()); }

    boardtest::FakeClient client;
    std::array<std::unique_ptr<TBetSpot>, bets::kCells> cells;
    int loadResult = -99;
};

class QuendoWheel : public QuendoBoard, public ::testing::WithParamInterface<bool> {};
INSTANTIATE_TEST_SUITE_P(Wheels, QuendoWheel, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "DoubleZero" : "SingleZero"; });

TEST(QuendoModule, MadeForItsLayoutVariant)
{
    std::unique_ptr<wsfwk_sdl2::TAppModule> module(layouts::MakeBoardModule(8, 1920, 1080));
    EXPECT_NE(dynamic_cast<TBoardGraphicsQUENDO*>(module.get()), nullptr);
}

TEST_P(QuendoWheel, GeometryAndCountsOfBothViews)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsQUENDO* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        EXPECT_EQ(gBoardLeft, 0);
        EXPECT_EQ(gBoardTop, kTop);
        EXPECT_EQ(gBoardWidth, 1920);
        EXPECT_EQ(gBoardHeight, 580);
        EXPECT_EQ(gChipWidth, 50);
        EXPECT_EQ(gChipHeight, 50);
        EXPECT_EQ(gChipTextColour, 0x000000);
        EXPECT_EQ(CountButtons(board, false), dz ? 50 : 49);
        EXPECT_EQ(CountButtons(board, true), dz ? 47 : 46);
        EXPECT_EQ(CountSpots(board, false), dz ? 183 : 181);
        EXPECT_EQ(CountSpots(board, true), dz ? 47 : 46);
        EXPECT_EQ(board->GetBoardButton(37) != nullptr, dz);
        EXPECT_EQ(board->GetTrackButton(37) != nullptr, dz);
        for (int i : {41, 42, 43})
            EXPECT_EQ(board->GetTrackButton(i), nullptr) << "no racetrack column " << i;
        // No spot lights 00 on a single-zero wheel.
        if (!dz) {
            EXPECT_EQ(board->GetBoardSpot(0, 1), nullptr);
            EXPECT_EQ(board->GetBoardSpot(0, 5), nullptr);
        } else {
            EXPECT_EQ(board->GetTrackSpot(0, 3), nullptr);
        }
        board->Unload();
    }, 1920, 1080);
}

TEST_P(QuendoWheel, TableTouchesFindTheirCells)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsQUENDO* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        std::vector<Touch> touches = {
            {337, 181, 2, 1, {3}},                             // 3 at the top left of the numbers
            {1585, 407, 24, 5, {34}},                          // 34 at the bottom right
            {390, 240, 3, 2, {2, 3, 5, 6}},                    // a corner
            {450, 407, 4, 5, {4}},                             // 4
            {450, 464, 4, 6, {4, 5, 6}},                       // the bottom edge's street
            {850, 530, 15, 7, With(47, Reds())},               // red, left of black
            {1070, 530, 11, 7, With(46, Blacks())},            // black
            {400, 530, 3, 7, With(44, Range(1, 18))},
            {620, 530, 7, 7, With(45, Range(2, 36, 2))},
            {1300, 530, 19, 7, With(48, Range(1, 35, 2))},
            {1500, 530, 23, 7, With(49, Range(19, 36))},
            {500, 50, 5, 8, With(38, Range(1, 12))},
            {1700, 180, 25, 1, With(41, Range(3, 36, 3))},
            {1700, 400, 25, 5, With(43, Range(1, 34, 3))},
            {304, 181, -1, -1, {}},                            // between columns 1 and 2
            {337, 148, -1, -1, {}},                            // between rows 0 and 1
            {440, 125, -1, -1, {}},                            // the top edge: voided
            {100, 300, -1, -1, {}},                            // left of the zero strip
        };
        if (dz) {
            touches.push_back({200, 190, 0, 1, {37}});
            touches.push_back({200, 293, 0, 3, {0, 37}});
            touches.push_back({200, 400, 0, 5, {0}});
            touches.push_back({280, 200, 1, 1, {37, 3}});
        } else {
            touches.push_back({200, 130, 0, 3, {0}});
            touches.push_back({200, 455, 0, 3, {0}});
            touches.push_back({280, 200, 1, 1, {0, 3}});
        }
        ExpectTouchesAt(board, kTop, false, touches);
        // The zero's chip where the table puts it.
        THotSpot* zero = board->GetBoardSpot(0, dz ? 5 : 3);
        EXPECT_EQ(zero->GetHomeX(), dz ? 167 + 38 : 167 + 52);
        EXPECT_EQ(zero->GetHomeY(), dz ? 328 + 55 : 125 + 163);
        board->Unload();
    }, 1920, 1080);
}

// The top edge row is voided in every stake once the module has loaded: its spots stay, linked,
// while the bottom edge row keeps its bets.
TEST_P(QuendoWheel, TheTopEdgeRowIsVoided)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsQUENDO* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        for (int x = 1; x <= 25; ++x)
            EXPECT_EQ(client.GetBetType(x, 0), -1) << x;
        for (int x = 1; x <= 24; ++x)
            EXPECT_GT(client.GetBetType(x, 6), 0) << x;
        ASSERT_NE(board->GetBoardSpot(4, 0), nullptr);
        EXPECT_EQ(LitBy(board->GetBoardSpot(4, 0), &TBoardGraphics::GetBoardButton, board), Links({4, 5, 6}));
        board->Unload();
    }, 1920, 1080);
}

TEST_P(QuendoWheel, RacetrackFollowsTheWheelClockwise)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsQUENDO* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        std::vector<int> wheel = bets::RacetrackSequence(dz);
        wheel.pop_back();
        // Every pocket's spot on its straight-up cell lights its own field only, and lies in it.
        struct Around {
            double angle;
            int number;
        };
        std::vector<Around> ring;
        for (int number : wheel) {
            int x = -1, y = -1;
            ASSERT_EQ(bets::GetNumberSpot(number, dz, &x, &y), 0);
            THotSpot* spot = board->GetTrackSpot(x, y);
            ASSERT_NE(spot, nullptr) << number;
            EXPECT_EQ(LitBy(spot, &TBoardGraphics::GetTrackButton, board), Links({number}));
            const board::Point c = spot->GetPolygon().Centroid();
            EXPECT_TRUE(board->GetTrackButton(number)->Contains(c.x, c.y)) << number;
            // Clockwise on the screen (y down) is a growing angle.
            ring.push_back({std::atan2(c.y - 290.0, c.x - 960.0), number});
        }
        std::sort(ring.begin(), ring.end(), [](const Around& a, const Around& b) { return a.angle < b.angle; });
        const auto zero = std::find_if(ring.begin(), ring.end(), [](const Around& a) { return a.number == 0; });
        std::rotate(ring.begin(), zero, ring.end());
        std::vector<int> walked;
        for (const Around& a : ring)
            walked.push_back(a.number);
        EXPECT_EQ(walked, wheel);
        // Nothing on the rows and the column a racetrack of plain bets leaves empty.
        for (int x = 0; x < 26; ++x)
            for (int y : {0, 2, 4, 6, 9, 10})
                EXPECT_EQ(board->GetTrackSpot(x, y), nullptr) << x << ", " << y;
        for (int y = 0; y < 11; ++y)
            EXPECT_EQ(board->GetTrackSpot(25, y), nullptr) << y;
        board->Unload();
    }, 1920, 1080);
}

TEST_P(QuendoWheel, RacetrackChipsAndTouches)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsQUENDO* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        auto chipOf = [&](int number) {
            int x = -1, y = -1;
            bets::GetNumberSpot(number, dz, &x, &y);
            THotSpot* s = board->GetTrackSpot(x, y);
            return s != nullptr ? std::pair<int, int>(s->GetHomeX(), s->GetHomeY()) : std::pair<int, int>(-1, -1);
        };
        // The straights' left ends, the right end's first place and middle, the zero.
        EXPECT_EQ(chipOf(dz ? 30 : 4), std::make_pair(398, 52));
        EXPECT_EQ(chipOf(dz ? 23 : 12), std::make_pair(397, 533));
        EXPECT_EQ(chipOf(dz ? 36 : 8), dz ? std::make_pair(1627, 60) : std::make_pair(1634, 59));
        EXPECT_EQ(chipOf(dz ? 37 : 5), dz ? std::make_pair(1813, 292) : std::make_pair(1807, 351));
        EXPECT_EQ(chipOf(0), std::make_pair(102, 292));
        // Inside the oval: the first dozen and 1 to 18.
        EXPECT_EQ(board->GetTrackSpot(5, 8)->GetHomeX(), 736);
        EXPECT_EQ(board->GetTrackSpot(5, 8)->GetHomeY(), 236);
        EXPECT_EQ(board->GetTrackSpot(3, 7)->GetHomeX(), 680);
        EXPECT_EQ(board->GetTrackSpot(3, 7)->GetHomeY(), 348);

        board->ToggleTrackMode(1);
        ASSERT_TRUE(board->IsTrackMode());
        int x4 = -1, y4 = -1;
        bets::GetNumberSpot(dz ? 30 : 4, dz, &x4, &y4);
        ExpectTouchesAt(board, kTop, true,
                        {
                            {398, 60, x4, y4, {dz ? 30 : 4}},
                            {450, 60, -1, -1, {}},                       // in the gap of the top straight
                            {900, 340, 15, 7, With(47, Reds())},         // the red box, never zero
                            {1010, 340, 11, 7, With(46, Blacks())},
                            {700, 230, 5, 8, With(38, Range(1, 12))},
                            {960, 290 - 40, 13, 8, With(39, Range(13, 24))},
                            {20, 290, -1, -1, {}},                        // outside the oval
                        });
        board->Unload();
    }, 1920, 1080);
}

// Every number of both views has its looping win sprite at the table's rectangle, read from its
// atlas; the board draws it only while the number shows its win, in the view shown.
TEST_P(QuendoWheel, EveryNumberHasItsWinSprite)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsQUENDO* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        const std::string resources = MyUtils::GetResourcePath();
        for (bool track : {false, true}) {
            const auto sprites = track ? layouts::QuendoTrackWinSprites(dz) : layouts::QuendoBoardWinSprites(dz);
            EXPECT_EQ(sprites.size(), dz ? 38u : 37u);
            for (const layouts::QuendoWinSprite& s : sprites) {
                TBoardButton* b = track ? board->GetTrackButton(s.index) : board->GetBoardButton(s.index);
                ASSERT_NE(b, nullptr) << s.index;
                TSpriteAnimation* sprite = Sprite(b);
                ASSERT_NE(sprite, nullptr) << s.index;
                EXPECT_EQ(sprite->GetMode(), TSpriteAnimation::MODE_LOOP);
                EXPECT_EQ(sprite->GetName(), s.name);
                EXPECT_EQ(sprite->GetAtlasImagePath(), resources + s.atlas + ".png") << s.name;
                EXPECT_GT(sprite->GetFrameCount(), 0) << s.atlas;
                EXPECT_EQ(sprite->GetX(), s.x) << s.name;
                EXPECT_EQ(sprite->GetY(), s.y) << s.name;
                EXPECT_EQ(sprite->GetWidth(), s.w) << s.name;
                EXPECT_EQ(sprite->GetHeight(), s.h) << s.name;
                if (track) {
                    // The racetrack's sprites stand on their fields' bounds, at most 3 pixels off.
                    const SDL_Rect box = b->GetBoundingBox();
                    EXPECT_LE(std::abs(s.x - box.x), 3) << s.name;
                    EXPECT_LE(std::abs(s.y - (box.y + kTop)), 3) << s.name;
                    EXPECT_EQ(s.w, box.w) << s.name;
                    EXPECT_EQ(s.h, box.h) << s.name;
                }
            }
            for (int i = 38; i < TBoardGraphics::kButtons; ++i) {
                TBoardButton* b = track ? board->GetTrackButton(i) : board->GetBoardButton(i);
                if (b != nullptr) {
                    EXPECT_EQ(b->GetWinAnimation(), nullptr) << i;
                }
            }
        }
        // The worked rectangles.
        auto rect = [](TBoardButton* b) {
            TGuiComponent* c = b->GetWinAnimation();
            return std::array<int, 4>{c->GetX(), c->GetY(), c->GetWidth(), c->GetHeight()};
        };
        EXPECT_EQ(rect(board->GetBoardButton(34)), (std::array<int, 4>{1528, 721, 112, 112}));
        EXPECT_EQ(rect(board->GetBoardButton(3)), (std::array<int, 4>{281, 495, 112, 112}));
        if (dz) {
            EXPECT_EQ(rect(board->GetBoardButton(37)), (std::array<int, 4>{167, 495, 111, 166}));
            EXPECT_EQ(rect(board->GetBoardButton(0)), (std::array<int, 4>{167, 665, 111, 166}));
            EXPECT_EQ(Sprite(board->GetTrackButton(37))->GetName(), "TBoardButton::mpWinAnimationT00");
        } else {
            EXPECT_EQ(rect(board->GetBoardButton(0)), (std::array<int, 4>{167, 495, 111, 336}));
            EXPECT_EQ(rect(board->GetTrackButton(4)), (std::array<int, 4>{346, 383, 99, 109}));
        }

        // Drawn only while winning, in the view shown.
        EXPECT_FALSE(board->HasWinAnimationToDraw());
        board->GetTrackButton(17)->SetWin(false);
        EXPECT_FALSE(board->HasWinAnimationToDraw()) << "the racetrack is not shown";
        board->GetBoardButton(17)->SetWin(false);
        EXPECT_TRUE(board->HasWinAnimationToDraw());
        board->GetBoardButton(17)->ClearWin(false);
        EXPECT_FALSE(board->HasWinAnimationToDraw());
        board->Unload();
    }, 1920, 1080);
}

// "DEF_LANGUAGE" 22 and 23 give the even and odd fields of both views their own four pictures;
// other languages leave them to the skin.
TEST_F(QuendoBoard, TheEvenAndOddFieldsTakeTheirOwnPicturesInTwoLanguages)
{
    struct Case {
        const char* language;
        bool own;
    };
    for (const Case& c : {Case{"22", true}, Case{"23", true}, Case{"11", false}, Case{"0", false}}) {
        SCOPED_TRACE(c.language);
        OnRenderThread([&] {
            TBoardGraphicsQUENDO* board = Loaded(false, true, c.language);
            ASSERT_EQ(loadResult, 0);
            for (bool track : {false, true}) {
                for (int index : {45, 48}) {
                    TBoardButton* b = track ? board->GetTrackButton(index) : board->GetBoardButton(index);
                    ASSERT_NE(b, nullptr);
                    for (int state = 0; state < 4; ++state) {
                        EXPECT_EQ(b->GetStateImage(state) != nullptr, c.own) << index << " state " << state;
                        if (c.own) {
                            EXPECT_EQ(b->GetPicture(state), b->GetStateImage(state)) << index << " state " << state;
                        }
                    }
                    EXPECT_NE(b->GetPicture(0), nullptr);
                }
            }
            EXPECT_EQ(board->GetBoardButton(44)->GetStateImage(0), nullptr) << "only the even and odd fields";
            board->Unload();
        }, 1920, 1080);
        boardtest::FreeSkins();
    }
}

// Without the pictures' files each of them is reported once and the fields show the skin's cut.
TEST_F(QuendoBoard, MissingLanguagePicturesFallBackToTheSkin)
{
    OnRenderThread([&] {
        testing::internal::CaptureStdout();
        LayoutVariant = 8;
        ASSERT_TRUE(boardtest::LoadGeneratedSkins(guitest::LayoutResourceDir("QUENDO"), 1920, false));
        // A resource folder without the pictures.
        stationtest::TempDir empty;
        MyUtils::SetResourcePath(empty.path() + "/");
        app->CreateParam("IS_DOUBLE_ZERO", "0", 1, "", "");
        app->CreateParam("DEF_LANGUAGE", "22", 1, "", "");
        (new QuendoNamedModule())->Register(app.get(), "Bets1", nullptr);
        (new QuendoNamedModule())->Register(app.get(), "GameClient1", nullptr);
        auto* board = new TBoardGraphicsQUENDO();
        board->SetClient(&client);
        static int loadNow = 1;
        loadResult = board->Register(app.get(), "BoardGraphics1", &loadNow, -1);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(loadResult, 0);
        auto count = [&](const std::string& what) {
            int n = 0;
            for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("Unable to load image file: " + empty.path() + "/BoardButtons/Screen_par_"), 4);
        EXPECT_EQ(count("Unable to load image file: " + empty.path() + "/BoardButtons/Screen_impar_"), 4);
        EXPECT_EQ(count("Unable to load image file: " + empty.path() + "/BoardButtons/Track_par_"), 4);
        for (bool track : {false, true})
            for (int index : {45, 48}) {
                TBoardButton* b = track ? board->GetTrackButton(index) : board->GetBoardButton(index);
                EXPECT_EQ(b->GetStateImage(0), nullptr);
                EXPECT_NE(b->GetPicture(0), nullptr) << index << " shows the skin";
            }
        // The win sprites without their atlases: no frames, nothing to draw.
        EXPECT_EQ(Sprite(board->GetBoardButton(7))->GetFrameCount(), 0);
        board->GetBoardButton(7)->SetWin(false);
        board->DrawWinAnimations();
        board->Unload();
    }, 1920, 1080);
}

// The racetrack captions sit where the base puts them (the bounds' centre, 27 lower), moved by
// their place's offset toward the outer edge.
TEST_P(QuendoWheel, RacetrackCaptionsAreMovedByTheirPlace)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsQUENDO* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        struct Caption {
            int number, dx, dy;
        };
        const std::vector<Caption> cases =
            dz ? std::vector<Caption>{{0, -21, -2}, {30, 0, -16}, {29, 0, 14}, {37, 18, -2}, {13, 4, -9}, {2, -12, -2}}
               : std::vector<Caption>{{0, -21, -2}, {4, 0, -16}, {33, 0, 14}, {5, 20, -9}, {19, 5, -18}, {26, -12, -2}};
        for (const Caption& c : cases) {
            TBoardButton* b = board->GetTrackButton(c.number);
            ASSERT_NE(b, nullptr) << c.number;
            const SDL_Rect box = b->GetBoundingBox();
            EXPECT_EQ(b->GetCaptionPoint().x, box.x + box.w / 2 + c.dx) << c.number;
            EXPECT_EQ(b->GetCaptionPoint().y, box.y + box.h / 2 + TBoardButton::kCaptionDrop + c.dy) << c.number;
        }
        // The table's captions stay where the base puts them.
        const SDL_Rect box = board->GetBoardButton(4)->GetBoundingBox();
        EXPECT_EQ(board->GetBoardButton(4)->GetCaptionPoint().y, box.y + box.h / 2 + TBoardButton::kCaptionDrop);
        board->Unload();
    }, 1920, 1080);
}

// Without the bets module the base builds nothing: the load reports it, moves no caption and voids
// no cell.
TEST_F(QuendoBoard, LoadWithoutTheBetsModuleFailsAndTouchesNothing)
{
    OnRenderThread([&] {
        TBoardGraphicsQUENDO* board = Loaded(false, false);
        EXPECT_EQ(loadResult, -1);
        EXPECT_EQ(board->GetTrackButton(0), nullptr);
        EXPECT_EQ(board->GetBoardButton(1), nullptr);
        EXPECT_GT(client.GetBetType(2, 0), 0) << "no cell voided";
    }, 1920, 1080);
}

// Both views drawn with chips and a winning number's sprite over QUENDO's generated artwork
// (written to the test's screenshots folder for a person to look at).
TEST_P(QuendoWheel, BothViewsDrawnWithChipsAndAWin)
{
    const bool dz = GetParam();
    OnRenderThread([&] {
        TBoardGraphicsQUENDO* board = Loaded(dz);
        ASSERT_EQ(loadResult, 0);
        const std::vector<std::pair<int, int>> table = {{2, 1}, {24, 5}, {3, 2}, {15, 7}, {25, 3}, {5, 8}};
        for (auto [x, y] : table)
            board->SetChipValue(x, y, 5);
        int px = -1, py = -1;
        ASSERT_EQ(bets::GetNumberSpot(17, dz, &px, &py), 0);
        const std::vector<std::pair<int, int>> track = {{px, py}, {0, dz ? 5 : 3}, {11, 7}, {21, 8}};
        for (auto [x, y] : track)
            board->SetChipValue(x, y, 25);
        board->GetBoardButton(17)->SetWin(true);
        board->GetTrackButton(17)->SetWin(true);
        const std::string wheel = dz ? "double_zero" : "single_zero";
        for (bool inTrack : {false, true}) {
            board->ToggleTrackMode(inTrack ? 1 : 2);
            for (int step = 0; step < 60; ++step) {
                clock.Advance(50);
                app->ProcessTask(0);
                app->ProcessTask(1);
            }
            RunDeferred();
            ASSERT_EQ(board->IsTrackMode(), inTrack);
            ClearFrame();
            board->DrawBackground();
            board->DrawChipLayers();
            board->DrawWinAnimations();
            RunDeferred();
            const guitest::Shot shot = guitest::Capture(Renderer());
            shot.Save(std::string(inTrack ? "QUENDO_racetrack_" : "QUENDO_table_") + wheel);
            for (auto [x, y] : inTrack ? track : table) {
                THotSpot* spot = inTrack ? board->GetTrackSpot(x, y) : board->GetBoardSpot(x, y);
                ASSERT_NE(spot, nullptr) << x << ", " << y;
                const int sx = gBoardLeft + spot->GetHomeX() - 14, sy = gBoardTop + spot->GetHomeY();
                const boardtest::Rgba skin = boardtest::SurfacePixel(inTrack ? gTrackNormalSurface : gScreenNormalSurface, sx, sy);
                const auto drawn = shot.At(sx, sy);
                EXPECT_FALSE(drawn.r == skin.r && drawn.g == skin.g && drawn.b == skin.b)
                    << "no chip at " << sx << ", " << sy << " (cell " << x << ", " << y << ")";
            }
            // The win sprite over 17's field, away from its chip.
            TGuiComponent* sprite = (inTrack ? board->GetTrackButton(17) : board->GetBoardButton(17))->GetWinAnimation();
            const int wx = sprite->GetX() + 4, wy = sprite->GetY() + 4;
            const boardtest::Rgba skin = boardtest::SurfacePixel(inTrack ? gTrackWinSurface : gScreenWinSurface, wx, wy);
            const auto drawn = shot.At(wx, wy);
            EXPECT_FALSE(drawn.r == skin.r && drawn.g == skin.g && drawn.b == skin.b) << "the win sprite over 17";
        }
        board->Unload();
    }, 1920, 1080);
}

} // namespace quendo_board
} // namespace
