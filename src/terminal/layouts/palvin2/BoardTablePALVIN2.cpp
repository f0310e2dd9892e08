// The PALVIN2 board (1280 x 1024 screen, board from screen row 348, 1280 x 676). Every row below
// is written in screen pixels and turned into board coordinates (screen y - 348) as the table is
// made; the origin mark 51 alone is taken as it stands. The table view: the zero column on the
// left (0 under 00 with a double zero), the numbers 1 to 36 in twelve columns of three, the column
// bets at the right end, the dozens and then the even chances below the numbers, red left of
// black. The racetrack view: the numbers in wheel order around a band with straight runs at the
// top and bottom, the zero in the middle of the top run; a spot per number on its straight-up
// cell, a spot across every two wheel neighbours on the racetrack split cells (rows 9 and 10), and
// with a single zero the six sector spots over the call-bet areas inside the band (disabled, on
// their row-10 cells, each placing its sector's group of bets).
#include "layouts/common/LayoutBoard.h"

#include <array>
#include <iterator>
#include <vector>

namespace layouts {

namespace {

constexpr int kP2BoardY = 348;
constexpr int kP2DoubleZero = 37;   // the index and number of 00

// An outline of the fitted racetrack data (screen pixels).
struct Palvin2Outline {
    int index;
    std::vector<Corner> points;
};
// The outline of a spot across two wheel neighbours (second follows first clockwise).
struct Palvin2PairOutline {
    int first, second;
    std::vector<Corner> points;
};

#include "layouts/palvin2/TrackOutlinesPALVIN2.inc"

// A point to place something at: (x, y) in screen pixels.
struct P2Point {
    int index, x, y;
};

// ---- racetrack rows given in full --------------------------------------------------------------

// Single zero: the numbers drawn as rectangles (top left, screen); the top run 75 x 104, the
// bottom run 81 x 104.
const P2Point kP2RectButtonsSZ[] = {
    {12, 305, 367}, {35, 378, 367}, {3, 451, 367},  {26, 525, 367}, {0, 598, 367},  {32, 671, 367},
    {15, 745, 367}, {19, 818, 367}, {4, 892, 367},  {33, 318, 797}, {16, 398, 797}, {24, 479, 797},
    {5, 559, 797},  {10, 640, 797}, {23, 720, 797}, {8, 801, 797},  {30, 881, 797},
};

// The caption panels' top left (screen) of the double-zero numbers (00 as 37).
const P2Point kP2CaptionsDZ[] = {
    {0, 606, 433},  {1, 675, 891},  {2, 538, 433},   {3, 1006, 865},  {4, 197, 459},  {5, 1160, 684},
    {6, 50, 637},   {7, 1078, 492}, {8, 141, 826},   {9, 746, 433},   {10, 467, 891}, {11, 1012, 458},
    {12, 202, 864}, {13, 748, 891}, {14, 466, 433},  {15, 1070, 829}, {16, 137, 494}, {17, 1160, 637},
    {18, 46, 685},  {19, 91, 783},  {20, 1121, 537}, {21, 60, 584},   {22, 1149, 733}, {23, 300, 434},
    {24, 919, 888}, {25, 388, 891}, {26, 825, 433},  {27, 537, 891},  {28, 674, 433}, {29, 298, 890},
    {30, 918, 434}, {31, 60, 734},  {32, 1150, 587}, {33, 89, 536},   {34, 1118, 783}, {35, 388, 433},
    {36, 826, 891}, {37, 606, 891},
};

// The caption panels' top left (screen) of the single-zero numbers drawn as outlines.
const P2Point kP2CaptionsSZ[] = {
    {1, 290, 802},   {2, 1020, 500},  {6, 1086, 658}, {7, 261, 496},   {9, 190, 658},   {11, 980, 797},
    {13, 1048, 738}, {14, 222, 737},  {17, 1077, 565}, {18, 203, 562}, {20, 259, 774},  {21, 985, 473},
    {22, 189, 609},  {25, 1054, 531}, {27, 1075, 700}, {28, 285, 469}, {29, 228, 523},  {31, 203, 703},
    {34, 1090, 612}, {36, 1021, 768},
};

// Double zero: the chip's top left (screen) on each number spot.
const P2Point kP2NumberChipsDZ[] = {
    {0, 618, 450},  {1, 680, 860},   {2, 560, 450},   {3, 977, 838},   {4, 253, 471},  {5, 1133, 675},
    {6, 105, 628},  {7, 1041, 499},  {8, 200, 805},   {9, 747, 450},   {10, 493, 860}, {11, 981, 470},
    {12, 256, 836}, {13, 748, 860},  {14, 492, 450},  {15, 1038, 808}, {16, 197, 499}, {17, 1132, 628},
    {18, 105, 675}, {19, 152, 766},  {20, 1088, 538}, {21, 119, 581},  {22, 1117, 723}, {23, 331, 453},
    {24, 908, 856}, {25, 414, 860},  {26, 825, 450},  {27, 556, 860},  {28, 681, 450}, {29, 332, 855},
    {30, 905, 452}, {31, 121, 722},  {32, 1117, 580}, {33, 150, 538},  {34, 1086, 766}, {35, 418, 450},
    {36, 823, 860}, {37, 619, 860},
};

// A pair spot given as a rectangle or by its chip alone: the two neighbours, the cell the wheel
// order gives them, the rectangle (w 0: a fitted outline), the chip's top left or its offset.
struct P2PairRow {
    int first, second;
    int x, y, w, h;
    int chipX, chipY;
};

// Double zero, in the order the spots are made: (8, 10) to (11, 10), (0, 9) to (25, 9), (0, 10)
// to (7, 10); the rectangles on the runs 28 high, the ends fitted; chip top left (screen).
const P2PairRow kP2PairsDZ[] = {
    {23, 35, 445, 515, 43, 28, 439, 500}, {35, 14, 501, 515, 43, 28, 498, 500}, {14, 2, 552, 515, 40, 28, 548, 500},
    {2, 0, 598, 515, 38, 28, 596, 500},   {0, 28, 642, 515, 38, 28, 642, 500},  {28, 9, 686, 515, 40, 28, 686, 500},
    {9, 26, 735, 515, 40, 28, 740, 500},  {26, 30, 791, 515, 40, 28, 799, 500}, {30, 11, 0, 0, 0, 0, 866, 504},
    {11, 7, 0, 0, 0, 0, 935, 517},        {7, 20, 0, 0, 0, 0, 981, 541},        {20, 32, 0, 0, 0, 0, 1020, 569},
    {32, 17, 0, 0, 0, 0, 1044, 609},      {17, 5, 0, 0, 0, 0, 1054, 651},       {5, 22, 0, 0, 0, 0, 1044, 692},
    {22, 34, 0, 0, 0, 0, 1018, 732},      {34, 15, 0, 0, 0, 0, 980, 763},       {15, 3, 0, 0, 0, 0, 928, 789},
    {3, 24, 0, 0, 0, 0, 858, 801},        {24, 36, 782, 803, 43, 28, 793, 804}, {36, 13, 730, 803, 43, 28, 737, 804},
    {13, 1, 683, 803, 43, 28, 685, 804},  {1, 37, 640, 803, 38, 28, 640, 804},  {37, 27, 600, 803, 38, 28, 596, 804},
    {27, 10, 556, 803, 38, 28, 550, 804}, {10, 25, 508, 803, 40, 28, 500, 804}, {25, 29, 0, 0, 0, 0, 446, 804},
    {29, 12, 0, 0, 0, 0, 377, 802},       {12, 8, 0, 0, 0, 0, 309, 790},        {8, 19, 0, 0, 0, 0, 254, 764},
    {19, 31, 0, 0, 0, 0, 212, 734},       {31, 18, 0, 0, 0, 0, 192, 692},       {18, 6, 0, 0, 0, 0, 186, 650},
    {6, 21, 0, 0, 0, 0, 190, 608},        {21, 33, 0, 0, 0, 0, 212, 567},       {33, 16, 0, 0, 0, 0, 252, 539},
    {16, 4, 0, 0, 0, 0, 301, 515},        {4, 23, 0, 0, 0, 0, 372, 503},
};

// Single zero, in the order the spots are made: (6, 10) to (10, 10), (0, 9) to (25, 9), (0, 10)
// to (5, 10); upright strips across the runs (97 high), the ends fitted; the chip moved by the
// offset from the outline's centroid.
const P2PairRow kP2PairsSZ[] = {
    {28, 12, 293, 358, 23, 97, 0, -15}, {12, 35, 365, 358, 27, 97, 0, -15}, {35, 3, 439, 358, 27, 97, 0, -15},
    {3, 26, 512, 358, 27, 97, 0, -15},  {26, 0, 585, 358, 27, 97, 0, -15},  {0, 32, 658, 358, 27, 97, 0, -15},
    {32, 15, 732, 358, 27, 97, 0, -15}, {15, 19, 805, 358, 27, 97, 0, -15}, {19, 4, 879, 358, 27, 97, 0, -15},
    {4, 21, 951, 358, 27, 97, 0, -15},  {21, 2, 0, 0, 0, 0, 3, -15},        {2, 25, 0, 0, 0, 0, 10, -10},
    {25, 17, 0, 0, 0, 0, 13, -8},       {17, 34, 0, 0, 0, 0, 15, -5},       {34, 6, 0, 0, 0, 0, 18, 0},
    {6, 27, 0, 0, 0, 0, 13, 5},         {27, 13, 0, 0, 0, 0, 13, 8},        {13, 36, 0, 0, 0, 0, 10, 10},
    {36, 11, 0, 0, 0, 0, 3, 15},        {11, 30, 950, 813, 23, 97, 0, 15},  {30, 8, 869, 813, 23, 97, 0, 15},
    {8, 23, 789, 813, 23, 97, 0, 15},   {23, 10, 708, 813, 23, 97, 0, 15},  {10, 5, 628, 813, 23, 97, 0, 15},
    {5, 24, 547, 813, 23, 97, 0, 15},   {24, 16, 467, 813, 23, 97, 0, 15},  {16, 33, 386, 813, 23, 97, 0, 15},
    {33, 1, 306, 813, 23, 97, 0, 15},   {1, 20, 0, 0, 0, 0, -3, 8},         {20, 14, 0, 0, 0, 0, -5, 10},
    {14, 31, 0, 0, 0, 0, -9, 6},        {31, 9, 0, 0, 0, 0, -12, 3},        {9, 22, 0, 0, 0, 0, -8, 0},
    {22, 18, 0, 0, 0, 0, -8, -3},       {18, 29, 0, 0, 0, 0, -5, -5},       {29, 7, 0, 0, 0, 0, -3, -8},
    {7, 28, 0, 0, 0, 0, -3, -8},
};

// Single zero: the number spots in the order they are made (top run left to right, bottom run
// left to right, left end bottom to top, right end bottom to top): a rectangle (w 0: the fitted
// outline) and the chip's offset from its centroid.
struct P2NumberRow {
    int number;
    int x, y, w, h;
    int dx, dy;
};
const P2NumberRow kP2NumbersSZ[] = {
    {12, 317, 386, 53, 84, 0, 15},  {35, 389, 386, 53, 84, 0, 15},  {3, 463, 386, 53, 84, 0, 15},
    {26, 536, 386, 53, 84, 0, 15},  {0, 609, 386, 53, 84, 0, 15},   {32, 682, 386, 53, 84, 0, 15},
    {15, 756, 386, 53, 84, 0, 15},  {19, 829, 386, 53, 84, 0, 15},  {4, 902, 386, 53, 84, 0, 15},
    {1, 262, 798, 46, 84, 0, -18},  {33, 328, 798, 60, 84, 0, -15}, {16, 408, 798, 60, 84, 0, -15},
    {24, 489, 798, 60, 84, 0, -15}, {5, 568, 798, 60, 84, 0, -15},  {10, 650, 798, 60, 84, 0, -15},
    {23, 730, 798, 60, 84, 0, -15}, {8, 811, 798, 60, 84, 0, -15},  {30, 892, 798, 60, 84, 0, -15},
    {11, 971, 798, 46, 87, 0, -17}, {20, 0, 0, 0, 0, 9, -13},       {14, 0, 0, 0, 0, 12, -12},
    {31, 0, 0, 0, 0, 16, -8},       {9, 0, 0, 0, 0, 19, -2},        {22, 0, 0, 0, 0, 19, 2},
    {18, 0, 0, 0, 0, 19, 9},        {29, 0, 0, 0, 0, 12, 12},       {7, 0, 0, 0, 0, 10, 16},
    {28, 0, 0, 0, 0, 3, 19},        {36, 0, 0, 0, 0, -7, -15},      {13, 0, 0, 0, 0, -8, -14},
    {27, 0, 0, 0, 0, -14, -5},      {6, 0, 0, 0, 0, -12, -1},       {34, 0, 0, 0, 0, -11, 1},
    {17, 0, 0, 0, 0, -11, 8},       {25, 0, 0, 0, 0, -8, 11},       {2, 0, 0, 0, 0, -5, 14},
    {21, 0, 0, 0, 0, -2, 19},
};

// Single zero: the sector spots over the call-bet areas, disabled, the chip on the centroid.
struct P2SectorRow {
    int cellX, button;
    std::vector<Corner> points;
};
const P2SectorRow kP2SectorSpotsSZ[] = {
    {23, 53, {{310, 472}, {310, 504}, {505, 557}, {634, 557}, {815, 501}, {815, 472}}},
    {12, 54, {{231, 504}, {171, 579}, {164, 627}, {264, 627}, {339, 577}, {327, 515}, {250, 490}}},
    {16, 54, {{829, 474}, {1046, 499}, {1053, 555}, {828, 505}}},
    {13, 55, {{1095, 545}, {1035, 584}, {953, 584}, {953, 649}, {1042, 649}, {1112, 673}}},
    {21, 55, {{163, 639}, {187, 722}, {262, 784}, {312, 793}, {312, 749}, {342, 729}, {355, 676}, {230, 660}}},
    {14, 56, {{324, 793}, {374, 743}, {668, 702}, {760, 702}, {985, 752}, {1065, 676}, {1104, 689}, {983, 793}}},
};

constexpr std::array<int, 37> kP2Wheel0 = {0,  32, 15, 19, 4,  21, 2, 25, 17, 34, 6,  27, 13,
                                           36, 11, 30, 8,  23, 10, 5, 24, 16, 33, 1,  20, 14,
                                           31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};
constexpr std::array<int, 38> kP2Wheel00 = {0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34,
                                            15, 3,  24, 36, 13, 1,  37, 27, 10, 25, 29, 12, 8,
                                            19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2};

// ---- building -----------------------------------------------------------------------------------

std::vector<Corner> P2Board(const std::vector<Corner>& points)
{
    std::vector<Corner> moved;
    moved.reserve(points.size());
    for (const Corner& p : points)
        moved.push_back({p.x, p.y - kP2BoardY});
    return moved;
}

template <size_t N>
const std::vector<Corner>* P2Find(const Palvin2Outline (&rows)[N], int index)
{
    for (const Palvin2Outline& row : rows)
        if (row.index == index)
            return &row.points;
    return nullptr;
}

template <size_t N>
const std::vector<Corner>* P2FindPair(const Palvin2PairOutline (&rows)[N], int first, int second)
{
    for (const Palvin2PairOutline& row : rows)
        if (row.first == first && row.second == second)
            return &row.points;
    return nullptr;
}

// The straight-up cell of a number (00 is 37).
void P2NumberCell(int number, bool doubleZero, int& x, int& y)
{
    if (number == 0) {
        x = 0;
        y = doubleZero ? 5 : 3;
    } else if (number == kP2DoubleZero) {
        x = 0;
        y = 1;
    } else {
        x = 2 * ((number - 1) / 3) + 2;
        y = 5 - 2 * ((number - 1) % 3);
    }
}

// The racetrack split cell of wheel neighbours (second follows first clockwise): pair i joins the
// pockets i and i + 1 and lies on (i mod 26, 9 + i div 26); false for a pair that are not neighbours.
template <size_t N>
bool P2PairCell(const std::array<int, N>& wheel, int first, int second, int& x, int& y)
{
    for (size_t i = 0; i < N; ++i) {
        if (wheel[i] != first)
            continue;
        if (wheel[(i + 1) % N] != second)
            return false;
        x = static_cast<int>(i % 26);
        y = 9 + static_cast<int>(i / 26);
        return true;
    }
    return false;
}

BoardSpot P2OutlineSpot(int x, int y, const std::vector<Corner>& screenPoints, std::vector<int> links)
{
    BoardSpot s = RectSpot(x, y, 0, 0, 0, 0, std::move(links));
    s.corners = P2Board(screenPoints);
    return s;
}

void AddP2Table(LayoutBoard& b, bool doubleZero)
{
    // The origin mark takes the board's corner as board coordinates.
    b.fields.push_back({51, 0, kP2BoardY, 0, 0});
    if (doubleZero) {
        b.fields.push_back({kP2DoubleZero, 8, 444 - kP2BoardY, 91, 136});
        b.fields.push_back({0, 8, 580 - kP2BoardY, 91, 136});
    } else {
        b.fields.push_back({0, 8, 444 - kP2BoardY, 91, 272});
    }
    b.fields.push_back({52, 0, 0, 0, 0});
    for (int n = 1; n <= 36; ++n)
        b.fields.push_back({n, 100 + 90 * ((n - 1) / 3), 625 - 90 * ((n - 1) % 3) - kP2BoardY, 90, 90});
    static const BoardField kP2Outside[] = {
        {38, 99, 724, 359, 91},   {39, 459, 724, 359, 91},  {40, 819, 724, 359, 91},  {44, 100, 816, 180, 93},
        {45, 279, 816, 180, 93},  {47, 460, 816, 180, 93},  {46, 640, 816, 180, 93},  {48, 820, 816, 180, 93},
        {49, 1000, 816, 180, 93}, {41, 1180, 444, 92, 91},  {42, 1180, 535, 92, 92},  {43, 1180, 625, 92, 92},
    };
    for (BoardField f : kP2Outside) {
        f.top -= kP2BoardY;
        b.fields.push_back(f);
    }

    // The grid: 40 x 40 squares, 45 apart across and 44 down, from (80, 427).
    for (int x = 1; x <= 24; ++x)
        for (int y = 0; y <= 6; ++y)
            b.spots.push_back(RectSpot(x, y, 80 + 45 * (x - 1), 427 + 44 * y - kP2BoardY, 40, 40,
                                       x == 1 ? ColumnOneLinks(y, doubleZero) : NumberAreaLinks(x, y)));
    if (doubleZero) {
        b.spots.push_back(RectSpot(0, 1, 8, 447 - kP2BoardY, 77, 100, {kP2DoubleZero}));
        b.spots.push_back(RectSpot(0, 3, 8, 550 - kP2BoardY, 77, 59, {kP2DoubleZero, 0}));
        b.spots.push_back(RectSpot(0, 5, 8, 615 - kP2BoardY, 77, 100, {0}));
    } else {
        // Taller than the zero's button: a touch up to 65 pixels above it still finds the zero.
        BoardSpot zero = RectSpot(0, 3, 13, 379 - kP2BoardY, 64, 330, {0});
        zero.chip = ChipPlace::FromCorner;
        zero.dx = 37;
        zero.dy = 163;
        b.spots.push_back(zero);
    }
    constexpr int t = kP2BoardY;
    AddOutsideCells(b, {
                           {5, 8, 107, 745 - t, 346, 63, 38, true, 143, 45},
                           {13, 8, 467, 745 - t, 346, 63, 39, true, 174, 45},
                           {21, 8, 827, 745 - t, 346, 63, 40, true, 204, 45},
                           {3, 7, 105, 824 - t, 169, 82, 44, true, 65, 55},
                           {7, 7, 286, 825 - t, 169, 82, 45, true, 104, 55},
                           {15, 7, 465, 825 - t, 169, 82, 47, true, 65, 55},
                           {11, 7, 646, 825 - t, 169, 82, 46, true, 104, 55},
                           {19, 7, 826, 825 - t, 169, 82, 48, true, 65, 55},
                           {23, 7, 1005, 825 - t, 169, 82, 49, true, 104, 55},
                           {25, 1, 1182, 447 - t, 89, 86, 41, false, 0, 0},
                           {25, 3, 1182, 537 - t, 89, 86, 42, false, 0, 0},
                           {25, 5, 1182, 627 - t, 89, 86, 43, false, 0, 0},
                       });
}

void AddP2Marks(LayoutBoard& b)
{
    TrackField origin;
    origin.index = 51;
    origin.top = kP2BoardY;
    b.trackFields.push_back(origin);
    TrackField empty;
    empty.index = 52;
    b.trackFields.push_back(empty);
}

TrackField P2OutlineField(int index, const std::vector<Corner>& screenPoints)
{
    TrackField f;
    f.index = index;
    f.corners = P2Board(screenPoints);
    return f;
}

void AddP2TrackDZ(LayoutBoard& b)
{
    AddP2Marks(b);
    // The pockets in the order 0, 00, 1 to 36, then the areas 54 to 56.
    std::vector<int> order{0, kP2DoubleZero};
    for (int n = 1; n <= 36; ++n)
        order.push_back(n);
    for (int n : order) {
        TrackField f = P2OutlineField(n, *P2Find(kPalvin2ButtonsDZ, n));
        for (const P2Point& c : kP2CaptionsDZ)
            if (c.index == n) {
                f.captionPlaced = true;
                f.captionX = c.x;
                f.captionY = c.y - kP2BoardY;
            }
        b.trackFields.push_back(std::move(f));
    }
    for (const Palvin2Outline& area : kPalvin2SectorsDZ)
        b.trackFields.push_back(P2OutlineField(area.index, area.points));

    // Number spots, in wheel order.
    for (int n : kP2Wheel00) {
        int x = 0, y = 0;
        P2NumberCell(n, true, x, y);
        BoardSpot s = P2OutlineSpot(x, y, *P2Find(kPalvin2NumberSpotsDZ, n), {n});
        for (const P2Point& c : kP2NumberChipsDZ)
            if (c.index == n) {
                s.chip = ChipPlace::TopLeft;
                s.dx = c.x;
                s.dy = c.y - kP2BoardY;
            }
        b.trackSpots.push_back(std::move(s));
    }
    for (const P2PairRow& row : kP2PairsDZ) {
        int x = 0, y = 0;
        if (!P2PairCell(kP2Wheel00, row.first, row.second, x, y))
            continue;   // the rows list only neighbours
        BoardSpot s = row.w > 0 ? RectSpot(x, y, row.x, row.y - kP2BoardY, row.w, row.h, {row.first, row.second})
                                : P2OutlineSpot(x, y, *P2FindPair(kPalvin2PairSpotsDZ, row.first, row.second),
                                                {row.first, row.second});
        s.chip = ChipPlace::TopLeft;
        s.dx = row.chipX;
        s.dy = row.chipY - kP2BoardY;
        b.trackSpots.push_back(std::move(s));
    }
}

void AddP2TrackSZ(LayoutBoard& b)
{
    AddP2Marks(b);
    // The pockets 0 to 36 (the runs' rectangles, the ends' outlines), then the areas 53 to 56.
    for (int n = 0; n <= 36; ++n) {
        TrackField f;
        bool rectangle = false;
        for (const P2Point& r : kP2RectButtonsSZ)
            if (r.index == n) {
                f.index = n;
                f.left = r.x;
                f.top = r.y - kP2BoardY;
                f.w = r.y < 600 ? 75 : 81;
                f.h = 104;
                // The caption in the middle of the rectangle.
                f.captionDy = -27;
                rectangle = true;
            }
        if (!rectangle)
            f = P2OutlineField(n, *P2Find(kPalvin2ButtonsSZ, n));
        for (const P2Point& c : kP2CaptionsSZ)
            if (c.index == n) {
                f.captionPlaced = true;
                f.captionX = c.x;
                f.captionY = c.y - kP2BoardY;
            }
        b.trackFields.push_back(std::move(f));
    }
    for (const Palvin2Outline& area : kPalvin2SectorsSZ)
        b.trackFields.push_back(P2OutlineField(area.index, area.points));

    for (const P2NumberRow& row : kP2NumbersSZ) {
        int x = 0, y = 0;
        P2NumberCell(row.number, false, x, y);
        BoardSpot s = row.w > 0 ? RectSpot(x, y, row.x, row.y - kP2BoardY, row.w, row.h, {row.number})
                                : P2OutlineSpot(x, y, *P2Find(kPalvin2NumberSpotsSZ, row.number), {row.number});
        s.chip = ChipPlace::Shifted;
        s.dx = row.dx;
        s.dy = row.dy;
        b.trackSpots.push_back(std::move(s));
    }
    for (const P2PairRow& row : kP2PairsSZ) {
        int x = 0, y = 0;
        if (!P2PairCell(kP2Wheel0, row.first, row.second, x, y))
            continue;
        BoardSpot s = row.w > 0 ? RectSpot(x, y, row.x, row.y - kP2BoardY, row.w, row.h, {row.first, row.second})
                                : P2OutlineSpot(x, y, *P2FindPair(kPalvin2PairSpotsSZ, row.first, row.second),
                                                {row.first, row.second});
        s.chip = ChipPlace::Shifted;
        s.dx = row.chipX;
        s.dy = row.chipY;
        b.trackSpots.push_back(std::move(s));
    }
    // The areas never take the cursor; a touch places the sector's group through the play board.
    for (const P2SectorRow& row : kP2SectorSpotsSZ) {
        BoardSpot s = P2OutlineSpot(row.cellX, 10, row.points, {row.button});
        s.enabled = false;
        b.trackSpots.push_back(std::move(s));
    }
}

} // namespace

LayoutBoard MakeBoardPALVIN2(bool doubleZero)
{
    LayoutBoard b;
    b.boardX = 0;
    b.boardY = kP2BoardY;
    b.boardW = 1280;
    b.boardH = 1024 - kP2BoardY;
    b.chipW = b.chipH = 42;
    b.chipTextColour = 0x000000;
    AddP2Table(b, doubleZero);
    if (doubleZero)
        AddP2TrackDZ(b);
    else
        AddP2TrackSZ(b);
    return b;
}

} // namespace layouts
