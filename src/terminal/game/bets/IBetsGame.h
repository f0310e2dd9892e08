#pragma once
// What the bets module needs of the game client ("GameClient1"): the conversions between credits,
// the virtual credits the stakes are kept in, and money. The game client implements it; the bets
// module finds it by module name.
#include <cstdint>

class IBetsGame {
public:
    static constexpr const char* ModuleName = "GameClient1";

    virtual int64_t ToVirtualCredits(int64_t credits) const = 0;
    virtual int64_t FromVirtualCredits(int64_t virtualCredits) const = 0;
    virtual double CreditsToMoney(int64_t credits) const = 0;

protected:
    ~IBetsGame() = default;
};
