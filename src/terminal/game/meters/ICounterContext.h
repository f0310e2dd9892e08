#pragma once
// What the counter system needs of the game it counts for: the game number it books meters under
// besides game 0, the demo flag (nothing is counted in demo mode), the code of its log lines and
// the money-to-credit conversion of the bill and jackpot meters. The game client ("GameClient1")
// implements it; the counter system finds it by module name.
//
// Threads: read from any thread (the values are atomics in the game client).
#include <cstdint>

class ICounterContext {
public:
    static constexpr const char* ModuleName = "GameClient1";

    virtual int32_t GetCounterGameId() const = 0;
    virtual bool IsDemo() const = 0;
    virtual int64_t GetLogCode() = 0;
    virtual int64_t MoneyToCredits(double money) const = 0;

protected:
    ~ICounterContext() = default;
};
