// The points of a VRML 2.0 model as KiCad's library writes it: Transform and Group nodes,
// Shape nodes whose IndexedFaceSet, IndexedLineSet or PointSet lists its Coordinate points,
// DEF and USE. Other node kinds are passed over whole; other fields of the nodes read are
// passed over by their value's form. The reader is strict (an error names the file, the line
// and what was expected) and built for untrusted files: it runs in time linear in the text,
// with no recursion, a limit on nesting, and a limit on what DEF/USE copies can multiply.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct ModelPoint {
    double x = 0;
    double y = 0;
    double z = 0;
};

struct VrmlModel {
    // Every point of the model's shapes, after the file's own transforms, in the file's units.
    std::vector<ModelPoint> points;
    // Empty when the text was read; else "NAME:LINE: what was expected, found what".
    std::string error;
};

// Nodes opened inside one another (and brackets inside a node passed over) deeper than this
// make the file unreadable.
inline constexpr std::size_t kVrmlMaxDepth = 256;

// Reads the text of a VRML 2.0 file; `fileName` names it in errors.
VrmlModel ReadVrml(std::string_view text, const std::string& fileName);

}  // namespace corvane
