#include "KeyNames.h"

#include "drv/input/calib/KeyDeckKeyMap.h"

namespace devicesim {

namespace {

// The first raw key the ZRN1 map gives the place; -1 when none.
int RawAt(int x, int y)
{
    const keydeck::KeyDeckKeyMap& map = keydeck::Zrn1KeyMap();
    for (int raw = 0; raw < 256; ++raw)
        if (map[static_cast<size_t>(raw)].x == x && map[static_cast<size_t>(raw)].y == y && (x != 0 || y != 0))
            return raw;
    return -1;
}

std::vector<NamedKey> MakeNames()
{
    std::vector<NamedKey> keys;
    // The function keys: the map's entry holds the key's code in both halves.
    const struct {
        const char* name;
        int code;
        const char* is;
    } functions[] = {
        {"pay", 112, "CASH OUT (btnPay)"},         {"lock", 224, "LOCK (btnLock; twice locks)"},
        {"chip", 222, "the next chip (btnChip)"},  {"clear", 218, "CLEAR (btnClear)"},
        {"repeat", 220, "REPEAT (btnRepeat)"},     {"start", 232, "START (btnStart)"},
        {"help", 110, "HELP (btnHelp)"},           {"lang", 118, "the next language (btnLang)"},
        {"mem", 228, "the bet memory (btnMem)"},   {"max", 230, "the maximum bet at the cursor (btnMax)"},
        {"neighbours", 216, "neighbours (btnNeighb)"}, {"neighbours1", 217, "neighbours (btnNeighb1)"},
        {"zero", 226, "the zero game (btnZerroGame)"}, {"orphans", 212, "orphans (btnOrphans)"},
        {"series", 214, "the 5/8 series (btnSeries58)"}, {"bigseries", 210, "the big series (btnBigSeries)"},
    };
    for (const auto& f : functions)
        if (const int raw = RawAt(f.code, f.code); raw >= 0)
            keys.push_back(NamedKey{f.name, raw, f.is});
    // The board's outside fields, then its numbers (column 2k holds 3k in row 1, 3k - 1 in row 3
    // and 3k - 2 in row 5; the zero is at column 0, row 3).
    const struct {
        const char* name;
        int x, y;
    } fields[] = {
        {"col1", 25, 5}, {"col2", 25, 3}, {"col3", 25, 1}, {"1st12", 5, 8},  {"2nd12", 13, 8},
        {"3rd12", 21, 8}, {"1-18", 3, 7}, {"even", 7, 7},  {"black", 11, 7}, {"red", 15, 7},
        {"odd", 19, 7},   {"19-36", 23, 7},
    };
    for (const auto& f : fields)
        if (const int raw = RawAt(f.x, f.y); raw >= 0)
            keys.push_back(NamedKey{f.name, raw, std::string("the board's ") + f.name});
    for (int n = 0; n <= 36; ++n) {
        const int k = (n + 2) / 3;
        const int x = n == 0 ? 0 : 2 * k;
        const int y = n == 0 ? 3 : n % 3 == 0 ? 1 : n % 3 == 2 ? 3 : 5;
        if (const int raw = RawAt(x, y); raw >= 0)
            keys.push_back(NamedKey{"n" + std::to_string(n), raw, "the board's " + std::to_string(n)});
    }
    return keys;
}

} // namespace

const std::vector<NamedKey>& Zrn1NamedKeys()
{
    static const std::vector<NamedKey> keys = MakeNames();
    return keys;
}

std::optional<int> Zrn1Key(const std::string& name)
{
    for (const NamedKey& key : Zrn1NamedKeys())
        if (key.name == name)
            return key.raw;
    return std::nullopt;
}

} // namespace devicesim
