// Small model files for the tests: boxes of known size as VRML text and, where the build has
// OpenCASCADE, the same shapes as STEP files written by it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace corvane::testing {

// A box from (x0, y0, z0) to (x1, y1, z1), in VRML units, as KiCad's library writes a model:
// one Shape with an IndexedFaceSet and its Coordinate points.
std::string VrmlBox(double x0, double y0, double z0, double x1, double y1, double z1);

// True when the tests can write STEP files (the build reads them through OpenCASCADE).
bool CanWriteStep();
// A box from (x0, y0, z0) to (x1, y1, z1) in millimetres, written as a STEP file.
void WriteStepBox(const std::string& path, double x0, double y0, double z0, double x1, double y1, double z1);
// Boxes (x0, y0, z0, x1, y1, z1 each, in millimetres) as one STEP file of several solids.
void WriteStepBoxes(const std::string& path, const std::vector<std::array<double, 6>>& boxes);
// A cylinder standing on the XY plane at the origin, in millimetres, written as a STEP file.
void WriteStepCylinder(const std::string& path, double radius, double height);

}  // namespace corvane::testing
