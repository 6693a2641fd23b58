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

// One of the two views of the picture: where a board point lands in it. The top is seen from
// above on the left, the bottom from below (mirrored left to right) beside it.
struct PreviewView {
    double left = 0;
    double top = 0;
    Box board;
    bool fromBelow = false;
    double x(double boardX) const { return left + (fromBelow ? board.maxX - boardX : boardX - board.minX); }
    double y(double boardY) const { return top + (board.maxY - boardY); }
    // SVG's sweep flag for an arc turning counter-clockwise on the board: y turns down in the
    // picture, and the view from below mirrors it once more.
    int sweep(double angle) const { return (angle > 0) != fromBelow ? 1 : 0; }
};
PreviewView PreviewViewOf(const PreviewLayout& layout, bool bottom);

std::string PreviewSvg(const BoardFile& board, const LibraryFile* library, const CheckResult& result);

}  // namespace corvane::idfread
