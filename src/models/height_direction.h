// The height of a placed model as a function of its points: KiCad's 3D viewer places a model
// point v (in millimetres) at p = T(offset) * Rz(-rz) * Ry(-ry) * Rx(-rx) * S(scale) * v, so the
// placed height p.z is offset.z + d . v for one direction d in the model's own frame. The
// rotation about Z never changes it. Models placed alike share d, and so their highest point.
#pragma once

#include <array>

#include "models/model_heights.h"

namespace corvane {

struct HeightDirection {
    // d, with the model's unit (millimetres per file unit) folded in.
    std::array<double, 3> along = {0, 0, 0};
    double offsetMm = 0;
};

// `millimetresPerUnit`: 2.54 for VRML (KiCad takes one unit as 0.1 inch), 1 for STEP.
HeightDirection DirectionOf(const ModelPlacement& placement, double millimetresPerUnit);

// The sine and cosine of an angle in degrees, exact at multiples of 90 degrees.
void SineCosineDegrees(double degrees, double& sine, double& cosine);

}  // namespace corvane
