/*
 * Builds an application with its database manager, client and bets module, probes the grid once
 * for cells that accept a bet, and keeps that list for every later fill.
 */
#include "support/game/FullBoard.h"

#include "game/bets/BoardGrid.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "support/game/GameTestApp.h"
#include "support/game/TestGameClient.h"

namespace stationtest {

FullBoard MakeFullBoard()
{
    FullBoard b;
    b.app = new GameTestApp();
    b.app->AddDBManager();
    auto* client = new TestGameClient();
    client->Register(b.app, "GameClient1", nullptr);
    client->Load(nullptr);
    // Set before the bets module exists, so its Load already runs with the double-zero value in
    // place.
    b.app->SetParam("IS_DOUBLE_ZERO", "1");
    b.bets = new TBets();
    b.bets->Register(b.app, "Bets1", nullptr);
    b.bets->Load(nullptr);
    // Table limits off, so that every cell takes its bet.
    TBetStake& stake = *b.bets->GetCurrentStake();
    stake.Clear();
    stake.playboardMax = 0;
    stake.maxBetsCount = 0;
    stake.maxWin = 0;
    for (int x = 0; x < bets::kColumns; ++x)
        for (int y = 0; y < bets::kRows; ++y)
            if (b.bets->CheckSpot(x, y) == 0)
                b.cells.emplace_back(x, y);
    return b;
}

void FillBoard(FullBoard& board)
{
    // Cleared first, so a repeated fill does not start from the previous fill's bets.
    board.bets->ClearBets();
    for (const auto& [x, y] : board.cells)
        board.bets->AddBet(x, y, 1);
}

} // namespace stationtest
