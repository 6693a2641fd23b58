#include "idfread/loop_compare.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::idfread {
namespace {

constexpr double kRadians = std::numbers::pi / 180.0;
// How many places where one loop could begin on the other are tried: a loop whose corners pile
// on one point is not a board, and trying them all would make the time grow with their square.
constexpr int kStartsTried = 16;
// Above this many point-to-edge measurements, a changed loop is said to have changed without by
// how much.
constexpr std::size_t kMeasureLimit = 20'000'000;
// Arcs are followed in steps of at most this many degrees when loops are measured; an arc of more
// than a turn (an error the check names) in the steps of one turn.
constexpr double kArcStepDegrees = 1.0;

bool SameEdge(const Edge& a, const Edge& b, const CompareTolerance& tolerance) {
    return Distance(a.from, b.from) <= tolerance.mm && Distance(a.to, b.to) <= tolerance.mm &&
           std::fabs(a.angle - b.angle) <= tolerance.degrees;
}

// Whether `b`, begun at its edge `start` and walked forwards (or backwards, each edge turned
// round), is `a` edge for edge.
bool SameFrom(const LoopShape& a, const LoopShape& b, std::size_t start, bool backwards,
              const CompareTolerance& tolerance) {
    const std::size_t count = b.edges.size();
    for (std::size_t i = 0; i < count; ++i) {
        Edge edge;
        if (backwards) {
            const Edge& other = b.edges[(start + count - i) % count];
            edge = Edge{other.to, other.from, -other.angle};
        } else {
            edge = b.edges[(start + i) % count];
        }
        if (!SameEdge(a.edges[i], edge, tolerance)) return false;
    }
    return true;
}

int ArcSteps(const Edge& edge) {
    return std::max(2, static_cast<int>(std::ceil(std::min(std::fabs(edge.angle), 360.0) / kArcStepDegrees)));
}

// How many points DensePoints gives, without making them.
double DensePointCount(const LoopShape& shape) {
    if (shape.circle) return 360 / kArcStepDegrees;
    double count = 0;
    for (const Edge& edge : shape.edges) {
        count += edge.angle == 0 || Distance(edge.from, edge.to) == 0 ? 2 : ArcSteps(edge);
    }
    return count;
}

// The loop followed closely: its corners, the middles of its edges and points along its arcs.
std::vector<Point> DensePoints(const LoopShape& shape) {
    std::vector<Point> points;
    if (shape.circle) {
        const int steps = static_cast<int>(360 / kArcStepDegrees);
        for (int step = 0; step < steps; ++step) {
            const double angle = 2 * std::numbers::pi * step / steps;
            points.push_back(Point{shape.centre.x + shape.radius * std::cos(angle),
                                   shape.centre.y + shape.radius * std::sin(angle)});
        }
        return points;
    }
    for (const Edge& edge : shape.edges) {
        points.push_back(edge.from);
        if (edge.angle == 0 || Distance(edge.from, edge.to) == 0) {
            points.push_back(Point{(edge.from.x + edge.to.x) / 2, (edge.from.y + edge.to.y) / 2});
            continue;
        }
        const Arc arc = ArcThrough(edge.from, edge.to, edge.angle);
        const int steps = ArcSteps(edge);
        for (int step = 1; step < steps; ++step) {
            const double angle = arc.startRadians + edge.angle * kRadians * step / steps;
            points.push_back(
                Point{arc.centre.x + arc.radius * std::cos(angle), arc.centre.y + arc.radius * std::sin(angle)});
        }
    }
    return points;
}

double PointToSegment(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Distance(p, Point{a.x + t * dx, a.y + t * dy});
}

// The farthest any point of `from` lies from the outline through `to`.
double FarthestFrom(const std::vector<Point>& from, const std::vector<Point>& to) {
    double farthest = 0;
    for (const Point& p : from) {
        double nearest = INFINITY;
        for (std::size_t i = 0; i < to.size(); ++i) {
            nearest = std::min(nearest, PointToSegment(p, to[i], to[(i + 1) % to.size()]));
        }
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

}  // namespace

LoopShape ShapeOf(const Loop& loop, double mm, std::size_t index) {
    LoopShape shape;
    shape.index = index;
    const auto at = [&](const LoopRecord& record) { return Point{record.x * mm, record.y * mm}; };
    if (IsCircleLoop(loop)) {
        shape.circle = true;
        shape.centre = at(loop.records[0]);
        const Point edge = at(loop.records[1]);
        shape.radius = std::hypot(edge.x - shape.centre.x, edge.y - shape.centre.y);
        shape.box = Box{shape.centre.x - shape.radius, shape.centre.y - shape.radius, shape.centre.x + shape.radius,
                        shape.centre.y + shape.radius};
        return shape;
    }
    std::vector<Point> points;
    for (std::size_t i = 1; i < loop.records.size(); ++i) {
        shape.edges.push_back(Edge{at(loop.records[i - 1]), at(loop.records[i]), loop.records[i].angle});
    }
    // An open loop is closed for the comparison, as the check already named it.
    if (!loop.closed && !loop.records.empty()) {
        shape.edges.push_back(Edge{at(loop.records.back()), at(loop.records.front()), 0});
    }
    for (const Edge& edge : shape.edges) points.push_back(edge.from);
    if (points.empty() && !loop.records.empty()) points.push_back(at(loop.records.front()));
    shape.box = BoundsOf(points);
    return shape;
}

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point BoxCentre(const Box& box) { return Point{(box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2}; }

// Whether two loops are the same shape within the tolerance, whichever point each begins at and
// whichever way it runs.
bool SameLoop(const LoopShape& a, const LoopShape& b, const CompareTolerance& tolerance) {
    if (a.circle || b.circle) {
        return a.circle && b.circle && Distance(a.centre, b.centre) <= tolerance.mm &&
               std::fabs(a.radius - b.radius) <= tolerance.mm;
    }
    if (a.edges.size() != b.edges.size()) return false;
    if (a.edges.empty()) return true;
    const Point first = a.edges.front().from;
    int tried = 0;
    for (std::size_t j = 0; j < b.edges.size() && tried < kStartsTried; ++j) {
        // Forwards, b's edge j begins where a begins; backwards, b's edge j ends there.
        const bool forwards = Distance(b.edges[j].from, first) <= tolerance.mm;
        const bool backwards = Distance(b.edges[j].to, first) <= tolerance.mm;
        if (!forwards && !backwards) continue;
        ++tried;
        if (forwards && SameFrom(a, b, j, false, tolerance)) return true;
        if (backwards && SameFrom(a, b, j, true, tolerance)) return true;
    }
    return false;
}

// The largest distance between two loops (each point of one to the nearest of the other), or
// nothing when the loops have too many points to measure, or their measurements would take more
// than `budget` has left (what they take is taken from it).
std::optional<double> LargestDistance(const LoopShape& a, const LoopShape& b, double& budget) {
    if (a.circle && b.circle) return Distance(a.centre, b.centre) + std::fabs(a.radius - b.radius);
    const double measures = 2 * DensePointCount(a) * DensePointCount(b);
    if (measures == 0 || measures > 2.0 * kMeasureLimit || measures > budget) return std::nullopt;
    budget -= measures;
    const std::vector<Point> pointsA = DensePoints(a);
    const std::vector<Point> pointsB = DensePoints(b);
    return std::max(FarthestFrom(pointsA, pointsB), FarthestFrom(pointsB, pointsA));
}

}  // namespace corvane::idfread
