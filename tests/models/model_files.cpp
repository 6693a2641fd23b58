/*
 * Builds a box as VRML text in memory; it touches no file, so the caller stores the text.
 */
#include "models/model_files.h"

#include <sstream>

namespace corvane::testing {

std::string VrmlBox(double x0, double y0, double z0, double x1, double y1, double z1) {
    std::ostringstream text;
    // Seventeen significant digits carry a double through text and back unchanged.
    text.precision(17);
    text << "#VRML V2.0 utf8\n#a test box\nShape {\n  appearance Appearance {material DEF BODY Material {\n"
            "    diffuseColor 0.1 0.1 0.1 transparency 0 }}\n  geometry IndexedFaceSet {\n"
            "    creaseAngle 0.50\n    coordIndex [0,1,3,2,-1,4,6,7,5,-1,0,4,5,1,-1,2,3,7,6,-1,0,2,6,4,-1,1,5,7,3,-1]\n"
            "    coord Coordinate { point [";
    // Bits 0, 1 and 2 of i choose x, y and z: point 5 is (x1, y0, z1). The coordIndex faces above
    // rely on this order.
    for (int i = 0; i < 8; ++i) {
        text << (i & 1 ? x1 : x0) << ' ' << (i & 2 ? y1 : y0) << ' ' << (i & 4 ? z1 : z0) << (i < 7 ? "," : "");
    }
    text << "]}\n}}\n";
    return text.str();
}

}  // namespace corvane::testing
