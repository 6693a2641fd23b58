// A picture of the board as read back from its files: the outline and cutouts with their arcs,
// the holes to scale, every part's outline as placed with its reference designator, the top
// seen from above beside the bottom seen from below, a legend, and the check's findings marked
// where they are. A standalone SVG document.
#pragma once

#include <string>

#include "idfread/idf_check.h"

namespace corvane::idfread {

struct PreviewLayout {
    Box board;          // the board's bounds, in the board file's units
    double margin = 0;  // around and between the two views
    double width = 0;   // of the whole picture, in the board file's units
    double height = 0;
    double mmPerUnit = 1;  // the picture's real size: units (times the units factor) to mm
};

// Where things go: two views of the board's size side by side, a margin of 8% of the board's
// larger side around and between them, the legend below.
PreviewLayout LayoutPreview(const BoardFile& board, const CheckResult& result);

std::string PreviewSvg(const BoardFile& board, const LibraryFile* library, const CheckResult& result);

}  // namespace corvane::idfread
