#pragma once
// The statistics panel's table: each number's share of a win-number history in percent.
#include <string>
#include <vector>

namespace statistics {

struct ShareCell {
    std::string number;   // "7:", "00:" for 37 on a double-zero wheel
    std::string share;    // "2.70%" by the decimal places and the number locale; "0,00%" for none
};

// The cells for 0 to 36, and 37 on a double-zero wheel. Numbers outside count towards the total but
// have no cell.
std::vector<ShareCell> WinShares(const std::vector<int>& history, bool doubleZero, int decimalPlaces);

} // namespace statistics
