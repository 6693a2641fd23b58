// The sine and cosine of an angle in degrees, exact at the quarter turns: a part turned by 90
// degrees, or a direction along an axis, carries no rounding of pi.
#pragma once

namespace corvane {

void SineCosineDegrees(double degrees, double& sine, double& cosine);

}  // namespace corvane
