#include "screen/panel/HotColdNumbers.h"

#include <algorithm>
#include <set>

namespace hotcold {

HotAndCold Split(const std::vector<int>& leastFirst, bool doubleZero, int hotCount, int coldCount)
{
    std::vector<int> came;
    std::set<int> seen;
    for (int number : leastFirst)
        if (number >= 0 && number <= 37 && seen.insert(number).second)
            came.push_back(number);
    // No result yet: neither list has anything to say (every pocket would be "cold").
    if (came.empty())
        return {};
    const int last = doubleZero || seen.count(37) != 0 ? 37 : 36;
    // Coldest first: the pockets that never came up (in descending order, as equal frequencies
    // are), then those that did, least frequent first.
    std::vector<int> coldest;
    for (int number = last; number >= 0; --number)
        if (seen.count(number) == 0)
            coldest.push_back(number);
    coldest.insert(coldest.end(), came.begin(), came.end());
    HotAndCold out;
    for (int i = 0; i < static_cast<int>(coldest.size()) && i < coldCount; ++i)
        out.cold.push_back(coldest[static_cast<size_t>(i)]);
    const std::set<int> cold(out.cold.begin(), out.cold.end());
    for (auto it = came.rbegin(); it != came.rend() && static_cast<int>(out.hot.size()) < hotCount; ++it)
        if (cold.count(*it) == 0)
            out.hot.push_back(*it);
    return out;
}

} // namespace hotcold
