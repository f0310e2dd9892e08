#pragma once
// The bonus spin client "BonusSpinClient1" (SIVRO layout): when the master declares a round a bonus
// spin (its bonus flag and percentage), the station pays that percentage of the round's win as
// extra credits, books it in the round's game events and announces it with "BonuSpinWon".
//
// Threads: the refresh and the handler run on the main thread; the pay-in runs on the station's
// database thread while the main thread waits (at most the database's caller bound).
#include "fwk/app/TAppModule.h"

#include <cstdint>
#include <memory>

class TDBManager;
class TAnyGameClient;
class IJackpotMasterView;

class TBonusSpinClient : public wsfwk_sdl2::TAppModule {
public:
    TBonusSpinClient();
    ~TBonusSpinClient() override;

    // 0, or -1 when "DBManager1", "GameClient1", "GameSA1" or "Bets1" is missing.
    int32_t Load(void* startData) override;
    int32_t Unload() override { return 0; }
    // The refresh: the master's bonus flag and percentage.
    int OnUpdateTimer();
    // "SACalculateWinsExit" with the round's total win in credits.
    void OnWinsCalculated(const std::string& name, void* hActionData, void* unused);

    // The bonus of percent on a win of winCredits, in whole credits (truncated; 0 for none).
    static int64_t BonusCredits(int64_t percent, int64_t winCredits);

    bool IsEnabled() const { return mEnabled; }
    bool IsBonusActive() const { return mBonusActive; }
    int32_t GetBonusPercent() const { return mBonusPercent; }
    int64_t GetBonusWinCredits() const { return mBonusWinCredits; }
    void SetMasterView(std::shared_ptr<IJackpotMasterView> view);

private:
    TDBManager* mpDBManager = nullptr;
    wsfwk_sdl2::TAppModule* mpBets = nullptr;
    TAnyGameClient* mpGameClient = nullptr;
    wsfwk_sdl2::TAppModule* mpGameSA = nullptr;
    int64_t mBonusWinCredits = 0;
    bool mEnabled = false;
    bool mBonusActive = false;
    int32_t mBonusPercent = 0;
    std::shared_ptr<IJackpotMasterView> mMaster;
};
