/*
 * Answers which pixels lie inside a closed outline, either for one point or as runs along a row,
 * and derives the outline's centre and bounding box. The edge loops read point i and point i + 1,
 * so they depend on the closing point that FromPoints appends. Contains and RowSpans use the same
 * edge rule in two forms and must be changed together, or touches and cut pictures would disagree.
 * An outline without points contains nothing and measures zero.
 */
#include "screen/board/BoardPolygon.h"

#include <algorithm>

namespace board {

namespace {

// Positive when p lies left of the line from a to b (y up).
int64_t Side(const Point& a, const Point& b, int32_t px, int32_t py)
{
    return static_cast<int64_t>(b.x - a.x) * (py - a.y) - static_cast<int64_t>(px - a.x) * (b.y - a.y);
}

} // namespace

Polygon Polygon::Rectangle(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const Point corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    return FromPoints(corners, 4);
}

Polygon Polygon::FromPoints(const Point* points, int count)
{
    Polygon p;
    // The empty outline has no closing point either; Count answers 0 for it, so the edge loops do
    // not run.
    if (points == nullptr || count <= 0)
        return p;
    p.mPoints.assign(points, points + count);
    p.mPoints.push_back(points[0]);
    return p;
}

bool Polygon::Contains(int32_t px, int32_t py) const
{
    int winding = 0;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const Point& a = mPoints[i];
        const Point& b = mPoints[i + 1];
        // An edge counts for rows from its lower y up to, but not including, its higher y, so a
        // corner shared by two edges is not counted twice. For the rectangle 0,0,10,10 the edge at
        // x = 10 adds 1 for px < 10 and the edge at x = 0 takes 1 away for px < 0, which leaves px
        // 0 to 9 inside.
        if (a.y <= py) {
            if (b.y > py && Side(a, b, px, py) > 0)
                ++winding;
        } else if (b.y <= py && Side(a, b, px, py) < 0) {
            --winding;
        }
    }
    return winding != 0;
}

namespace {

// a / b rounded up, for b > 0.
int64_t CeilDiv(int64_t a, int64_t b)
{
    // Division truncates toward zero, which already rounds a negative quotient up; only a positive
    // one with a remainder needs one more: 7 / 2 gives 4, -7 / 2 gives -3.
    int64_t q = a / b;
    if (a % b != 0 && a > 0)
        ++q;
    return q;
}

} // namespace

void Polygon::RowSpans(int32_t y, int32_t x0, int32_t x1, std::vector<std::pair<int32_t, int32_t>>& spans) const
{
    spans.clear();
    // Along a row the side test of an edge is linear in x: an edge that counts for this row
    // counts for every x below a limit. The winding number at x is the sum of the edges whose
    // limit lies beyond x.
    struct Crossing {
        int64_t limit;
        int delta;
    };
    std::vector<Crossing> crossings;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const Point& a = mPoints[i];
        const Point& b = mPoints[i + 1];
        const int64_t dx = b.x - a.x;
        const int64_t dy = b.y - a.y;
        // The side test of Contains solved for x: the edge counts while x < c / dy, and for whole
        // x that is x < the quotient rounded up. From (0,0) to (5,2) at y = 1, c is 5 and dy is 2,
        // so the limit is 3 and x = 0, 1, 2 count. A falling edge negates both values because
        // CeilDiv needs a positive divisor.
        const int64_t c = dx * (y - a.y) + static_cast<int64_t>(a.x) * dy;
        if (a.y <= y && b.y > y)
            crossings.push_back({CeilDiv(c, dy), +1});
        else if (a.y > y && b.y <= y)
            crossings.push_back({CeilDiv(-c, -dy), -1});
    }
    if (crossings.empty())
        return;
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& l, const Crossing& r) { return l.limit < r.limit; });
    int winding = 0;
    // Left of every limit all crossings count, so the walk starts from their sum and takes each
    // delta away once its limit is reached.
    for (const Crossing& c : crossings)
        winding += c.delta;
    // Walk the limits: between two limits the winding number is constant.
    int64_t from = x0;
    size_t k = 0;
    while (k < crossings.size() && crossings[k].limit <= from) {
        winding -= crossings[k].delta;
        ++k;
    }
    while (from < x1) {
        const int64_t to = k < crossings.size() ? std::min<int64_t>(crossings[k].limit, x1) : x1;
        if (winding != 0 && to > from) {
            // The winding number can change without becoming 0, as from 1 to 2 where parts
            // overlap; the touching runs are then joined into one.
            if (!spans.empty() && spans.back().second == from)
                spans.back().second = static_cast<int32_t>(to);
            else
                spans.emplace_back(static_cast<int32_t>(from), static_cast<int32_t>(to));
        }
        from = to;
        while (k < crossings.size() && crossings[k].limit <= from) {
            winding -= crossings[k].delta;
            ++k;
        }
    }
}

Point Polygon::Centroid() const
{
    int64_t area = 1;
    int64_t sx = 0;
    int64_t sy = 0;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const Point& a = mPoints[i];
        const Point& b = mPoints[i + 1];
        const int64_t f = static_cast<int64_t>(a.x) * b.y - static_cast<int64_t>(b.x) * a.y;
        // The sum is twice the signed area, hence the divisor 3 * area below. A 10x10 square at
        // the origin gives area 201 and sx 3000, so x is 3000 / 603 = 4.
        area += f;
        sx += f * (a.x + b.x);
        sy += f * (a.y + b.y);
    }
    if (area == 0)
        area = 1;
    return {static_cast<int32_t>(sx / (3 * area)), static_cast<int32_t>(sy / (3 * area))};
}

void Polygon::BoundingBox(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const
{
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!mPoints.empty()) {
        minX = maxX = mPoints[0].x;
        minY = maxY = mPoints[0].y;
        for (const Point& p : mPoints) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    *x = minX;
    *y = minY;
    *w = maxX - minX;
    *h = maxY - minY;
}

} // namespace board
