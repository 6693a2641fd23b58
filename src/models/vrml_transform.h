// The transforms of a VRML model's Transform nodes, as affine maps of its points.
#pragma once

#include "models/vrml_reader.h"

namespace corvane::vrml {

// An affine transform: the rows of a 3x3 matrix, each followed by its translation.
struct Affine {
    double m[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

    ModelPoint apply(const ModelPoint& p) const {
        return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
                m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
    }
};

// a * b: b applied first.
Affine Compose(const Affine& a, const Affine& b);

Affine Translation(const double t[3], double sign);

// The rotation by `angle` radians about the axis (VRML's right-handed axis-angle); no axis, no turn.
Affine Rotation(const double axisAngle[4], double sign);

Affine Scaling(const double s[3]);

// A Transform node's fields and the matrix they make: T * C * R * SR * S * -SR * -C.
struct TransformFields {
    double translation[3] = {0, 0, 0};
    double rotation[4] = {0, 0, 1, 0};
    double scale[3] = {1, 1, 1};
    double scaleOrientation[4] = {0, 0, 1, 0};
    double center[3] = {0, 0, 0};

    Affine matrix() const;
};

}  // namespace corvane::vrml
