// The TREVIX board (1280 x 1024 screen, board from screen row 348, 1280 x 569). Every row below is
// written in screen pixels and turned into board coordinates (screen y - 348) as the table is made;
// the origin mark 51 alone is taken as it stands.
//
// The table view: the zero column on the left (00 above 0 with a double zero), the numbers 1 to 36
// in twelve columns of three (3 on top), the column bets at the right end, the dozens and then the
// even chances below the numbers (1-18, odd, red, black, even, 19-36). Its spots are a regular grid
// of 42 x 52 squares over the numbers and the lines between them, the zero cells and the outside
// cells, each with the buttons its bet covers.
//
// The racetrack view: the numbers in wheel order clockwise around an oval of four runs, nine places
// on the top straight (0 in the middle), nine in each bend and ten (eleven with a double zero) on
// the bottom straight. The top straight and the bends have the same outlines on both wheels, place
// by place; only the bottom straight differs. A spot per number on its straight-up cell, a strip
// across the border of every two wheel neighbours on the racetrack split cells (rows 9 and 10), and
// the call-bet areas inside the oval (disabled, on their row-10 cells, each placing its group
// through the play board).
//
// Of the bends only three number spots and three strips are drawn by hand; the others are fitted
// to the bend's button outlines (FittedNumber, FittedStrip): a number's spot is the middle of its
// hexagon, a strip lies across the edge two hexagons share.
#include "layouts/common/LayoutBoard.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace layouts {

namespace {

constexpr int kTxBoardY = 348;
constexpr int kTxDoubleZero = 37;   // the index and number of 00

std::vector<Corner> TxBoard(const std::vector<Corner>& points)
{
    std::vector<Corner> moved;
    moved.reserve(points.size());
    for (const Corner& p : points)
        moved.push_back({p.x, p.y - kTxBoardY});
    return moved;
}

// ---- the racetrack's places ---------------------------------------------------------------------

// A place on the oval. Its button is a rectangle (w > 0) or a hexagon: three points on the inner
// edge of the track, then three on the outer edge, so that points 2 and 3 lie on the border with
// the place before it (counter-clockwise) and points 0 and 5 on the border with the place after it.
struct TxPlace {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<Corner> hexagon;
};

const int kTxTopX[9] = {305, 378, 451, 525, 598, 671, 745, 818, 892};

const std::vector<Corner> kTxRight[9] = {
    {{1017, 477}, {986, 470}, {966, 468}, {966, 368}, {1009, 372}, {1047, 383}},
    {{1062, 503}, {1041, 489}, {1017, 478}, {1047, 383}, {1083, 398}, {1117, 422}},
    {{1096, 541}, {1080, 521}, {1062, 503}, {1117, 421}, {1146, 448}, {1172, 482}},
    {{1116, 588}, {1109, 565}, {1096, 542}, {1172, 482}, {1192, 515}, {1206, 556}},
    {{1122, 634}, {1121, 611}, {1117, 588}, {1207, 556}, {1216, 597}, {1218, 633}},
    {{1116, 679}, {1121, 657}, {1123, 633}, {1218, 633}, {1215, 674}, {1206, 711}},
    {{1096, 725}, {1109, 703}, {1116, 680}, {1207, 711}, {1193, 748}, {1173, 784}},
    {{1061, 764}, {1080, 747}, {1096, 725}, {1173, 784}, {1148, 817}, {1118, 845}},
    {{1015, 791}, {1038, 780}, {1061, 764}, {1118, 846}, {1083, 869}, {1044, 886}},
};

// L1 (bottom) to L9 (top).
const std::vector<Corner> kTxLeft[9] = {
    {{217, 763}, {238, 779}, {262, 790}, {233, 885}, {196, 868}, {161, 844}},
    {{182, 725}, {197, 744}, {216, 764}, {161, 844}, {130, 815}, {106, 783}},
    {{163, 682}, {171, 702}, {183, 724}, {106, 783}, {88, 750}, {73, 713}},
    {{157, 634}, {159, 660}, {164, 681}, {73, 712}, {64, 671}, {62, 634}},
    {{164, 586}, {158, 611}, {157, 633}, {62, 633}, {66, 586}, {73, 555}},
    {{184, 541}, {172, 562}, {164, 585}, {73, 554}, {88, 516}, {107, 482}},
    {{216, 505}, {198, 521}, {184, 540}, {107, 482}, {131, 451}, {160, 424}},
    {{258, 479}, {238, 488}, {216, 504}, {160, 424}, {192, 402}, {229, 384}},
    {{305, 469}, {279, 472}, {259, 479}, {229, 384}, {264, 373}, {305, 368}},
};

const std::vector<Corner> kTxB1Single = {{961, 797}, {988, 797}, {1015, 790}, {1044, 885}, {998, 899}, {961, 899}};
const std::vector<Corner> kTxB1Double = {{965, 799}, {988, 797}, {1015, 790}, {1044, 885}, {998, 899}, {964, 898}};
const std::vector<Corner> kTxB10Single = {{262, 790}, {283, 795}, {318, 799}, {318, 899}, {277, 899}, {233, 885}};
const std::vector<Corner> kTxB11Double = {{262, 790}, {283, 795}, {308, 798}, {308, 899}, {277, 899}, {233, 885}};

// The places clockwise from T5 (the zero's place), so that place k holds the wheel's pocket k:
// T5..T9, R1..R9, B1..Bm, L1..L9, T1..T4.
std::vector<TxPlace> TxPlaces(bool doubleZero)
{
    std::vector<TxPlace> top(9);
    for (int i = 0; i < 9; ++i)
        top[i] = {kTxTopX[i], 367, 75, 104, {}};
    std::vector<TxPlace> bottom;
    if (doubleZero) {
        static const int kX[9] = {892, 820, 746, 672, 599, 526, 454, 382, 309};
        bottom.push_back({0, 0, 0, 0, kTxB1Double});
        for (int i = 0; i < 9; ++i)
            bottom.push_back({kX[i], kX[i] == 672 || kX[i] == 309 ? 798 : 797, 75, 104, {}});
        bottom.push_back({0, 0, 0, 0, kTxB11Double});
    } else {
        static const int kX[8] = {881, 801, 720, 640, 559, 479, 398, 318};
        bottom.push_back({0, 0, 0, 0, kTxB1Single});
        for (int x : kX)
            bottom.push_back({x, 797, 81, 104, {}});
        bottom.push_back({0, 0, 0, 0, kTxB10Single});
    }
    std::vector<TxPlace> places(top.begin() + 4, top.end());
    for (const std::vector<Corner>& h : kTxRight)
        places.push_back({0, 0, 0, 0, h});
    places.insert(places.end(), bottom.begin(), bottom.end());
    for (const std::vector<Corner>& h : kTxLeft)
        places.push_back({0, 0, 0, 0, h});
    places.insert(places.end(), top.begin(), top.begin() + 4);
    return places;
}

// Where the places of the runs start in TxPlaces' order.
constexpr int kTxRightStart = 5;
constexpr int kTxBottomStart = 14;
int TxLeftStart(bool doubleZero) { return kTxBottomStart + (doubleZero ? 11 : 10); }

constexpr std::array<int, 37> kTxWheel0 = {0,  32, 15, 19, 4,  21, 2, 25, 17, 34, 6,  27, 13,
                                           36, 11, 30, 8,  23, 10, 5, 24, 16, 33, 1,  20, 14,
                                           31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};
constexpr std::array<int, 38> kTxWheel00 = {0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34,
                                            15, 3,  24, 36, 13, 1,  37, 27, 10, 25, 29, 12, 8,
                                            19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2};

std::vector<int> TxWheel(bool doubleZero)
{
    return doubleZero ? std::vector<int>(kTxWheel00.begin(), kTxWheel00.end())
                      : std::vector<int>(kTxWheel0.begin(), kTxWheel0.end());
}

// The straight-up cell of a number (00 is 37).
void TxNumberCell(int number, bool doubleZero, int& x, int& y)
{
    if (number == 0) {
        x = 0;
        y = doubleZero ? 5 : 3;
    } else if (number == kTxDoubleZero) {
        x = 0;
        y = 1;
    } else {
        x = 2 + 2 * ((number - 1) / 3);
        y = 5 - 2 * ((number - 1) % 3);
    }
}

// ---- fitted bend outlines -----------------------------------------------------------------------

struct TxVec {
    double x, y;
};
TxVec TxLerp(const Corner& a, const Corner& b, double t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
TxVec TxLerp(const TxVec& a, const TxVec& b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
Corner TxRound(const TxVec& v) { return {static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y))}; }
TxVec TxUnit(double x, double y)
{
    const double l = std::sqrt(x * x + y * y);
    return l > 0 ? TxVec{x / l, y / l} : TxVec{0, 0};
}

// How far into its hexagon a fitted number spot reaches: from a fifth to four fifths along the
// track, from just off the inner edge to 85% of the way out; its chip moves 15 pixels inwards.
constexpr double kTxAlongFrom = 0.2, kTxAlongTo = 0.8, kTxOutFrom = 0.05, kTxOutTo = 0.85;
constexpr double kTxNumberChipShift = 15.0;
// A fitted strip: 7 pixels each side of the shared edge, from a fifth of the way out to the outer
// edge; its chip moves 12 pixels outwards.
constexpr double kTxStripHalfWidth = 7.0, kTxStripFrom = 0.2, kTxStripTo = 1.0;
constexpr double kTxStripChipShift = 12.0;

// The number spot in the middle of a bend's hexagon (screen), and its chip offset.
std::vector<Corner> FittedNumber(const std::vector<Corner>& h, Corner& offset)
{
    const Corner &innerBefore = h[2], &outerBefore = h[3], &innerAfter = h[0], &outerAfter = h[5];
    auto at = [&](double along, double out) {
        return TxLerp(TxLerp(innerBefore, innerAfter, along), TxLerp(outerBefore, outerAfter, along), out);
    };
    const TxVec inward = TxUnit((innerBefore.x + innerAfter.x - outerBefore.x - outerAfter.x) / 2.0,
                              (innerBefore.y + innerAfter.y - outerBefore.y - outerAfter.y) / 2.0);
    offset = TxRound({inward.x * kTxNumberChipShift, inward.y * kTxNumberChipShift});
    return {TxRound(at(kTxAlongFrom, kTxOutFrom)), TxRound(at(kTxAlongTo, kTxOutFrom)), TxRound(at(kTxAlongTo, kTxOutTo)),
            TxRound(at(kTxAlongFrom, kTxOutTo))};
}

// The strip across the edge from the inner point to the outer point that two places share
// (screen), and its chip offset.
std::vector<Corner> FittedStrip(const Corner& inner, const Corner& outer, Corner& offset)
{
    const TxVec out = TxUnit(outer.x - inner.x, outer.y - inner.y);
    const TxVec side{-out.y * kTxStripHalfWidth, out.x * kTxStripHalfWidth};
    const TxVec from = TxLerp(inner, outer, kTxStripFrom), to = TxLerp(inner, outer, kTxStripTo);
    offset = TxRound({out.x * kTxStripChipShift, out.y * kTxStripChipShift});
    return {TxRound({from.x - side.x, from.y - side.y}), TxRound({to.x - side.x, to.y - side.y}),
            TxRound({to.x + side.x, to.y + side.y}), TxRound({from.x + side.x, from.y + side.y})};
}

// ---- the racetrack spots given in full ------------------------------------------------------------

struct TxRectSpot {
    int x, y, w, h, dx, dy;
};
const TxRectSpot kTxTopNumbers[9] = {
    {317, 386, 53, 84, 0, 15}, {389, 386, 53, 84, 0, 15}, {463, 386, 53, 84, 0, 15},
    {536, 386, 53, 84, 0, 15}, {609, 386, 53, 84, 0, 15}, {682, 386, 53, 84, 0, 15},
    {756, 386, 53, 84, 0, 15}, {829, 386, 53, 84, 0, 15}, {902, 386, 53, 84, 0, 15},
};
// L9|T1, T1|T2 .. T8|T9, T9|R1.
const TxRectSpot kTxTopStrips[10] = {
    {293, 358, 23, 97, 0, -15}, {365, 358, 27, 97, 0, -15}, {439, 358, 27, 97, 0, -15}, {512, 358, 27, 97, 0, -15},
    {585, 358, 27, 97, 0, -15}, {658, 358, 27, 97, 0, -15}, {732, 358, 27, 97, 0, -15}, {805, 358, 27, 97, 0, -15},
    {879, 358, 27, 97, 0, -15}, {951, 358, 27, 97, 0, -15},
};
const TxRectSpot kTxBottomNumbersDZ[11] = {
    {977, 798, 40, 84, 0, -17}, {906, 798, 46, 87, 0, -17}, {834, 798, 46, 84, 0, -15}, {761, 798, 46, 84, 0, -15},
    {688, 798, 46, 84, 0, -15}, {614, 798, 46, 84, 0, -15}, {541, 798, 46, 84, 0, -15}, {468, 798, 46, 84, 0, -15},
    {396, 798, 46, 84, 0, -15}, {324, 798, 46, 84, 0, -15}, {262, 798, 36, 97, 1, -13},
};
const TxRectSpot kTxBottomNumbersSZ[10] = {
    {971, 798, 46, 87, 0, -17}, {892, 798, 60, 84, 0, -15}, {811, 798, 60, 84, 0, -15}, {730, 798, 60, 84, 0, -15},
    {650, 798, 60, 84, 0, -15}, {568, 798, 60, 84, 0, -15}, {489, 798, 60, 84, 0, -15}, {408, 798, 60, 84, 0, -15},
    {328, 798, 60, 84, 0, -15}, {262, 798, 46, 84, 0, -18},
};
// B1|B2 .. B(m-1)|Bm.
const TxRectSpot kTxBottomStripsDZ[10] = {
    {954, 813, 23, 97, 0, 15}, {881, 813, 23, 97, 0, 15}, {809, 813, 23, 97, 0, 15}, {733, 813, 23, 97, 0, 15},
    {662, 813, 23, 97, 0, 15}, {588, 813, 23, 97, 0, 15}, {514, 813, 23, 97, 0, 15}, {444, 813, 23, 97, 0, 15},
    {371, 813, 23, 97, 0, 15}, {300, 820, 18, 90, 0, 15},
};
const TxRectSpot kTxBottomStripsSZ[9] = {
    {950, 813, 23, 97, 0, 15}, {869, 813, 23, 97, 0, 15}, {789, 813, 23, 97, 0, 15},
    {708, 813, 23, 97, 0, 15}, {628, 813, 23, 97, 0, 15}, {547, 813, 23, 97, 0, 15},
    {467, 813, 23, 97, 0, 15}, {386, 813, 23, 97, 0, 15}, {306, 813, 23, 97, 0, 15},
};

// The bend outlines drawn by hand (screen) with their chip offsets.
struct TxDrawn {
    std::vector<Corner> points;
    int dx, dy;
};
const TxDrawn kTxR1Number = {{{1009, 472}, {976, 466}, {976, 384}, {1028, 393}}, -2, 19};
const TxDrawn kTxL1Number = {{{222, 768}, {252, 786}, {228, 862}, {181, 837}}, 9, -13};
const TxDrawn kTxL9Number = {{{296, 464}, {266, 470}, {246, 396}, {293, 389}}, 3, 19};
const TxDrawn kTxR1R2Strip = {{{1039, 372}, {1016, 455}, {1030, 461}, {1057, 379}}, 3, -15};
const TxDrawn kTxR9B1Strip = {{{1011, 811}, {1030, 808}, {1059, 890}, {1032, 896}}, 3, 15};
const TxDrawn kTxBmL1Strip = {{{264, 815}, {243, 899}, {217, 893}, {247, 803}}, -3, 8};

// ---- the call-bet areas -----------------------------------------------------------------------

struct TxArea {
    int index;
    std::vector<Corner> points;
};
const TxArea kTxAreaButtonsSZ[] = {
    {53, {{305, 470}, {819, 470}, {819, 514}, {637, 514}, {637, 557}, {505, 557}, {505, 514}, {305, 514}}},
    {54, {{157, 634}, {160, 599}, {172, 564}, {189, 534}, {222, 499}, {257, 480}, {291, 470}, {305, 469},
          {305, 504}, {819, 504}, {819, 469}, {983, 469}, {1017, 478}, {1057, 499}, {1082, 522}, {1095, 542},
          {1062, 569}, {1031, 536}, {1009, 523}, {975, 514}, {329, 514}, {329, 634}}},
    {55, {{157, 634}, {956, 634}, {956, 569}, {1062, 569}, {1096, 542}, {1113, 576}, {1121, 607}, {1122, 647},
          {1117, 680}, {1076, 667}, {956, 667}, {956, 634}, {358, 634}, {358, 754}, {317, 754}, {317, 799},
          {272, 794}, {227, 773}, {204, 752}, {184, 727}, {170, 700}, {160, 669}}},
    {56, {{317, 754}, {667, 754}, {667, 704}, {758, 704}, {758, 754}, {983, 753}, {1024, 737}, {1070, 683},
          {1076, 667}, {1116, 681}, {1105, 711}, {1081, 746}, {1047, 775}, {1016, 791}, {979, 799}, {317, 799}}},
};
const TxArea kTxAreaButtonsDZ[] = {
    {54, {{215, 505}, {244, 485}, {270, 474}, {300, 469}, {965, 468}, {999, 472}, {1034, 485}, {1060, 503},
          {1036, 538}, {1009, 523}, {967, 513}, {303, 514}, {276, 520}, {241, 540}}},
    {55, {{214, 506}, {240, 541}, {326, 633}, {956, 633}, {1037, 540}, {1060, 504}, {1092, 536}, {1108, 564},
          {1120, 607}, {1120, 662}, {1107, 706}, {1080, 748}, {1062, 764}, {1036, 728}, {956, 633}, {326, 633},
          {240, 727}, {216, 762}, {186, 731}, {166, 691}, {156, 644}, {159, 599}, {176, 553}, {198, 520}}},
    {56, {{242, 727}, {566, 703}, {717, 703}, {1036, 728}, {1061, 765}, {1026, 785}, {981, 799}, {279, 799},
          {263, 790}, {236, 778}, {216, 763}}},
};

// The areas' touch outlines: the row-10 cell, the area's button.
struct TxAreaSpot {
    int cellX, button;
    std::vector<Corner> points;
};
const TxAreaSpot kTxAreaSpotsSZ[] = {
    {23, 53, {{310, 472}, {310, 504}, {505, 557}, {634, 557}, {815, 501}, {815, 472}}},
    {12, 54, {{231, 504}, {171, 579}, {164, 627}, {264, 627}, {339, 577}, {327, 515}, {250, 490}}},
    {16, 54, {{829, 474}, {1046, 499}, {1053, 555}, {828, 505}}},
    {25, 55, {{1095, 545}, {1035, 584}, {953, 584}, {953, 649}, {1042, 649}, {1112, 673}}},
    {21, 55, {{163, 639}, {187, 722}, {262, 784}, {312, 793}, {312, 749}, {342, 729}, {355, 676}, {230, 660}}},
    {14, 56, {{324, 793}, {374, 743}, {668, 702}, {760, 702}, {985, 752}, {1065, 676}, {1104, 689}, {983, 793}}},
};
const TxAreaSpot kTxAreaSpotsDZ[] = {
    {12, 54, {{216, 505}, {307, 469}, {970, 470}, {1055, 498}, {1030, 535}, {960, 514}, {720, 570}, {576, 570},
              {322, 514}, {242, 536}}},
    {21, 55, {{216, 510}, {236, 544}, {310, 628}, {310, 643}, {240, 723}, {185, 722}, {161, 660}, {161, 608},
              {183, 546}}},
    {25, 55, {{1062, 510}, {1040, 538}, {967, 624}, {967, 638}, {1038, 723}, {1062, 760}, {1110, 692},
              {1120, 620}, {1090, 538}}},
    {14, 56, {{242, 732}, {572, 704}, {710, 704}, {1033, 732}, {1055, 765}, {977, 797}, {306, 797}, {219, 762}}},
};

// The single-zero racetrack captions of the hexagons: the caption panel's top left (screen).
struct TxCaption {
    int number, x, y;
};
const TxCaption kTxCaptionsSZ[] = {
    {21, 952, 461},  {2, 987, 488},  {25, 1021, 519}, {17, 1044, 553}, {34, 1057, 600}, {6, 1053, 646},
    {27, 1042, 688}, {13, 1015, 726}, {36, 988, 756}, {11, 947, 785},  {28, 252, 457},  {7, 228, 484},
    {29, 195, 511},  {18, 170, 550}, {22, 156, 597},  {9, 157, 646},   {31, 170, 691},  {14, 189, 725},
    {20, 226, 762},  {1, 257, 790},
};

// ---- building -------------------------------------------------------------------------------------

BoardSpot TxRect(int x, int y, const TxRectSpot& r, std::vector<int> links)
{
    BoardSpot s = RectSpot(x, y, r.x, r.y - kTxBoardY, r.w, r.h, std::move(links));
    s.chip = ChipPlace::Shifted;
    s.dx = r.dx;
    s.dy = r.dy;
    return s;
}

BoardSpot TxOutline(int x, int y, const std::vector<Corner>& screenPoints, int dx, int dy, std::vector<int> links)
{
    BoardSpot s = RectSpot(x, y, 0, 0, 0, 0, std::move(links));
    s.corners = TxBoard(screenPoints);
    s.chip = ChipPlace::Shifted;
    s.dx = dx;
    s.dy = dy;
    return s;
}

void AddTxTable(LayoutBoard& b, bool doubleZero)
{
    constexpr int t = kTxBoardY;
    // The origin mark takes the board's corner as board coordinates.
    b.fields.push_back({51, 0, kTxBoardY, 0, 0});
    if (doubleZero) {
        b.fields.push_back({kTxDoubleZero, 10, 367 - t, 90, 177});
        b.fields.push_back({0, 10, 546 - t, 90, 177});
    } else {
        b.fields.push_back({0, 10, 367 - t, 90, 357});
    }
    b.fields.push_back({52, 0, 0, 0, 0});
    for (int n = 1; n <= 36; ++n)
        b.fields.push_back({n, 100 + 90 * ((n - 1) / 3), 605 - 119 * ((n - 1) % 3) - t, 90, 119});
    static const BoardField kTxOutside[] = {
        {38, 100, 723, 360, 94},  {39, 460, 723, 360, 94},  {40, 820, 723, 360, 94},  {41, 1180, 367, 90, 119},
        {42, 1180, 486, 90, 119}, {43, 1180, 605, 90, 119}, {44, 100, 817, 180, 94},  {48, 280, 817, 180, 94},
        {47, 460, 817, 180, 94},  {46, 640, 817, 180, 94},  {45, 820, 817, 180, 94},  {49, 1000, 817, 180, 94},
    };
    for (BoardField f : kTxOutside) {
        f.top -= t;
        b.fields.push_back(f);
    }

    // The grid: 42 x 52 squares, 45 apart across and 59 down from screen row 341 (the top edge row
    // at 352, 4 pixels over the first row of numbers).
    for (int x = 1; x <= 24; ++x)
        for (int y = 0; y <= 6; ++y)
            b.spots.push_back(RectSpot(x, y, 77 + 45 * (x - 1), (y == 0 ? 352 : 341 + 59 * y) - t, 42, 52,
                                       x == 1 ? ColumnOneLinks(y, doubleZero) : NumberAreaLinks(x, y)));
    auto placed = [](BoardSpot s, int dx, int dy) {
        s.chip = ChipPlace::FromCorner;
        s.dx = dx;
        s.dy = dy;
        return s;
    };
    if (doubleZero) {
        b.spots.push_back(placed(RectSpot(0, 1, 13, 369 - t, 64, 141, {kTxDoubleZero}), 38, 85));
        b.spots.push_back(RectSpot(0, 3, 13, 510 - t, 64, 70, {kTxDoubleZero, 0}));
        b.spots.push_back(placed(RectSpot(0, 5, 13, 580 - t, 64, 140, {0}), 38, 55));
    } else {
        b.spots.push_back(placed(RectSpot(0, 3, 13, 379 - t, 64, 330, {0}), 37, 163));
    }
    AddOutsideCells(b, {
                           {5, 8, 107, 745 - t, 346, 63, 38, true, 143, 45},
                           {13, 8, 467, 745 - t, 346, 63, 39, true, 174, 45},
                           {21, 8, 827, 745 - t, 346, 63, 40, true, 204, 45},
                           {3, 7, 105, 824 - t, 169, 82, 44, true, 65, 55},
                           {19, 7, 286, 825 - t, 169, 82, 48, true, 65, 55},
                           {15, 7, 465, 825 - t, 169, 82, 47, true, 65, 55},
                           {11, 7, 646, 825 - t, 169, 82, 46, true, 104, 55},
                           {7, 7, 826, 825 - t, 169, 82, 45, true, 104, 55},
                           {23, 7, 1005, 825 - t, 169, 82, 49, true, 104, 55},
                           {25, 1, 1184, 370 - t, 82, 110, 41, false, 0, 0},
                           {25, 3, 1184, 490 - t, 82, 110, 42, false, 0, 0},
                           {25, 5, 1184, 608 - t, 82, 110, 43, false, 0, 0},
                       });
}

void AddTxTrackButtons(LayoutBoard& b, bool doubleZero, const std::vector<TxPlace>& places,
                       const std::vector<int>& wheel)
{
    TrackField origin;
    origin.index = 51;
    origin.top = kTxBoardY;
    b.trackFields.push_back(origin);
    TrackField empty;
    empty.index = 52;
    b.trackFields.push_back(empty);
    for (size_t k = 0; k < places.size(); ++k) {
        const TxPlace& p = places[k];
        TrackField f;
        f.index = wheel[k];
        if (p.hexagon.empty()) {
            f.left = p.x;
            f.top = p.y - kTxBoardY;
            f.w = p.w;
            f.h = p.h;
        } else {
            f.corners = TxBoard(p.hexagon);
        }
        // With a single zero the captions leave the base's place (27 pixels under the box's
        // centre): the rectangles' to their middle, the hexagons' to points of their own.
        if (!doubleZero) {
            if (p.hexagon.empty())
                f.captionDy = -27;
            for (const TxCaption& c : kTxCaptionsSZ)
                if (c.number == f.index) {
                    f.captionPlaced = true;
                    f.captionX = c.x;
                    f.captionY = c.y - kTxBoardY;
                }
        }
        b.trackFields.push_back(std::move(f));
    }
    auto areas = [&](const auto& rows) {
        for (const TxArea& a : rows) {
            TrackField f;
            f.index = a.index;
            f.corners = TxBoard(a.points);
            b.trackFields.push_back(std::move(f));
        }
    };
    if (doubleZero)
        areas(kTxAreaButtonsDZ);
    else
        areas(kTxAreaButtonsSZ);
}

void AddTxTrackSpots(LayoutBoard& b, bool doubleZero, const std::vector<TxPlace>& places,
                     const std::vector<int>& wheel)
{
    const int n = static_cast<int>(wheel.size());
    const int leftStart = TxLeftStart(doubleZero);
    // Number spots, place by place.
    for (int k = 0; k < n; ++k) {
        int x = 0, y = 0;
        TxNumberCell(wheel[k], doubleZero, x, y);
        const std::vector<int> links{wheel[k]};
        if (k < kTxRightStart || k >= leftStart + 9) {
            const int top = k < kTxRightStart ? k + 4 : k - leftStart - 9;   // T1..T9 as 0..8
            b.trackSpots.push_back(TxRect(x, y, kTxTopNumbers[top], links));
        } else if (k >= kTxBottomStart && k < leftStart) {
            const TxRectSpot& r = doubleZero ? kTxBottomNumbersDZ[k - kTxBottomStart] : kTxBottomNumbersSZ[k - kTxBottomStart];
            b.trackSpots.push_back(TxRect(x, y, r, links));
        } else {
            const TxDrawn* drawn = k == kTxRightStart ? &kTxR1Number
                                   : k == leftStart    ? &kTxL1Number
                                   : k == leftStart + 8 ? &kTxL9Number
                                                        : nullptr;
            if (drawn != nullptr) {
                b.trackSpots.push_back(TxOutline(x, y, drawn->points, drawn->dx, drawn->dy, links));
            } else {
                Corner offset;
                const std::vector<Corner> quad = FittedNumber(places[k].hexagon, offset);
                b.trackSpots.push_back(TxOutline(x, y, quad, offset.x, offset.y, links));
            }
        }
    }
    // Strip k between pockets k and k + 1, on the border of their places.
    for (int k = 0; k < n; ++k) {
        const int next = (k + 1) % n;
        const int x = k % 26, y = 9 + k / 26;
        const std::vector<int> links{wheel[k], wheel[next]};
        if (k < kTxRightStart || k >= leftStart + 8) {
            // T5|T6 .. T9|R1 and L9|T1 .. T4|T5: the top straight's strips, L9|T1 first.
            const int strip = k < kTxRightStart ? k + 5 : k - (leftStart + 8);
            b.trackSpots.push_back(TxRect(x, y, kTxTopStrips[strip], links));
        } else if (k >= kTxBottomStart && k < leftStart - 1) {
            const int strip = k - kTxBottomStart;
            b.trackSpots.push_back(TxRect(x, y, doubleZero ? kTxBottomStripsDZ[strip] : kTxBottomStripsSZ[strip], links));
        } else {
            const TxDrawn* drawn = k == kTxRightStart       ? &kTxR1R2Strip
                                   : k == kTxBottomStart - 1 ? &kTxR9B1Strip
                                   : k == leftStart - 1      ? &kTxBmL1Strip
                                                             : nullptr;
            if (drawn != nullptr) {
                b.trackSpots.push_back(TxOutline(x, y, drawn->points, drawn->dx, drawn->dy, links));
            } else {
                // The edge the place shares with the next one: its points 0 (inner) and 5 (outer).
                const std::vector<Corner>& h = places[k].hexagon;
                Corner offset;
                const std::vector<Corner> quad = FittedStrip(h[0], h[5], offset);
                b.trackSpots.push_back(TxOutline(x, y, quad, offset.x, offset.y, links));
            }
        }
    }
    // The areas never take the cursor; a touch places the area's group through the play board.
    auto areas = [&](const auto& rows) {
        for (const TxAreaSpot& a : rows) {
            BoardSpot s = RectSpot(a.cellX, 10, 0, 0, 0, 0, {a.button});
            s.corners = TxBoard(a.points);
            s.enabled = false;
            b.trackSpots.push_back(std::move(s));
        }
    };
    if (doubleZero)
        areas(kTxAreaSpotsDZ);
    else
        areas(kTxAreaSpotsSZ);
}

} // namespace

LayoutBoard MakeBoardTREVIX(bool doubleZero)
{
    LayoutBoard b;
    b.boardX = 0;
    b.boardY = kTxBoardY;
    b.boardW = 1280;
    b.boardH = 569;
    b.chipW = b.chipH = 45;
    b.chipTextColour = 0x000000;
    AddTxTable(b, doubleZero);
    const std::vector<TxPlace> places = TxPlaces(doubleZero);
    const std::vector<int> wheel = TxWheel(doubleZero);
    AddTxTrackButtons(b, doubleZero, places, wheel);
    AddTxTrackSpots(b, doubleZero, places, wheel);
    return b;
}

} // namespace layouts
