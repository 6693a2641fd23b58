// A footprint's outline from the bodies of its 3D models, seen from above, and the drawing that
// the stand-in editor answers for it on the footprint's silk-screen layer in place of the
// footprint's own silk screen.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/model_question.h"
#include "standin/design.h"
#include "standin/kicad/kicad_geometry.h"

namespace corvane {

// How far a placed model reaches along each body direction (ModelAnswer::reachMm).
using BodyReach = std::array<double, kBodyDirectionCount>;

// A body is round when its box is square and it reaches nowhere beyond the circle that fits the
// box, both within this share of the circle's radius: a cylinder written as a polygon of 16
// sides or more is round, a square with rounded corners is not.
inline constexpr double kRoundTolerance = 0.02;

// The outline of the union of the bodies: the box of all, round when the union is. Nothing when
// there is no body, a reach is not a finite number, or the box covers less than 0.01 mm either
// way (a body that is flat seen from above gives no outline).
std::optional<OutlineBox> OutlineOfBodies(const std::vector<BodyReach>& bodies);

// The drawing that answers for the outline, in the footprint's own KiCad coordinates
// (nanometres, Y down; a bottom footprint's mirrored in Y, as KiCad keeps them): the four
// corners of the box, or, for a round body large enough for the footprint-extent scan to count
// its circle (a radius of 10 mils or more), the circle's centre and its rightmost point.
struct BodyDrawing {
    bool circle = false;
    std::vector<KicadPoint> points;
};
std::optional<BodyDrawing> DrawingOfOutline(const OutlineBox& outline, bool bottom);

// The items that answer for the drawing of a body's outline, placed as the footprint is, on layer
// `layerId`; false when a point falls outside the editor's range.
bool AddBodyItems(const BodyDrawing& drawing, const KicadPlacement& placement, std::int32_t layerId, Design& design,
                  std::vector<DesignItem>& out);

// The box of a footprint's drawing, given in its own KiCad coordinates (nanometres, Y down, a
// bottom footprint's mirrored in Y), as an outline in its frame as if it were on the top side:
// millimetres, Y up. No box gives an outline of no size.
OutlineBox OutlineOfDrawing(const std::optional<std::pair<KicadPoint, KicadPoint>>& drawingBox, bool bottom);

}  // namespace corvane
