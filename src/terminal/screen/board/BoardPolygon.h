#pragma once
// The one point-in-polygon rule of the board: hot spots and board buttons decide with it which
// touch and which pixel belong to them. Integer winding numbers; a point on an edge is not
// counted by that edge and horizontal edges never count, so on a rectangle the left and top
// edges are inside and the right and bottom edges belong to the neighbour.
#include <cstdint>
#include <utility>
#include <vector>

namespace board {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Point&) const = default;
};

// A closed outline: the points, and the first point once more at the end.
class Polygon {
public:
    Polygon() = default;
    // The rectangle's corners (x, y), (x+w, y), (x+w, y+h), (x, y+h).
    static Polygon Rectangle(int32_t x, int32_t y, int32_t w, int32_t h);
    // count points from the list (none when the list is null or count is not above 0).
    static Polygon FromPoints(const Point* points, int count);

    // Winding number of p is not 0 (self-crossing outlines use the non-zero rule).
    bool Contains(int32_t px, int32_t py) const;
    // The runs [start, end) of x in [x0, x1) whose points (x, y) Contains accepts, in order: the
    // same answer as a test per pixel, from one pass over the edges per row.
    void RowSpans(int32_t y, int32_t x0, int32_t x1, std::vector<std::pair<int32_t, int32_t>>& spans) const;
    // Centroid of the outline with the area sum starting at 1 (0 becomes 1), divided toward zero.
    Point Centroid() const;
    // Smallest x and y over the points, and the largest minus the smallest.
    void BoundingBox(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const;

    int Count() const { return mPoints.empty() ? 0 : static_cast<int>(mPoints.size()) - 1; }
    // The points with the closing point.
    const std::vector<Point>& Closed() const { return mPoints; }

private:
    std::vector<Point> mPoints;
};

} // namespace board
