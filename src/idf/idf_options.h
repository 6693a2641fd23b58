// The output options that both IDF files are written with.
#pragma once

#include <string>

namespace corvane {

struct IdfOptions {
    // 1000 writes every length in inches, 1 in mils.
    int unitDivisor = 1000;
    // Subtracted from every board position: 0 for the absolute origin, the design's relative
    // origin in mils for the relative one. The library file ignores them.
    float originOffsetXMils = 0;
    float originOffsetYMils = 0;
    // The board thickness in mils, as the user typed it.
    std::string thicknessText = " 62.5";
};

}  // namespace corvane
