/*
 * Stores a cell's numbers and name, and derives its bit mask and display text.
 */
#include "game/bets/TBetSpot.h"

void TBetSpot::SetInfo(const std::set<int>& covered, const std::string& spotName, int32_t spotTextId)
{
    numbers = covered;
    name = spotName;
    textId = spotTextId;
    numberMask = 0;
    numbersText = " [";
    bool first = true;
    for (int n : numbers) {
        // Shifting by 64 or more is undefined, so such numbers get no bit.
        if (n >= 0 && n < 64)
            numberMask |= uint64_t{1} << n;
        if (!first)
            numbersText += ",";
        first = false;
        numbersText += n == 37 ? std::string("00") : std::to_string(n);
    }
    numbersText += "]";
}
