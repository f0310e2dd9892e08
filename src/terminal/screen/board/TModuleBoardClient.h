#pragma once
// The board's view of the station's game client module and bets module.
#include "screen/board/IBoardClient.h"

class TAnyGameClient;
class TBets;
class TRaravizeClient;

class TModuleBoardClient : public IBoardClient {
public:
    TModuleBoardClient(TAnyGameClient* client, TBets* bets);

    int32_t GetBet(int32_t x, int32_t y) override;
    int64_t GetWin(int32_t x, int32_t y) override;
    int GetBetType(int32_t x, int32_t y) override;
    int32_t GetSpotMaxBet(int32_t x, int32_t y) override;
    void SetSpotType(int32_t x, int32_t y, int type) override;
    uint32_t GetWinningBetKinds(int number) override;
    void GetChipValues(int32_t values[6]) override;
    int GetViewCompatibility() override;
    int32_t GetCursorX() override;
    int32_t GetCursorY() override;
    void SetCursor(int32_t x, int32_t y) override;
    bool CanPlaceBets() override;
    int64_t GetNumberWin(int number) override;
    bool IsKioskMode() override;
    int64_t GetGameId() override;
    void ClearAllBets() override;
    double CreditsToMoney(int64_t credits) override;
    int64_t ToVirtualCredits(int64_t credits) override;
    int64_t AdjustCashoutAmount(int64_t credits) override;

private:
    TAnyGameClient* mpClient;
    // The roulette client when "GameClient1" is one: it owns the cursor cell, the kiosk flag and
    // the view rule.
    TRaravizeClient* mpRoulette;
    TBets* mpBets;
    int32_t mCursorX = -1;
    int32_t mCursorY = -1;
};
