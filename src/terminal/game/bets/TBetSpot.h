#pragma once
// One board cell in one stake: the bet type of the cell, the numbers it covers, and what the
// player has on it (the bet, its win for the last computed number, the copies kept for repeat,
// undo and memory, and the previewed possible win).
#include <cstdint>
#include <set>
#include <string>

#include "game/bets/BetTypes.h"

struct TBetSpot {
    int32_t bet = 0;            // credits
    int64_t win = 0;            // win for the last computed number, credits
    int32_t previousBet = 0;    // the bet before the last add or clear, credits
    BetType betType = BT_VOID;
    int32_t lastGameBet = 0;    // bet of the last finished game, virtual credits
    int32_t memoryBet = 0;      // bet kept by the player's memory function, virtual credits
    int64_t possibleWin = 0;    // what the cell would pay for the previewed number, credits
    double possibleStake = 0.0; // the cell's stake on the previewed number in straight-up units, money
    std::string name;
    std::string numbersText;    // " [1,2,3]", 37 written as "00"
    int32_t textId = -1;        // message id of the name, -1 when none
    std::set<int> numbers;
    uint64_t numberMask = 0;    // bit n set for every covered number n

    // Copies the numbers, assigns the name and the text id and builds numbersText.
    void SetInfo(const std::set<int>& covered, const std::string& spotName, int32_t spotTextId);
    // The spot pays n: a bet type and n among its numbers.
    bool Pays(int n) const { return betType != BT_VOID && n >= 0 && n < 64 && (numberMask >> n & 1u); }
    bool CoversNumbers() const { return numberMask != 0; }
};
