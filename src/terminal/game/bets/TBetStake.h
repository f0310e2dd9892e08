#pragma once
// A stake: one complete set of table limits with its six chip values and the 286 bet spots of
// the board, built from its own group of parameters ("STAKE<n>_..."; the fallback stake, number
// -1, reads the keys without prefix). The bets module plays with one stake at a time.
//
// Threads: built on the main thread; the parameters are read by a task on the DB thread while
// the constructor waits. The table minimum ("BET_MIN_PB") follows its parameter: the listener
// runs on the thread that notifies the parameter's change, so read it with GetPlayboardMin.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "game/bets/BoardGrid.h"
#include "game/bets/TBetSpot.h"
#include "game/bets/TStakeLimits.h"

class TDBManager;
namespace wsfwk_sdl2 {
class TAppParam;
}

class TBetStake : public TStakeLimits {
public:
    // Builds stake number n (0..7) or, for a number below 0, the fallback stake. Without the
    // module "DBManager1" the stake has no spots and no parameters.
    TBetStake(int stakeNumber, bool isDoubleZero);
    ~TBetStake();
    TBetStake(const TBetStake&) = delete;
    TBetStake& operator=(const TBetStake&) = delete;

    // "STAKE<n>_" for stakes 0..7, empty for the fallback stake.
    static std::string Prefix(int stakeNumber);

    bool HasSpots() const { return spots[0] != nullptr; }
    TBetSpot* Spot(int x, int y) const { return bets::IsCell(x, y) ? spots[bets::CellIndex(x, y)].get() : nullptr; }
    // Destroys the spot records (the module's Unload).
    void ReleaseSpots();
    int64_t GetPlayboardMin() const;
    void SetPlayboardMin(int64_t value);

    int32_t stakeId = 0;   // the minimal straight-up bet, which identifies the stake for selection
    std::array<std::unique_ptr<TBetSpot>, bets::kCells> spots;
    TDBManager* dbManager = nullptr;

private:
    struct MinimumWatch;
    void ReadParameters(const std::string& prefix);

    std::shared_ptr<MinimumWatch> mMinimumWatch;
};
