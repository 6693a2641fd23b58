/*
 * Builds affine maps as three rows of four, each factory starting from the identity and filling
 * only its own cells, and multiplies them into the single matrix of a Transform node.
 */
#include "models/vrml_transform.h"

#include <cmath>

namespace corvane::vrml {

Affine Compose(const Affine& a, const Affine& b) {
    Affine r;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            // The implied fourth row is 0 0 0 1, so only the last column picks up a's own
            // translation.
            double sum = col == 3 ? a.m[row * 4 + 3] : 0.0;
            for (int k = 0; k < 3; ++k) sum += a.m[row * 4 + k] * b.m[k * 4 + col];
            r.m[row * 4 + col] = sum;
        }
    }
    return r;
}

Affine Translation(const double t[3], double sign) {
    Affine r;
    r.m[3] = sign * t[0];
    r.m[7] = sign * t[1];
    r.m[11] = sign * t[2];
    return r;
}

Affine Rotation(const double axisAngle[4], double sign) {
    Affine r;
    const double length =
        std::sqrt(axisAngle[0] * axisAngle[0] + axisAngle[1] * axisAngle[1] + axisAngle[2] * axisAngle[2]);
    // Written as a negation so that a NaN length also yields the identity; a zero length would
    // divide by zero below.
    if (!(length > 0)) return r;
    const double x = axisAngle[0] / length, y = axisAngle[1] / length, z = axisAngle[2] / length;
    // A sign of -1 negates the angle, which gives the inverse rotation.
    const double c = std::cos(sign * axisAngle[3]), s = std::sin(sign * axisAngle[3]), t = 1 - c;
    const double rows[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
                            t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) r.m[row * 4 + col] = rows[row * 3 + col];
    }
    return r;
}

Affine Scaling(const double s[3]) {
    Affine r;
    r.m[0] = s[0];
    r.m[5] = s[1];
    r.m[10] = s[2];
    return r;
}

Affine TransformFields::matrix() const {
    // Each Compose puts its factor on the right, so the last one, -center, acts on a point first:
    // with center x = 1, scale x = 2 and no rotation or translation, x = 3 goes to 2, 4, then 5.
    Affine r = Translation(translation, 1);
    r = Compose(r, Translation(center, 1));
    r = Compose(r, Rotation(rotation, 1));
    r = Compose(r, Rotation(scaleOrientation, 1));
    r = Compose(r, Scaling(scale));
    r = Compose(r, Rotation(scaleOrientation, -1));
    return Compose(r, Translation(center, -1));
}

}  // namespace corvane::vrml
