/*
 * Builds the four key decks' tables from raw key number to board position or function key. Each
 * Make function fills a regular grid by formula, then sets the wide, edge and function keys one by
 * one. The public getters build their table on the first call and hand out the same one
 * afterwards.
 */
#include "drv/input/calib/KeyDeckKeyMap.h"

#include <cstddef>
#include <initializer_list>

namespace keydeck {

namespace {

void Set(KeyDeckKeyMap& map, std::initializer_list<int> raws, int x, int y)
{
    // Raw numbers index the array unchecked, so they must lie in 0..255. A later Set for the same
    // raw number replaces the earlier entry.
    for (int raw : raws) map[static_cast<size_t>(raw)] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

// Function keys: both halves of the entry hold the key's code.
void Function(KeyDeckKeyMap& map, std::initializer_list<std::pair<int, int>> keys)
{
    // For example {208, 210} stores 210, 210 under raw key 208.
    for (const auto& [raw, code] : keys) Set(map, {raw}, code, code);
}

KeyDeckKeyMap MakeZrn1()
{
    KeyDeckKeyMap m{};
    // Column x takes raw 8x+1 to 8x+7 for rows 0 to 6: x = 1, y = 0 is raw 9, and x = 25, y = 6 is
    // raw 207. Multiples of 8 stay free for the row 8 keys below.
    for (int x = 1; x <= 25; ++x)
        for (int y = 0; y <= 6; ++y) Set(m, {8 * x + 1 + y}, x, y);
    Set(m, {3, 4, 5}, 0, 3);
    // Several raw numbers with one position are the contacts of a single board cell.
    Set(m, {32, 40, 48}, 5, 8);
    Set(m, {56}, 7, 8);
    Set(m, {64}, 8, 8);
    Set(m, {72}, 9, 8);
    Set(m, {80}, 10, 8);
    Set(m, {88}, 11, 8);
    Set(m, {96, 104, 112}, 13, 8);
    Set(m, {120}, 15, 8);
    Set(m, {128}, 16, 8);
    Set(m, {136}, 17, 8);
    Set(m, {144}, 18, 8);
    Set(m, {152}, 19, 8);
    Set(m, {160, 168, 176}, 21, 8);
    Set(m, {184}, 23, 8);
    Set(m, {192}, 24, 8);
    Set(m, {200}, 25, 8);
    Set(m, {212, 214, 216}, 3, 7);
    Set(m, {220, 222, 224}, 7, 7);
    Set(m, {230}, 11, 7);
    Set(m, {228}, 15, 7);
    Set(m, {234, 236, 238}, 19, 7);
    Set(m, {242, 244, 246}, 23, 7);
    Function(m, {{208, 210}, {209, 110}, {211, 118}, {213, 112}, {215, 224}, {217, 216}, {221, 218}, {225, 210},
                 {229, 212}, {231, 214}, {235, 226}, {239, 220}, {241, 217}, {243, 228}, {245, 230}, {247, 232},
                 {249, 222}});
    return m;
}

KeyDeckKeyMap MakeTrv()
{
    KeyDeckKeyMap m{};
    // Here the grid starts at raw 0 (x = 1, y = 1) and ends at 197 (x = 25, y = 6). It leaves the
    // remainders 6 and 7 of each group of eight for the keys set below.
    for (int x = 1; x <= 25; ++x)
        for (int y = 1; y <= 6; ++y) Set(m, {8 * (x - 1) + (y - 1)}, x, y);
    Set(m, {6, 14, 22}, 0, 3);
    Set(m, {38}, 5, 8);
    Set(m, {63}, 3, 7);
    Set(m, {71}, 7, 7);
    Set(m, {102}, 13, 8);
    Set(m, {103}, 15, 7);
    Set(m, {127}, 11, 7);
    Set(m, {143}, 19, 7);
    Set(m, {151}, 23, 7);
    Set(m, {158}, 21, 8);
    Set(m, {174}, 25, 5);
    Set(m, {182}, 25, 3);
    Set(m, {190}, 25, 1);
    Function(m, {{7, 226}, {15, 210}, {23, 216}, {30, 220}, {31, 218}, {39, 220}, {159, 228}, {166, 110},
                 {167, 232}, {175, 222}, {183, 212}, {191, 214}});
    return m;
}

KeyDeckKeyMap MakeOskel()
{
    KeyDeckKeyMap m{};
    // The grid starts one group later than in MakeTrv, at raw 8, which leaves 0 to 4 for column 0.
    // Column 25 has its own raw numbers, 200, 202 and 204.
    for (int x = 1; x <= 24; ++x)
        for (int y = 1; y <= 6; ++y) Set(m, {8 * x + (y - 1)}, x, y);
    Set(m, {200}, 25, 1);
    Set(m, {202}, 25, 3);
    Set(m, {204}, 25, 5);
    Set(m, {0, 1, 2, 3, 4}, 0, 3);
    Set(m, {30, 38, 46, 54, 62}, 5, 8);
    Set(m, {94, 102, 110, 118, 126}, 13, 8);
    Set(m, {166}, 20, 8);
    Set(m, {158, 174, 182, 190}, 21, 8);
    Set(m, {23, 31, 39}, 3, 7);
    Set(m, {55, 63, 71}, 7, 7);
    Set(m, {87, 95, 103}, 11, 7);
    Set(m, {119, 127, 135}, 15, 7);
    Set(m, {151, 159, 167}, 19, 7);
    Set(m, {183, 191, 199}, 23, 7);
    Function(m, {{6, 110}, {7, 112}, {205, 233}, {207, 118}, {208, 210}, {209, 212}, {210, 214}, {211, 216},
                 {212, 218}, {213, 220}, {214, 222}});
    return m;
}

KeyDeckKeyMap MakeOskelV2()
{
    // Starts from a copy of the first Oskel map, so a change there shows here too. Raw 206 is new,
    // while 207 and 214 get other codes (118 becomes 222, 222 becomes 226).
    KeyDeckKeyMap m = MakeOskel();
    Function(m, {{206, 111}, {207, 222}, {214, 226}});
    return m;
}

} // namespace

const KeyDeckKeyMap& Zrn1KeyMap()
{
    // A local static is initialised once even when threads race for the first call.
    static const KeyDeckKeyMap map = MakeZrn1();
    return map;
}
const KeyDeckKeyMap& TrvKeyMap()
{
    static const KeyDeckKeyMap map = MakeTrv();
    return map;
}
const KeyDeckKeyMap& OskelKeyMap()
{
    static const KeyDeckKeyMap map = MakeOskel();
    return map;
}
const KeyDeckKeyMap& OskelV2KeyMap()
{
    static const KeyDeckKeyMap map = MakeOskelV2();
    return map;
}

} // namespace keydeck
