#include "collect/component_extents.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/ascii_text.h"
#include "base/number_text.h"
#include "dbx/units.h"

namespace corvane {
namespace {

constexpr std::int32_t kMinimumArcRadiusDbx = 25400;  // 10 mils: smaller arcs are left out
constexpr double kMinimumPolygonSize = 1525000;       // half the height times the width
constexpr std::int32_t kPolygonKindLeftOut = 3;
constexpr std::int64_t kFullTurnTenths = 3600;
constexpr std::int64_t kArcStepTenths = 10;  // one point per degree
constexpr std::int64_t kSampledTurnsAtMost = 1000;
constexpr std::string_view kFiducialPrefix = "P:FIDUCIAL";

bool IsSilkLayer(const DbxLayer& layer) {
    const std::string name = UpperAsciiText(TrimAtNul(layer.layerName));
    return name == "TOP SILK" || name == "BOT SILK";
}

bool IsFiducial(const DbxPadStyle& padStyle) {
    const std::string name = UpperAsciiText(TrimAtNul(padStyle.styleName));
    return name.compare(0, kFiducialPrefix.size(), kFiducialPrefix) == 0;
}

// The extent box of one call, in the footprint's own frame.
class ExtentBox {
public:
    explicit ExtentBox(const DbxComponent& component)
        : m_component(component),
          m_cosBack(std::cos(-DegToRad(component.rotation / 10.0))),
          m_sinBack(std::sin(-DegToRad(component.rotation / 10.0))) {}

    // `AddExtentPoint`: the point (dx, dy) from the component's origin, mirrored back when the
    // component is on the bottom side and then turned back by its rotation. `arc` is the arc
    // being sampled, if the point is one of its points: an arc point that starts the box or
    // moves one of its sides marks the footprint as a circle of that arc's diameter.
    void addExtentPoint(double dx, double dy, const DbxArcBlock* arc) {
        if (m_component.isFlipped == 1) dx = -dx;
        const std::int32_t rx = NearestInt32(m_cosBack * dx - m_sinBack * dy);
        const std::int32_t ry = NearestInt32(m_sinBack * dx + m_cosBack * dy);
        if (m_firstPoint) {
            m_firstPoint = false;
            m_result.llx = m_result.urx = rx;
            m_result.lly = m_result.ury = ry;
            markCircle(arc);
            return;
        }
        if (rx > m_result.urx) {
            m_result.urx = rx;
            markCircle(arc);
        }
        if (ry > m_result.ury) {
            m_result.ury = ry;
            markCircle(arc);
        }
        if (rx < m_result.llx) {
            m_result.llx = rx;
            markCircle(arc);
        }
        if (ry < m_result.lly) {
            m_result.lly = ry;
            markCircle(arc);
        }
    }

    // A point in absolute board coordinates.
    void addBoardPoint(std::int32_t x, std::int32_t y) {
        addExtentPoint(static_cast<double>(x) - m_component.originX, static_cast<double>(y) - m_component.originY,
                       nullptr);
    }

    const CompExtents& result() const { return m_result; }

private:
    void markCircle(const DbxArcBlock* arc) {
        if (arc == nullptr) return;
        m_result.isCircle = true;
        m_result.circleDiameter = static_cast<std::int32_t>(2 * static_cast<std::int64_t>(arc->radius));
    }

    const DbxComponent& m_component;
    const double m_cosBack;
    const double m_sinBack;
    bool m_firstPoint = true;
    CompExtents m_result;
};

void AddLine(ExtentBox& box, const DbxLineBlock& line) {
    box.addBoardPoint(line.startX, line.startY);
    box.addBoardPoint(line.endX, line.endY);
}

// One point per whole degree from the start angle on, up to the end angle; equal angles are
// a full circle, and an end before the start goes on through 0.
void AddArc(ExtentBox& box, const DbxArcBlock& arc, const DbxComponent& component) {
    if (arc.radius < kMinimumArcRadiusDbx) return;
    std::int64_t start = 0;
    std::int64_t end = kFullTurnTenths;
    if (arc.startAngle != arc.endAngle) {
        start = arc.startAngle;
        end = arc.endAngle;
        if (start > end) end += kFullTurnTenths;
    }
    // Every turn is sampled, as later turns can round a point one unit further out (their
    // angles are not exactly those of the first turn). Only past a thousand turns, which no
    // editor draws, does the scan stop: angles near the ends of 32 bits would otherwise ask
    // for hundreds of millions of points.
    end = std::min(end, start + kSampledTurnsAtMost * kFullTurnTenths);
    for (std::int64_t a = start; a <= end; a += kArcStepTenths) {
        const double phi = DegToRad(static_cast<double>(a) / 10.0);
        const double x = RoundHalfEven(std::cos(phi) * arc.radius + arc.centerX - component.originX);
        const double y = RoundHalfEven(std::sin(phi) * arc.radius + arc.centerY - component.originY);
        box.addExtentPoint(x, y, &arc);
    }
}

void AddPolygon(Conversion& run, ExtentBox& box, const DbxPolygonBlock& polygon) {
    const double height = std::fabs(static_cast<double>(polygon.cornerY2) - polygon.cornerY1);
    const double width = std::fabs(static_cast<double>(polygon.cornerX2) - polygon.cornerX1);
    if (!(height / 2 * width > kMinimumPolygonSize) || polygon.polygonKind == kPolygonKindLeftOut) return;
    DbxConnection& dbx = run.dbx;
    DbxPolyPoint& point = run.extentRecords.polyPoint;
    dbx.TGetFirstPolyPoint(polygon.polygonId, point);
    while (dbx.status() == kDbxOk) {
        box.addBoardPoint(point.x, point.y);
        dbx.TGetNextPolyPoint(point);
    }
}

std::int32_t ItemLayerId(const DbxItem& item) {
    switch (item.itemType) {
        case kItemLine:
            return item.line.layerId;
        case kItemArc:
            return item.arc.layerId;
        default:
            return item.polygon.layerId;
    }
}

// The silk-screen lines, arcs and polygons of the component.
void ScanItems(Conversion& run, ExtentBox& box, const DbxComponent& component) {
    DbxConnection& dbx = run.dbx;
    ExtentScanRecords& own = run.extentRecords;
    dbx.TGetFirstCompItem(component, own.item);
    while (dbx.status() == kDbxOk) {
        const DbxItem& item = own.item;
        const bool shape = item.itemType == kItemLine || item.itemType == kItemArc || item.itemType == kItemPolygon;
        if (shape) {
            // A layer that cannot be looked up has no name, so its item does not count.
            if (dbx.TGetLayerById(ItemLayerId(item), own.layer) != kDbxOk) {
                own.layer.layerId = 0;
                own.layer.layerName.clear();
            }
            if (IsSilkLayer(own.layer)) {
                if (item.itemType == kItemLine) {
                    AddLine(box, item.line);
                } else if (item.itemType == kItemArc) {
                    AddArc(box, item.arc, component);
                } else {
                    AddPolygon(run, box, item.polygon);
                }
            }
        }
        dbx.TGetNextCompItem(own.item);
    }
}

// The positions of the component's pads, fiducials left out.
void ScanPads(Conversion& run, ExtentBox& box, const DbxComponent& component) {
    DbxConnection& dbx = run.dbx;
    ExtentScanRecords& own = run.extentRecords;
    dbx.TGetFirstCompPad(component, own.pad);
    while (dbx.status() == kDbxOk) {
        // A style that cannot be looked up has no name: the pad is no fiducial.
        if (dbx.TGetPadStyle(own.pad.styleId, own.padStyle) != kDbxOk) {
            own.padStyle.styleName.clear();
            own.padStyle.holeDiameter = 0;
            own.padStyle.styleType = 0;
        }
        if (!IsFiducial(own.padStyle)) box.addBoardPoint(own.pad.x, own.pad.y);
        dbx.TGetNextCompPad(own.pad);
    }
}

}  // namespace

CompExtents GetCompExtents(Conversion& run, const DbxComponent& component) {
    ExtentBox box(component);
    ScanItems(run, box, component);
    ScanPads(run, box, component);
    return box.result();
}

}  // namespace corvane
