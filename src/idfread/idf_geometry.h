// The plane geometry the check and the picture need: outline loops as polygons (arcs followed
// closely), their signed area, crossings, points inside outlines, and pairs of boxes that overlap.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "idfread/idf_model.h"

namespace corvane::idfread {

struct Point {
    double x = 0;
    double y = 0;
};

struct Box {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;
    double width() const { return maxX - minX; }
    double height() const { return maxY - minY; }
};

// An arc from `from` to `to` turning by `angleDegrees` (counter-clockwise when positive).
struct Arc {
    Point centre;
    double radius = 0;
    double startRadians = 0;
};
Arc ArcThrough(Point from, Point to, double angleDegrees);

// True for a loop of two records whose second is a full circle around the first.
bool IsCircleLoop(const Loop& loop);

// The loop as a polygon: every record's point, and points along each arc at most 10 degrees
// apart. The first point is not repeated at the end. A full circle gives 36 points.
std::vector<Point> LoopPolygon(const Loop& loop);

// The area the loop encloses, arcs exactly: above 0 counter-clockwise, below 0 clockwise; a full
// circle counts as counter-clockwise. The loop is taken as closed.
double SignedLoopArea(const Loop& loop);

Box BoundsOf(const std::vector<Point>& points);
double PolygonArea(const std::vector<Point>& points);  // signed
bool IsConvex(const std::vector<Point>& points);

// True when the closed segments ab and cd have a point in common.
bool SegmentsMeet(Point a, Point b, Point c, Point d);

// The part of convex polygon `subject` inside convex polygon `clip` (both counter-clockwise).
std::vector<Point> ConvexIntersection(const std::vector<Point>& subject, const std::vector<Point>& clip);
// The same into `output`, with `scratch` for the steps between: no allocation once both have
// grown to the size the polygons need.
void ConvexIntersection(const std::vector<Point>& subject, const std::vector<Point>& clip, std::vector<Point>& output,
                        std::vector<Point>& scratch);

// Calls `pair(i, j)` (i < j in the order given) for every two boxes that overlap or touch: the
// boxes sorted by their left edge and swept, in horizontal strips about a box high, so boards
// with many parts are not checked all pairs. The pairs come in the order of one sweep over all
// boxes: by the place in the sweep of the pair's first box, then of its second.
void ForEachOverlappingPair(const std::vector<Box>& boxes, const std::function<void(std::size_t, std::size_t)>& pair);

// Polygons indexed in horizontal bands, to tell quickly how many of them hold a point.
class PolygonIndex {
public:
    explicit PolygonIndex(const std::vector<std::vector<Point>>& polygons);
    // The number of polygons whose inside holds the point.
    int countHolding(Point point) const;
    bool empty() const { return m_edges.empty(); }

private:
    struct Edge {
        Point a;
        Point b;
        std::size_t polygon;
    };
    std::size_t bandOf(double y) const;

    std::vector<Edge> m_edges;
    double m_minY = 0;
    double m_maxY = 0;
    double m_bandHeight = 1;
    std::vector<std::vector<std::size_t>> m_bands;
};

}  // namespace corvane::idfread
