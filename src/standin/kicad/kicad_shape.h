// The graphic items of a KiCad board (lines, arcs, circles, rectangles, polygons, curves) and
// the design items that the stand-in editor answers for them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "standin/design.h"
#include "standin/kicad/kicad_geometry.h"

namespace corvane {

enum class ShapeKind : std::uint8_t { Line, Arc, Circle, Rect, Poly, Curve };

// The kind of a graphic item by the name of its list: gr_line and fp_line are lines, and so on.
std::optional<ShapeKind> ShapeKindOf(std::string_view head);

// One element of a polygon's point list: a vertex, or an arc from `point` through `mid` to `end`.
struct PathElement {
    KicadPoint point;
    bool isArc = false;
    KicadPoint mid;
    KicadPoint end;
};

// A graphic item in the coordinates it is written in (a footprint's own, or the board's).
// `points` holds, by kind: line start, end; arc start, a point in its middle, end; circle
// centre, a point on it; rectangle two opposite corners; curve the four control points. A
// polygon has `path` instead.
struct Shape {
    ShapeKind kind = ShapeKind::Line;
    std::vector<KicadPoint> points;
    std::vector<PathElement> path;
};

// How a polygon is answered: as a polygon item with its vertices, or as the lines (and arcs) of
// its edges, back to its first point. `Lines` is the board outline's form, in which every arc
// (of a polygon too) is answered as OutlineArcSegments gives it; in the other, an arc is the one
// arc that ArcThroughPoints gives.
enum class PolygonForm : std::uint8_t { Polygon, Lines };

// Appends the items that answer for `shape`, placed by `placement`, on layer `layerId`: lines
// and arcs (a circle is an arc with equal angles), rectangles and curves as lines, polygons in
// the given form (a polygon's vertices go into design.polygonPoints). Lines of no length are
// left out. False when a point falls outside the editor's 32-bit range.
bool AddShapeItems(const Shape& shape, const KicadPlacement& placement, std::int32_t layerId, PolygonForm form,
                   Design& design, std::vector<DesignItem>& out);

// The closed outline through `corners` (a footprint's own coordinates) as lines.
bool AddOutlineItems(const std::vector<KicadPoint>& corners, const KicadPlacement& placement, std::int32_t layerId,
                     std::vector<DesignItem>& out);

// The area that a footprint's outline covers in its own coordinates, counting what the
// footprint-extent scan counts: every point of lines, rectangles, curves and of arcs and circles
// of 10 mils radius or more, and the vertices of polygons that are not too small for it.
class OutlineSpan {
public:
    void addPoint(KicadPoint point);
    void addShape(const Shape& shape);
    // True when the points cover at least 0.01 mm in both directions.
    bool spansArea() const;
    // The lowest and the highest X and Y of the points, nothing before the first point.
    std::optional<std::pair<KicadPoint, KicadPoint>> box() const;

private:
    bool m_any = false;
    KicadPoint m_min;
    KicadPoint m_max;
};

}  // namespace corvane
