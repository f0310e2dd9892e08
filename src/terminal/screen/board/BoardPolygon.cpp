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
        if (a.y <= py) {
            if (b.y > py && Side(a, b, px, py) > 0)
                ++winding;
        } else if (b.y <= py && Side(a, b, px, py) < 0) {
            --winding;
        }
    }
    return winding != 0;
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
