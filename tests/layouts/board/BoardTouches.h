#pragma once
// What the layouts' board tests share: the buttons a spot lights, a screen point and what a touch
// there must find (cell and lit buttons), and the number sets of the outside bets.
#include "screen/board/TBoardButton.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/THotSpot.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace boardtouch {

using Links = std::set<int>;

// The indexes of the view's buttons the spot lights.
inline Links LitBy(const THotSpot* spot, TBoardButton* (TBoardGraphics::*view)(int) const, const TBoardGraphics* b)
{
    Links lit;
    for (TBoardButton* button : spot->GetButtons())
        for (int i = 0; i < TBoardGraphics::kButtons; ++i)
            if ((b->*view)(i) == button)
                lit.insert(i);
    return lit;
}

// A board point and what a touch there finds: the cell (-1: nothing) and the buttons it lights.
struct Touch {
    int bx, by;
    int cellX, cellY;
    Links lit;
};

// The touches at board x, top + board y, in the view given.
inline void ExpectTouchesAt(TBoardGraphics* board, int top, bool track, const std::vector<Touch>& touches)
{
    for (const Touch& t : touches) {
        THotSpot* spot = board->HitTest(t.bx, top + t.by);
        if (t.cellX < 0) {
            EXPECT_EQ(spot, nullptr) << "board " << t.bx << ", " << t.by << " found cell " << spot->GetCellX() << ", "
                                     << spot->GetCellY();
            continue;
        }
        ASSERT_NE(spot, nullptr) << "board " << t.bx << ", " << t.by;
        EXPECT_EQ(spot->GetCellX(), t.cellX) << "board " << t.bx << ", " << t.by;
        EXPECT_EQ(spot->GetCellY(), t.cellY) << "board " << t.bx << ", " << t.by;
        EXPECT_EQ(LitBy(spot, track ? &TBoardGraphics::GetTrackButton : &TBoardGraphics::GetBoardButton, board), t.lit)
            << "board " << t.bx << ", " << t.by;
    }
}

inline Links Range(int from, int to, int step = 1)
{
    Links r;
    for (int n = from; n <= to; n += step)
        r.insert(n);
    return r;
}

inline Links With(int button, Links numbers)
{
    numbers.insert(button);
    return numbers;
}

inline const Links& Reds()
{
    static const Links kReds = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
    return kReds;
}

inline Links Blacks()
{
    Links b;
    for (int n = 1; n <= 36; ++n)
        if (Reds().count(n) == 0)
            b.insert(n);
    return b;
}

} // namespace boardtouch
