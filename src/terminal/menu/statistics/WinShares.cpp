/*
 * Tallies the history in one pass, then turns each count into a percentage of the history's full
 * length, in number order.
 */
#include "menu/statistics/WinShares.h"

#include "fwk/base/TextUtils.h"

#include <array>

namespace statistics {

std::vector<ShareCell> WinShares(const std::vector<int>& history, bool doubleZero, int decimalPlaces)
{
    std::array<size_t, 38> counts{};
    for (int n : history)
        if (n >= 0 && n < 38)
            ++counts[static_cast<size_t>(n)];
    const int numbers = doubleZero ? 38 : 37;
    std::vector<ShareCell> cells;
    cells.reserve(static_cast<size_t>(numbers));
    for (int n = 0; n < numbers; ++n) {
        ShareCell cell;
        cell.number = (n == 37 ? std::string("00") : std::to_string(n)) + ":";
        // The empty test avoids zero divided by zero. With 27 sevens in 1000 results, "7:" gets
        // 2.7 before it is formatted.
        const double share =
            history.empty() ? 0.0 : 100.0 * static_cast<double>(counts[static_cast<size_t>(n)]) / history.size();
        cell.share = share > 0 ? MyUtils::FloatToStr(decimalPlaces, true, share) + "%" : "0,00%";
        cells.push_back(std::move(cell));
    }
    return cells;
}

} // namespace statistics
