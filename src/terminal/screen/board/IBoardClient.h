#pragma once
// What the board graphics module needs of the game client and the bets: the bets, wins and bet
// types of the cells, the chip denominations, the view compatibility of the bets on the table,
// the cursor cell, whether bets may be placed, the possible win of a number, the kiosk flag, the
// round's game id and the amount conversions. The module builds one
// over "GameClient1" and "Bets1" when it loads (TModuleBoardClient); tests give their own.
#include <cstdint>
#include <string>

class IBoardClient {
public:
    virtual ~IBoardClient() = default;
    // ---- the bets module ----------------------------------------------------------------------
    // The bet on cell (x, y) in credits (0 for none).
    virtual int32_t GetBet(int32_t x, int32_t y) = 0;
    // The cell's win after the win calculation (credits).
    virtual int64_t GetWin(int32_t x, int32_t y) = 0;
    // The cell's bet type in the current stake; negative when it has none.
    virtual int GetBetType(int32_t x, int32_t y) = 0;
    virtual int32_t GetSpotMaxBet(int32_t x, int32_t y) = 0;
    // Sets the cell's bet type in every stake (a layout voids the cells its board has no bet for
    // with type 0, after which the cell answers no bet type).
    virtual void SetSpotType(int32_t x, int32_t y, int type) = 0;
    // Families of the bets that win with the number (0x1000: a racetrack bet, 0x2 straight up).
    virtual uint32_t GetWinningBetKinds(int number) = 0;
    // The six chip denominations of the current stake (virtual credits), ascending, 0 for none.
    virtual void GetChipValues(int32_t values[6]) = 0;

    // ---- the game client ----------------------------------------------------------------------
    // Bit 0: the bets can be shown in the board view; bit 1: in the racetrack view.
    virtual int GetViewCompatibility() = 0;
    virtual int32_t GetCursorX() = 0;
    virtual int32_t GetCursorY() = 0;
    // The client stores the cell and hands the cursor move back to the board.
    virtual void SetCursor(int32_t x, int32_t y) = 0;
    virtual bool CanPlaceBets() = 0;
    // What the bets on the table would win if the number came up (credits).
    virtual int64_t GetNumberWin(int number) = 0;
    virtual bool IsKioskMode() = 0;
    // The round the station is registered in (the log code of the board's warnings).
    virtual int64_t GetGameId() = 0;
    virtual void ClearAllBets() = 0;
    virtual double CreditsToMoney(int64_t credits) = 0;
    virtual int64_t ToVirtualCredits(int64_t credits) = 0;
    // The cash-out amount a win turns into (the balance manager's rounding); the amount itself
    // without a balance manager.
    virtual int64_t AdjustCashoutAmount(int64_t credits) = 0;
};
