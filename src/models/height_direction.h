// The height of a placed model as a function of its points: KiCad's 3D viewer places a model
// point v (in millimetres) at p = T(offset) * Rz(-rz) * Ry(-ry) * Rx(-rx) * S(scale) * v, so the
// placed height p.z is offset.z + d . v for one direction d in the model's own frame. The
// rotation about Z never changes it. Models placed alike share d, and so their highest point.
#pragma once

#include <array>
#include <cstddef>

#include "base/exact_angles.h"
#include "models/model_heights.h"

namespace corvane {

struct HeightDirection {
    // d, with the model's unit (millimetres per file unit) folded in.
    std::array<double, 3> along = {0, 0, 0};
    double offsetMm = 0;
};

// `millimetresPerUnit`: 2.54 for VRML (KiCad takes one unit as 0.1 inch), 1 for STEP.
HeightDirection DirectionOf(const ModelPlacement& placement, double millimetresPerUnit);

// The body of a placed model seen from above: how far it reaches across the board along each of
// kBodyDirectionCount directions in the board's plane, the k-th at k * 22.5 degrees counter-
// clockwise from +X in the footprint's frame as KiCad's 3D view shows it (X to the right, Y
// away from the viewer, so up on the screen). Directions 0, 4, 8 and 12 give the body's box
// (right, back, left, front); the others tell a round body from a square one. Along the unit
// vector (cos a, sin a) the placed point p reaches cos a * p.x + sin a * p.y, which is the
// offset's share plus d . v for one direction d in the model's own frame, as for the height.

struct BodyDirections {
    std::array<std::array<double, 3>, kBodyDirectionCount> along{};  // d, model unit folded in
    std::array<double, kBodyDirectionCount> offsetMm{};              // the offset's share
};

BodyDirections BodyDirectionsOf(const ModelPlacement& placement, double millimetresPerUnit);

}  // namespace corvane
