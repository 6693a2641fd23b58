/*
 * Turns one graphic shape into the lines, arcs and polygons of a design, and measures the box that
 * a footprint's drawing covers. AddShapeItems places the points on the board and hands them to the
 * helpers, which convert them to DBX units and append to `out`; a polygon kept whole also goes
 * into the design's own tables, which its item refers to by index. A false return stops the work
 * at the first piece that cannot be converted, and what was appended before it stays. OutlineSpan
 * works apart from this, in unplaced nanometres: shapes are added first, then spansArea or box is
 * asked.
 */
#include "standin/kicad/kicad_shape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane {
namespace {

// What the footprint-extent scan leaves out: arcs below 10 mils of radius, and polygons whose
// half height times width (DBX units) is not above this.
constexpr std::int32_t kCountedArcRadiusDbx = 25400;
constexpr double kCountedPolygonSize = 1525000;
constexpr std::int64_t kAreaSpanNanometres = 10000;  // 0.01 mm
constexpr double kNanometresPerDbx = 10;

// False means only that there was no segment to convert, which callers pass on as failure. A line
// whose ends meet after rounding to DBX units appends nothing and still succeeds: X from 0 to 4 nm
// becomes 0 to 0.
bool AddSegment(const std::optional<DbxSegment>& segment, std::int32_t layerId, std::vector<DesignItem>& out) {
    if (!segment) return false;
    DesignItem item;
    item.layerId = layerId;
    if (const auto* line = std::get_if<DesignLine>(&*segment)) {
        if (line->start.x == line->end.x && line->start.y == line->end.y) return true;  // nothing to draw
        item.itemType = kItemLine;
        item.data = *line;
    } else {
        item.itemType = kItemArc;
        item.data = std::get<DesignArc>(*segment);
    }
    out.push_back(item);
    return true;
}

// An arc as a drawing gives it (one arc, rounded), or as the board outline gives it (segments
// within 0.009 mm of KiCad's arc).
bool AddArc(KicadPoint start, KicadPoint mid, KicadPoint end, PolygonForm form, std::int32_t layerId,
            std::vector<DesignItem>& out) {
    if (form == PolygonForm::Polygon) return AddSegment(ArcThroughPoints(start, mid, end), layerId, out);
    const std::optional<std::vector<DbxSegment>> segments = OutlineArcSegments(start, mid, end);
    if (!segments) return false;
    // The result can be ignored: AddSegment fails only on an empty optional, and each segment here
    // exists.
    for (const DbxSegment& segment : *segments) AddSegment(segment, layerId, out);
    return true;
}

bool AddLine(KicadPoint a, KicadPoint b, std::int32_t layerId, std::vector<DesignItem>& out) {
    const std::optional<DesignPoint> start = ToDbxPoint(a);
    const std::optional<DesignPoint> end = ToDbxPoint(b);
    if (!start || !end) return false;
    return AddSegment(DesignLine{*start, *end}, layerId, out);
}

// The vertices go into the shared point table as one unbroken run, found again by its begin and
// count, so nothing else may append there meanwhile. The polygon and its item are added only once
// every vertex has been converted.
bool AddPolygon(const std::vector<KicadPoint>& points, std::int32_t layerId, Design& design,
                std::vector<DesignItem>& out) {
    if (points.empty()) return true;
    DesignPolygon polygon;
    polygon.points.begin = static_cast<std::uint32_t>(design.polygonPoints.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::optional<DesignPoint> p = ToDbxPoint(points[i]);
        if (!p) return false;
        // The first vertex starts the box, so the corners come from the vertices alone: (5, 7) and
        // (9, 2) end as (5, 2) and (9, 7).
        if (i == 0) {
            polygon.cornerX1 = polygon.cornerX2 = p->x;
            polygon.cornerY1 = polygon.cornerY2 = p->y;
        }
        polygon.cornerX1 = std::min(polygon.cornerX1, p->x);
        polygon.cornerY1 = std::min(polygon.cornerY1, p->y);
        polygon.cornerX2 = std::max(polygon.cornerX2, p->x);
        polygon.cornerY2 = std::max(polygon.cornerY2, p->y);
        design.polygonPoints.push_back(*p);
    }
    polygon.points.count = static_cast<std::uint32_t>(points.size());
    DesignItem item;
    item.itemType = kItemPolygon;
    item.layerId = layerId;
    // The index is the table's size before the push, so it must be taken before the polygon is
    // added.
    item.data = PolygonRef{static_cast<std::uint32_t>(design.polygons.size())};
    design.polygons.push_back(polygon);
    out.push_back(item);
    return true;
}

// The four corners of a rectangle given by two opposite corners, in its own frame.
std::vector<KicadPoint> RectCorners(KicadPoint a, KicadPoint c) { return {a, {c.x, a.y}, c, {a.x, c.y}}; }

}  // namespace

// The match is exact, and any other name gives nothing. The gr_ and fp_ names share a kind because
// the difference in coordinates is left to the placement.
std::optional<ShapeKind> ShapeKindOf(std::string_view head) {
    static constexpr std::pair<std::string_view, ShapeKind> kNames[] = {
        {"gr_line", ShapeKind::Line}, {"fp_line", ShapeKind::Line},     {"gr_arc", ShapeKind::Arc},
        {"fp_arc", ShapeKind::Arc},   {"gr_circle", ShapeKind::Circle}, {"fp_circle", ShapeKind::Circle},
        {"gr_rect", ShapeKind::Rect}, {"fp_rect", ShapeKind::Rect},     {"gr_poly", ShapeKind::Poly},
        {"fp_poly", ShapeKind::Poly}, {"gr_curve", ShapeKind::Curve},   {"fp_curve", ShapeKind::Curve},
    };
    for (const auto& [name, kind] : kNames) {
        if (name == head) return kind;
    }
    return std::nullopt;
}

bool AddOutlineItems(const std::vector<KicadPoint>& corners, const KicadPlacement& placement, std::int32_t layerId,
                     std::vector<DesignItem>& out) {
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (!AddLine(placement.place(corners[i]), placement.place(corners[(i + 1) % corners.size()]), layerId, out)) {
            return false;
        }
    }
    return true;
}

// The points are indexed without a check, so the shape must hold as many as its kind needs: two
// for a line, circle or rectangle, three for an arc, four for a curve. `design` changes only for a
// polygon in the Polygon form.
bool AddShapeItems(const Shape& shape, const KicadPlacement& placement, std::int32_t layerId, PolygonForm form,
                   Design& design, std::vector<DesignItem>& out) {
    std::vector<KicadPoint> p;
    p.reserve(shape.points.size());
    for (const KicadPoint& local : shape.points) p.push_back(placement.place(local));

    switch (shape.kind) {
        case ShapeKind::Line:
            return AddLine(p[0], p[1], layerId, out);
        case ShapeKind::Arc:
            return AddArc(p[0], p[1], p[2], form, layerId, out);
        case ShapeKind::Circle: {
            const std::optional<DesignArc> circle = CircleThroughPoint(p[0], p[1]);
            return AddSegment(circle ? std::optional<DbxSegment>(*circle) : std::nullopt, layerId, out);
        }
        // Passes the unplaced points, since AddOutlineItems places each corner itself; using `p`
        // here would place them twice.
        case ShapeKind::Rect:
            // The corners in the rectangle's own frame, each placed: a turned footprint turns it.
            return AddOutlineItems(RectCorners(shape.points[0], shape.points[1]), placement, layerId, out);
        // The control points are placed before the curve is cut, so the lines join points already
        // on the board.
        case ShapeKind::Curve: {
            const std::vector<KicadPoint> points = FlattenBezier(p[0], p[1], p[2], p[3]);
            for (std::size_t i = 1; i < points.size(); ++i) {
                if (!AddLine(points[i - 1], points[i], layerId, out)) return false;
            }
            return true;
        }
        case ShapeKind::Poly:
            break;
    }
    if (shape.path.empty()) return true;
    // A polygon item holds vertices only, so an arc is reduced to its three points: two plain
    // vertices and one arc give five vertices.
    if (form == PolygonForm::Polygon) {
        std::vector<KicadPoint> vertices;
        for (const PathElement& e : shape.path) {
            vertices.push_back(placement.place(e.point));
            if (e.isArc) {
                vertices.push_back(placement.place(e.mid));
                vertices.push_back(placement.place(e.end));
            }
        }
        return AddPolygon(vertices, layerId, design, out);
    }
    // The polygon's edges in order, back to its first point.
    const KicadPoint first = placement.place(shape.path.front().point);
    // `current` is where the drawn path has got to. For a vertex A and an arc from B through M to
    // C, the loop gives the line A-B and the arc, leaving `current` at C for the closing line C-A.
    KicadPoint current = first;
    for (std::size_t i = 0; i < shape.path.size(); ++i) {
        const PathElement& e = shape.path[i];
        const KicadPoint start = placement.place(e.point);
        if (i > 0 && !AddLine(current, start, layerId, out)) return false;
        current = start;
        if (e.isArc) {
            const KicadPoint end = placement.place(e.end);
            if (!AddArc(start, placement.place(e.mid), end, form, layerId, out)) return false;
            current = end;
        }
    }
    // When the path already ends on its first point, this line has no length and AddSegment drops
    // it.
    return AddLine(current, first, layerId, out);
}

void OutlineSpan::addPoint(KicadPoint point) {
    if (!m_any) {
        m_any = true;
        m_min = m_max = point;
        return;
    }
    m_min = {std::min(m_min.x, point.x), std::min(m_min.y, point.y)};
    m_max = {std::max(m_max.x, point.x), std::max(m_max.y, point.y)};
}

// Shapes that the scan leaves out, or whose arc or circle cannot be converted, leave the span as
// it was.
void OutlineSpan::addShape(const Shape& shape) {
    switch (shape.kind) {
        case ShapeKind::Line:
        // A curve adds its control points, not points on the curve. A Bezier curve stays within
        // the hull of its control points, so the box holds it but may be larger.
        case ShapeKind::Curve:
            for (const KicadPoint& p : shape.points) addPoint(p);
            break;
        case ShapeKind::Rect:
            for (const KicadPoint& p : RectCorners(shape.points[0], shape.points[1])) addPoint(p);
            break;
        case ShapeKind::Arc: {
            const std::optional<DbxSegment> segment =
                ArcThroughPoints(shape.points[0], shape.points[1], shape.points[2]);
            if (!segment) break;
            const auto* arc = std::get_if<DesignArc>(&*segment);
            // The conversion serves only to learn the radius. An arc that came back as a straight
            // line has none, so its points count.
            if (arc && arc->radius < kCountedArcRadiusDbx) break;
            for (const KicadPoint& p : shape.points) addPoint(p);
            break;
        }
        case ShapeKind::Circle: {
            const std::optional<DesignArc> circle = CircleThroughPoint(shape.points[0], shape.points[1]);
            if (!circle || circle->radius < kCountedArcRadiusDbx) break;
            // The radius is in DBX units and the span in nanometres: 25400 becomes 254000. Two
            // opposite corners of the circle's box are enough, as addPoint keeps the lowest and
            // highest of each axis.
            const auto r = static_cast<std::int64_t>(circle->radius * kNanometresPerDbx);
            const KicadPoint c = shape.points[0];
            addPoint({c.x - r, c.y - r});
            addPoint({c.x + r, c.y + r});
            break;
        }
        case ShapeKind::Poly: {
            // The polygon is measured in a span of its own first, because points once added to
            // this one cannot be taken back if it proves too small.
            OutlineSpan own;
            for (const PathElement& e : shape.path) {
                own.addPoint(e.point);
                if (e.isArc) {
                    own.addPoint(e.mid);
                    own.addPoint(e.end);
                }
            }
            if (!own.m_any) break;
            const double widthDbx = static_cast<double>(own.m_max.x - own.m_min.x) / kNanometresPerDbx;
            const double heightDbx = static_cast<double>(own.m_max.y - own.m_min.y) / kNanometresPerDbx;
            // A square of 0.01 mm is 1000 by 1000 units, giving 500 * 1000 = 500000, and is left
            // out; one of 0.02 mm gives 1000 * 2000 = 2000000 and counts.
            if (heightDbx / 2 * widthDbx <= kCountedPolygonSize) break;
            addPoint(own.m_min);
            addPoint(own.m_max);
            break;
        }
    }
}

// Both directions must reach the limit, so a single horizontal line, however long, spans no area.
bool OutlineSpan::spansArea() const {
    return m_any && m_max.x - m_min.x >= kAreaSpanNanometres && m_max.y - m_min.y >= kAreaSpanNanometres;
}

// The corners start as (0, 0), so without `m_any` an empty span would pass for a box at the
// origin.
std::optional<std::pair<KicadPoint, KicadPoint>> OutlineSpan::box() const {
    if (!m_any) return std::nullopt;
    return std::pair{m_min, m_max};
}

}  // namespace corvane
