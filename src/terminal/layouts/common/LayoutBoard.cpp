/*
 * Looks up entries in a layout's board tables and supplies the rules for which buttons a bet cell
 * lights and what a button is called. The lookups scan linearly and return pointers into the
 * board's own vectors, so those pointers last only until the vector changes or the board goes
 * away. Number cells get their links by arithmetic on the grid position, column 1 from fixed
 * lists, and outside bets by testing 1 to 36.
 */
#include "layouts/common/LayoutBoard.h"

#include <utility>

namespace layouts {

namespace {

// False for 0 and 37 too, so "not red" means black only for 1 to 36, the range OutsideLinks tests.
bool IsRedOnBoard(int n)
{
    static const int kRed[] = {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};
    for (int r : kRed)
        if (r == n)
            return true;
    return false;
}

template <class Field>
const Field* FieldIn(const std::vector<Field>& fields, int index)
{
    for (const Field& f : fields)
        if (f.index == index)
            return &f;
    return nullptr;
}

const BoardSpot* SpotIn(const std::vector<BoardSpot>& spots, int x, int y)
{
    for (const BoardSpot& s : spots)
        if (s.x == x && s.y == y)
            return &s;
    return nullptr;
}

} // namespace

const BoardField* LayoutBoard::Field(int index) const { return FieldIn(fields, index); }
const BoardSpot* LayoutBoard::Spot(int x, int y) const { return SpotIn(spots, x, y); }
const TrackField* LayoutBoard::Track(int index) const { return FieldIn(trackFields, index); }
const BoardSpot* LayoutBoard::TrackSpot(int x, int y) const { return SpotIn(trackSpots, x, y); }

// Spots are held relative to the board's corner, so the corner is added back. On false both
// outputs stay unwritten; on success both pointers are written unchecked.
bool LayoutBoard::CellCentre(int x, int y, int* screenX, int* screenY) const
{
    const BoardSpot* s = Spot(x, y);
    if (s == nullptr)
        return false;
    *screenX = boardX + s->left + s->w / 2;
    *screenY = boardY + s->top + s->h / 2;
    return true;
}

bool MakeLayoutBoard(int layoutVariant, bool doubleZero, LayoutBoard& board)
{
    switch (layoutVariant) {
    case 1: board = MakeBoardTREVIX(doubleZero); return true;
    case 5: board = MakeBoardOSKEL(doubleZero); return true;
    case 6: board = MakeBoardMARLET(doubleZero); return true;
    case 2: board = MakeBoardPALVIN(doubleZero); return true;
    case 3: board = MakeBoardPALVIN2(doubleZero); return true;
    case 4: board = MakeBoardSIVRO(doubleZero); return true;
    case 7:
    case 9: board = MakeBoardKORVA(doubleZero); return true;
    default: return false;
    }
}

std::vector<int> NumberAreaLinks(int x, int y)
{
    if (x < 2 || x > 24 || y < 0 || y > 6)
        return {};
    if (x % 2 == 0) {
        // Even columns lie on a street of three: x = 4 gives 4, 5, 6 and x = 24 gives 34, 35, 36.
        // The highest number is in row 1, the lowest in row 5, rows 2 and 4 are the splits between
        // them, and rows 0 and 6 take the whole street.
        const int a = 3 * ((x - 2) / 2) + 1, b = a + 1, c = a + 2;
        switch (y) {
        case 0:
        case 6: return {a, b, c};
        case 1: return {c};
        case 2: return {b, c};
        case 3: return {b};
        case 4: return {a, b};
        default: return {a};
        }
    }
    // Odd columns lie between two streets, a to c on the left and d to f on the right. For x = 5,
    // y = 2 this gives a = 4 and the corner 5, 6, 8, 9; the last odd column, 23, ends at 36.
    const int a = 3 * ((x - 3) / 2) + 1, b = a + 1, c = a + 2, d = a + 3, e = a + 4, f = a + 5;
    switch (y) {
    case 0:
    case 6: return {a, b, c, d, e, f};
    case 1: return {c, f};
    case 2: return {b, c, e, f};
    case 3: return {b, e};
    case 4: return {a, b, d, e};
    default: return {a, d};
    }
}

std::vector<int> ColumnOneLinks(int y, bool doubleZero)
{
    // Indexed by y, so each list needs exactly seven rows. With two zeros, 37 borders the upper
    // rows and 0 the lower, and row 3 touches both.
    static const std::vector<int> kSingle[7] = {{0, 1, 2, 3}, {0, 3}, {0, 2, 3}, {0, 2}, {0, 1, 2}, {0, 1}, {0, 1, 2, 3}};
    static const std::vector<int> kDouble[7] = {{0, 37, 1, 2, 3}, {37, 3}, {37, 2, 3}, {0, 37, 2},
                                                {0, 1, 2},        {0, 1},  {0, 37, 1, 2, 3}};
    if (y < 0 || y > 6)
        return {};
    return doubleZero ? kDouble[y] : kSingle[y];
}

std::vector<int> OutsideLinks(int index)
{
    // The field's own button comes first, then its numbers ascending: 42 gives 42, 2, 5, and so on
    // to 35. An unknown index leaves through the default case on the first pass, which drops the
    // entry stored here.
    std::vector<int> links{index};
    for (int n = 1; n <= 36; ++n) {
        bool in = false;
        switch (index) {
        case 38: in = n <= 12; break;
        case 39: in = n >= 13 && n <= 24; break;
        case 40: in = n >= 25; break;
        case 41: in = n % 3 == 0; break;
        case 42: in = n % 3 == 2; break;
        case 43: in = n % 3 == 1; break;
        case 44: in = n <= 18; break;
        case 45: in = n % 2 == 0; break;
        case 46: in = !IsRedOnBoard(n); break;
        case 47: in = IsRedOnBoard(n); break;
        case 48: in = n % 2 == 1; break;
        case 49: in = n >= 19; break;
        default: return {};
        }
        if (in)
            links.push_back(n);
    }
    return links;
}

BoardSpot RectSpot(int x, int y, int left, int top, int w, int h, std::vector<int> links)
{
    BoardSpot s;
    s.x = x;
    s.y = y;
    s.left = left;
    s.top = top;
    s.w = w;
    s.h = h;
    s.links = std::move(links);
    return s;
}

void AddOutsideCells(LayoutBoard& board, const std::vector<OutsideCell>& cells)
{
    for (const OutsideCell& o : cells) {
        BoardSpot s = RectSpot(o.x, o.y, o.left, o.top, o.w, o.h, OutsideLinks(o.button));
        // The offsets are copied in both cases, but a chip on the centroid is placed without them.
        s.chip = o.placed ? ChipPlace::FromCorner : ChipPlace::Centroid;
        s.dx = o.dx;
        s.dy = o.dy;
        board.spots.push_back(s);
    }
}

std::string FieldName(int index)
{
    // The order must follow button indexes 38 to 49, since the index minus 38 picks the name.
    static const char* const kOutside[] = {"1st 12", "2nd 12", "3rd 12", "2to1", "2to1", "2to1",
                                           "1-18",   "EVEN",   "BLACK",  "RED",  "ODD",  "19-36"};
    if (index >= 0 && index <= 36)
        return std::to_string(index);
    if (index == 37)
        return "00";
    if (index >= 38 && index <= 49)
        return kOutside[index - 38];
    // The racetrack's sector areas.
    static const char* const kAreas[] = {"ZERO GAME", "BIG SERIES", "ORPHANS", "SMALL SERIES"};
    if (index >= 53 && index <= 56)
        return kAreas[index - 53];
    return "";
}

} // namespace layouts
