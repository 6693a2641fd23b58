// Small IDF files for the reader and check tests: a clean board and library in millimetres that
// single records can be swapped into.
#pragma once

#include <string>

namespace corvane::idfread::testing {

struct BoardParts {
    std::string units = "MM";
    std::string thickness = "1.6";
    // A 100 x 80 board counter-clockwise and a 10 x 10 cutout clockwise.
    std::string outline =
        "0 0 0 0\n0 100 0 0\n0 100 80 0\n0 0 80 0\n0 0 0 0\n"
        "1 50 50 0\n1 50 60 0\n1 60 60 0\n1 60 50 0\n1 50 50 0\n";
    std::string holes = "3.2 5 5 NPTH BOARD\n";
    std::string placements = "BOX4 PART1 U1\n20 20 0 TOP PLACED\nBOX4 PART1 U2\n40 20 90 BOTTOM PLACED\n";
};

inline std::string BoardText(const BoardParts& parts) {
    return ".HEADER\nboard_file 2.0 \"Test\" 2001/11/20.14:10:18 1\ntest_board " + parts.units +
           "\n.END_HEADER\n.BOARD_OUTLINE\n" + parts.thickness + "\n" + parts.outline +
           ".END_BOARD_OUTLINE\n.DRILLED_HOLES\n" + parts.holes + ".END_DRILLED_HOLES\n.PLACEMENT\n" +
           parts.placements + ".END_PLACEMENT\n";
}

// One block: a 4 x 2 box around its origin, 2 mm high.
inline const char* kBoxBlock =
    ".ELECTRICAL\nBOX4 PART1 MM 2\n0 -2 -1 0\n0 2 -1 0\n0 2 1 0\n0 -2 1 0\n0 -2 -1 0\n.END_ELECTRICAL\n";

inline std::string LibraryText(const std::string& blocks = kBoxBlock) {
    return ".HEADER\nlibrary_file 2.0 \"Test\" 2001/11/20.14:10:18 1\n.END_HEADER\n" + blocks;
}

}  // namespace corvane::idfread::testing
