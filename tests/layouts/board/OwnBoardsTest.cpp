// What holds for every layout's own board alike, as a table over the layouts and both wheels: each
// cell's hot spot, in the table view and on the racetrack, lights the buttons of exactly the
// numbers its bet covers (plus at most one field of its own), sector areas aside.
#include "BoardTouches.h"
#include "LayoutBoardFixture.h"

#include "game/client/SectorBets.h"
#include "layouts/korva/TBoardGraphicsKORVA.h"
#include "layouts/palvin/TBoardGraphicsPALVIN.h"
#include "layouts/palvin2/TBoardGraphicsPALVIN2.h"
#include "layouts/trevix/TBoardGraphicsTREVIX.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using boardtouch::Links;
using boardtouch::LitBy;

struct OwnBoard {
    boardtest::BoardLayout layout;
    int screenW, screenH;
    // A plain function pointer lets one table hold different board classes, each made anew for
    // every test.
    TBoardGraphics* (*make)();
};

template <class Board>
TBoardGraphics* Make()
{
    return new Board();
}

const OwnBoard kBoards[] = {
    {{"PALVIN", 0, 1024}, 1024, 768, &Make<TBoardGraphicsPALVIN>},
    {{"PALVIN2", 3, 1280}, 1280, 1024, &Make<TBoardGraphicsPALVIN2>},
    {{"TREVIX", 1, 1280}, 1280, 1024, &Make<TBoardGraphicsTREVIX>},
    {{"KORVA", 0, 1920}, 1920, 1080, &Make<TBoardGraphicsKORVA>},
};

class OwnBoards : public boardtest::LayoutBoardTest,
                  public ::testing::WithParamInterface<std::tuple<OwnBoard, bool>> {};

// Four layouts times two wheels give eight tests. The wheel suffix keeps the names unique, as
// gtest requires: PALVIN2 yields PALVIN2SingleZero and PALVIN2DoubleZero.
INSTANTIATE_TEST_SUITE_P(Layouts, OwnBoards, ::testing::Combine(::testing::ValuesIn(kBoards), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<OwnBoard, bool>>& i) {
                             return std::string(std::get<0>(i.param).layout.name) +
                                    (std::get<1>(i.param) ? "DoubleZero" : "SingleZero");
                         });

TEST_P(OwnBoards, EveryCellLightsTheNumbersOfItsBet)
{
    const OwnBoard& own = std::get<0>(GetParam());
    const bool dz = std::get<1>(GetParam());
    OnRenderThread([&] {
        TBoardGraphics* board = LoadMade(own.layout, own.make, dz);
        // A fatal failure here returns only from the lambda, so no cell of a board that failed to
        // load is read.
        ASSERT_EQ(loadResult, 0);
        int checked = 0;
        for (int x = 0; x < TBoardGraphics::kColumns; ++x) {
            for (int y = 0; y < TBoardGraphics::kRows; ++y) {
                for (bool track : {false, true}) {
                    THotSpot* spot = track ? board->GetTrackSpot(x, y) : board->GetBoardSpot(x, y);
                    // Either view may leave a cell without a spot; the total at the end catches a
                    // spot that is missing by mistake.
                    if (spot == nullptr || game::IsSectorCell(x, y))
                        continue;
                    // The button getter must belong to the same view as the spot, since both views
                    // number their buttons alike.
                    const Links lit =
                        LitBy(spot, track ? &TBoardGraphics::GetTrackButton : &TBoardGraphics::GetBoardButton, board);
                    Links numbers;
                    // Indices 0 to 37 are the numbers, with 37 standing for 00; a higher index is
                    // a field such as a dozen or red.
                    for (int i : lit)
                        if (i <= 37)
                            numbers.insert(i);
                    EXPECT_EQ(numbers, NumbersOf(x, y)) << "cell " << x << ", " << y << (track ? " racetrack" : "");
                    // The numbers are a subset of the lit buttons, so this unsigned subtraction
                    // cannot wrap.
                    EXPECT_LE(lit.size() - numbers.size(), 1u) << "cell " << x << ", " << y;
                    ++checked;
                }
            }
        }
        // Table spots plus racetrack spots: 259 or 255. Without this total, a board with no spots
        // would pass.
        EXPECT_EQ(checked, dz ? 183 + 76 : 181 + 74);
        board->Unload();
    }, own.screenW, own.screenH);
}

} // namespace
