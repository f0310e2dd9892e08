#pragma once
// The fixture of the layouts' own board tests: a layout's board module registered and loaded on the
// real board base, with the generated skins of the layout's resource folder, the wheel's
// "IS_DOUBLE_ZERO", the named modules the load looks for, and the real bet grid's cells whose bet
// types the fake game client answers as the bets module does. Each layout's test keeps only its
// own cases (and, in Loaded, which board and which screen).
#include "support/gui/RenderThread.h"
#include "support/gui/Resources.h"
#include "support/screen/TestBoard.h"

#include "BoardTouches.h"

#include "fwk/app/TAppModule.h"
#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "screen/board/TBoardButton.h"
#include "screen/board/TBoardGraphics.h"
#include "screen/board/THotSpot.h"

#include <SDL.h>

#include <array>
#include <memory>

namespace boardtest {

// A module that is only there to be found by name.
class NamedModule : public wsfwk_sdl2::TAppModule {
public:
    int32_t Load(void*) override { return 0; }
};

// Which layout's board a test loads: its resource folder, the layout variant the load runs under
// (0 leaves the global as it is) and the skins' screen width.
struct BoardLayout {
    const char* name;
    int variant;
    int screenWidth;
};

class LayoutBoardTest : public guitest::RenderThreadTest {
protected:
    using Cells = std::array<std::unique_ptr<TBetSpot>, bets::kCells>;

    void TearDown() override
    {
        FreeSkins();
        LayoutVariant = 0;
        RenderThreadTest::TearDown();
    }

    // The board registered as "BoardGraphics1" and loaded on the wheel given; withBets and
    // withClient false leave "Bets1" and "GameClient1" out.
    template <class Board>
    Board* Load(const BoardLayout& layout, bool doubleZero, bool withBets = true, bool withClient = true)
    {
        return static_cast<Board*>(LoadMade(layout, [] { return static_cast<TBoardGraphics*>(new Board()); },
                                            doubleZero, withBets, withClient));
    }
    // The same for a board that make creates (after the modules it looks for are there).
    template <class Make>
    TBoardGraphics* LoadMade(const BoardLayout& layout, Make make, bool doubleZero, bool withBets = true,
                             bool withClient = true)
    {
        if (layout.variant != 0)
            LayoutVariant = layout.variant;
        EXPECT_TRUE(guitest::UseLayoutResources(layout.name));
        EXPECT_TRUE(LoadGeneratedSkins(guitest::LayoutResourceDir(layout.name), layout.screenWidth, doubleZero));
        app->CreateParam("IS_DOUBLE_ZERO", doubleZero ? "1" : "0", 1, "", "");
        if (withBets)
            (new NamedModule())->Register(app.get(), "Bets1", nullptr);
        if (withClient)
            (new NamedModule())->Register(app.get(), "GameClient1", nullptr);
        bets::BuildCells(cells, doubleZero);
        // As the bets module answers: a cell of type 0 ("Unknown (void)") has no bet type.
        for (int x = 0; x < bets::kColumns; ++x)
            for (int y = 0; y < bets::kRows; ++y) {
                const int type = static_cast<int>(cells[bets::CellIndex(x, y)]->betType);
                client.betTypes[{x, y}] = type == 0 ? -1 : type;
            }
        TBoardGraphics* board = make();
        board->SetClient(&client);
        static int loadNow = 1;
        loadResult = board->Register(app.get(), "BoardGraphics1", &loadNow, -1);
        return board;
    }

    // How many of the board's cells (column by row) get answers true.
    template <class Get>
    static int Count(Get get)
    {
        int n = 0;
        for (int i = 0; i < TBoardGraphics::kColumns * TBoardGraphics::kRows; ++i)
            n += get(i) ? 1 : 0;
        return n;
    }
    static int CountButtons(TBoardButton* (TBoardGraphics::*view)(int) const, const TBoardGraphics* b)
    {
        int n = 0;
        for (int i = 0; i < TBoardGraphics::kButtons; ++i)
            n += (b->*view)(i) != nullptr ? 1 : 0;
        return n;
    }
    static int CountSpots(THotSpot* (TBoardGraphics::*view)(int, int) const, const TBoardGraphics* b)
    {
        int n = 0;
        for (int x = 0; x < TBoardGraphics::kColumns; ++x)
            for (int y = 0; y < TBoardGraphics::kRows; ++y)
                n += (b->*view)(x, y) != nullptr ? 1 : 0;
        return n;
    }
    // The numbers a cell's bet covers in the real grid (00 as 37).
    boardtouch::Links NumbersOf(int x, int y) const
    {
        const auto& n = cells[bets::CellIndex(x, y)]->numbers;
        return boardtouch::Links(n.begin(), n.end());
    }
    static SDL_Rect Box(TBoardButton* b) { return b->GetBoundingBox(); }

    FakeClient client;
    Cells cells;
    int loadResult = -99;
};

} // namespace boardtest
