/*
 * Checks a board and its library as already read: names, loops, holes, library blocks, part
 * placements and overlaps. The checks append to one list of findings through Findings and leave
 * their results for the next: CheckOutline gives the board's shape and bounds, the bounds help to
 * settle the units factor, CheckLibrary needs that factor and fills the block outlines, and
 * CheckPlacements puts those outlines on the board. CheckIdfFiles runs them in that order, then
 * sorts the list and counts errors and warnings. Loops handed in must hold at least one record,
 * since their first and last are read directly.
 */
#include "idfread/idf_check.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace corvane::idfread {
namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// A length for a sentence: up to 6 significant digits (as printf's "%.6g" writes them, in any
// locale), then the units word.
void AppendLength(std::string& text, double value, const std::string& units) {
    char digits[32];
    // Six digits hide the noise of floating-point sums: 0.1 + 0.2 is written as 0.3.
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6).ptr);
    // Any units word other than THOU is written as mm.
    text.append(units == "THOU" ? " thou" : " mm");
}

std::string Length(double value, const std::string& units) {
    std::string text;
    AppendLength(text, value, units);
    return text;
}

class Findings {
public:
    // Writes into the caller's list rather than one of its own, so that list must outlive this
    // object.
    explicit Findings(std::vector<Finding>& all) : m_all(all) {}
    void add(Severity severity, const std::string& file, int line, std::string subject, std::string text,
             std::optional<Mark> mark = std::nullopt) {
        // Findings are appended in the order they are made; SortByFileAndLine uses that order to
        // settle equal lines.
        m_all.push_back(Finding{severity, file, line, std::move(subject), std::move(text), mark});
    }
    // Room for `more` findings beyond those made so far.
    void reserve(std::size_t more) { m_all.reserve(m_all.size() + more); }

private:
    std::vector<Finding>& m_all;
};

// What is wrong with a name, if anything: empty, a control character, a blank, a byte above 127.
std::optional<std::pair<Severity, std::string>> NameProblem(const std::string& name, const std::string& what) {
    if (name.empty()) return std::make_pair(Severity::error, "The " + what + " is empty; readers need a name here.");
    bool blank = false, high = false;
    // The byte must be unsigned: where char is signed, one above 127 would be negative and pass
    // for a control character below 32.
    for (unsigned char c : name) {
        if (c < 32 || c == 127) {
            // Returns at once, so a control character anywhere in the name wins over a blank or a
            // high byte met earlier. The name is left out of the sentence, which would otherwise
            // carry the character into the report.
            return std::make_pair(Severity::error, "The " + what + " holds a control character, which readers refuse.");
        }
        blank = blank || c == ' ';
        high = high || c > 127;
    }
    // A name gets one finding at most. With both a blank and a high byte, the blank is the one
    // reported.
    if (blank) {
        return std::make_pair(Severity::warning, "The " + what + " \"" + name +
                                                     "\" holds a blank; readers that do not take quotes split it.");
    }
    if (high) {
        return std::make_pair(Severity::warning,
                              "The " + what + " holds characters beyond plain ASCII, which some readers refuse.");
    }
    return std::nullopt;
}

void CheckName(Findings& out, const std::string& file, int line, const std::string& subject, const std::string& name,
               const std::string& what) {
    if (auto problem = NameProblem(name, what)) out.add(problem->first, file, line, subject, problem->second);
}

std::string LoopSubject(const Loop& loop) { return "loop " + std::to_string(loop.label); }

Mark MarkAt(const LoopRecord& record) { return Mark{record.x, record.y, MarkSide::both}; }

// A closed loop's own checks: a full circle in a longer loop, no area, and its direction.
void CheckLoopShape(Findings& out, const std::string& file, const Loop& loop, const std::string& units) {
    const LoopRecord& first = loop.records.front();
    for (std::size_t i = 1; i < loop.records.size(); ++i) {
        // A circle loop is the one place where 360 degrees is right, so it is exempt. The search
        // starts at the second record, as the first only gives the starting point.
        if (std::fabs(loop.records[i].angle) >= 360 && !IsCircleLoop(loop)) {
            out.add(Severity::error, file, loop.records[i].line, LoopSubject(loop),
                    "A full circle (360 degrees) must be a loop of its own: its centre, then one point on it.",
                    MarkAt(loop.records[i]));
        }
    }
    const std::vector<Point> polygon = LoopPolygon(loop);
    const Box bounds = BoundsOf(polygon);
    const double area = SignedLoopArea(loop);
    // The area is measured against the loop's own box, so the test works in any units: a box of
    // 100 by 50 needs an area above 0.000005. The width and height are tested apart because a box
    // without width would make that limit 0.
    if (bounds.width() <= 0 || bounds.height() <= 0 || std::fabs(area) <= 1e-9 * bounds.width() * bounds.height()) {
        out.add(Severity::error, file, first.line, LoopSubject(loop),
                "The loop encloses no area (its size is " + Length(bounds.width(), units) + " by " +
                    Length(bounds.height(), units) + ").",
                MarkAt(first));
        // Without an area the direction means nothing, so the last test is skipped.
        return;
    }
    // A circle is given by its centre and one point, which has no direction to check.
    if (IsCircleLoop(loop)) return;
    // A positive area is counter-clockwise: the square (0,0), (10,0), (10,10), (0,10) has +100, so
    // it passes as loop 0 and fails as a cutout.
    if (loop.label == 0 && area < 0) {
        out.add(Severity::error, file, first.line, LoopSubject(loop),
                "The board outline runs clockwise; readers want loop 0 counter-clockwise.", MarkAt(first));
    } else if (loop.label != 0 && area > 0) {
        out.add(Severity::error, file, first.line, LoopSubject(loop),
                "The cutout runs counter-clockwise; readers want cutouts clockwise.", MarkAt(first));
    }
}

struct LoopSegment {
    Point a;
    Point b;
    std::size_t loop;
    std::size_t index;  // along the loop's polygon
};

// Self-crossing loops and loops crossing each other, every pair of segments near each other
// tried once (a sweep over their boxes).
void CheckCrossings(Findings& out, const std::string& file, const std::vector<const Loop*>& loops,
                    const std::vector<std::vector<Point>>& polygons, std::vector<bool>& crossesAnother) {
    std::vector<LoopSegment> segments;
    std::vector<Box> boxes;
    for (std::size_t l = 0; l < polygons.size(); ++l) {
        const std::vector<Point>& polygon = polygons[l];
        // A polygon of one point has no segment and is passed over.
        for (std::size_t i = 0; i < polygon.size() && polygon.size() > 1; ++i) {
            const Point a = polygon[i];
            // The remainder leads the last point back to the first, closing the polygon: with 4
            // points, segment 3 runs from point 3 to point 0.
            const Point b = polygon[(i + 1) % polygon.size()];
            segments.push_back(LoopSegment{a, b, l, i});
            boxes.push_back(Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
        }
    }
    // One finding a loop is enough; a badly tangled loop could otherwise give one for each
    // crossing.
    std::vector<bool> selfReported(polygons.size(), false);
    // The pairs of loops already said to cross: as many as were said, not a table of every pair.
    std::unordered_set<std::uint64_t> pairReported;
    ForEachOverlappingPair(boxes, [&](std::size_t i, std::size_t j) {
        const LoopSegment& s = segments[i];
        const LoopSegment& t = segments[j];
        if (s.loop == t.loop) {
            const std::size_t n = polygons[s.loop].size();
            const std::size_t gap = s.index > t.index ? s.index - t.index : t.index - s.index;
            // Neighbouring segments share a point and would count as touching. In a loop of 5
            // segments, 1 and 2 are neighbours with a gap of 1, and so are 0 and 4 with a gap of n
            // - 1 = 4.
            if (gap <= 1 || gap == n - 1 || selfReported[s.loop]) return;
            if (!SegmentsMeet(s.a, s.b, t.a, t.b)) return;
            selfReported[s.loop] = true;
            const Loop& loop = *loops[s.loop];
            out.add(Severity::error, file, loop.records.front().line, LoopSubject(loop),
                    "The loop crosses or touches itself, so it does not bound one area.", Mark{s.a.x, s.a.y});
            return;
        }
        const std::size_t low = std::min(s.loop, t.loop), high = std::max(s.loop, t.loop);
        // Packs both loop indexes into one number, the lower in the upper 32 bits, so that (1, 2)
        // and (2, 1) give the same key: 1 * 2^32 + 2.
        const std::uint64_t pair = static_cast<std::uint64_t>(low) << 32 | static_cast<std::uint64_t>(high);
        // The cheap look-up comes first, so loops already reported skip the geometry.
        if (pairReported.count(pair) != 0 || !SegmentsMeet(s.a, s.b, t.a, t.b)) return;
        pairReported.insert(pair);
        crossesAnother[low] = crossesAnother[high] = true;
        // The finding goes to the loop that comes later in the file and names the earlier one.
        const Loop& later = *loops[high];
        out.add(Severity::error, file, later.records.front().line, LoopSubject(later),
                "The loop crosses or touches loop " + std::to_string(loops[low]->label) + ".", Mark{s.a.x, s.a.y});
    });
}

struct BoardShape {
    PolygonIndex outer{std::vector<std::vector<Point>>{}};    // loop 0
    PolygonIndex cutouts{std::vector<std::vector<Point>>{}};  // every other closed loop
    // Stays false when loop 0 is missing or does not close. The tests of holes, parts and cutouts
    // against the board's edge are then skipped, since they would report everything as outside.
    bool hasOuter = false;
};

BoardShape CheckOutline(Findings& out, const BoardFile& board, CheckedBoard& checked) {
    BoardShape shape;
    const std::string& file = board.path;
    if (board.outlineLine == 0) {
        out.add(Severity::error, file, std::max(1, board.unitsLine), "board outline",
                "The file has no board outline section, so MCAD has no board to build.");
        return shape;
    }
    const Loop* outer = nullptr;
    std::vector<const Loop*> closedLoops;
    for (const Loop& loop : board.outline) {
        // The first loop 0 is kept as the outline. A later one is reported and left out of all
        // further checks, so it is not taken for a cutout.
        if (loop.label == 0) {
            if (outer != nullptr) {
                out.add(Severity::error, file, loop.records.front().line, LoopSubject(loop),
                        "A second loop 0: the board has one outline, and cutouts take labels from 1.",
                        MarkAt(loop.records.front()));
                continue;
            }
            outer = &loop;
        }
        // An open loop has no inside, so it takes no part in the shape, crossing and position
        // checks. If it is loop 0, outer is set all the same, which avoids a second finding that
        // the outline is missing.
        if (!loop.closed) {
            const LoopRecord& first = loop.records.front();
            const LoopRecord& last = loop.records.back();
            out.add(Severity::error, file, last.line, LoopSubject(loop),
                    "The loop does not close: its last point is " +
                        Length(std::hypot(last.x - first.x, last.y - first.y), board.units) +
                        " from its first, which it must repeat.",
                    MarkAt(last));
            continue;
        }
        CheckLoopShape(out, file, loop, board.units);
        closedLoops.push_back(&loop);
    }
    if (outer == nullptr) {
        out.add(Severity::error, file, board.outlineLine, "board outline",
                "There is no loop 0, the outline of the board itself.");
    }

    // Kept in step with closedLoops: index l means the same loop in polygons, closedLoops and
    // crossesAnother.
    std::vector<std::vector<Point>> polygons;
    for (const Loop* loop : closedLoops) polygons.push_back(LoopPolygon(*loop));
    std::vector<bool> crossesAnother(polygons.size(), false);
    CheckCrossings(out, file, closedLoops, polygons, crossesAnother);

    std::vector<std::vector<Point>> cutoutPolygons;
    for (std::size_t l = 0; l < closedLoops.size(); ++l) {
        // Compares addresses, not labels; both pointers lead into board.outline.
        if (closedLoops[l] == outer) {
            shape.outer = PolygonIndex({polygons[l]});
            shape.hasOuter = true;
            checked.bounds = BoundsOf(polygons[l]);
        } else {
            cutoutPolygons.push_back(polygons[l]);
        }
    }
    shape.cutouts = PolygonIndex(cutoutPolygons);
    if (shape.hasOuter) {
        for (std::size_t l = 0; l < closedLoops.size(); ++l) {
            // One point is enough to place a cutout, because a loop that does not cross the
            // outline lies wholly inside or wholly outside it. Loops that cross another are left
            // out for that reason and already have a finding of their own.
            if (closedLoops[l] == outer || crossesAnother[l] || polygons[l].empty()) continue;
            if (shape.outer.countHolding(polygons[l].front()) == 0) {
                const Loop& loop = *closedLoops[l];
                out.add(Severity::error, file, loop.records.front().line, LoopSubject(loop),
                        "The cutout lies outside the board outline.", MarkAt(loop.records.front()));
            }
        }
    }
    return shape;
}

bool InMaterial(const BoardShape& shape, Point p) {
    // Inside the outline and in no cutout. Without an outer loop nothing is in the material, so
    // callers test hasOuter first.
    return shape.outer.countHolding(p) > 0 && shape.cutouts.countHolding(p) == 0;
}

void CheckHoles(Findings& out, const BoardFile& board, const BoardShape& shape) {
    for (const Hole& hole : board.holes) {
        // A question mark stands in for an empty owner, so that the subject can still be read;
        // CheckName reports the empty name itself.
        const std::string subject = "hole of " + (hole.owner.empty() ? std::string("?") : hole.owner);
        const Mark mark{hole.x, hole.y, MarkSide::both};
        CheckName(out, board.path, hole.line, subject, hole.owner, "hole's owner name");
        if (hole.diameter <= 0) {
            out.add(Severity::error, board.path, hole.line, subject,
                    "The hole's diameter is " + Length(hole.diameter, board.units) + "; it must be above 0.", mark);
        }
        if (!shape.hasOuter) continue;
        const Point centre{hole.x, hole.y};
        // Judged by the hole's centre alone, without its radius. Outside the board is an error,
        // inside a cutout only a warning, and a hole gets one of the two at most.
        if (shape.outer.countHolding(centre) == 0) {
            out.add(Severity::error, board.path, hole.line, subject, "The hole lies outside the board outline.", mark);
        } else if (shape.cutouts.countHolding(centre) > 0) {
            out.add(Severity::warning, board.path, hole.line, subject,
                    "The hole lies inside a cutout, where there is no board to drill.", mark);
        }
    }
}

// The key of a library block in `key`, whose room is used again from part to part.
void AssignBlockKey(std::string& key, const std::string& geometry, const std::string& partNumber) {
    // The separator keeps the two names apart: without it "AB" with "C" and "A" with "BC" would
    // give the same key. CheckLibrary and CheckPlacements must both build keys here, or no part
    // would find its block.
    key.assign(geometry).append(1, '\x1f').append(partNumber);
}

// The placed outline: mirrored left to right for the bottom, rotated, moved to the position.
std::vector<Point> PlaceOutline(const std::vector<Point>& outline, double scale, const Placement& part) {
    const double angle = part.rotation * kDegrees;
    const double c = std::cos(angle), s = std::sin(angle);
    std::vector<Point> placed;
    placed.reserve(outline.size());
    for (Point p : outline) {
        // The mirroring must come before the rotation, as the other order turns bottom parts the
        // wrong way. The point (10, 0) of a bottom part turned by 90 degrees at (100, 50) first
        // becomes (-10, 0), then (0, -10), and ends at (100, 40).
        const double x = (part.bottom ? -p.x : p.x) * scale;
        const double y = p.y * scale;
        placed.push_back(Point{part.x + x * c - y * s, part.y + x * s + y * c});
    }
    // Mirroring turns the outline round; keep every placed outline counter-clockwise.
    if (PolygonArea(placed) < 0) std::reverse(placed.begin(), placed.end());
    return placed;
}

struct BlockOutline {
    std::vector<Point> polygon;
    // The ratio of the two units' millimetres: a block in thou on a board in mm gives 0.0254.
    double scale = 1;  // block units to board units
    // Set only when the block's first loop closes and encloses an area. Parts of other blocks are
    // not placed, so they take no part in the edge and overlap checks.
    bool usable = false;
    bool convex = false;
    bool defaultHeight = false;  // the 1 thou that stands for "no height attribute"
    // Holds three names at most and then "...", however many parts use the block. Being empty is
    // what marks a block as unused.
    std::vector<std::string> users;
};

struct Overlap {
    const Placement* earlier;  // of the two, the part on the earlier line
    const Placement* later;
    Box box;     // of the overlap
    bool exact;  // false when the box is that of the outlines' boxes
    bool bottom;
};

// Parts whose outlines overlap on the same side: boxes swept first, then the outlines
// themselves. The overlaps are gathered first, so the findings are made with their number known.
void CheckOverlaps(Findings& out, const BoardFile& board, const CheckedBoard& checked,
                   const std::vector<bool>& convex) {
    // Worked out once a part, as a part may meet many others.
    std::vector<double> areas(checked.parts.size());
    for (std::size_t p = 0; p < checked.parts.size(); ++p) areas[p] = PolygonArea(checked.parts[p].outline);
    std::vector<Overlap> overlaps;
    std::vector<Point> common, scratch;
    // The sides are swept apart, since parts on opposite faces do not touch. The sweep counts
    // within one side, and onSide leads from its index back to the part.
    for (const bool bottom : {false, true}) {
        std::vector<std::size_t> onSide;
        std::vector<Box> boxes;
        for (std::size_t p = 0; p < checked.parts.size(); ++p) {
            if (board.placements[checked.parts[p].placement].bottom != bottom) continue;
            onSide.push_back(p);
            boxes.push_back(checked.parts[p].bounds);
        }
        ForEachOverlappingPair(boxes, [&](std::size_t i, std::size_t j) {
            const PlacedPart& first = checked.parts[onSide[i]];
            const PlacedPart& second = checked.parts[onSide[j]];
            // The shared box runs from the larger minimum to the smaller maximum: x from 0 to 10
            // against 8 to 20, and y from 0 to 5 against 3 to 9, share 8 to 10 by 3 to 5, a size
            // of 2 by 2.
            Box overlap{
                std::max(first.bounds.minX, second.bounds.minX), std::max(first.bounds.minY, second.bounds.minY),
                std::min(first.bounds.maxX, second.bounds.maxX), std::min(first.bounds.maxY, second.bounds.maxY)};
            bool exact = false;
            if (convex[onSide[i]] && convex[onSide[j]]) {
                ConvexIntersection(first.outline, second.outline, common, scratch);
                const double area = PolygonArea(common);
                const double smaller = std::min(areas[onSide[i]], areas[onSide[j]]);
                // Parts that only touch share a line or a rounding sliver, which is no overlap.
                // For two outlines of 10 by 5 the shared area must exceed 0.00000005. The return
                // skips this pair only.
                if (common.size() < 3 || area <= 1e-9 * smaller) return;
                overlap = BoundsOf(common);
                exact = true;
            }
            if (overlap.width() <= 0 || overlap.height() <= 0) return;
            const Placement& a = board.placements[first.placement];
            const Placement& b = board.placements[second.placement];
            // The pointers lead into board.placements, which does not change during the check. The
            // order by line makes the sentence name the earlier part first and puts the finding on
            // the later one.
            overlaps.push_back(Overlap{a.line > b.line ? &b : &a, a.line > b.line ? &a : &b, overlap, exact, bottom});
        });
    }
    out.reserve(overlaps.size());
    std::string subject, text;
    for (const Overlap& overlap : overlaps) {
        subject.assign("parts ").append(overlap.earlier->refDes).append(" and ").append(overlap.later->refDes);
        text.assign("The parts' outlines overlap on the ")
            .append(overlap.bottom ? "bottom" : "top")
            .append(" side by ");
        if (!overlap.exact) text.append("about ");
        AppendLength(text, overlap.box.width(), board.units);
        text.append(" by ");
        AppendLength(text, overlap.box.height(), board.units);
        text.append(".");
        out.add(Severity::warning, board.path, overlap.later->line, subject, text,
                Mark{(overlap.box.minX + overlap.box.maxX) / 2, (overlap.box.minY + overlap.box.maxY) / 2,
                     overlap.bottom ? MarkSide::bottom : MarkSide::top});
    }
}

// Checks each part's names, finds its library block, places the block's outline and tests it
// against the board's edge; overlaps follow once all parts are placed. The blocks must come from
// CheckLibrary, since blockByKey holds indexes into them. It also notes in each block who uses it.
void CheckPlacements(Findings& out, const BoardFile& board, const LibraryFile* library, const BoardShape& shape,
                     CheckedBoard& checked, std::vector<BlockOutline>& blocks,
                     const std::unordered_map<std::string, std::size_t>& blockByKey) {
    std::unordered_map<std::string, int> firstLineOf;
    firstLineOf.reserve(board.placements.size());
    checked.parts.reserve(board.placements.size());
    std::vector<bool> convex;
    std::string key;
    for (std::size_t i = 0; i < board.placements.size(); ++i) {
        const Placement& part = board.placements[i];
        const std::string subject = "part " + part.refDes;
        const Mark mark{part.x, part.y, part.bottom ? MarkSide::bottom : MarkSide::top};
        CheckName(out, board.path, part.line, subject, part.geometry, "package name");
        CheckName(out, board.path, part.line, subject, part.partNumber, "part number");
        CheckName(out, board.path, part.line, subject, part.refDes, "reference designator");
        // NOREFDES may stand on many parts, so it is not a duplicate. An empty designator already
        // has its finding from CheckName.
        if (part.refDes != "NOREFDES" && !part.refDes.empty()) {
            // emplace keeps the first entry, so a third use also points to the line of the first.
            auto [seen, inserted] = firstLineOf.emplace(part.refDes, part.line);
            if (!inserted) {
                out.add(Severity::error, board.path, part.line, subject,
                        "The reference designator is used a second time (first at line " +
                            std::to_string(seen->second) + ").",
                        mark);
            }
        }
        // Without a library there are no outlines: the names and designators are still checked,
        // but no part is placed and no overlap can be found.
        if (library == nullptr) continue;
        AssignBlockKey(key, part.geometry, part.partNumber);
        auto found = blockByKey.find(key);
        if (found == blockByKey.end()) {
            out.add(Severity::error, board.path, part.line, subject,
                    "No library block has the package \"" + part.geometry + "\" and part number \"" + part.partNumber +
                        "\", so MCAD has no shape for this part.",
                    mark);
            continue;
        }
        BlockOutline& block = blocks[found->second];
        if (block.defaultHeight) ++checked.defaultHeightParts;
        // Noted before the skip below, so a block counts as used even if it has no usable outline
        // or its part is unplaced.
        if (block.users.size() < 3)
            block.users.push_back(part.refDes);
        else if (block.users.size() == 3)
            block.users.push_back("...");
        if (!block.usable || part.status == "UNPLACED") continue;
        // Carries the placement's index, because the parts skipped above make the two lists differ
        // in length.
        PlacedPart placed{i, PlaceOutline(block.polygon, block.scale, part), {}};
        placed.bounds = BoundsOf(placed.outline);
        if (shape.hasOuter) {
            const bool outside = std::any_of(placed.outline.begin(), placed.outline.end(),
                                             [&](Point p) { return !InMaterial(shape, p); });
            if (outside) {
                out.add(Severity::warning, board.path, part.line, subject,
                        "The part's outline reaches beyond the board's edge or into a cutout.", mark);
            }
        }
        checked.parts.push_back(std::move(placed));
        // Pushed together with the part, which keeps the flags and checked.parts in step for
        // CheckOverlaps.
        convex.push_back(block.convex);
    }

    CheckOverlaps(out, board, checked, convex);
}

// THOU in the header, but a board thinner than a mil (or, without a thickness, smaller than 50
// mils): the values were written in inches.
double UnitsFactor(const BoardFile& board, const std::optional<Box>& bounds) {
    if (board.units != "THOU") return 1;
    // A thickness above 0 decides alone: 0.062 gives 1000 and 62 gives 1, whatever the board's
    // size.
    if (board.thickness && *board.thickness > 0) return *board.thickness < 1 ? 1000 : 1;
    // Only without a usable thickness does the size count: a board of 4 by 3 is taken as inches,
    // one of 4000 by 3000 as thou.
    if (bounds && std::max(bounds->width(), bounds->height()) < 50) return 1000;
    return 1;
}

// Turns each block into a BlockOutline and files it under its key. One outline is added for every
// block, the faulty ones too, so that blocks[b] stays the outline of library.blocks[b];
// CheckIdfFiles relies on this when it looks for unused blocks.
void CheckLibrary(Findings& out, const LibraryFile& library, const std::string& boardUnits, double unitsFactor,
                  std::vector<BlockOutline>& blocks, std::unordered_map<std::string, std::size_t>& blockByKey) {
    for (const LibraryBlock& block : library.blocks) {
        const std::string subject = "block " + block.geometry + " " + block.partNumber;
        BlockOutline outline;
        outline.scale = MillimetresPerUnit(block.units) / MillimetresPerUnit(boardUnits);
        CheckName(out, library.path, block.line, subject, block.geometry, "package name");
        CheckName(out, library.path, block.line, subject, block.partNumber, "part number");
        std::string key;
        AssignBlockKey(key, block.geometry, block.partNumber);
        // The first block with a key keeps it, so parts use that one. A later duplicate gets no
        // users and is reported as unused as well.
        if (!blockByKey.emplace(std::move(key), blocks.size()).second) {
            out.add(Severity::warning, library.path, block.line, subject,
                    "A second block with the same package and part number; readers differ on which they use.");
        }
        // The board's factor is applied to blocks in THOU only. A block in mm keeps its values.
        const double factor = block.units == "THOU" ? unitsFactor : 1;
        // The height in mils, whatever the units: 1 in thou, 0.0254 in mm and 0.001 in a file of
        // inches marked THOU all come to 1, the default. The comparison below leaves room for
        // rounding.
        const double heightMils = block.height * factor * MillimetresPerUnit(block.units) / 0.0254;
        if (block.height <= 0) {
            out.add(Severity::warning, library.path, block.line, subject,
                    "The height is " + Length(block.height, block.units) + ", so MCAD builds the part flat.");
        } else if (std::fabs(heightMils - 1) < 1e-6) {
            outline.defaultHeight = true;
            out.add(Severity::warning, library.path, block.line, subject,
                    "The height is the default of 1 thou: the part has no height attribute, so MCAD builds it flat.");
        }
        if (block.loops.empty()) {
            out.add(Severity::error, library.path, block.line, subject, "The block has no outline.");
        } else if (!block.loops.front().closed) {
            // Only the first loop counts as the block's outline.
            const Loop& loop = block.loops.front();
            const LoopRecord& first = loop.records.front();
            const LoopRecord& last = loop.records.back();
            out.add(Severity::error, library.path, last.line, subject,
                    "The outline does not close: its last point is " +
                        Length(std::hypot(last.x - first.x, last.y - first.y), block.units) +
                        " from its first, which it must repeat.");
        } else {
            outline.polygon = LoopPolygon(block.loops.front());
            const Box bounds = BoundsOf(outline.polygon);
            if (bounds.width() <= 0 || bounds.height() <= 0 ||
                std::fabs(SignedLoopArea(block.loops.front())) <= 1e-9 * bounds.width() * bounds.height()) {
                out.add(Severity::error, library.path, block.loops.front().records.front().line, subject,
                        "The outline has zero size (" + Length(bounds.width(), block.units) + " by " +
                            Length(bounds.height(), block.units) + "), which MCAD cannot build.");
            } else {
                // Turned counter-clockwise without a finding: unlike the board's loops, a block's
                // outline may run either way.
                if (PolygonArea(outline.polygon) < 0) std::reverse(outline.polygon.begin(), outline.polygon.end());
                outline.usable = true;
                outline.convex = IsConvex(outline.polygon);
            }
        }
        blocks.push_back(std::move(outline));
    }
}

// Sorts by file, then line; findings on one line keep the order they were made in. The sort
// moves small keys (the file's rank among the few files, the line, the place in the list), then
// each finding once, in place.
void SortByFileAndLine(std::vector<Finding>& findings) {
    // Pointers to the names inside the findings, so they hold only until the findings are moved
    // below. They are not used after the keys are made.
    std::vector<const std::string*> files;
    for (const Finding& finding : findings) {
        if (std::none_of(files.begin(), files.end(), [&](const std::string* file) { return *file == finding.file; })) {
            files.push_back(&finding.file);
        }
    }
    std::sort(files.begin(), files.end(), [](const std::string* l, const std::string* r) { return *l < *r; });
    struct Key {
        std::size_t file;
        int line;
        std::size_t index;
    };
    std::vector<Key> keys(findings.size());
    std::size_t lastFile = 0;
    for (std::size_t i = 0; i < findings.size(); ++i) {
        // Neighbouring findings mostly share a file, so the last rank is tried before a search.
        if (*files[lastFile] != findings[i].file) {
            lastFile = static_cast<std::size_t>(
                std::find_if(files.begin(), files.end(),
                             [&](const std::string* file) { return *file == findings[i].file; }) -
                files.begin());
        }
        keys[i] = Key{lastFile, findings[i].line, i};
    }
    std::sort(keys.begin(), keys.end(), [](const Key& l, const Key& r) {
        // The index as the last criterion gives the order of making on equal lines, which
        // std::sort does not keep by itself.
        return l.file != r.file ? l.file < r.file : (l.line != r.line ? l.line < r.line : l.index < r.index);
    });
    // The finding at place i goes to keys[i].index's place: follow each cycle of that order once.
    for (std::size_t start = 0; start < keys.size(); ++start) {
        if (keys[start].index == start) continue;
        // Lifting out one finding frees a place, and each step then pulls in the finding that
        // belongs there. With indexes 2, 0, 1 the first is held, the third goes to place 0, the
        // second to place 2 and the held one to place 1.
        Finding held = std::move(findings[start]);
        std::size_t place = start;
        while (keys[place].index != start) {
            const std::size_t from = keys[place].index;
            findings[place] = std::move(findings[from]);
            // Marks the place as done, so the outer loop does not follow the same cycle again.
            keys[place].index = place;
            place = from;
        }
        findings[place] = std::move(held);
        keys[place].index = place;
    }
}

}  // namespace

CheckResult CheckIdfFiles(const BoardFile& board, const LibraryFile* library, std::vector<Finding> readFindings) {
    CheckResult result;
    result.findings = std::move(readFindings);
    // Refers to the list in the result, so the readers' findings and those made here are sorted
    // and counted together.
    Findings out(result.findings);

    CheckName(out, board.path, board.unitsLine, "header", board.name, "board name");
    // Must come before UnitsFactor, which reads the bounds that it fills in.
    BoardShape shape = CheckOutline(out, board, result.board);
    result.board.unitsFactor = UnitsFactor(board, result.board.bounds);
    if (result.board.unitsFactor != 1) {
        out.add(Severity::warning, board.path, board.unitsLine, "header",
                "The header says THOU but the values are inches: conforming readers take them as thou, so the "
                "board comes out 1000 times too small (write the file in thou, or scale it by 1000).");
    }
    CheckHoles(out, board, shape);

    std::vector<BlockOutline> blocks;
    std::unordered_map<std::string, std::size_t> blockByKey;
    if (library != nullptr) {
        CheckLibrary(out, *library, board.units, result.board.unitsFactor, blocks, blockByKey);
    }
    // Runs without a library too, for the checks of names and designators.
    CheckPlacements(out, board, library, shape, result.board, blocks, blockByKey);
    if (library != nullptr) {
        for (std::size_t b = 0; b < library->blocks.size(); ++b) {
            // Can be asked only now, since CheckPlacements is what fills in the users.
            if (!blocks[b].users.empty()) continue;
            const LibraryBlock& block = library->blocks[b];
            out.add(Severity::warning, library->path, block.line, "block " + block.geometry + " " + block.partNumber,
                    "No part on the board uses this block.");
        }
    }

    SortByFileAndLine(result.findings);
    for (const Finding& finding : result.findings) {
        (finding.severity == Severity::error ? result.errors : result.warnings)++;
    }
    return result;
}

}  // namespace corvane::idfread
