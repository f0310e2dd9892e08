/*
 * Answers the board's questions from the station's game client and bets module, either of which
 * may be null. Where the client is a TRaravizeClient, that object decides the cursor cell, view
 * rule, kiosk flag and betting permission; otherwise this class uses its own cursor fields,
 * application parameters and the bets module. Each getter has a neutral answer for a missing
 * module, so the board can ask at any time.
 */
#include "screen/board/TModuleBoardClient.h"

#include "fwk/app/TApplication.h"
#include "fwk/core/TAppParam.h"
#include "game/bets/BoardGrid.h"
#include "game/bets/TBetStake.h"
#include "game/bets/TBets.h"
#include "game/client/TAnyGameClient.h"
#include "game/client/TRaravizeClient.h"
#include "game/credit/TBalanceManager.h"
#include "screen/board/TBoardGraphics.h"

// mpRoulette is a second pointer to the same client, null when the client is null or of another
// type.
TModuleBoardClient::TModuleBoardClient(TAnyGameClient* client, TBets* bets)
    : mpClient(client), mpRoulette(dynamic_cast<TRaravizeClient*>(client)), mpBets(bets)
{
}

int32_t TModuleBoardClient::GetCursorX() { return mpRoulette != nullptr ? mpRoulette->GetCursorX() : mCursorX; }

int32_t TModuleBoardClient::GetCursorY() { return mpRoulette != nullptr ? mpRoulette->GetCursorY() : mCursorY; }

int32_t TModuleBoardClient::GetBet(int32_t x, int32_t y) { return mpBets != nullptr ? mpBets->GetBet(x, y) : 0; }

int64_t TModuleBoardClient::GetWin(int32_t x, int32_t y) { return mpBets != nullptr ? mpBets->GetWin(x, y) : 0; }

int TModuleBoardClient::GetBetType(int32_t x, int32_t y)
{
    // The -1 keeps a cell without a spot apart from a real bet type; TBoardGraphics::HitTest
    // refuses touches on a negative type, sector cells excepted.
    if (mpBets == nullptr || mpBets->GetSpot(x, y) == nullptr)
        return -1;
    return static_cast<int>(mpBets->GetBetType(x, y));
}

void TModuleBoardClient::SetSpotType(int32_t x, int32_t y, int type)
{
    if (mpBets != nullptr)
        mpBets->SetSpotType(x, y, type);
}

int32_t TModuleBoardClient::GetSpotMaxBet(int32_t x, int32_t y) { return mpBets != nullptr ? mpBets->GetSpotMaxBet(x, y) : 0; }

uint32_t TModuleBoardClient::GetWinningBetKinds(int number)
{
    return mpBets != nullptr ? mpBets->GetWinningBetKinds(number) : 0;
}

void TModuleBoardClient::GetChipValues(int32_t values[6])
{
    // Cleared first, so that the caller gets six defined values even when there is no stake.
    for (int i = 0; i < 6; ++i)
        values[i] = 0;
    TBetStake* stake = mpBets != nullptr ? mpBets->GetCurrentStake() : nullptr;
    if (stake == nullptr)
        return;
    for (int i = 0; i < 6; ++i)
        values[i] = static_cast<int32_t>(stake->chipValues[static_cast<size_t>(i)]);
}

// The first source that applies wins: the roulette client, then the parameter that forces 3, then
// the bets module. Without a bets module the answer is 3 as well.
int TModuleBoardClient::GetViewCompatibility()
{
    if (mpRoulette != nullptr)
        return mpRoulette->GetViewCompatibility();
    if (gApplication != nullptr) {
        wsfwk_sdl2::TAppParam* always = gApplication->GetOrSet("ALLOW_ALLWAYS_BOARD_TRACK_TOGGLE", "1", "", "", 15);
        if (always != nullptr && always->AsInt(0) != 0)
            return 3;
    }
    return mpBets != nullptr ? mpBets->GetViewCompatibility() : 3;
}

void TModuleBoardClient::SetCursor(int32_t x, int32_t y)
{
    // The roulette client keeps the cell itself, and GetCursorX and GetCursorY read it from there,
    // so the local fields stay untouched.
    if (mpRoulette != nullptr) {
        mpRoulette->SetCursor(x, y);
        return;
    }
    mCursorX = x;
    mCursorY = y;
    if (gApplication == nullptr)
        return;
    auto* board = dynamic_cast<TBoardGraphics*>(gApplication->FindModule("BoardGraphics1"));
    // The move runs later on the draw side. The cell is captured by value, but the board by plain
    // pointer, so the module must outlive the queued call.
    if (board != nullptr)
        gApplication->DeferToDraw([board, x, y] { board->MoveCursorToCell(x, y); });
}

bool TModuleBoardClient::CanPlaceBets()
{
    if (mpRoulette != nullptr)
        return mpRoulette->CanPlaceBets();
    // Any lock bit at all stops betting here; an absent client cannot bet.
    return mpClient != nullptr && mpClient->IsEnabled() && mpClient->GetLocks().GetLockMask() == 0;
}

int64_t TModuleBoardClient::GetNumberWin(int number)
{
    return mpBets != nullptr ? mpBets->ShowPossibleWins(number) : 0;
}

bool TModuleBoardClient::IsKioskMode()
{
    if (mpRoulette != nullptr)
        return mpRoulette->IsKioskMode();
    if (gApplication == nullptr)
        return false;
    wsfwk_sdl2::TAppParam* kiosk = gApplication->GetParam("KIOSK_MODE", 15);
    return kiosk != nullptr && kiosk->AsInt(0) != 0;
}

int64_t TModuleBoardClient::GetGameId() { return mpClient != nullptr ? mpClient->GetLogCode() : 0; }

void TModuleBoardClient::ClearAllBets()
{
    if (mpClient != nullptr)
        mpClient->ClearAllBets();
}

double TModuleBoardClient::CreditsToMoney(int64_t credits)
{
    // Without a client the number passes through unscaled: 250 credits give 250.0.
    return mpClient != nullptr ? mpClient->CreditsToMoney(credits) : static_cast<double>(credits);
}

int64_t TModuleBoardClient::ToVirtualCredits(int64_t credits)
{
    return mpClient != nullptr ? mpClient->ToVirtualCredits(credits) : credits;
}

int64_t TModuleBoardClient::AdjustCashoutAmount(int64_t credits)
{
    // A missing client and a missing balance manager end the same way, with the amount returned
    // unadjusted.
    TBalanceManager* balance = mpClient != nullptr ? mpClient->GetBalanceManager() : nullptr;
    return balance != nullptr ? balance->AdjustCashoutAmount(credits) : credits;
}
