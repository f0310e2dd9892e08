#pragma once
// The jackpot client "JackpotClient1": jackpot levels, pots, wins and their automatic reset.
//
// This build has no jackpot controller: there are no levels, no lucky number, and a reset
// has nothing to do.
#include "fwk/app/TAppModule.h"

#include <mutex>

class TJackpotClient : public wsfwk_sdl2::TAppModule {
public:
    TJackpotClient() = default;

    int32_t Load(void* startData) override;
    // The current lucky number 0 to 37; -1 when none.
    int32_t GetLuckyNumber() const;
    // The lucky number the jackpot controller announced (0 to 37, -1 none).
    void SetLuckyNumber(int32_t number);
    // Resets every level in the "WIN" state; none without levels.
    void JackpotAutomaticReset();
    int LevelCount() const { return 0; }

private:
    mutable std::mutex mMutex;
    int32_t mLuckyNumber = -1;
};
