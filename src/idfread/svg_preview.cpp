/*
 * Draws a checked board as one SVG text: the top view on the left, the mirrored bottom view on the
 * right, and a legend beneath. LayoutPreview first fixes the size of everything from the board's
 * box and the number of legend lines, and PreviewViewOf then places each view. PreviewSvg paints
 * board, parts, overlay and finding marks into each view in that order, so later layers cover
 * earlier ones, and ends with the legend. Coordinates stay in the board file's units throughout,
 * and only the picture's outer width and height are given in millimetres. The helpers keep no
 * state and append to the string they are given.
 */
#include "idfread/svg_preview.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "idfread/text_escape.h"

namespace corvane::idfread {
namespace {

// Both LegendLines and PreviewSvg use this limit, so the height reserved for the legend follows
// it.
constexpr std::size_t kListedFindings = 12;
// The legend's wording in PreviewSvg names these colours (blue, orange, red, yellow), so a changed
// colour needs its word changed there too.
constexpr const char* kTopColour = "#2f6fd0";
constexpr const char* kBottomColour = "#d07a1f";
constexpr const char* kErrorColour = "#d01f1f";
constexpr const char* kWarningColour = "#c9a000";

// A number for the picture: up to 8 significant digits (as printf's "%.8g" writes them, in any
// locale), and 0 for anything closer to it than 1e-12.
void AppendNum(std::string& out, double value) {
    // Eight significant digits with sign, point and exponent fit easily in 32 characters, so the
    // conversion's error code is not looked at. The test on the absolute value also turns a
    // negative zero into a plain 0.
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, std::fabs(value) < 1e-12 ? 0.0 : value,
                                   std::chars_format::general, 8)
                         .ptr);
}

std::string Num(double value) {
    std::string text;
    AppendNum(text, value);
    return text;
}

// "X Y": a point of a path.
void AppendPoint(std::string& out, double x, double y) {
    AppendNum(out, x);
    out += ' ';
    AppendNum(out, y);
}

// One fiftieth of the board's longer side, in board units: a 100 x 80 board gets text of size 2.
// Line widths, crosses and marks are derived from it, so the drawing keeps its proportions at any
// board size. Only the layout's box is read, so it can be called before the other fields are set.
double TextSize(const PreviewLayout& layout) { return std::max(layout.board.width(), layout.board.height()) / 50; }

// The legend's text: the views' size, or smaller so that a line of kLegendCharacters fits the
// picture's width.
constexpr std::size_t kLegendCharacters = 130;
// Counts 0.55 of the text size as one character's width. A 10 x 100 board has text size 2 and a
// picture 44 wide, so the legend shrinks to 44 / 71.5, about 0.62.
double LegendTextSize(double textSize, double pictureWidth) {
    return std::min(textSize, pictureWidth / (kLegendCharacters * 0.55));
}

// Four fixed lines plus one line of spare room, then the overlay's lines, the listed findings and,
// if some are left out, the "... and N more" line. With 20 findings and no overlay this is 5 + 12
// + 1 = 18. It must keep step with the lines PreviewSvg pushes, or the legend runs out of the
// picture.
int LegendLines(const CheckResult& result, std::size_t extraLines) {
    return 5 + static_cast<int>(extraLines) + static_cast<int>(std::min(result.findings.size(), kListedFindings)) +
           (result.findings.size() > kListedFindings ? 1 : 0);
}

using View = PreviewView;

// Needs at least one record. A record's angle describes the way from the previous record to it, so
// the first record only gives the starting point and its angle is not read.
void AppendLoopPath(std::string& d, const Loop& loop, const View& view) {
    const LoopRecord& first = loop.records.front();
    d += 'M';
    AppendPoint(d, view.x(first.x), view.y(first.y));
    for (std::size_t i = 1; i < loop.records.size(); ++i) {
        const LoopRecord& from = loop.records[i - 1];
        const LoopRecord& to = loop.records[i];
        if (to.angle == 0) {
            d += 'L';
            AppendPoint(d, view.x(to.x), view.y(to.y));
            continue;
        }
        const Arc arc = ArcThrough(Point{from.x, from.y}, Point{to.x, to.y}, to.angle);
        d += 'A';
        AppendPoint(d, arc.radius, arc.radius);
        // The flags are rotation, large-arc and sweep. An angle of 270 sets large-arc, one of 90
        // or exactly 180 does not. The view decides the sweep, because mirroring reverses the
        // direction in which an arc turns.
        d.append(" 0 ").append(std::fabs(to.angle) > 180 ? "1 " : "0 ").append(view.sweep(to.angle) ? "1 " : "0 ");
        AppendPoint(d, view.x(to.x), view.y(to.y));
    }
    if (loop.closed) d += 'Z';
}

// A full-circle loop's path data: two half arcs from its rightmost point, closed.
void AppendCirclePath(std::string& d, const Loop& loop, const View& view) {
    // The first record is the centre and the second a point on the circle, so both must exist. One
    // arc would not do, as SVG draws nothing for an arc that ends where it starts. The radius is
    // added to view coordinates unscaled, which relies on the view keeping lengths.
    const LoopRecord& c = loop.records[0];
    const double r = std::hypot(loop.records[1].x - c.x, loop.records[1].y - c.y);
    d += 'M';
    AppendPoint(d, view.x(c.x) + r, view.y(c.y));
    d += 'A';
    AppendPoint(d, r, r);
    d.append(" 0 1 0 ");
    AppendPoint(d, view.x(c.x) - r, view.y(c.y));
    d += 'A';
    AppendPoint(d, r, r);
    d.append(" 0 1 0 ");
    AppendPoint(d, view.x(c.x) + r, view.y(c.y));
    d += 'Z';
}

// The attributes are written as they are, without escaping, so they must already be well-formed
// XML.
void AppendCircle(std::string& out, double cx, double cy, double r, std::string_view attributes) {
    out.append("<circle cx=\"");
    AppendNum(out, cx);
    out.append("\" cy=\"");
    AppendNum(out, cy);
    out.append("\" r=\"");
    AppendNum(out, r);
    out.append("\" ").append(attributes).append("/>\n");
}

// The text is escaped here but the attributes are not. In SVG, y is the baseline of the text, not
// its top or middle.
void AppendText(std::string& out, double x, double y, double size, std::string_view text,
                std::string_view attributes = {}) {
    out.append("<text x=\"");
    AppendNum(out, x);
    out.append("\" y=\"");
    AppendNum(out, y);
    out.append("\" font-size=\"");
    AppendNum(out, size);
    out.append("\"");
    if (!attributes.empty()) out.append(" ").append(attributes);
    out.append(">");
    AppendXmlText(out, text);
    out.append("</text>\n");
}

std::string Text(double x, double y, double size, const std::string& text, const std::string& attributes = "") {
    std::string out;
    AppendText(out, x, y, size, text, attributes);
    return out;
}

// Closed loops and circles share one even-odd path, so a loop inside the outline becomes an
// unfilled cutout. Open loops are collected apart, because the first path's data is still being
// written, and then drawn dashed in the error colour without fill.
void DrawBoard(std::string& svg, const BoardFile& board, const View& view, double stroke) {
    std::string open;
    svg.append("<path d=\"");
    for (const Loop& loop : board.outline) {
        // AppendLoopPath reads the first record unconditionally, so an empty loop must not reach
        // it.
        if (loop.records.empty()) continue;
        if (IsCircleLoop(loop)) {
            // A circle as two half arcs, so it joins the board's even-odd path.
            AppendCirclePath(svg, loop, view);
        } else {
            AppendLoopPath(loop.closed ? svg : open, loop, view);
        }
    }
    svg.append("\" fill=\"#cfe8cf\" fill-rule=\"evenodd\" stroke=\"#1f5f1f\" stroke-width=\"");
    AppendNum(svg, stroke * 1.5);
    svg.append("\"/>\n");
    if (!open.empty()) {
        svg.append("<path d=\"").append(open).append("\" fill=\"none\" stroke=\"").append(kErrorColour);
        svg.append("\" stroke-width=\"");
        AppendNum(svg, stroke * 1.5);
        svg.append("\" stroke-dasharray=\"");
        AppendNum(svg, stroke * 6);
        svg.append("\"/>\n");
    }
    svg.append("<g fill=\"#ffffff\" stroke=\"#404040\" stroke-width=\"");
    AppendNum(svg, stroke / 2);
    svg.append("\">\n");
    for (const Hole& hole : board.holes) {
        // SVG does not allow a negative radius, so a negative diameter is drawn as zero, which
        // shows nothing.
        AppendCircle(svg, view.x(hole.x), view.y(hole.y), std::max(hole.diameter, 0.0) / 2, "");
    }
    svg.append("</g>\n");
}

// The result must come from the same board, since its parts refer to the board's placements by
// index. Names are gathered separately and written after all the shapes, so that no neighbouring
// part covers them.
void DrawParts(std::string& svg, const BoardFile& board, const CheckResult& result, const View& view, bool bottom,
               double stroke) {
    const char* colour = bottom ? kBottomColour : kTopColour;
    std::string names;
    svg.append("<g fill=\"").append(colour).append("\" fill-opacity=\"0.25\" stroke=\"").append(colour);
    svg.append("\" stroke-width=\"");
    AppendNum(svg, stroke);
    svg.append("\" stroke-linejoin=\"round\">\n");
    std::vector<bool> drawn(board.placements.size(), false);
    for (const PlacedPart& part : result.board.parts) {
        const Placement& placement = board.placements[part.placement];
        if (placement.bottom != bottom) continue;
        drawn[part.placement] = true;
        svg.append("<polygon points=\"");
        for (const Point& p : part.outline) {
            AppendNum(svg, view.x(p.x));
            svg += ',';
            AppendNum(svg, view.y(p.y));
            svg += ' ';
        }
        svg.append("\"/>\n");
        // The name fits the outline's box: at most 60% of its height, the whole name across it.
        const double length = static_cast<double>(std::max<std::size_t>(placement.refDes.size(), 1));
        // For "U1001" in a box 4 wide and 5 high, the height allows 3 and the width 4 * 1.6 / 5 =
        // 1.28, so 1.28 is used. The length counts as at least 1, which avoids dividing by zero
        // for an empty designator. A flat box gives size 0: the outline stays but the name is left
        // out.
        const double size = std::min(part.bounds.height() * 0.6, part.bounds.width() * 1.6 / length);
        if (size <= 0) continue;
        const double cx = view.x((part.bounds.minX + part.bounds.maxX) / 2);
        // Moves the baseline down by about a third of the text size, so that the letters sit
        // around the middle of the box.
        const double cy = view.y((part.bounds.minY + part.bounds.maxY) / 2) + size * 0.35;
        AppendText(names, cx, cy, size, placement.refDes);
    }
    // Parts without an outline to draw: a cross at their position.
    const double arm = TextSize(PreviewLayout{view.board, 0, 0, 0, 1}) / 2;
    for (std::size_t i = 0; i < board.placements.size(); ++i) {
        const Placement& placement = board.placements[i];
        if (drawn[i] || placement.bottom != bottom) continue;
        const double x = view.x(placement.x), y = view.y(placement.y);
        svg.append("<path d=\"");
        AppendSvgCross(svg, x, y, arm);
        svg.append("\"/>\n");
        AppendText(names, x, y - arm * 1.2, arm, placement.refDes);
    }
    svg.append("</g>\n<g fill=\"#101010\" text-anchor=\"middle\" font-family=\"sans-serif\">\n");
    svg.append(names).append("</g>\n");
}

// Marks keep the finding's position in the whole list as their number, matching the legend.
// Findings without a mark leave gaps in the numbers, and those past the legend's limit are still
// marked here.
void DrawMarks(std::string& svg, const CheckResult& result, const View& view, bool bottom, double size) {
    svg.append("<g stroke-width=\"");
    AppendNum(svg, size / 4);
    svg.append("\" font-family=\"sans-serif\" font-weight=\"bold\">\n");
    const std::string errorStroke = std::string("fill=\"none\" stroke=\"") + kErrorColour + "\"";
    const std::string warningStroke = std::string("fill=\"none\" stroke=\"") + kWarningColour + "\"";
    const std::string errorFill = std::string("fill=\"") + kErrorColour + "\"";
    const std::string warningFill = std::string("fill=\"") + kWarningColour + "\"";
    char number[24];
    for (std::size_t i = 0; i < result.findings.size(); ++i) {
        const Finding& finding = result.findings[i];
        if (!finding.mark) continue;
        const Mark& mark = *finding.mark;
        // Skips only marks that belong to the opposite side, so a mark tied to neither side
        // appears in both views.
        if (mark.side == (bottom ? MarkSide::top : MarkSide::bottom)) continue;
        const bool error = finding.severity == Severity::error;
        const double x = view.x(mark.x), y = view.y(mark.y);
        const std::string_view counted(number, std::to_chars(number, number + sizeof number, i + 1).ptr);
        svg.append("<g><title>").append(counted).append(". ");
        AppendXmlText(svg, finding.subject);
        svg.append(": ");
        AppendXmlText(svg, finding.text);
        svg.append("</title>");
        AppendCircle(svg, x, y, size, error ? errorStroke : warningStroke);
        AppendText(svg, x + size * 1.1, y - size * 0.9, size * 1.2, counted, error ? errorFill : warningFill);
        svg.append("</g>\n");
    }
    svg.append("</g>\n");
}

// About the picture's size, so that it is built in one piece of memory: each view draws every
// part (its outline's points and its name) and the marks of the findings.
std::size_t EstimatedSize(const BoardFile& board, const CheckResult& result) {
    // Only a hint for reserve: a low estimate costs a reallocation, not correctness. Holes and
    // board loops count twice because both views draw them.
    std::size_t size = 4096 + board.holes.size() * 2 * 64 + board.placements.size() * 2 * 140;
    for (const Loop& loop : board.outline) size += loop.records.size() * 2 * 40;
    for (const PlacedPart& part : result.board.parts) size += part.outline.size() * 20;
    for (const Finding& finding : result.findings) {
        if (finding.mark) size += finding.subject.size() + finding.text.size() + 200;
    }
    return size;
}

std::string UnitsName(const std::string& units) { return units == "THOU" ? "thou" : "mm"; }

}  // namespace

void AppendSvgNumber(std::string& out, double value) { AppendNum(out, value); }
void AppendSvgPoint(std::string& out, double x, double y) { AppendPoint(out, x, y); }
// Appends path data only, as two diagonal strokes; the caller writes the path element around it.
// The arm is the reach from the centre along each axis.
void AppendSvgCross(std::string& d, double x, double y, double arm) {
    d += 'M';
    AppendPoint(d, x - arm, y - arm);
    d += 'L';
    AppendPoint(d, x + arm, y + arm);
    d += 'M';
    AppendPoint(d, x - arm, y + arm);
    d += 'L';
    AppendPoint(d, x + arm, y - arm);
}
// The loop must have records; unlike DrawBoard, nothing here skips an empty one.
void AppendSvgLoopPath(std::string& d, const Loop& loop, const PreviewView& view) {
    if (IsCircleLoop(loop)) {
        AppendCirclePath(d, loop, view);
    } else {
        AppendLoopPath(d, loop, view);
    }
}
void AppendSvgCircle(std::string& out, double cx, double cy, double r, std::string_view attributes) {
    AppendCircle(out, cx, cy, r, attributes);
}
void AppendSvgText(std::string& out, double x, double y, double size, std::string_view text,
                   std::string_view attributes) {
    AppendText(out, x, y, size, text, attributes);
}

// For a 100 x 80 board with margin 8, the views start at x = 8 and x = 116, both at y = 8 + 2 *
// 1.5 = 11. The space above them holds their captions.
PreviewView PreviewViewOf(const PreviewLayout& layout, bool bottom) {
    const double viewTop = layout.margin + TextSize(layout) * 1.5;
    const double left = bottom ? 2 * layout.margin + layout.board.width() : layout.margin;
    return PreviewView{left, viewTop, layout.board, bottom};
}

PreviewLayout LayoutPreview(const BoardFile& board, const CheckResult& result, std::size_t extraLegendLines) {
    PreviewLayout layout;
    if (result.board.bounds) {
        layout.board = *result.board.bounds;
    } else {
        // No outline: the box of what there is, or a unit square.
        std::vector<Point> points;
        for (const Hole& hole : board.holes) points.push_back(Point{hole.x, hole.y});
        for (const Placement& part : board.placements) points.push_back(Point{part.x, part.y});
        for (const Loop& loop : board.outline) {
            for (const LoopRecord& record : loop.records) points.push_back(Point{record.x, record.y});
        }
        layout.board = points.empty() ? Box{0, 0, 1, 1} : BoundsOf(points);
        // A single point or a straight row of points has no width or height. Widening it to one
        // unit keeps the text size, and all that derives from it, above zero.
        if (layout.board.width() <= 0) layout.board.maxX = layout.board.minX + 1;
        if (layout.board.height() <= 0) layout.board.maxY = layout.board.minY + 1;
    }
    const double side = std::max(layout.board.width(), layout.board.height());
    layout.margin = side * 0.08;
    const double text = TextSize(layout);
    layout.width = 2 * layout.board.width() + 3 * layout.margin;
    // The width has to be set first, since the legend's text size depends on it. A 100 x 80 board
    // without findings or overlay gets 8 + 3 + 80 + 8 + 5 * 3 = 114.
    layout.height = layout.margin + text * 1.5 + layout.board.height() + layout.margin +
                    LegendLines(result, extraLegendLines) * LegendTextSize(text, layout.width) * 1.5;
    layout.mmPerUnit = MillimetresPerUnit(board.units) * result.board.unitsFactor;
    return layout;
}

std::string PreviewSvg(const BoardFile& board, const LibraryFile* library, const CheckResult& result,
                       const PreviewOverlay* overlay) {
    // The overlay's legend lines must be counted here, because the same lines are appended to the
    // legend below and need their share of the height.
    const PreviewLayout layout = LayoutPreview(board, result, overlay ? overlay->legend.size() : 0);
    const double text = TextSize(layout);
    const double stroke = text / 12;
    const View top = PreviewViewOf(layout, false);
    const View below = PreviewViewOf(layout, true);
    const double viewTop = top.top;

    std::string svg;
    svg.reserve(EstimatedSize(board, result));
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The size in millimetres over a viewBox in board units shows the board at its real scale,
    // while all drawing code can go on using the file's own coordinates.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Num(layout.width * layout.mmPerUnit) +
           "mm\" height=\"" + Num(layout.height * layout.mmPerUnit) + "mm\" viewBox=\"0 0 " + Num(layout.width) + " " +
           Num(layout.height) + "\">\n";
    if (overlay != nullptr && !overlay->title.empty()) {
        svg += "<title>" + XmlText(overlay->title) + "</title>\n";
    } else {
        svg +=
            "<title>" + XmlText(board.name.empty() ? board.path : board.name) + " as read from its IDF files</title>\n";
    }
    svg += "<rect x=\"0\" y=\"0\" width=\"" + Num(layout.width) + "\" height=\"" + Num(layout.height) +
           "\" fill=\"#ffffff\"/>\n";
    svg += "<g font-family=\"sans-serif\" fill=\"#101010\">\n" +
           Text(top.left, viewTop - text * 0.6, text, "Top, seen from above") +
           Text(below.left, viewTop - text * 0.6, text, "Bottom, seen from below (mirrored)") + "</g>\n";
    for (const View* view : {&top, &below}) {
        const bool bottom = view->fromBelow;
        DrawBoard(svg, board, *view, stroke);
        DrawParts(svg, board, result, *view, bottom, stroke);
        // The overlay draws once per view, above the parts and below the finding marks, and has to
        // tell the sides apart by the view it receives.
        if (overlay != nullptr && overlay->draw) overlay->draw(svg, *view, text);
        DrawMarks(svg, result, *view, bottom, text * 0.6);
    }

    // The legend.
    const std::string units = UnitsName(board.units);
    const double mm = MillimetresPerUnit(board.units) * result.board.unitsFactor;
    std::size_t onTop = 0, onBottom = 0;
    for (const Placement& part : board.placements) (part.bottom ? onBottom : onTop)++;
    std::vector<std::string> lines;
    lines.push_back("Board " + board.name + ": " + board.path + (library ? " and " + library->path : std::string()) +
                    " (IDF " + board.version + ")");
    std::string size = "Size " + Num(layout.board.width()) + " x " + Num(layout.board.height()) + " " + units + " (" +
                       Num(layout.board.width() * mm) + " x " + Num(layout.board.height() * mm) + " mm";
    if (result.board.unitsFactor != 1) size += ", the values taken as inches";
    size += ")";
    if (board.thickness) size += ", thickness " + Num(*board.thickness) + " " + units;
    lines.push_back(size + "; units: " + board.units);
    lines.push_back(std::to_string(onTop) + " parts on the top (blue), " + std::to_string(onBottom) +
                    " on the bottom (orange), " + std::to_string(board.holes.size()) + " drilled holes");
    lines.push_back("Check: " + std::to_string(result.errors) + " errors (red marks), " +
                    std::to_string(result.warnings) + " warnings (yellow marks)");
    for (std::size_t i = 0; i < std::min(result.findings.size(), kListedFindings); ++i) {
        const Finding& finding = result.findings[i];
        lines.push_back(std::to_string(i + 1) + ". " + finding.file + ":" + std::to_string(finding.line) + " " +
                        (finding.severity == Severity::error ? "error" : "warning") + ", " + finding.subject + ": " +
                        finding.text);
    }
    if (result.findings.size() > kListedFindings) {
        lines.push_back("... and " + std::to_string(result.findings.size() - kListedFindings) +
                        " more (the check's report lists them all)");
    }
    if (overlay != nullptr) lines.insert(lines.end(), overlay->legend.begin(), overlay->legend.end());
    svg += "<g font-family=\"sans-serif\" fill=\"#101010\">\n";
    const double legendText = LegendTextSize(text, layout.width);
    double y = viewTop + layout.board.height() + layout.margin;
    for (std::string& line : lines) {
        // A longer line keeps 127 bytes plus three dots, the 130 that LegendTextSize allows for.
        // The cut comes before Text escapes the line, so it cannot split an XML escape.
        if (line.size() > kLegendCharacters) line = line.substr(0, kLegendCharacters - 3) + "...";
        svg += Text(layout.margin, y, legendText, line);
        y += legendText * 1.5;
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

}  // namespace corvane::idfread
