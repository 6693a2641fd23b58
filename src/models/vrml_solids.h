// The points that bound VRML's solids about their centre, the round ones about the Y axis: their
// extremes along X, Y and Z exactly, and the round rims sampled each degree, so the highest point
// along a tilted direction is short by at most 1 - cos(0.5 degree) of the radius. A Sphere gives
// its poles, its equator and rings 15 degrees of latitude apart: short by at most
// 1 - cos(7.5 degrees) of its radius.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "models/vrml_reader.h"

namespace corvane::vrml {

// Appends the points of a solid of type `type` ("Box", "Cylinder", "Cone" or "Sphere") with the
// sizes its fields give: a Box's three sides; a Cylinder's or Cone's radius and height; a
// Sphere's radius.
void AddSolidPoints(std::string_view type, const std::array<double, 3>& size, std::vector<ModelPoint>& points);

}  // namespace corvane::vrml
