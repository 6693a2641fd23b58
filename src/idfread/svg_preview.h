// A picture of the board as read back from its files: the outline and cutouts with their arcs,
// the holes to scale, every part's outline as placed with its reference designator, the top
// seen from above beside the bottom seen from below, a legend, and the check's findings marked
// where they are. A standalone SVG document.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
// larger side around and between them, the legend below (with `extraLegendLines` more lines).
PreviewLayout LayoutPreview(const BoardFile& board, const CheckResult& result, std::size_t extraLegendLines = 0);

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

// What another picture adds to the board's: drawn over each view after its parts (before the
// findings' marks), lines at the end of the legend, and the picture's title.
struct PreviewOverlay {
    // `textSize` is the views' text size; strokes are a twelfth of it.
    std::function<void(std::string& svg, const PreviewView& view, double textSize)> draw;
    std::vector<std::string> legend;
    std::string title;
};

std::string PreviewSvg(const BoardFile& board, const LibraryFile* library, const CheckResult& result,
                       const PreviewOverlay* overlay = nullptr);

// The picture's pieces, for the pictures built on it: a number as the picture writes it (up to
// 8 significant digits, "." in any locale), "X Y", a cross, a loop's path data in a view (a full
// circle as two closed half arcs), a circle, a text.
void AppendSvgNumber(std::string& out, double value);
void AppendSvgPoint(std::string& out, double x, double y);
// A cross of arms `arm` long about (x, y), as path data: where a part without an outline stands.
void AppendSvgCross(std::string& d, double x, double y, double arm);
void AppendSvgLoopPath(std::string& d, const Loop& loop, const PreviewView& view);
void AppendSvgCircle(std::string& out, double cx, double cy, double r, std::string_view attributes);
void AppendSvgText(std::string& out, double x, double y, double size, std::string_view text,
                   std::string_view attributes = {});

}  // namespace corvane::idfread
