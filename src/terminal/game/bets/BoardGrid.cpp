/*
 * Maps roulette numbers to fixed grid cells and fills the cells with bet type, name and covered
 * numbers for one wheel. BuildCells starts from blank cells, writes the zero area and the number
 * columns, derives the cells between columns from those, then adds the outside bets and the
 * racetrack. The racetrack pairs come from RacetrackSequence, which is derived from the pocket
 * order. GetNumberSpot, GetSpotNumber and BuildCells each encode the same layout, so a moved cell
 * has to be changed in all three.
 */
#include "game/bets/BoardGrid.h"

#include <algorithm>
#include <set>
#include <string>

#include "game/bets/TBetSpot.h"

namespace bets {
namespace {

const std::array<int, kWheelPockets> kSingleZeroWheel = {
    0,  32, 15, 19, 4,  21, 2,  25, 17, 34, 6,  27, 13, 36, 11, 30, 8,  23, 10,
    5,  24, 16, 33, 1,  20, 14, 31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26, -1};
const std::array<int, kWheelPockets> kDoubleZeroWheel = {
    37, 27, 10, 25, 29, 12, 8,  19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2,
    0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34, 15, 3,  24, 36, 13, 1};

std::vector<int> MakeRacetrack(bool doubleZero)
{
    const auto& wheel = WheelOrder(doubleZero);
    const int pockets = doubleZero ? 38 : 37;
    // The search ends at pockets, which keeps the -1 filler out; 0 is found at index 0 on the
    // single-zero wheel and at 19 on the other.
    const int zeroAt = static_cast<int>(std::find(wheel.begin(), wheel.begin() + pockets, 0) - wheel.begin());
    std::vector<int> sequence;
    // The inclusive bound goes one step past a full turn, so the modulo brings 0 back and the last
    // pocket gets a neighbour too: 26 with 0 on the single-zero wheel.
    for (int i = 0; i <= pockets; ++i)
        sequence.push_back(wheel[(zeroAt + i) % pockets]);
    return sequence;
}

// Both ends are inclusive: Range(3, 36, 3) gives 3, 6 and so on up to 36.
std::set<int> Range(int first, int last, int step = 1)
{
    std::set<int> s;
    for (int n = first; n <= last; n += step)
        s.insert(n);
    return s;
}

std::set<int> Union(const std::set<int>& a, const std::set<int>& b)
{
    std::set<int> s = a;
    s.insert(b.begin(), b.end());
    return s;
}

struct InsideName {
    const char* name;
    int32_t textId;
};

InsideName InsideNameOf(BetType type)
{
    switch (type) {
    case BT_STRAIGHT_UP: return {"Straight up", 1930};
    case BT_SPLIT: return {"Split", 1931};
    case BT_CORNER: return {"Corner", 1932};
    case BT_TRIO: return {"Trio", 1933};
    case BT_FIVE_NUMBERS: return {"Five numbers", 1934};
    case BT_SIX_NUMBERS: return {"Six numbers", 1935};
    default: return {"", -1};
    }
}

struct OutsideBet {
    int x, y;
    BetType type;
    const char* name;
    int32_t textId;
    std::set<int> numbers;
};

// No set here holds 0 or 37, so a zero pays none of the outside bets. The red and black lists must
// agree with GetNumberColor, which works the colours out on its own.
const std::vector<OutsideBet>& OutsideBets()
{
    static const std::vector<OutsideBet> table = {
        {25, 1, BT_COLUMN, "Top 2to1", 1936, Range(3, 36, 3)},
        {25, 3, BT_COLUMN, "Middle 2to1", 1937, Range(2, 35, 3)},
        {25, 5, BT_COLUMN, "Bottom 2to1", 1938, Range(1, 34, 3)},
        {5, 8, BT_DOZEN, "1st 12", 1939, Range(1, 12)},
        {13, 8, BT_DOZEN, "2nd 12", 1940, Range(13, 24)},
        {21, 8, BT_DOZEN, "3rd 12", 1941, Range(25, 36)},
        {3, 7, BT_HALF, "1-18", 1943, Range(1, 18)},
        {7, 7, BT_ODD_EVEN, "Even", 1555, Range(2, 36, 2)},
        {11, 7, BT_RED_BLACK, "Black", 1552, {2, 4, 6, 8, 10, 11, 13, 15, 17, 20, 22, 24, 26, 28, 29, 31, 33, 35}},
        {15, 7, BT_RED_BLACK, "Red", 1550, {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36}},
        {19, 7, BT_ODD_EVEN, "Odd", 1553, Range(1, 35, 2)},
        {23, 7, BT_HALF, "19-36", 1942, Range(19, 36)},
    };
    return table;
}

} // namespace

// Each group of three numbers takes one even column: 17 gives x = 2 + 2 * (16 / 3) = 12 and, as 17
// mod 3 is 2, row 3.
int GetNumberSpot(int n, bool doubleZero, int* x, int* y)
{
    if (n < 0 || n > kDoubleZero)
        return -1;
    *x = -1;
    *y = -1;
    if (n == 0) {
        *x = 0;
        *y = doubleZero ? 5 : 3;
        return 0;
    }
    if (n == kDoubleZero) {
        if (!doubleZero)
            return -1;
        *x = 0;
        *y = 1;
        return 0;
    }
    *x = 2 + 2 * ((n - 1) / 3);
    static const int kRowOf[3] = {1, 5, 3};   // n mod 3 = 0, 1, 2
    *y = kRowOf[n % 3];
    return 0;
}

// Inverse of GetNumberSpot: (12, 3) gives 6 * 3 + 2 - 3 = 17. The wheel is not known here, so (0,
// 3) answers 0 even where that cell is the 0/00 split.
int GetSpotNumber(int x, int y)
{
    if (x == 0 && y == 1)
        return kDoubleZero;
    if (x == 0 && (y == 3 || y == 5))
        return 0;
    return (x / 2) * 3 + (7 - y) / 2 - 3;
}

int GetNumberColor(int n)
{
    if (n == 0 || n == kDoubleZero)
        return 3;
    if (n < 1 || n > 36)
        return -1;
    const bool odd = n % 2 != 0;
    // In 1 to 10 and 19 to 28 the odd numbers are red, elsewhere the even ones: 17 is odd outside
    // those ranges, so it is black.
    const bool oddIsRed = (n <= 10) || (n >= 19 && n <= 28);
    return odd == oddIsRed ? 1 : 0;
}

const std::array<int, kWheelPockets>& WheelOrder(bool doubleZero)
{
    return doubleZero ? kDoubleZeroWheel : kSingleZeroWheel;
}

const std::vector<int>& RacetrackSequence(bool doubleZero)
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<int> single = MakeRacetrack(false);
    static const std::vector<int> dbl = MakeRacetrack(true);
    return doubleZero ? dbl : single;
}

void BuildCells(std::array<std::unique_ptr<TBetSpot>, kCells>& cells, bool doubleZero)
{
    // Every record is replaced: bets held in the old ones are gone and pointers to them dangle.
    // Cells not written below stay BT_VOID and never pay.
    for (auto& c : cells)
        c = std::make_unique<TBetSpot>();
    auto at = [&](int x, int y) -> TBetSpot& { return *cells[CellIndex(x, y)]; };
    auto inside = [&](int x, int y, BetType type, const std::set<int>& numbers) {
        TBetSpot& s = at(x, y);
        s.betType = type;
        const InsideName n = InsideNameOf(type);
        s.SetInfo(numbers, n.name, n.textId);
    };

    // The zero column and the column between it and the first numbers.
    const int z = doubleZero ? kDoubleZero : 0;
    if (doubleZero) {
        inside(0, 1, BT_STRAIGHT_UP, {kDoubleZero});
        inside(0, 3, BT_SPLIT, {0, kDoubleZero});
        inside(0, 5, BT_STRAIGHT_UP, {0});
        inside(1, 0, BT_FIVE_NUMBERS, {0, 1, 2, 3, kDoubleZero});
        inside(1, 6, BT_FIVE_NUMBERS, {0, 1, 2, 3, kDoubleZero});
        inside(1, 3, BT_TRIO, {0, 2, kDoubleZero});
    } else {
        inside(0, 3, BT_STRAIGHT_UP, {0});
        inside(1, 0, BT_CORNER, {0, 1, 2, 3});
        inside(1, 6, BT_CORNER, {0, 1, 2, 3});
        inside(1, 3, BT_SPLIT, {0, 2});
    }
    // On the double-zero wheel 00 borders 3 and 0 borders 1, so z makes this split 00/3 there and
    // 0/3 on the other wheel.
    inside(1, 1, BT_SPLIT, {z, 3});
    inside(1, 2, BT_TRIO, {z, 2, 3});
    inside(1, 4, BT_TRIO, {0, 1, 2});
    inside(1, 5, BT_SPLIT, {0, 1});

    // Number columns: b, b + 1 and b + 2 from the bottom row up.
    for (int x = 2; x <= 24; x += 2) {
        // For x = 12, b is 16, which puts 16, 17 and 18 at y 5, 3 and 1, where GetNumberSpot finds
        // them.
        const int b = (x - 2) / 2 * 3 + 1;
        inside(x, 1, BT_STRAIGHT_UP, {b + 2});
        inside(x, 3, BT_STRAIGHT_UP, {b + 1});
        inside(x, 5, BT_STRAIGHT_UP, {b});
        inside(x, 2, BT_SPLIT, {b + 1, b + 2});
        inside(x, 4, BT_SPLIT, {b, b + 1});
        inside(x, 0, BT_TRIO, {b, b + 1, b + 2});
        inside(x, 6, BT_TRIO, {b, b + 1, b + 2});
    }
    // Between two number columns each cell joins its left and right neighbours of the same row.
    for (int x = 3; x <= 23; x += 2) {
        // Indexed by y. The unions read the even columns, which must be filled first: (3, 2) joins
        // {2, 3} and {5, 6} into a corner, (3, 0) joins two trios into six numbers.
        static const BetType kRowTypes[7] = {BT_SIX_NUMBERS, BT_SPLIT,  BT_CORNER,     BT_SPLIT,
                                             BT_CORNER,      BT_SPLIT,  BT_SIX_NUMBERS};
        for (int y = 0; y <= 6; ++y)
            inside(x, y, kRowTypes[y], Union(at(x - 1, y).numbers, at(x + 1, y).numbers));
    }

    for (const OutsideBet& o : OutsideBets()) {
        TBetSpot& s = at(o.x, o.y);
        s.betType = o.type;
        s.SetInfo(o.numbers, o.name, o.textId);
    }

    // Racetrack: split k joins entries k and k + 1 of the sequence. Row 10 holds twelve split
    // cells on both wheels; on the single-zero wheel the last of them has no neighbours to join.
    const std::vector<int>& track = RacetrackSequence(doubleZero);
    const int trackCells = static_cast<int>(track.size()) - 1;
    // Cells run along row 9, then row 10: k = 30 lands on (4, 10). On the single-zero wheel k = 37
    // gets only its type, and its empty number mask keeps Pays false.
    for (int k = 0; k < 38; ++k) {
        const int x = k % kColumns;
        const int y = 9 + k / kColumns;
        if (k < trackCells)
            inside(x, y, BT_SPLIT, {track[k], track[k + 1]});
        else
            at(x, y).betType = BT_SPLIT;
    }
}

} // namespace bets
