// The QUENDO board (1920 x 1080 screen, board from screen row 370, 1920 x 580). Every value below is
// in board coordinates (screen y - 370); only the win sprites stand in screen pixels.
//
// The table view: the zero strip on the left (00 above 0 with a double zero), the numbers 1 to 36
// in twelve columns of three (3 on top), the dozens above the numbers, the even chances below them
// (1-18, even, red, black, odd, 19-36: red lies left of black although its cell (15, 7) lies right
// of black's (11, 7)) and the columns at the right end. Its spots: a grid of narrow (line) and wide
// (number) strips over the numbers, the zero cells and the outside cells.
//
// The racetrack view: the numbers in wheel order clockwise around an oval, the zero in the middle of
// the left end, 12 rectangles on each straight, the ends of hexagons (six places on the right end
// with a single zero, seven with the double zero in the middle); inside the oval the dozens above
// the even chances. One plain spot per pocket on its straight-up cell, nine inside the oval; no
// splits, streets or call bets on this racetrack.
#include "layouts/common/LayoutBoard.h"
#include "layouts/quendo/QuendoBoardTables.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace layouts {

namespace {

constexpr int kQDoubleZero = 37;

// ---- the table view -----------------------------------------------------------------------------

// Left edges of the numbers' columns (not a computed pitch: the artwork's steps are 113 or 114).
constexpr int kQNumberX[12] = {281, 394, 507, 621, 734, 848, 961, 1075, 1188, 1301, 1415, 1528};
constexpr int kQNumberSize = 111;

// The spot grid's columns x 1 to 24 and rows y 0 to 6.
constexpr int kQGridLeft[24] = {261, 307, 374, 420, 487, 533, 600, 646, 713, 759, 826, 873,
                                941, 987, 1054, 1100, 1167, 1213, 1280, 1326, 1393, 1440, 1508, 1555};
constexpr int kQGridTop[7] = {105, 151, 218, 264, 331, 377, 444};

int QGridWidth(int x)
{
    const int w = x % 2 == 1 ? 40 : 61;
    return (x == 11 || x == 12 || x >= 21) ? w + 1 : w;
}

int QGridHeight(int y) { return y % 2 == 0 ? 40 : 61; }

// Number n's button: column (n - 1) / 3, row (n - 1) % 3 from the bottom.
BoardField QNumberField(int n)
{
    const int column = (n - 1) / 3, row = (n - 1) % 3;
    return BoardField{n, kQNumberX[column], 351 - 113 * row, kQNumberSize, kQNumberSize};
}

void AddQTable(LayoutBoard& b, bool doubleZero)
{
    if (doubleZero) {
        b.fields.push_back({0, 167, 295, 111, 166});
    } else {
        b.fields.push_back({0, 167, 125, 111, 336});
    }
    for (int n = 1; n <= 36; ++n)
        b.fields.push_back(QNumberField(n));
    if (doubleZero)
        b.fields.push_back({kQDoubleZero, 167, 125, 111, 166});
    const BoardField outside[] = {
        {38, 282, 11, 450, 110},   {39, 735, 11, 450, 110},   {40, 1189, 11, 450, 110},
        {41, 1642, 126, 110, 110}, {42, 1642, 239, 110, 110}, {43, 1642, 352, 110, 110},
        {44, 282, 465, 223, 110},  {45, 507, 465, 223, 110},  {46, 962, 465, 223, 110},
        {47, 735, 465, 223, 110},  {48, 1188, 465, 223, 110}, {49, 1415, 465, 223, 110},
    };
    b.fields.insert(b.fields.end(), std::begin(outside), std::end(outside));

    // The grid over the numbers and the lines between them, with the zero's column 1.
    for (int x = 1; x <= 24; ++x) {
        for (int y = 0; y <= 6; ++y) {
            std::vector<int> links = x == 1 ? ColumnOneLinks(y, doubleZero) : NumberAreaLinks(x, y);
            b.spots.push_back(RectSpot(x, y, kQGridLeft[x - 1], kQGridTop[y], QGridWidth(x), QGridHeight(y),
                                       std::move(links)));
        }
    }
    // The zero cells.
    auto zeroSpot = [&](int y, int top, int h, std::vector<int> links, bool placed, int dx, int dy) {
        BoardSpot s = RectSpot(0, y, 167, top, 84, h, std::move(links));
        if (placed) {
            s.chip = ChipPlace::FromCorner;
            s.dx = dx;
            s.dy = dy;
        }
        b.spots.push_back(s);
    };
    if (doubleZero) {
        zeroSpot(1, 125, 133, {kQDoubleZero}, true, 38, 85);
        zeroSpot(3, 261, 64, {0, kQDoubleZero}, false, 0, 0);
        zeroSpot(5, 328, 133, {0}, true, 38, 55);
    } else {
        zeroSpot(3, 125, 335, {0}, true, 52, 163);
    }
    AddOutsideCells(b, {
                           {5, 8, 282, 13, 449, 83, 38, true, 225, 41},
                           {13, 8, 735, 13, 449, 83, 39, true, 225, 41},
                           {21, 8, 1189, 13, 449, 83, 40, true, 225, 41},
                           {3, 7, 282, 493, 222, 80, 44, true, 111, 30},
                           {7, 7, 508, 493, 222, 80, 45, true, 111, 30},
                           {15, 7, 736, 493, 222, 80, 47, true, 111, 30},
                           {11, 7, 962, 493, 222, 80, 46, true, 111, 30},
                           {19, 7, 1189, 493, 222, 80, 48, true, 111, 30},
                           {23, 7, 1415, 493, 222, 80, 49, true, 111, 30},
                           {25, 1, 1643, 126, 109, 109, 41, false, 0, 0},
                           {25, 3, 1643, 239, 109, 109, 42, false, 0, 0},
                           {25, 5, 1643, 352, 109, 109, 43, false, 0, 0},
                       });
}

// ---- the racetrack's fields ---------------------------------------------------------------------

// A pocket's field: a hexagon (its corners) or a rectangle of 99 x 109 at (x, y); the caption's
// shift from where the board puts it and the win sprite's offset to the artwork.
struct QPlace {
    std::vector<Corner> corners;
    int x = 0, y = 0;
    int captionDx = 0, captionDy = 0;
    int spriteDx = 0, spriteDy = 0;
};

constexpr int kQTrackW = 99, kQTrackH = 109;

QPlace QRect(int x, int y, int captionDy, int spriteDx) { return QPlace{{}, x, y, 0, captionDy, spriteDx, 0}; }
QPlace QHex(std::vector<Corner> corners, int cdx, int cdy, int sdx, int sdy)
{
    return QPlace{std::move(corners), 0, 0, cdx, cdy, sdx, sdy};
}

const std::vector<int>& QWheel(bool doubleZero)
{
    static const std::vector<int> kSingle = {0,  32, 15, 19, 4,  21, 2, 25, 17, 34, 6,  27, 13,
                                             36, 11, 30, 8,  23, 10, 5, 24, 16, 33, 1,  20, 14,
                                             31, 9,  22, 18, 29, 7,  28, 12, 35, 3,  26};
    static const std::vector<int> kDouble = {0,  28, 9,  26, 30, 11, 7,  20, 32, 17, 5,  22, 34,
                                             15, 3,  24, 36, 13, 1,  37, 27, 10, 25, 29, 12, 8,
                                             19, 31, 18, 6,  21, 33, 16, 4,  23, 35, 14, 2};
    return doubleZero ? kDouble : kSingle;
}

// The places clockwise from the zero (place k holds the wheel's pocket k).
std::vector<QPlace> QPlaces(bool doubleZero)
{
    std::vector<QPlace> p;
    // The zero and the three places above it on the left end: the same on both wheels but for
    // place 2, a pixel or two apart.
    p.push_back(QHex({{72, 232}, {180, 256}, {177, 292}, {180, 327}, {72, 354}, {63, 292}}, -21, -2, 0, 0));
    p.push_back(QHex({{72, 230}, {91, 171}, {125, 119}, {212, 187}, {195, 220}, {181, 254}}, -11, 0, 0, 2));
    if (doubleZero)
        p.push_back(QHex({{126, 117}, {172, 72}, {222, 40}, {271, 140}, {237, 161}, {212, 186}}, -5, -10, 0, 1));
    else
        p.push_back(QHex({{128, 117}, {172, 72}, {223, 41}, {271, 140}, {237, 161}, {212, 186}}, -5, -10, -1, 1));
    p.push_back(QHex({{225, 39}, {286, 17}, {344, 11}, {344, 123}, {308, 127}, {272, 140}}, 5, -18, doubleZero ? -1 : 0,
                     -1));
    if (doubleZero) {
        const int topX[12] = {347, 450, 552, 654, 757, 859, 961, 1063, 1165, 1268, 1370, 1473};
        const int topDx[12] = {-2, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1};
        for (int i = 0; i < 12; ++i)
            p.push_back(QRect(topX[i], 13, -16, topDx[i]));
        p.push_back(QHex({{1574, 123}, {1574, 11}, {1639, 19}, {1696, 40}, {1646, 140}, {1615, 129}}, -8, -16, -3, -1));
        p.push_back(QHex({{1650, 140}, {1698, 42}, {1751, 75}, {1792, 117}, {1705, 186}, {1681, 162}}, 4, -9, -2, 0));
        p.push_back(QHex({{1707, 188}, {1793, 120}, {1826, 170}, {1846, 229}, {1737, 254}, {1727, 225}}, 12, 1, -2, 1));
        p.push_back(QHex({{1738, 256}, {1847, 232}, {1854, 292}, {1847, 354}, {1738, 329}, {1742, 292}}, 18, -2, 0, 0));
        p.push_back(QHex({{1706, 397}, {1726, 364}, {1738, 331}, {1846, 356}, {1827, 412}, {1792, 466}}, 14, -3, 0, 0));
        p.push_back(QHex({{1648, 445}, {1678, 425}, {1705, 399}, {1790, 467}, {1749, 510}, {1695, 544}}, 5, 8, -1, 1));
        p.push_back(QHex({{1574, 462}, {1610, 457}, {1645, 446}, {1694, 545}, {1638, 566}, {1574, 574}}, -7, 15, -1, 1));
        const int bottomX[12] = {1473, 1370, 1268, 1165, 1064, 961, 860, 757, 655, 552, 450, 347};
        const int bottomDx[12] = {-1, -1, -1, -1, -1, -1, -2, -2, -2, -1, -1, -1};
        for (int i = 0; i < 12; ++i)
            p.push_back(QRect(bottomX[i], 464, 14, bottomDx[i]));
    } else {
        const int topX[12] = {348, 450, 552, 655, 756, 859, 961, 1063, 1166, 1268, 1370, 1473};
        const int topDx[12] = {-2, -1, -1, -2, 0, 0, -1, 0, -2, -1, -1, -1};
        for (int i = 0; i < 12; ++i)
            p.push_back(QRect(topX[i], 13, -16, topDx[i]));
        p.push_back(QHex({{1575, 11}, {1651, 22}, {1709, 47}, {1654, 142}, {1623, 129}, {1575, 123}}, -6, -19, 0, 1));
        p.push_back(QHex({{1654, 145}, {1712, 47}, {1770, 90}, {1815, 148}, {1717, 202}, {1691, 170}}, 8, -8, 1, 0));
        p.push_back(QHex({{1719, 205}, {1816, 150}, {1847, 220}, {1854, 287}, {1742, 287}, {1737, 249}}, 20, 6, 0, 2));
        p.push_back(QHex({{1742, 291}, {1855, 291}, {1846, 364}, {1818, 429}, {1722, 373}, {1737, 333}}, 20, -9, 0, -2));
        p.push_back(QHex({{1660, 439}, {1695, 410}, {1722, 376}, {1816, 432}, {1773, 489}, {1715, 533}}, 8, 5, 0, -3));
        p.push_back(QHex({{1575, 462}, {1618, 455}, {1658, 439}, {1713, 534}, {1649, 564}, {1575, 573}}, -5, 16, -2, 1));
        const int bottomX[12] = {1473, 1370, 1268, 1166, 1064, 962, 860, 757, 655, 552, 450, 348};
        const int bottomDx[12] = {-1, -1, -1, -2, -1, -2, -1, -2, -2, -1, -1, -2};
        for (int i = 0; i < 12; ++i)
            p.push_back(QRect(bottomX[i], 464, 14, bottomDx[i]));
    }
    // The three places below the zero on the left end, the same outlines on both wheels.
    p.push_back(QHex({{223, 545}, {272, 446}, {309, 457}, {345, 462}, {345, 574}, {286, 568}}, 5, 15, doubleZero ? 0 : 1,
                     1));
    p.push_back(QHex({{125, 467}, {213, 399}, {241, 424}, {269, 444}, {221, 543}, {171, 514}}, -6, 7, 2, 1));
    p.push_back(QHex({{72, 356}, {180, 331}, {194, 369}, {211, 397}, {124, 465}, {93, 417}}, -12, -2, 0, 1));
    return p;
}

// ---- the racetrack's spots ----------------------------------------------------------------------

// The straight-up cell of a number (00 is 37).
void QNumberCell(int number, bool doubleZero, int& x, int& y)
{
    if (number == 0) {
        x = 0;
        y = doubleZero ? 5 : 3;
    } else if (number == kQDoubleZero) {
        x = 0;
        y = 1;
    } else {
        x = 2 + 2 * ((number - 1) / 3);
        y = 5 - 2 * ((number - 1) % 3);
    }
}

// A quadrilateral of the ring's ends and its chip's shift from the centroid.
struct QQuad {
    Corner c[4];
    int dx, dy;
};

// The left end, bottom to top (positions 1 to 7), the same on both wheels.
const QQuad kQLeftEnd[7] = {
    {{{252, 555}, {288, 454}, {320, 461}, {320, 573}}, -3, 9},
    {{{146, 487}, {226, 410}, {254, 434}, {199, 530}}, -9, 10},
    {{{80, 378}, {186, 342}, {204, 383}, {111, 445}}, -13, 8},
    {{{68, 258}, {178, 273}, {178, 311}, {68, 327}}, -15, 0},
    {{{112, 135}, {202, 201}, {182, 239}, {80, 202}}, -9, -3},
    {{{143, 98}, {207, 45}, {256, 149}, {224, 175}}, -8, -6},
    {{{245, 33}, {318, 15}, {327, 123}, {287, 133}}, -2, -11},
};

// The right end, top to bottom.
const QQuad kQRightEndDouble[7] = {
    {{{1593, 125}, {1593, 13}, {1677, 32}, {1630, 133}}, 3, -8},
    {{{1661, 147}, {1717, 52}, {1775, 99}, {1693, 173}}, 10, -7},
    {{{1716, 204}, {1806, 138}, {1838, 203}, {1732, 237}}, 9, -3},
    {{{1740, 273}, {1851, 260}, {1851, 325}, {1740, 310}}, 13, 0},
    {{{1732, 345}, {1839, 381}, {1807, 444}, {1718, 378}}, 10, 6},
    {{{1692, 411}, {1772, 488}, {1719, 531}, {1664, 434}}, 8, 10},
    {{{1629, 451}, {1668, 555}, {1594, 571}, {1593, 460}}, 4, 11},
};
const QQuad kQRightEndSingle[6] = {
    {{{1592, 123}, {1592, 12}, {1684, 33}, {1641, 134}}, 6, -11},
    {{{1740, 65}, {1676, 157}, {1705, 185}, {1795, 116}}, 9, -7},
    {{{1828, 174}, {1729, 223}, {1742, 267}, {1854, 263}}, 12, -4},
    {{{1730, 358}, {1743, 302}, {1853, 315}, {1828, 412}}, 14, 3},
    {{{1674, 427}, {1712, 389}, {1805, 450}, {1733, 523}}, 12, 9},
    {{{1595, 459}, {1642, 446}, {1692, 546}, {1597, 571}}, 6, 12},
};

constexpr int kQStraightX[12] = {366, 468, 570, 673, 775, 877, 979, 1081, 1184, 1286, 1388, 1491};

BoardSpot QRingSpot(int number, bool doubleZero)
{
    BoardSpot s;
    QNumberCell(number, doubleZero, s.x, s.y);
    s.links = {number};
    s.chip = ChipPlace::Shifted;
    return s;
}

void AddQRing(LayoutBoard& b, bool doubleZero)
{
    const std::vector<int>& wheel = QWheel(doubleZero);
    const int n = static_cast<int>(wheel.size());
    const int rightCount = doubleZero ? 7 : 6;
    const int rightStart = 16, bottomStart = rightStart + rightCount, leftStart = bottomStart + 12;
    // Left end, bottom to top: the three places before the zero, the zero, the three after it.
    for (int k = 0; k < 7; ++k) {
        const int place = (leftStart + k) % n;
        BoardSpot s = QRingSpot(wheel[static_cast<size_t>(place)], doubleZero);
        const QQuad& q = kQLeftEnd[k];
        s.corners.assign(std::begin(q.c), std::end(q.c));
        s.dx = q.dx;
        s.dy = q.dy;
        b.trackSpots.push_back(s);
    }
    for (int k = 0; k < 12; ++k) {
        BoardSpot s = QRingSpot(wheel[static_cast<size_t>(4 + k)], doubleZero);
        s.left = kQStraightX[k];
        s.top = 13;
        s.w = 65;
        s.h = 109;
        s.dx = 0;
        s.dy = -15;
        b.trackSpots.push_back(s);
    }
    for (int k = 0; k < rightCount; ++k) {
        BoardSpot s = QRingSpot(wheel[static_cast<size_t>(rightStart + k)], doubleZero);
        const QQuad& q = doubleZero ? kQRightEndDouble[k] : kQRightEndSingle[k];
        s.corners.assign(std::begin(q.c), std::end(q.c));
        s.dx = q.dx;
        s.dy = q.dy;
        b.trackSpots.push_back(s);
    }
    // Bottom straight, right to left.
    for (int k = 0; k < 12; ++k) {
        BoardSpot s = QRingSpot(wheel[static_cast<size_t>(bottomStart + k)], doubleZero);
        s.left = kQStraightX[11 - k];
        s.top = 464;
        s.w = 65;
        s.h = 109;
        s.dx = k == 11 ? -1 : 0;   // the leftmost rectangle's chip a pixel to the left
        s.dy = 15;
        b.trackSpots.push_back(s);
    }
}

void AddQTrack(LayoutBoard& b, bool doubleZero)
{
    const std::vector<int>& wheel = QWheel(doubleZero);
    const std::vector<QPlace> places = QPlaces(doubleZero);
    for (size_t k = 0; k < places.size(); ++k) {
        const QPlace& p = places[k];
        TrackField f;
        f.index = wheel[k];
        if (p.corners.empty()) {
            f.left = p.x;
            f.top = p.y;
            f.w = kQTrackW;
            f.h = kQTrackH;
        } else {
            f.corners = p.corners;
            int minX = p.corners[0].x, maxX = minX, minY = p.corners[0].y, maxY = minY;
            for (const Corner& c : p.corners) {
                minX = std::min(minX, c.x);
                maxX = std::max(maxX, c.x);
                minY = std::min(minY, c.y);
                maxY = std::max(maxY, c.y);
            }
            f.left = minX;
            f.top = minY;
            f.w = maxX - minX;
            f.h = maxY - minY;
        }
        f.captionDx = p.captionDx;
        f.captionDy = p.captionDy;
        b.trackFields.push_back(f);
    }
    // Inside the oval, the same on both wheels.
    struct Inside {
        int index, x, y, w, h;
    };
    const Inside inside[] = {
        {38, 623, 180, 223, 111}, {39, 847, 180, 223, 111}, {40, 1072, 180, 223, 111},
        {44, 623, 292, 111, 111}, {45, 735, 292, 111, 111}, {47, 847, 292, 111, 111},
        {46, 959, 292, 111, 111}, {48, 1071, 292, 111, 111}, {49, 1183, 292, 111, 111},
    };
    for (const Inside& i : inside) {
        TrackField f;
        f.index = i.index;
        f.left = i.x;
        f.top = i.y;
        f.w = i.w;
        f.h = i.h;
        b.trackFields.push_back(f);
    }
    std::sort(b.trackFields.begin(), b.trackFields.end(),
              [](const TrackField& a, const TrackField& c) { return a.index < c.index; });

    AddQRing(b, doubleZero);
    struct InsideSpot {
        int x, y, left, top, w, h, button, dx, dy;
    };
    const InsideSpot spots[] = {
        {5, 8, 625, 181, 221, 109, 38, 111, 55},  {13, 8, 849, 181, 221, 109, 39, 111, 55},
        {21, 8, 1074, 181, 221, 109, 40, 111, 55}, {3, 7, 625, 293, 109, 109, 44, 55, 55},
        {7, 7, 737, 293, 109, 109, 45, 55, 55},    {15, 7, 849, 293, 109, 109, 47, 55, 55},
        {11, 7, 961, 293, 109, 109, 46, 55, 55},   {19, 7, 1073, 293, 109, 109, 48, 55, 55},
        {23, 7, 1185, 293, 109, 109, 49, 55, 55},
    };
    for (const InsideSpot& i : spots) {
        BoardSpot s = RectSpot(i.x, i.y, i.left, i.top, i.w, i.h, OutsideLinks(i.button));
        s.chip = ChipPlace::FromCorner;
        s.dx = i.dx;
        s.dy = i.dy;
        b.trackSpots.push_back(s);
    }
}

} // namespace

LayoutBoard MakeBoardQUENDO(bool doubleZero)
{
    LayoutBoard b;
    b.boardX = kQuendoBoardX;
    b.boardY = kQuendoBoardY;
    b.boardW = 1920;
    b.boardH = 580;
    b.chipW = 50;
    b.chipH = 50;
    b.chipTextColour = 0x000000;   // black values on the chips
    AddQTable(b, doubleZero);
    AddQTrack(b, doubleZero);
    return b;
}

std::vector<QuendoWinSprite> QuendoBoardWinSprites(bool doubleZero)
{
    std::vector<QuendoWinSprite> sprites;
    const std::string prefix = "TBoardButton::mpWinAnimation";
    if (doubleZero) {
        sprites.push_back({kQDoubleZero, "NumbersWin/00/37", prefix + "00", 167, 495, 111, 166});
        sprites.push_back({0, "NumbersWin/00/0", prefix + "0", 167, 665, 111, 166});
    } else {
        sprites.push_back({0, "NumbersWin/0/0", prefix + "0", 167, 495, 111, 336});
    }
    for (int n = 1; n <= 36; ++n) {
        const BoardField f = QNumberField(n);
        // A pixel wider and higher than the button, as the artwork's frames are.
        sprites.push_back({n, "NumbersWin/0/" + std::to_string(n), prefix + std::to_string(n), f.left + kQuendoBoardX,
                           f.top + kQuendoBoardY, kQNumberSize + 1, kQNumberSize + 1});
    }
    return sprites;
}

std::vector<QuendoWinSprite> QuendoTrackWinSprites(bool doubleZero)
{
    std::vector<QuendoWinSprite> sprites;
    const std::vector<int>& wheel = QWheel(doubleZero);
    const std::vector<QPlace> places = QPlaces(doubleZero);
    const LayoutBoard tables = MakeBoardQUENDO(doubleZero);
    const std::string folder = doubleZero ? "NumbersWin/00/t" : "NumbersWin/0/t";
    for (size_t k = 0; k < places.size(); ++k) {
        const int number = wheel[k];
        const TrackField* f = tables.Track(number);
        if (f == nullptr)
            continue;
        const std::string name = number == kQDoubleZero ? "00" : std::to_string(number);
        sprites.push_back({number, folder + std::to_string(number), "TBoardButton::mpWinAnimationT" + name,
                           f->left + kQuendoBoardX + places[k].spriteDx, f->top + kQuendoBoardY + places[k].spriteDy,
                           f->w, f->h});
    }
    std::sort(sprites.begin(), sprites.end(),
              [](const QuendoWinSprite& a, const QuendoWinSprite& b) { return a.index < b.index; });
    return sprites;
}

std::array<std::string, 4> QuendoParityImages(bool track, bool even)
{
    const std::string base = std::string("BoardButtons/") + (track ? "Track_" : "Screen_") + (even ? "par" : "impar");
    return {base + "_normal.png", base + "_hover.png", base + "_win.png", base + "_disable.png"};
}

} // namespace layouts
