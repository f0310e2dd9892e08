#pragma once
// One complete set of table limits: per bet type the minimal and maximal bet on one spot, the
// table's minimum and maximum, the chip count, the table-win limit and the six chip values.
// Amounts are virtual credits. The same record carries the master's "GetStakes" answer.
#include <array>
#include <cstdint>

struct TStakeLimits {
    static constexpr int kBetTypes = 11;  // bet types 1..11; element type - 1
    static constexpr int kChips = 6;

    std::array<int64_t, kBetTypes> limits{};    // maximal bet on one spot; 0 = no maximum
    std::array<int64_t, kBetTypes> minimals{};  // minimal bet on one spot; 0 = no minimum
    int64_t playboardMin = 0;                   // minimum total of all bets; 0 = off
    uint64_t playboardMax = 0;                  // maximum total of all bets; 0 = off
    int32_t maxBetsCount = 0;                   // maximum number of occupied spots; 0 = off
    uint64_t maxWin = 0;                        // maximum of the largest possible win; 0 = off
    std::array<uint64_t, kChips> chipValues{};  // 0 is the eraser token, 33333 the maximum-bet token

    // Type 0 (no bet) has neither limit nor minimum. The checked forms answer 0 for any type
    // outside 1..11; the plain forms do the same rather than read past the array.
    int64_t GetLimit(int type) const { return At(limits, type); }
    int64_t GetLimitChecked(int type) const { return At(limits, type); }
    int64_t GetMinimal(int type) const { return At(minimals, type); }
    int64_t GetMinimalChecked(int type) const { return At(minimals, type); }

    // Type 0 does nothing; a negative value is stored as 0.
    void SetLimit(int type, int64_t value) { Put(limits, type, value); }
    void SetMinimal(int type, int64_t value) { Put(minimals, type, value); }

    // Zeroes limits, minimals and chip values; the table values stay as they are.
    void Clear();
    // 1 when any chip value is not 0, else 0.
    int HasChipValues() const;

private:
    static int64_t At(const std::array<int64_t, kBetTypes>& a, int type) {
        return (type >= 1 && type <= kBetTypes) ? a[type - 1] : 0;
    }
    static void Put(std::array<int64_t, kBetTypes>& a, int type, int64_t value) {
        if (type >= 1 && type <= kBetTypes) a[type - 1] = value < 0 ? 0 : value;
    }
};
