// The key decks' key maps at their edges: grid corners, shared wide keys, function keys and the
// raw numbers that are no key.
#include "drv/input/calib/KeyDeckKeyMap.h"

#include <gtest/gtest.h>

namespace {

using namespace keydeck;

// The raw number is the index into the map, and the entry found there holds the position. Raw 255
// on ZRN1 gives 0,0, which is no key, while entries such as 218,218 carry the same number in x and
// y and lie outside the board's grid.
TEST(KeyDeckKeyMap, EdgeRawNumbersOfEveryMap)
{
    struct Case {
        const char* map;
        // A reference, so the rows look into the real maps instead of copying one for each row.
        const KeyDeckKeyMap& keys;
        int raw;
        int x, y;
    };
    const Case cases[] = {
        {"ZRN1", Zrn1KeyMap(), 9, 1, 0},      {"ZRN1", Zrn1KeyMap(), 207, 25, 6},   {"ZRN1", Zrn1KeyMap(), 8, 0, 0},
        {"ZRN1", Zrn1KeyMap(), 4, 0, 3},      {"ZRN1", Zrn1KeyMap(), 112, 13, 8},   {"ZRN1", Zrn1KeyMap(), 228, 15, 7},
        {"ZRN1", Zrn1KeyMap(), 221, 218, 218}, {"ZRN1", Zrn1KeyMap(), 249, 222, 222}, {"ZRN1", Zrn1KeyMap(), 255, 0, 0},
        {"TRV", TrvKeyMap(), 0, 1, 1},        {"TRV", TrvKeyMap(), 197, 25, 6},     {"TRV", TrvKeyMap(), 22, 0, 3},
        {"TRV", TrvKeyMap(), 190, 25, 1},     {"TRV", TrvKeyMap(), 31, 218, 218},   {"TRV", TrvKeyMap(), 198, 0, 0},
        {"OSKEL", OskelKeyMap(), 200, 25, 1}, {"OSKEL", OskelKeyMap(), 201, 0, 0},  {"OSKEL", OskelKeyMap(), 8, 1, 1},
        {"OSKEL", OskelKeyMap(), 0, 0, 3},    {"OSKEL", OskelKeyMap(), 166, 20, 8}, {"OSKEL", OskelKeyMap(), 214, 222, 222},
        {"OSKEL", OskelKeyMap(), 207, 118, 118}, {"OSKEL", OskelKeyMap(), 206, 0, 0},
        {"OSKEL V2", OskelV2KeyMap(), 214, 226, 226}, {"OSKEL V2", OskelV2KeyMap(), 207, 222, 222},
        {"OSKEL V2", OskelV2KeyMap(), 206, 111, 111}, {"OSKEL V2", OskelV2KeyMap(), 212, 218, 218},
        {"OSKEL V2", OskelV2KeyMap(), 200, 25, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " raw " + std::to_string(c.raw));
        EXPECT_EQ(c.keys[static_cast<size_t>(c.raw)].x, c.x);
        EXPECT_EQ(c.keys[static_cast<size_t>(c.raw)].y, c.y);
    }
}

TEST(KeyDeckKeyMap, EveryBoardCellOfTheGridIsReachedOnEveryDeck)
{
    for (const KeyDeckKeyMap* map : {&Zrn1KeyMap(), &TrvKeyMap(), &OskelKeyMap(), &OskelV2KeyMap()}) {
        int cells = 0;
        // Indexed by x and y directly. The range test comes first in the condition below, so an
        // entry such as 218,218 is never used as an index.
        bool seen[26][7] = {};
        for (const KeyDeckKey& k : *map)
            if (k.x >= 1 && k.x <= 24 && k.y >= 1 && k.y <= 6 && !seen[k.x][k.y]) {
                seen[k.x][k.y] = true;
                ++cells;
            }
        // Counts different cells, 144 in total. Wide keys can give the same cell for several raw
        // numbers, and counting entries instead could hide a cell that no key reaches.
        EXPECT_EQ(cells, 24 * 6);
    }
}

} // namespace
