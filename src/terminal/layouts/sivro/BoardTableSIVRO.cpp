// The SIVRO board (1280 x 1024 screen, board from screen row 176, 1280 x 608), in board coordinates
// (screen y = board y + 176). The table view: the zero column on the left (00 above 0 with a double
// zero), the numbers 1 to 36 in twelve columns of three placed by a truncating rule (3, 6, ..., 36
// on top), the dozens below the numbers, the even chances below them with red left of black, and
// the column bets at the right end. The bet grid: 44 x 51 cells from x 92, rows 0 and 1 overlapping
// by 4 pixels (the hit test's scan order gives the overlap to row 0). The racetrack view of the
// double-zero wheel, a rectangle with cut corners, is the one PALVIN draws (the same outlines 176
// rows higher): pentagons for the numbers, triangles for the neighbour splits, and three disabled
// sector rectangles on the row-10 cells 21 to 23. The racetrack view of the single-zero wheel,
// an oval: 37 pocket fields of 4 or 5 points and the four inner areas 53 to 56; on every field a
// number spot, on the outer band between two fields the split of those wheel neighbours, and ten
// disabled spots inside (a band along the ring's inner edge and the fields of the wheel's sections).
// Of the oval's spots six rows are fixed here; the others are derived from the field outlines by
// tools/track-fit/sivro_oval.py and kept as data (TrackOvalSIVRO.inc).
#include "layouts/common/LayoutBoard.h"

#include <array>
#include <iterator>
#include <utility>

namespace layouts {

namespace {

constexpr int kSivroBoardY = 176;
constexpr int kSivroDoubleZero = 37;   // the index and number of 00

// The top edge of the bet grid's row y: a running top from 26, 51 per row and 1 more after rows 2
// and 4; row 0 sits 4 pixels below its running top.
constexpr int kSivroRowTop[7] = {30, 77, 128, 180, 231, 283, 334};

void AddSivroTable(LayoutBoard& b, bool doubleZero)
{
    if (doubleZero) {
        b.fields.push_back({kSivroDoubleZero, 14, 121, 70, 117});
        b.fields.push_back({0, 14, 239, 70, 117});
    } else {
        b.fields.push_back({0, 10, 50, 103, 310});
    }
    // Number n: column c = (n - 1) div 3, row r = (n - 1) mod 3 (0 the bottom); the places cut
    // toward zero after the addition.
    for (int n = 1; n <= 36; ++n) {
        const int c = (n - 1) / 3, r = (n - 1) % 3;
        const int x = static_cast<int>(114 + 88.5 * c);
        const int y = static_cast<int>(50 + 103.5 * (2 - r));
        b.fields.push_back({n, x, y, 88, 104});
    }
    static const BoardField kSivroOutside[] = {
        {38, 114, 360, 354, 101}, {39, 468, 360, 353, 101}, {40, 821, 360, 353, 101}, {44, 114, 463, 177, 101},
        {45, 291, 463, 177, 101}, {47, 468, 463, 177, 101}, {46, 644, 463, 177, 101}, {48, 821, 463, 177, 101},
        {49, 998, 463, 177, 101}, {41, 1176, 51, 88, 103},  {42, 1176, 153, 88, 103}, {43, 1176, 256, 88, 103},
    };
    b.fields.insert(b.fields.end(), std::begin(kSivroOutside), std::end(kSivroOutside));

    for (int x = 1; x <= 24; ++x)
        for (int y = 0; y <= 6; ++y)
            b.spots.push_back(RectSpot(x, y, 92 + 44 * (x - 1), kSivroRowTop[y], 44, 51,
                                       x == 1 ? ColumnOneLinks(y, doubleZero) : NumberAreaLinks(x, y)));
    if (doubleZero) {
        b.spots.push_back(RectSpot(0, 1, 12, 121, 56, 88, {kSivroDoubleZero}));
        b.spots.push_back(RectSpot(0, 3, 12, 209, 56, 60, {kSivroDoubleZero, 0}));
        b.spots.push_back(RectSpot(0, 5, 12, 269, 56, 88, {0}));
    } else {
        b.spots.push_back(RectSpot(0, 3, 23, 52, 89, 305, {0}));
    }
    AddOutsideCells(b, {
                           {5, 8, 116, 361, 350, 99, 38, false, 0, 0},
                           {13, 8, 470, 361, 350, 99, 39, false, 0, 0},
                           {21, 8, 823, 361, 350, 99, 40, false, 0, 0},
                           {3, 7, 116, 464, 173, 99, 44, false, 0, 0},
                           {7, 7, 293, 464, 173, 99, 45, false, 0, 0},
                           {15, 7, 470, 464, 173, 99, 47, false, 0, 0},
                           {11, 7, 646, 464, 173, 99, 46, false, 0, 0},
                           {19, 7, 823, 464, 173, 99, 48, false, 0, 0},
                           {23, 7, 1000, 464, 173, 99, 49, false, 0, 0},
                           {25, 1, 1177, 52, 85, 100, 41, false, 0, 0},
                           {25, 3, 1177, 155, 85, 100, 42, false, 0, 0},
                           {25, 5, 1177, 258, 85, 100, 43, false, 0, 0},
                       });
}

// ---- the single-zero oval (board coordinates) --------------------------------------------------

struct SivroOvalField {
    int index;                    // the pocket's number, or the inner area 53 to 56
    std::vector<Corner> points;
};

// A number spot (second -1) or the split of two wheel neighbours (second after first), its chip
// centred at the first point moved by (dx, dy).
struct SivroOvalSpot {
    int first, second;
    std::vector<Corner> points;
    int dx, dy;
};

// A special spot inside the oval: its cell x on row 10 and the inner area it lights.
struct SivroOvalArea {
    int cell, area;
    std::vector<Corner> points;
};

// The fields in wheel order, then the inner areas.
const SivroOvalField kSivroOvalFields[] = {
    {0, {{112, 284}, {239, 287}, {239, 332}, {116, 344}}},
    {32, {{126, 222}, {248, 240}, {237, 285}, {114, 281}}},
    {15, {{149, 161}, {126, 219}, {249, 238}, {275, 197}}},
    {19, {{190, 106}, {152, 160}, {276, 196}, {317, 160}}},
    {4, {{246, 58}, {382, 140}, {364, 148}, {320, 161}, {191, 104}}},
    {21, {{248, 57}, {384, 141}, {457, 141}, {320, 23}}},
    {2, {{322, 22}, {386, 13}, {413, 12}, {516, 141}, {458, 141}}},
    {25, {{414, 12}, {517, 140}, {563, 140}, {497, 11}}},
    {17, {{500, 12}, {565, 140}, {606, 140}, {575, 12}}},
    {34, {{576, 12}, {645, 12}, {645, 141}, {608, 141}}},
    {6, {{646, 12}, {646, 143}, {685, 143}, {717, 12}}},
    {27, {{718, 12}, {687, 140}, {727, 140}, {792, 12}}},
    {13, {{793, 12}, {877, 13}, {773, 141}, {728, 141}}},
    {36, {{879, 12}, {926, 13}, {968, 23}, {831, 141}, {776, 140}}},
    {11, {{970, 23}, {1044, 55}, {905, 141}, {833, 141}}},
    {30, {{910, 140}, {971, 160}, {1100, 105}, {1045, 59}}},
    {8, {{974, 160}, {1103, 106}, {1142, 159}, {1014, 196}}},
    {23, {{1016, 196}, {1042, 238}, {1167, 219}, {1143, 161}}},
    {10, {{1043, 239}, {1167, 221}, {1177, 281}, {1055, 285}}},
    {5, {{1054, 286}, {1054, 332}, {1177, 344}, {1178, 282}}},
    {24, {{1053, 334}, {1039, 379}, {1161, 405}, {1175, 346}}},
    {16, {{1037, 381}, {1161, 407}, {1130, 464}, {1006, 421}}},
    {33, {{1004, 423}, {1128, 467}, {1084, 519}, {959, 455}}},
    {1, {{884, 466}, {926, 463}, {953, 455}, {1083, 520}, {1019, 565}}},
    {20, {{814, 467}, {936, 593}, {1017, 565}, {881, 466}}},
    {14, {{758, 466}, {810, 466}, {933, 593}, {841, 595}}},
    {31, {{711, 466}, {756, 466}, {840, 595}, {757, 595}}},
    {9, {{668, 466}, {708, 466}, {756, 594}, {682, 594}}},
    {22, {{625, 465}, {610, 595}, {680, 595}, {665, 465}}},
    {18, {{581, 465}, {625, 465}, {608, 595}, {533, 595}}},
    {29, {{536, 467}, {581, 466}, {532, 595}, {452, 595}}},
    {7, {{478, 465}, {356, 594}, {450, 594}, {534, 465}}},
    {28, {{409, 466}, {479, 466}, {355, 593}, {273, 565}}},
    {12, {{336, 455}, {367, 464}, {406, 466}, {270, 564}, {210, 520}}},
    {35, {{288, 423}, {333, 454}, {209, 519}, {164, 466}}},
    {3, {{254, 379}, {285, 421}, {161, 466}, {131, 406}}},
    {26, {{239, 333}, {254, 378}, {131, 404}, {117, 346}}},
    {53, {{284, 199}, {442, 246}, {500, 275}, {532, 303}, {542, 326}, {540, 352}, {518, 384}, {424, 459},
          {351, 456}, {277, 404}, {244, 331}, {247, 261}}},
    {54, {{283, 197}, {327, 162}, {378, 151}, {570, 150}, {632, 277}, {653, 362}, {665, 456}, {426, 456},
          {523, 380}, {540, 344}, {540, 315}, {514, 283}, {443, 244}}},
    {55, {{570, 151}, {684, 151}, {666, 225}, {673, 266}, {690, 305}, {755, 361}, {844, 405}, {942, 450},
          {919, 456}, {664, 456}, {651, 343}, {621, 250}}},
    {56, {{684, 151}, {928, 151}, {996, 184}, {1045, 257}, {1048, 344}, {1005, 414}, {948, 453}, {745, 353},
          {688, 302}, {668, 251}, {671, 197}}},
};

constexpr std::array<int, 37> kSivroWheel0 = {0,  32, 15, 19, 4,  21, 2, 25, 17, 34, 6,  27, 13,
                                              36, 11, 30, 8,  23, 10, 5, 24, 16, 33, 1,  20, 14,
                                              31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};

// The fixed rows of the oval, as they stand.
const SivroOvalSpot kSivroOvalFixedSpots[] = {
    {0, -1, {{234, 289}, {236, 330}, {167, 337}, {167, 287}}, -36, 20},
    {1, -1, {{893, 469}, {955, 460}, {1036, 500}, {983, 534}}, 79, 25},
    {0, 32, {{110, 256}, {160, 256}, {160, 311}, {110, 311}}, 24, 27},
    {26, 0, {{110, 316}, {154, 314}, {161, 368}, {119, 378}}, 29, 27},
};
const SivroOvalArea kSivroOvalFixedAreas[] = {
    {16, 54, {{493, 410}, {657, 410}, {662, 454}, {432, 454}}},
    {19, 53, {{347, 220}, {492, 276}, {538, 323}, {525, 371}, {490, 403}, {387, 403}, {321, 360}, {306, 278}}},
};

#include "layouts/sivro/TrackOvalSIVRO.inc"

// The special spots' cells in the order they are built: the band, then the fields.
constexpr int kSivroOvalAreaCells[] = {23, 12, 16, 13, 17, 14, 19, 20, 21, 22};

template <size_t N>
const SivroOvalSpot* SivroFindSpot(const SivroOvalSpot (&rows)[N], int first, int second)
{
    for (const SivroOvalSpot& row : rows)
        if (row.first == first && row.second == second)
            return &row;
    return nullptr;
}

const SivroOvalSpot* SivroOvalSpotOf(int first, int second)
{
    if (const SivroOvalSpot* fixed = SivroFindSpot(kSivroOvalFixedSpots, first, second))
        return fixed;
    return second < 0 ? SivroFindSpot(kSivroOvalNumbers, first, second) : SivroFindSpot(kSivroOvalSplits, first, second);
}

const SivroOvalArea* SivroOvalAreaOf(int cell)
{
    for (const SivroOvalArea& row : kSivroOvalFixedAreas)
        if (row.cell == cell)
            return &row;
    for (const SivroOvalArea& row : kSivroOvalTracedAreas)
        if (row.cell == cell)
            return &row;
    return nullptr;
}

BoardSpot SivroOvalSpotAt(int x, int y, const SivroOvalSpot& row, std::vector<int> links)
{
    BoardSpot s = RectSpot(x, y, 0, 0, 0, 0, std::move(links));
    s.corners = row.points;
    // The chip's centre at the first point moved by the row's offset.
    s.chip = ChipPlace::Centred;
    s.dx = row.points.front().x + row.dx;
    s.dy = row.points.front().y + row.dy;
    return s;
}

void AddSivroOvalTrack(LayoutBoard& b)
{
    for (const SivroOvalField& f : kSivroOvalFields) {
        TrackField t;
        t.index = f.index;
        t.corners = f.points;
        b.trackFields.push_back(std::move(t));
    }
    // A number spot on each pocket's straight-up cell (zero at (0, 3) on this wheel).
    for (int number : kSivroWheel0) {
        const SivroOvalSpot* row = SivroOvalSpotOf(number, -1);
        if (row == nullptr)
            continue;
        const int x = number == 0 ? 0 : 2 + 2 * ((number - 1) / 3);
        const int y = number == 0 ? 3 : 5 - 2 * ((number - 1) % 3);
        b.trackSpots.push_back(SivroOvalSpotAt(x, y, *row, {number}));
    }
    // Split k joins pockets k and k + 1 of the wheel order (the last closing the ring at zero).
    const int pockets = static_cast<int>(kSivroWheel0.size());
    for (int k = 0; k < pockets; ++k) {
        const int first = kSivroWheel0[k], second = kSivroWheel0[(k + 1) % pockets];
        if (const SivroOvalSpot* row = SivroOvalSpotOf(first, second))
            b.trackSpots.push_back(SivroOvalSpotAt(k % 26, 9 + k / 26, *row, {first, second}));
    }
    // The inner areas: disabled, the chip on the outline's centroid.
    for (int cell : kSivroOvalAreaCells) {
        const SivroOvalArea* row = SivroOvalAreaOf(cell);
        if (row == nullptr)
            continue;
        BoardSpot s = RectSpot(cell, 10, 0, 0, 0, 0, {row->area});
        s.corners = row->points;
        s.enabled = false;
        b.trackSpots.push_back(std::move(s));
    }
}

} // namespace

LayoutBoard MakeBoardSIVRO(bool doubleZero)
{
    LayoutBoard b;
    b.boardX = 0;
    b.boardY = kSivroBoardY;
    b.boardW = 1280;
    b.boardH = 608;
    b.chipW = 45;
    b.chipH = 47;
    b.chipTextColour = 0x000000;
    AddSivroTable(b, doubleZero);
    if (doubleZero) {
        static const int kSivroSectorCells[4] = {0, 21, 22, 23};   // areas 54 to 56
        AddDoubleZeroOvalTrack(b, kSivroBoardY, false, kSivroSectorCells);
    } else {
        AddSivroOvalTrack(b);
    }
    return b;
}

} // namespace layouts
