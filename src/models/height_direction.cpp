#include "models/height_direction.h"

#include <cmath>

namespace corvane {

HeightDirection DirectionOf(const ModelPlacement& placement, double millimetresPerUnit) {
    // The third row of Rz(a) * Ry(b) * Rx(c) is (-sin b, cos b sin c, cos b cos c), whatever a is;
    // KiCad turns by the negated angles: b = -ry, c = -rx.
    double sinB = 0, cosB = 1, sinC = 0, cosC = 1;
    SineCosineDegrees(-placement.rotateDegrees[1], sinB, cosB);
    SineCosineDegrees(-placement.rotateDegrees[0], sinC, cosC);
    HeightDirection direction;
    direction.along = {-sinB * placement.scale[0] * millimetresPerUnit,
                       cosB * sinC * placement.scale[1] * millimetresPerUnit,
                       cosB * cosC * placement.scale[2] * millimetresPerUnit};
    for (double& component : direction.along) {
        if (component == 0) component = 0;  // -0 and +0 name one direction
    }
    direction.offsetMm = placement.offsetMm[2];
    return direction;
}

BodyDirections BodyDirectionsOf(const ModelPlacement& placement, double millimetresPerUnit) {
    // The first two rows of Rz(a) * Ry(b) * Rx(c), with KiCad's negated angles a = -rz, b = -ry,
    // c = -rx, each column then scaled as the model is before it is turned.
    double sinA = 0, cosA = 1, sinB = 0, cosB = 1, sinC = 0, cosC = 1;
    SineCosineDegrees(-placement.rotateDegrees[2], sinA, cosA);
    SineCosineDegrees(-placement.rotateDegrees[1], sinB, cosB);
    SineCosineDegrees(-placement.rotateDegrees[0], sinC, cosC);
    const double rowX[3] = {cosA * cosB, cosA * sinB * sinC - sinA * cosC, cosA * sinB * cosC + sinA * sinC};
    const double rowY[3] = {sinA * cosB, sinA * sinB * sinC + cosA * cosC, sinA * sinB * cosC - cosA * sinC};
    BodyDirections directions;
    for (std::size_t k = 0; k < kBodyDirectionCount; ++k) {
        double sine = 0, cosine = 1;
        SineCosineDegrees(22.5 * static_cast<double>(k), sine, cosine);
        for (int axis = 0; axis < 3; ++axis) {
            double component = (cosine * rowX[axis] + sine * rowY[axis]) * placement.scale[axis] * millimetresPerUnit;
            if (component == 0) component = 0;  // -0 and +0 name one direction
            directions.along[k][static_cast<std::size_t>(axis)] = component;
        }
        directions.offsetMm[k] = cosine * placement.offsetMm[0] + sine * placement.offsetMm[1];
    }
    return directions;
}

}  // namespace corvane
