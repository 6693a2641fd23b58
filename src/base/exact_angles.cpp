/*
 * Reduces the angle to one turn, then answers quarter turns from constants and the rest through
 * radians.
 */
#include "base/exact_angles.h"

#include <cmath>

namespace corvane {

void SineCosineDegrees(double degrees, double& sine, double& cosine) {
    double reduced = std::fmod(degrees, 360.0);
    // fmod keeps the sign of `degrees`: -90 stays -90 and becomes 270 here, which the exact tests
    // below need.
    if (reduced < 0) reduced += 360.0;
    if (reduced == 0) {
        sine = 0, cosine = 1;
    } else if (reduced == 90) {
        sine = 1, cosine = 0;
    } else if (reduced == 180) {
        sine = 0, cosine = -1;
    } else if (reduced == 270) {
        sine = -1, cosine = 0;
    } else {
        const double radians = reduced * (3.14159265358979323846 / 180.0);
        sine = std::sin(radians);
        cosine = std::cos(radians);
    }
}

}  // namespace corvane
