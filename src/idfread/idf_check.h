// The check of a board file and its library file as mechanical CAD will take them: outline and
// cutouts, holes, placements against the library, the library's blocks, and the units.
#pragma once

#include <optional>
#include <vector>

#include "idfread/idf_geometry.h"
#include "idfread/idf_model.h"

namespace corvane::idfread {

// A part as placed on the board: its outline from the library block moved, mirrored for the
// bottom and rotated, in the board file's units.
struct PlacedPart {
    std::size_t placement = 0;  // index in BoardFile::placements
    std::vector<Point> outline;
    Box bounds;
};

// The board as the check sees it, for the picture and the summary.
struct CheckedBoard {
    std::optional<Box> bounds;  // of loop 0, in the board file's units
    // 1000 when the header says THOU but the values are inches (conforming readers take them as
    // mils), else 1: the values times this factor are in the header's units as they were meant.
    double unitsFactor = 1;
    std::vector<PlacedPart> parts;
    // Parts placed with a library block whose height is the default of 1 thou (no height
    // attribute in the design).
    int defaultHeightParts = 0;
};

struct CheckResult {
    std::vector<Finding> findings;  // sorted by file, then line
    CheckedBoard board;
    int errors = 0;
    int warnings = 0;
};

// Checks the files as read; `readFindings` (the readers' own) are merged in. Without a library
// file the placements are checked without their outlines.
CheckResult CheckIdfFiles(const BoardFile& board, const LibraryFile* library, std::vector<Finding> readFindings);

}  // namespace corvane::idfread
