/*
 * Lays the changes of a comparison over the picture of the returned board and writes the legend
 * that explains them. CompareSvg builds a ChangeDrawing and passes its draw method to PreviewSvg
 * as an overlay, so the board itself is drawn elsewhere and only the changes here. The picture is
 * in the returned board's units, so whatever comes from the sent pair is multiplied by one scale
 * first. LayoutComparePreview and CompareSvg take their legend from the same function, which keeps
 * the line count of the layout equal to that of the picture.
 */
#include "idfread/compare_preview.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "idfread/findings_report.h"
#include "idfread/text_escape.h"

namespace corvane::idfread {
namespace {

// Caps the legend's list: with 15 changes it shows 12 and a last line saying that 3 more exist.
constexpr std::size_t kListedChanges = 12;
constexpr const char* kMovedColour = "#8e24aa";
constexpr const char* kAddedColour = "#1a9f3a";
constexpr const char* kRemovedColour = "#d01f1f";
constexpr const char* kSentOutlineColour = "#8a5a00";

std::vector<std::string> LegendLines(const ComparedPairs& pairs) {
    const PairComparison& comparison = pairs.comparison;
    std::vector<std::string> lines;
    lines.push_back("Compared with the pair sent, " + pairs.sent.board.path + " (IDF " + pairs.sent.board.version +
                    "): " + std::to_string(comparison.changes.size()) + " changes beyond " +
                    JsonNumber(comparison.tolerance.mm) + " mm and " + JsonNumber(comparison.tolerance.degrees) +
                    " degrees");
    for (const std::string& note : comparison.notes) lines.push_back("Note: " + note);
    lines.push_back(
        "Purple: moved, turned or flipped parts (old place dashed, arrow); green: added; red dashed: removed; brown "
        "dashed: outline as sent");
    for (std::size_t i = 0; i < std::min(comparison.changes.size(), kListedChanges); ++i) {
        const Change& change = comparison.changes[i];
        // The number is the change's place in the list plus one, the same that drawNumbers puts on
        // the board; the two must stay in step for the legend to be of use.
        lines.push_back(std::to_string(i + 1) + ". " + ChangeKindName(change.kind) + ", " + change.subject + ": " +
                        change.text);
    }
    if (comparison.changes.size() > kListedChanges) {
        lines.push_back("... and " + std::to_string(comparison.changes.size() - kListedChanges) +
                        " more (corvane-check --compare lists them all)");
    }
    return lines;
}

// Draws the changes over one view of the returned board.
class ChangeDrawing {
public:
    // Keeps a reference to the pairs, so they must outlive the drawing.
    explicit ChangeDrawing(const ComparedPairs& pairs) : m_pairs(pairs) {
        const double sentMm = MillimetresPerUnit(pairs.sent.board.units) * pairs.sent.result.board.unitsFactor;
        const double returnedMm =
            MillimetresPerUnit(pairs.returned.board.units) * pairs.returned.result.board.unitsFactor;
        // Sent units to returned units, each side's units factor included. A sent board in mm
        // against a returned one in thou gives 1 / 0.0254, about 39.37; when both are in thou but
        // the sent values were really inches, its factor of 1000 makes the scale 1000.
        m_scale = sentMm / returnedMm;
        for (std::size_t i = 0; i < pairs.sent.result.board.parts.size(); ++i) {
            // The checked parts leave out placements without a usable outline, so their indexes
            // differ from the placements': if placement 0 has no library block, placement 1 can be
            // part 0. The map leads from one to the other.
            m_sentOutline.emplace(pairs.sent.result.board.parts[i].placement, i);
        }
        for (std::size_t i = 0; i < pairs.returned.result.board.parts.size(); ++i) {
            m_returnedOutline.emplace(pairs.returned.result.board.parts[i].placement, i);
        }
    }

    // Sets the view and stroke width that the helpers below read, so it must run before any of
    // them. As these are members changed in a const method, one drawing must not draw from two
    // threads at once.
    void draw(std::string& svg, const PreviewView& view, double textSize) const {
        m_view = &view;
        // Line widths follow the text size, so they keep their proportion on small and large
        // boards: text of 24 gives a stroke of 2.
        m_stroke = textSize / 12;
        const std::vector<Change>& changes = m_pairs.comparison.changes;
        // Indexed by the sent placement; a part that was both moved and turned has two changes but
        // one drawing.
        std::vector<bool> partDrawn(m_pairs.sent.board.placements.size(), false);
        for (const Change& change : changes) {
            switch (change.kind) {
                case ChangeKind::moved:
                case ChangeKind::turned:
                case ChangeKind::side:
                    // One drawing a part, however many ways it moved.
                    if (change.sentIndex && !partDrawn[*change.sentIndex]) {
                        partDrawn[*change.sentIndex] = true;
                        drawMovedPart(svg, *change.sentIndex, *change.returnedIndex);
                    }
                    break;
                case ChangeKind::added:
                    // Returned coordinates are already in the picture's units, hence the scale of
                    // 1 here and m_scale for what was sent.
                    drawPart(svg, m_pairs.returned, *change.returnedIndex, 1, kAddedColour, false);
                    break;
                case ChangeKind::removed:
                    drawPart(svg, m_pairs.sent, *change.sentIndex, m_scale, kRemovedColour, true);
                    break;
                case ChangeKind::holeAdded:
                    drawHole(svg, m_pairs.returned.board.holes[*change.returnedIndex], 1, kAddedColour, false);
                    break;
                case ChangeKind::holeRemoved:
                    drawHole(svg, m_pairs.sent.board.holes[*change.sentIndex], m_scale, kRemovedColour, true);
                    break;
                case ChangeKind::holeMoved: {
                    const Hole& from = m_pairs.sent.board.holes[*change.sentIndex];
                    const Hole& to = m_pairs.returned.board.holes[*change.returnedIndex];
                    drawHole(svg, from, m_scale, kMovedColour, true);
                    drawArrow(svg, from.x * m_scale, from.y * m_scale, to.x, to.y);
                    break;
                }
                case ChangeKind::boardOutline:
                    // The returned loop is already part of the board drawn underneath, so only its
                    // sent form is added. A loop with no sent counterpart is the exception: it is
                    // drawn green over the board.
                    if (change.sentIndex) drawSentLoop(svg, m_pairs.sent.board.outline[*change.sentIndex]);
                    if (change.returnedIndex && !change.sentIndex) {
                        drawLoop(svg, m_pairs.returned.board.outline[*change.returnedIndex], 1, kAddedColour, false);
                    }
                    break;
                // Kinds without a shape of their own still get a number from drawNumbers if they
                // carry a mark.
                default:
                    break;
            }
        }
        // SVG paints in document order, so the numbers come last to lie on top of the outlines.
        drawNumbers(svg, textSize * 0.6);
    }

private:
    bool onThisSide(bool bottom) const { return bottom == m_view->fromBelow; }

    void strokeAttributes(std::string& svg, const char* colour, bool dashed, double width) const {
        svg.append(" fill=\"none\" stroke=\"").append(colour).append("\" stroke-width=\"");
        AppendSvgNumber(svg, m_stroke * width);
        svg.append("\"");
        if (dashed) {
            svg.append(" stroke-dasharray=\"");
            AppendSvgNumber(svg, m_stroke * 5);
            svg.append("\"");
        }
    }

    // A part's outline as placed in `files` (scaled to the returned board's units), or a cross
    // at its place when it has none.
    void drawPart(std::string& svg, const CheckedFiles& files, std::size_t placement, double scale, const char* colour,
                  bool dashed) const {
        const Placement& part = files.board.placements[placement];
        if (!onThisSide(part.bottom)) return;
        // The address tells which pair this is, so callers must pass m_pairs.sent or
        // m_pairs.returned itself; a copy of the sent pair would be looked up in the returned map.
        const auto& outlines = &files == &m_pairs.sent ? m_sentOutline : m_returnedOutline;
        const auto found = outlines.find(placement);
        svg.append("<path d=\"");
        if (found != outlines.end()) {
            const std::vector<Point>& outline = files.result.board.parts[found->second].outline;
            for (std::size_t i = 0; i < outline.size(); ++i) {
                svg += i == 0 ? 'M' : 'L';
                AppendSvgPoint(svg, m_view->x(outline[i].x * scale), m_view->y(outline[i].y * scale));
            }
            svg += 'Z';
        } else {
            AppendSvgCross(svg, m_view->x(part.x * scale), m_view->y(part.y * scale), m_stroke * 6);
        }
        svg.append("\"");
        strokeAttributes(svg, colour, dashed, 2.5);
        svg.append("/>\n");
    }

    void drawMovedPart(std::string& svg, std::size_t sent, std::size_t returned) const {
        const Placement& from = m_pairs.sent.board.placements[sent];
        const Placement& to = m_pairs.returned.board.placements[returned];
        drawPart(svg, m_pairs.sent, sent, m_scale, kMovedColour, true);
        drawPart(svg, m_pairs.returned, returned, 1, kMovedColour, false);
        // A part that changed sides gets no arrow, since its two places are not in the same view:
        // the old outline shows on one side's view and the new one on the other's.
        if (from.bottom == to.bottom && onThisSide(to.bottom)) {
            drawArrow(svg, from.x * m_scale, from.y * m_scale, to.x, to.y);
        }
    }

    void drawArrow(std::string& svg, double fromX, double fromY, double toX, double toY) const {
        const double x0 = m_view->x(fromX), y0 = m_view->y(fromY), x1 = m_view->x(toX), y1 = m_view->y(toY);
        const double length = std::hypot(x1 - x0, y1 - y0);
        // Leaves out an arrow too short to see, such as that of a part turned in place. It also
        // keeps a length of 0 from being divided by below.
        if (length <= m_stroke) return;
        const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
        // The head is at most a third of the arrow: with a stroke of 2, a length of 30 gives a
        // head of 10, and a length of 90 gives 20.
        const double head = std::min(length / 3, m_stroke * 10);
        svg.append("<path d=\"M");
        AppendSvgPoint(svg, x0, y0);
        svg += 'L';
        AppendSvgPoint(svg, x1, y1);
        svg += 'M';
        // Each barb ends one head length back along the arrow and half a head length to the side;
        // the two differ only in the sign of the sideways part. For an arrow along +x they end at
        // (x1 - head, y1 + head / 2) and (x1 - head, y1 - head / 2).
        AppendSvgPoint(svg, x1 - head * (ux + uy * 0.5), y1 - head * (uy - ux * 0.5));
        svg += 'L';
        AppendSvgPoint(svg, x1, y1);
        svg += 'L';
        AppendSvgPoint(svg, x1 - head * (ux - uy * 0.5), y1 - head * (uy + ux * 0.5));
        svg.append("\"");
        strokeAttributes(svg, kMovedColour, false, 2);
        svg.append(" stroke-linecap=\"round\"/>\n");
    }

    void drawHole(std::string& svg, const Hole& hole, double scale, const char* colour, bool dashed) const {
        std::string attributes;
        strokeAttributes(attributes, colour, dashed, 2);
        // The radius never goes below three strokes, so that a tiny hole can still be seen.
        AppendSvgCircle(svg, m_view->x(hole.x * scale), m_view->y(hole.y * scale),
                        std::max(hole.diameter * scale / 2, m_stroke * 3), attributes);
    }

    void drawLoop(std::string& svg, const Loop& loop, double scale, const char* colour, bool dashed) const {
        if (loop.records.empty()) return;
        // Works on a copy because the loop belongs to the compared pair. Only the coordinates are
        // scaled; an arc's angle stays the same when both axes grow alike.
        Loop scaled = loop;
        for (LoopRecord& record : scaled.records) {
            record.x *= scale;
            record.y *= scale;
        }
        svg.append("<path d=\"");
        AppendSvgLoopPath(svg, scaled, *m_view);
        svg.append("\"");
        strokeAttributes(svg, colour, dashed, 2);
        svg.append("/>\n");
    }

    void drawSentLoop(std::string& svg, const Loop& loop) const {
        drawLoop(svg, loop, m_scale, kSentOutlineColour, true);
    }

    // Each change with a place: its number beside a small ring, on the side it concerns.
    void drawNumbers(std::string& svg, double size) const {
        svg.append("<g font-family=\"sans-serif\" font-weight=\"bold\">\n");
        const std::string ring =
            std::string("fill=\"none\" stroke=\"") + kMovedColour + "\" stroke-width=\"" + JsonNumber(size / 4) + "\"";
        const std::string fill = std::string("fill=\"") + kMovedColour + "\"";
        const std::vector<Change>& changes = m_pairs.comparison.changes;
        for (std::size_t i = 0; i < changes.size(); ++i) {
            // Changes without a place are told by the legend and the report only, but they still
            // use up their number.
            if (!changes[i].mark) continue;
            const Mark& mark = *changes[i].mark;
            // Skips marks of the side facing away; a mark for both sides is numbered in both
            // views.
            if (mark.side == (m_view->fromBelow ? MarkSide::top : MarkSide::bottom)) continue;
            const double x = m_view->x(mark.x), y = m_view->y(mark.y);
            // A title as the group's first child is what SVG viewers show as a tooltip, so the
            // full sentence is there even for changes the legend cuts off.
            svg.append("<g><title>");
            AppendXmlText(svg, std::to_string(i + 1) + ". " + ChangeKindName(changes[i].kind) + ", " +
                                   changes[i].subject + ": " + changes[i].text);
            svg.append("</title>");
            AppendSvgCircle(svg, x, y, size * 0.5, ring);
            AppendSvgText(svg, x + size * 0.7, y + size * 1.3, size, std::to_string(i + 1), fill);
            svg.append("</g>\n");
        }
        svg.append("</g>\n");
    }

    const ComparedPairs& m_pairs;
    double m_scale = 1;
    std::unordered_map<std::size_t, std::size_t> m_sentOutline;      // placement -> placed part
    std::unordered_map<std::size_t, std::size_t> m_returnedOutline;  // placement -> placed part
    // Points at the view given to draw, so it means something only while that call runs.
    mutable const PreviewView* m_view = nullptr;
    mutable double m_stroke = 1;
};

}  // namespace

PreviewLayout LayoutComparePreview(const ComparedPairs& pairs) {
    return LayoutPreview(pairs.returned.board, pairs.returned.result, LegendLines(pairs).size());
}

std::string CompareSvg(const ComparedPairs& pairs) {
    const ChangeDrawing drawing(pairs);
    PreviewOverlay overlay;
    // Captures the drawing by reference, which holds because the overlay is used up by PreviewSvg
    // before this function returns.
    overlay.draw = [&](std::string& svg, const PreviewView& view, double textSize) {
        drawing.draw(svg, view, textSize);
    };
    overlay.legend = LegendLines(pairs);
    const BoardFile& board = pairs.returned.board;
    overlay.title = (board.name.empty() ? board.path : board.name) + " as returned, compared with the pair sent";
    return PreviewSvg(board, pairs.returned.libraryFile(), pairs.returned.result, &overlay);
}

}  // namespace corvane::idfread
