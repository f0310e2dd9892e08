#pragma once
// The hot and the cold numbers a player is shown, from the numbers the wheel's last results hold.
//
// The database lists only the numbers that came up, least frequent first (equal frequencies in
// descending order). Taken as it is, a short history (fewer numbers than the hot and cold places)
// put the same numbers in both lists and the hottest at the head of the cold one. So: every pocket
// that never came up is colder than any that did, and comes first among the cold numbers; the hot
// numbers are numbers that came up, hottest first, and never one of the cold ones. Before any
// result both lists are empty.
#include <cstdint>
#include <vector>

namespace hotcold {

struct HotAndCold {
    std::vector<int> hot;    // hottest first
    std::vector<int> cold;   // coldest first
};

// leastFirst as the database orders the numbers that came up; the pockets 0..36, and 37 (00) on a
// double-zero wheel or when it came up. At most hotCount and coldCount numbers.
HotAndCold Split(const std::vector<int>& leastFirst, bool doubleZero, int hotCount, int coldCount);

} // namespace hotcold
