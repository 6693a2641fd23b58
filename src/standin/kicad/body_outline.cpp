/*
 * Merges the reaches of several bodies into one outline box and turns that box into points in
 * KiCad's nanometre coordinates. OutlineOfBodies takes the farthest reach in each direction, reads
 * the box from four of them and tests the rest for roundness. DrawingOfOutline then picks a circle
 * or four corners, which AddBodyItems places on a layer. OutlineOfDrawing goes the other way, from
 * a KiCad box back to millimetres with Y up. The functions share no state, and an empty optional
 * means that no usable outline or drawing came out.
 */
#include "standin/kicad/body_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/exact_angles.h"
#include "standin/kicad/kicad_shape.h"

namespace corvane {
namespace {

constexpr double kSmallestSpanMm = 0.01;
// The footprint-extent scan counts arcs of 10 mils radius or more.
constexpr double kSmallestCircleRadiusMm = 0.254;
// Outlines reach at most this far from the footprint's origin: KiCad's own range.
constexpr double kFarthestMm = 2147.0;

std::optional<std::int64_t> Nanometres(double millimetres) {
    // The negated comparison also turns away NaN, which a plain `>` test would let through to
    // llround.
    if (!(std::abs(millimetres) <= kFarthestMm)) return std::nullopt;
    return std::llround(millimetres * 1e6);
}

// Whether the body reaches nowhere beyond the circle of `radius` about (cx, cy), within the
// tolerance, along every body direction.
bool WithinCircle(const BodyReach& reach, double cx, double cy, double radius) {
    const double allowed = radius * (1 + kRoundTolerance);
    for (std::size_t k = 0; k < kBodyDirectionCount; ++k) {
        // As the model reader measures it: k * 22.5 degrees.
        double sine = 0, cosine = 1;
        SineCosineDegrees(360.0 * static_cast<double>(k) / kBodyDirectionCount, sine, cosine);
        // Taking off the centre's projection leaves the reach measured from the centre. For a
        // square with a half side of 1 about the origin, the circle's radius is 1 and 1.02 is
        // allowed, but the corner at 45 degrees reaches 1.414, so it is not round.
        if (reach[k] - (cosine * cx + sine * cy) > allowed) return false;
    }
    return true;
}

}  // namespace

std::optional<OutlineBox> OutlineOfBodies(const std::vector<BodyReach>& bodies) {
    if (bodies.empty()) return std::nullopt;
    // The loop visits the first body again, so its reaches are checked for finiteness too.
    BodyReach reach = bodies.front();
    for (const BodyReach& body : bodies) {
        for (std::size_t k = 0; k < kBodyDirectionCount; ++k) {
            if (!std::isfinite(body[k])) return std::nullopt;
            reach[k] = std::max(reach[k], body[k]);
        }
    }
    constexpr std::size_t quarter = kBodyDirectionCount / 4;
    OutlineBox outline;
    outline.right = reach[0];
    outline.back = reach[quarter];
    // A reach along minus X is the negated smallest X, hence the sign here and for the front.
    outline.left = -reach[2 * quarter];
    outline.front = -reach[3 * quarter];
    if (!(outline.width() >= kSmallestSpanMm && outline.depth() >= kSmallestSpanMm)) return std::nullopt;
    const double radius = outline.diameter() / 2;
    const double unevenness = std::abs(outline.width() - outline.depth()) / 2;
    outline.round = unevenness <= radius * kRoundTolerance &&
                    WithinCircle(reach, (outline.left + outline.right) / 2, (outline.front + outline.back) / 2, radius);
    return outline;
}

std::optional<BodyDrawing> DrawingOfOutline(const OutlineBox& outline, bool bottom) {
    // KiCad's Y points down; a bottom footprint keeps its own coordinates mirrored in Y.
    const double ySign = bottom ? 1.0 : -1.0;
    BodyDrawing drawing;
    // A round body that is too small gets the four corners below: a radius of 0.2 mm is under
    // 0.254.
    if (outline.round && outline.diameter() / 2 >= kSmallestCircleRadiusMm) {
        const auto cx = Nanometres((outline.left + outline.right) / 2);
        const auto cy = Nanometres(ySign * (outline.front + outline.back) / 2);
        const auto rightmost = Nanometres((outline.left + outline.right) / 2 + outline.diameter() / 2);
        if (!cx || !cy || !rightmost) return std::nullopt;
        drawing.circle = true;
        drawing.points = {{*cx, *cy}, {*rightmost, *cy}};
        return drawing;
    }
    const auto left = Nanometres(outline.left);
    const auto right = Nanometres(outline.right);
    const auto front = Nanometres(ySign * outline.front);
    const auto back = Nanometres(ySign * outline.back);
    if (!left || !right || !front || !back) return std::nullopt;
    // The corners run around the box, so neighbours in the list share a side.
    drawing.points = {{*left, *front}, {*right, *front}, {*right, *back}, {*left, *back}};
    return drawing;
}

OutlineBox OutlineOfDrawing(const std::optional<std::pair<KicadPoint, KicadPoint>>& drawingBox, bool bottom) {
    OutlineBox box;
    if (!drawingBox) return box;
    const auto [low, high] = *drawingBox;
    constexpr double kNanometresPerMillimetre = 1e6;
    box.left = static_cast<double>(low.x) / kNanometresPerMillimetre;
    box.right = static_cast<double>(high.x) / kNanometresPerMillimetre;
    // Flipping Y swaps the ends: on the top side, low.y = -3000000 and high.y = 1000000 give front
    // -1 and back 3.
    box.front = static_cast<double>(bottom ? low.y : -high.y) / kNanometresPerMillimetre;
    box.back = static_cast<double>(bottom ? high.y : -low.y) / kNanometresPerMillimetre;
    return box;
}

bool AddBodyItems(const BodyDrawing& drawing, const KicadPlacement& placement, std::int32_t layerId, Design& design,
                  std::vector<DesignItem>& out) {
    if (!drawing.circle) return AddOutlineItems(drawing.points, placement, layerId, out);
    const Shape circle{ShapeKind::Circle, drawing.points, {}};
    return AddShapeItems(circle, placement, layerId, PolygonForm::Polygon, design, out);
}

}  // namespace corvane
