// The extent box of a footprint in its own frame, from its silk-screen items and its pads.
#pragma once

#include <cstdint>

#include "collect/conversion.h"

namespace corvane {

struct CompExtents {
    std::int32_t llx = 0;
    std::int32_t lly = 0;
    std::int32_t urx = 0;
    std::int32_t ury = 0;
    bool isCircle = false;
    std::int32_t circleDiameter = 0;
};

CompExtents GetCompExtents(Conversion& run, const DbxComponent& component);

}  // namespace corvane
