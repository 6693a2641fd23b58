/*
 * Appends the bounding points of a solid centred on the origin: corners, apex and poles are
 * written directly, while rims and sphere rings share one circle helper that works in whole
 * degrees.
 */
#include "models/vrml_solids.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace corvane::vrml {
namespace {

// The cosine and sine of a whole number of degrees (0 to 359), exact at the quarter turns.
std::pair<double, double> CosSinOfDegrees(int degrees) {
    const int rest = degrees % 90;
    double c = std::cos(rest * std::numbers::pi / 180), s = std::sin(rest * std::numbers::pi / 180);
    // Each pass turns (c, s) a quarter to (-s, c) without rounding: 180 has rest 0, so (1, 0)
    // becomes (0, 1), then (-1, 0), where std::sin of pi would leave a small residue.
    for (int quarter = degrees / 90; quarter > 0; --quarter) {
        const double turned = c;
        c = -s;
        s = turned;
    }
    return {c, s};
}

// A circle about the Y axis at height y, one point each degree.
void AddCircle(std::vector<ModelPoint>& points, double y, double radius) {
    for (int degrees = 0; degrees < 360; ++degrees) {
        const auto [c, s] = CosSinOfDegrees(degrees);
        points.push_back({radius * c, y, radius * s});
    }
}

}  // namespace

void AddSolidPoints(std::string_view type, const std::array<double, 3>& size, std::vector<ModelPoint>& points) {
    if (type == "Box") {
        for (std::size_t i = 0; i < 8; ++i) {
            // The bits of i pick the signs: i = 5 gives +x, -y, +z.
            points.push_back(
                {(i & 1 ? 0.5 : -0.5) * size[0], (i & 2 ? 0.5 : -0.5) * size[1], (i & 4 ? 0.5 : -0.5) * size[2]});
        }
    } else if (type == "Cylinder") {
        AddCircle(points, -size[1] / 2, size[0]);
        AddCircle(points, size[1] / 2, size[0]);
    } else if (type == "Cone") {
        AddCircle(points, -size[1] / 2, size[0]);
        points.push_back({0, size[1] / 2, 0});
    } else {
        // Any other type lands here as a sphere, and only size[0] is read.
        points.push_back({0, -size[0], 0});
        points.push_back({0, size[0], 0});
        for (int latitude = -75; latitude <= 75; latitude += 15) {
            // The helper needs 0 to 359, so latitude -75 is passed as 285.
            const auto [c, s] = CosSinOfDegrees((latitude + 360) % 360);
            AddCircle(points, size[0] * s, size[0] * c);
        }
    }
}

}  // namespace corvane::vrml
