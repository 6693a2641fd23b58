#include "idfread/idf_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::idfread {
namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;
constexpr double kMaxStepDegrees = 10.0;

double Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// An arc of more than a turn (an error the check names) gets the points of one turn, so that a
// file's angle cannot ask for millions of points.
void AppendArcPoints(std::vector<Point>& points, Point from, Point to, double angleDegrees) {
    const Arc arc = ArcThrough(from, to, angleDegrees);
    const double sampledDegrees = std::min(std::fabs(angleDegrees), 360.0);
    const int steps = std::max(1, static_cast<int>(std::ceil(sampledDegrees / kMaxStepDegrees)));
    for (int step = 1; step < steps; ++step) {
        const double angle = arc.startRadians + angleDegrees * kDegrees * step / steps;
        points.push_back(
            Point{arc.centre.x + arc.radius * std::cos(angle), arc.centre.y + arc.radius * std::sin(angle)});
    }
}

}  // namespace

Arc ArcThrough(Point from, Point to, double angleDegrees) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double chord = std::hypot(dx, dy);
    Arc arc;
    if (chord == 0) {
        arc.centre = from;
        return arc;
    }
    const double half = angleDegrees * kDegrees / 2;
    // From the chord's middle to the centre, on the left of the chord for a counter-clockwise
    // arc of less than half a turn.
    const double towardsCentre =
        std::fabs(std::sin(half)) < 1e-12 ? 0.0 : (chord / 2) * std::cos(half) / std::sin(half);
    arc.centre =
        Point{(from.x + to.x) / 2 - dy / chord * towardsCentre, (from.y + to.y) / 2 + dx / chord * towardsCentre};
    arc.radius = std::hypot(from.x - arc.centre.x, from.y - arc.centre.y);
    arc.startRadians = std::atan2(from.y - arc.centre.y, from.x - arc.centre.x);
    return arc;
}

bool IsCircleLoop(const Loop& loop) { return loop.records.size() == 2 && std::fabs(loop.records[1].angle) >= 360; }

std::vector<Point> LoopPolygon(const Loop& loop) {
    std::vector<Point> points;
    if (loop.records.empty()) return points;
    if (IsCircleLoop(loop)) {
        const LoopRecord& centre = loop.records[0];
        const LoopRecord& edge = loop.records[1];
        const double radius = std::hypot(edge.x - centre.x, edge.y - centre.y);
        const int steps = static_cast<int>(360 / kMaxStepDegrees);
        for (int step = 0; step < steps; ++step) {
            const double angle = 2 * std::numbers::pi * step / steps;
            points.push_back(Point{centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
        }
        return points;
    }
    points.push_back(Point{loop.records[0].x, loop.records[0].y});
    for (std::size_t i = 1; i < loop.records.size(); ++i) {
        const LoopRecord& record = loop.records[i];
        const Point to{record.x, record.y};
        if (record.angle != 0) AppendArcPoints(points, points.back(), to, record.angle);
        points.push_back(to);
    }
    // The closing record repeats the first point.
    if (points.size() > 1 && std::fabs(points.back().x - points.front().x) < 1e-9 &&
        std::fabs(points.back().y - points.front().y) < 1e-9) {
        points.pop_back();
    }
    return points;
}

double SignedLoopArea(const Loop& loop) {
    if (IsCircleLoop(loop)) {
        const double radius = std::hypot(loop.records[1].x - loop.records[0].x, loop.records[1].y - loop.records[0].y);
        return std::numbers::pi * radius * radius;
    }
    double twiceArea = 0;
    const std::size_t count = loop.records.size();
    for (std::size_t i = 0; i < count; ++i) {
        const LoopRecord& from = loop.records[i];
        const LoopRecord& to = loop.records[(i + 1) % count];
        twiceArea += from.x * to.y - to.x * from.y;
        // An arc adds (or takes away) the circle segment between it and its chord.
        const double angle = (i + 1) % count == 0 ? 0 : to.angle;
        if (angle != 0) {
            const Arc arc = ArcThrough(Point{from.x, from.y}, Point{to.x, to.y}, angle);
            const double theta = angle * kDegrees;
            twiceArea += arc.radius * arc.radius * (theta - std::sin(theta));
        }
    }
    return twiceArea / 2;
}

Box BoundsOf(const std::vector<Point>& points) {
    Box box{points.empty() ? 0 : points[0].x, points.empty() ? 0 : points[0].y, points.empty() ? 0 : points[0].x,
            points.empty() ? 0 : points[0].y};
    for (const Point& p : points) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
    }
    return box;
}

double PolygonArea(const std::vector<Point>& points) {
    double twiceArea = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        twiceArea += a.x * b.y - b.x * a.y;
    }
    return twiceArea / 2;
}

bool IsConvex(const std::vector<Point>& points) {
    const std::size_t n = points.size();
    if (n < 3) return false;
    int sign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double turn = Cross(points[i], points[(i + 1) % n], points[(i + 2) % n]);
        if (std::fabs(turn) < 1e-15) continue;
        const int s = turn > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
    }
    return sign != 0;
}

bool SegmentsMeet(Point a, Point b, Point c, Point d) {
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
        std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y)) {
        return false;
    }
    const double scale = std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), std::fabs(c.x),
                                   std::fabs(c.y), std::fabs(d.x), std::fabs(d.y), 1e-30});
    const double tolerance = scale * scale * 1e-12;
    const double d1 = Cross(c, d, a);
    const double d2 = Cross(c, d, b);
    const double d3 = Cross(a, b, c);
    const double d4 = Cross(a, b, d);
    auto side = [&](double v) { return v > tolerance ? 1 : (v < -tolerance ? -1 : 0); };
    const int s1 = side(d1), s2 = side(d2), s3 = side(d3), s4 = side(d4);
    if (s1 * s2 < 0 && s3 * s4 < 0) return true;
    // Touching or collinear: the boxes overlap (checked above) and one end lies on the other line.
    return s1 == 0 || s2 == 0 || s3 == 0 || s4 == 0 ? (s1 * s2 <= 0 && s3 * s4 <= 0) : false;
}

std::vector<Point> ConvexIntersection(const std::vector<Point>& subject, const std::vector<Point>& clip) {
    std::vector<Point> output, scratch;
    ConvexIntersection(subject, clip, output, scratch);
    return output;
}

void ConvexIntersection(const std::vector<Point>& subject, const std::vector<Point>& clip, std::vector<Point>& output,
                        std::vector<Point>& scratch) {
    output.assign(subject.begin(), subject.end());
    for (std::size_t i = 0; i < clip.size() && !output.empty(); ++i) {
        const Point a = clip[i];
        const Point b = clip[(i + 1) % clip.size()];
        std::vector<Point>& input = scratch;
        input.swap(output);
        output.clear();
        for (std::size_t j = 0; j < input.size(); ++j) {
            const Point p = input[j];
            const Point q = input[(j + 1) % input.size()];
            const double sp = Cross(a, b, p);
            const double sq = Cross(a, b, q);
            if (sp >= 0) output.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                output.push_back(Point{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t});
            }
        }
    }
}

void ForEachOverlappingPair(const std::vector<Box>& boxes, const std::function<void(std::size_t, std::size_t)>& pair) {
    std::vector<std::size_t> order(boxes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return boxes[l].minX < boxes[r].minX; });
    // The boxes side by side in sweep order, so the inner loops read memory in sequence.
    std::vector<Box> sorted(boxes.size());
    double minY = 0, maxY = 0, sumHeights = 0;
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted[i] = boxes[order[i]];
        minY = i == 0 ? sorted[i].minY : std::min(minY, sorted[i].minY);
        maxY = i == 0 ? sorted[i].maxY : std::max(maxY, sorted[i].maxY);
        sumHeights += sorted[i].height();
    }
    auto report = [&](std::size_t i, std::size_t j) {
        pair(std::min(order[i], order[j]), std::max(order[i], order[j]));
    };

    // Horizontal strips about a box high, each swept on its own: a box goes into every strip it
    // reaches, and two boxes that overlap meet in the strip of the lower edge of their overlap,
    // where alone the pair is taken. Few boxes, or boxes as high as the whole, need one sweep.
    const double stripHeight = std::max(sumHeights / static_cast<double>(std::max<std::size_t>(sorted.size(), 1)),
                                        (maxY - minY) / static_cast<double>(std::max<std::size_t>(sorted.size(), 1)));
    const double stripsNeeded = stripHeight > 0 ? std::floor((maxY - minY) / stripHeight) + 1 : 1;
    const std::size_t stripCount = static_cast<std::size_t>(std::min(stripsNeeded, static_cast<double>(sorted.size())));
    if (stripCount <= 1) {
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            const Box& first = sorted[i];
            for (std::size_t j = i + 1; j < sorted.size() && sorted[j].minX <= first.maxX; ++j) {
                const Box& second = sorted[j];
                if (second.minY > first.maxY || first.minY > second.maxY) continue;
                report(i, j);
            }
        }
        return;
    }
    auto stripOf = [&](double y) {
        const double strip = std::floor((y - minY) / stripHeight);
        return static_cast<std::size_t>(std::clamp(strip, 0.0, static_cast<double>(stripCount - 1)));
    };
    // Each strip's boxes, in sweep order, one after the other in `members`.
    std::vector<std::size_t> starts(stripCount + 1, 0);
    for (const Box& box : sorted) {
        for (std::size_t s = stripOf(box.minY); s <= stripOf(box.maxY); ++s) ++starts[s + 1];
    }
    for (std::size_t s = 0; s < stripCount; ++s) starts[s + 1] += starts[s];
    std::vector<std::size_t> members(starts.back());
    std::vector<std::size_t> filled(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        for (std::size_t s = stripOf(sorted[i].minY); s <= stripOf(sorted[i].maxY); ++s) members[filled[s]++] = i;
    }
    // The pairs, found strip by strip, then reported in sweep order as one sweep would.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t s = 0; s < stripCount; ++s) {
        for (std::size_t m = starts[s]; m < starts[s + 1]; ++m) {
            const Box& first = sorted[members[m]];
            for (std::size_t n = m + 1; n < starts[s + 1] && sorted[members[n]].minX <= first.maxX; ++n) {
                const Box& second = sorted[members[n]];
                if (second.minY > first.maxY || first.minY > second.maxY) continue;
                if (stripOf(std::max(first.minY, second.minY)) != s) continue;
                pairs.emplace_back(members[m], members[n]);
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    for (const auto& [i, j] : pairs) report(i, j);
}

PolygonIndex::PolygonIndex(const std::vector<std::vector<Point>>& polygons) {
    for (std::size_t p = 0; p < polygons.size(); ++p) {
        const std::vector<Point>& polygon = polygons[p];
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            m_edges.push_back(Edge{polygon[i], polygon[(i + 1) % polygon.size()], p});
        }
    }
    if (m_edges.empty()) return;
    double minY = m_edges[0].a.y, maxY = minY, sumHeights = 0;
    for (const Edge& edge : m_edges) {
        minY = std::min({minY, edge.a.y, edge.b.y});
        maxY = std::max({maxY, edge.a.y, edge.b.y});
        sumHeights += std::fabs(edge.b.y - edge.a.y);
    }
    // About four edges to a band, but no band lower than the edges' mean height: many small
    // polygons in a narrow strip would otherwise put each edge into hundreds of bands.
    const std::size_t mostBands = std::max<std::size_t>(1, m_edges.size() / 4);
    m_minY = minY;
    m_maxY = maxY;
    m_bandHeight = maxY > minY ? std::max((maxY - minY) / static_cast<double>(mostBands),
                                          sumHeights / static_cast<double>(m_edges.size()))
                               : 1;
    const double bandsNeeded = std::ceil((maxY - minY) / m_bandHeight);
    m_bands.resize(std::clamp<std::size_t>(static_cast<std::size_t>(bandsNeeded), 1, mostBands));
    for (std::size_t e = 0; e < m_edges.size(); ++e) {
        const Edge& edge = m_edges[e];
        const std::size_t low = bandOf(std::min(edge.a.y, edge.b.y));
        const std::size_t high = bandOf(std::max(edge.a.y, edge.b.y));
        for (std::size_t band = low; band <= high; ++band) m_bands[band].push_back(e);
    }
}

std::size_t PolygonIndex::bandOf(double y) const {
    const double band = std::floor((y - m_minY) / m_bandHeight);
    return static_cast<std::size_t>(std::clamp(band, 0.0, static_cast<double>(m_bands.size() - 1)));
}

int PolygonIndex::countHolding(Point point) const {
    // Below or above every edge a ray crosses nothing.
    if (m_edges.empty() || point.y < m_minY || point.y >= m_maxY) return 0;
    // The polygons whose edges a ray to the right crosses (each edge counts its lower end only);
    // a polygon crossed an odd number of times holds the point. A band lists its edges in
    // order, so each polygon's crossings come together.
    int holding = 0;
    std::size_t polygon = 0;
    bool odd = false;
    for (std::size_t e : m_bands[bandOf(point.y)]) {
        const Edge& edge = m_edges[e];
        if ((edge.a.y > point.y) != (edge.b.y > point.y)) {
            const double x = edge.a.x + (point.y - edge.a.y) * (edge.b.x - edge.a.x) / (edge.b.y - edge.a.y);
            if (x <= point.x) continue;
            if (odd && edge.polygon == polygon) {
                odd = false;
            } else {
                holding += odd ? 1 : 0;
                polygon = edge.polygon;
                odd = true;
            }
        }
    }
    return holding + (odd ? 1 : 0);
}

}  // namespace corvane::idfread
