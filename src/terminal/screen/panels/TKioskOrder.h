#pragma once
// The bookkeeping of a kiosk order, apart from its screen: up to four combinations (each a copy of
// the bets on the board, played for a number of spins after the spins of the earlier ones), the
// order's price, the jackpot fee of the chosen levels and the total, and the texts one ticket of
// the order carries to the database.
//
// Money is integer cents here. A level's fee is charged once for every started ceiling of the
// order's price (ceil(price / ceiling) fees); a ceiling of 0 charges one fee per ticket, that is
// per combination. Decimal texts for the database always use "." whatever the locale.
//
// Threads: none of its own; the order panel uses it in the GUI logic.
#include "db/TRaravizeDBSrv.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TKioskOrder {
public:
    static constexpr int kMaxCombinations = 4;
    static constexpr int kNumbers = 38;   // 0 to 36, then 00
    static constexpr int kOutsideFields = 12;
    static constexpr std::array<int, 10> kSpinChoices{1, 2, 3, 4, 5, 10, 15, 20, 25, 30};

    // An outside field: its board cell and its place (from 1) in the ticket procedure's call.
    struct OutsideField {
        int x;
        int y;
        int callPosition;
    };
    // In the order the panel keeps them: the dozens, 1-18, 19-36, even, odd, red, black, the columns.
    static const std::array<OutsideField, kOutsideFields> kOutside;

    struct Combination {
        int skipSpins = 0;
        int spins = 0;
        bool captured = false;
        int64_t betPerSpinCents = 0;
        int64_t winPerSpinCents = 0;
        std::array<std::string, kNumbers> numberWins;         // three-decimal texts
        std::array<std::string, kOutsideFields> outsideBets;  // three-decimal texts, in kOutside's order

        int64_t PriceCents() const { return spins * betPerSpinCents; }
        int64_t PossibleWinCents() const { return spins * winPerSpinCents; }
    };

    // The fee settings of one chosen jackpot level.
    struct LevelFee {
        int64_t feeCents = 0;
        int64_t ceiling = 0;   // currency units; 0: one fee per ticket
    };

    TKioskOrder() { Reset(); }

    // No combinations; every record empty ("0.000" texts), not captured.
    void Reset();
    int Count() const { return mCount; }
    int Current() const { return mCurrent; }
    Combination& At(int index) { return mCombinations[static_cast<size_t>(index)]; }
    const Combination& At(int index) const { return mCombinations[static_cast<size_t>(index)]; }
    Combination& CurrentCombination() { return At(mCurrent); }

    // A new combination at the end becomes the current one. False, with nothing changed, when the
    // order holds four already.
    bool Add();
    // An existing record (0 to 3) becomes the current one.
    void MakeCurrent(int index);

    // The skip spins of every record from the spins before it, then the price, the fee of the
    // chosen levels (bit l of chosenMask: levels[l] is chosen) and the total.
    void Recalculate(const std::vector<LevelFee>& levels, int chosenMask);
    int64_t PriceCents() const { return mPriceCents; }
    int64_t FeeCents() const { return mFeeCents; }
    int64_t TotalCents() const { return mPriceCents + mFeeCents; }
    int JackpotMask() const { return mJackpotMask; }

    // What one level charges for a price split into that many tickets.
    static int64_t LevelFeeCents(int64_t priceCents, const LevelFee& level, int tickets);
    // The share of the fee each ticket carries, three decimals, rounded half up ("0.000" without
    // combinations).
    std::string FeeShareText() const;
    // The amounts of a ticket of the combination in the procedure's order: the 38 number wins, the
    // outside bets as Red, Black, Odd, Even, 1-18, 19-36, the dozens and the columns, then the
    // combination's possible win.
    static TRaravizeDBSrv::KioskAmounts TicketAmounts(const Combination& combination);

    // Cents as a three-decimal text: 125 -> "1.250".
    static std::string CentsText3(int64_t cents);
    // A number as a three-decimal text in the classic locale.
    static std::string Decimal3(double value);

private:
    std::array<Combination, kMaxCombinations> mCombinations;
    int mCount = 0;
    int mCurrent = 0;
    int mJackpotMask = 0;
    int64_t mPriceCents = 0;
    int64_t mFeeCents = 0;
};
