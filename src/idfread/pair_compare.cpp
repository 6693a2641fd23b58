/*
 * Compares a sent board with the one that came back and lists what changed as text, JSON values
 * and a mark on the board. Comparer brings both files to millimetres, then goes through thickness,
 * outline and cutouts, holes, parts with their library blocks, and sections it can only report.
 * Parts are paired before the holes are compared, because a hole that travelled with its part is
 * recognised through that pairing. Outline measurements of boards and library blocks draw on one
 * shared budget. The changes are sorted at the end, so the order in which the steps find them
 * matters only within one line of a file.
 */
#include "idfread/pair_compare.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <numbers>
#include <unordered_map>

#include "idfread/findings_report.h"
#include "idfread/idf_geometry.h"
#include "idfread/loop_compare.h"
#include "idfread/near_index.h"
#include "idfread/text_escape.h"

namespace corvane::idfread {
namespace {

constexpr double kRadians = std::numbers::pi / 180.0;
// The point-to-edge measurements all changed loops may take together: past them a loop is said to
// have changed without by how much, so that many changed loops cannot make the time grow with
// the square of the file.
constexpr double kMeasureBudget = 100'000'000;

// A number with a fixed count of decimals, "." whatever the locale, and never "-0.000".
std::string Fixed(double value, int decimals) {
    // Room for the largest double in fixed notation: 309 digits, the sign, the point, decimals.
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    std::string out(text, end);
    // A value such as -0.0004 with three decimals is written as "-0.000"; when nothing but zeros
    // is left of the digits, the sign goes, and the text is "0.000".
    if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1);
    return out;
}

// Puts a plus before an amount that grew, so 1.25 gives "+1.250" with three decimals. The test is
// made on the rounded text and not on the value: 0.0004 becomes "0.000" and gets no sign.
std::string Signed(double value, int decimals) {
    const std::string text = Fixed(value, decimals);
    return text.front() == '-' || text.find_first_not_of("0.") == std::string::npos ? text : "+" + text;
}

std::string JsonPoint(Point p) { return "{\"x\": " + JsonNumber(p.x) + ", \"y\": " + JsonNumber(p.y) + "}"; }

// How lengths are shown: millimetres first, then the sent file's own units when they are not.
struct Shown {
    // The defaults show millimetres with three decimals. `perMm` is how many of the unit go into
    // one millimetre: with 1 / 0.0254 and one decimal, 2.54 mm is shown as "100.0" thou.
    const char* unit = "mm";
    double perMm = 1;
    int decimals = 3;
    std::string operator()(double mm) const { return Fixed(mm * perMm, decimals); }
    std::string point(Point mm) const { return "(" + (*this)(mm.x) + ", " + (*this)(mm.y) + ")"; }
    std::string signedAmount(double mm) const { return Signed(mm * perMm, decimals); }
};
constexpr Shown kMm{};

// Millimetres per value of a board file: its units, and inches where the check found them.
double MmPerValue(const CheckedFiles& files) {
    // Board values are multiplied by this before anything is compared, so tolerances always apply
    // to millimetres. A THOU file whose factor is 1000 gets 0.0254 * 1000 = 25.4, the millimetres
    // of an inch.
    return MillimetresPerUnit(files.board.units) * files.result.board.unitsFactor;
}

// A library block has units of its own, which may differ from the board's. The board's correction
// is applied to blocks in THOU alone; a block in other units keeps its plain scale, whatever the
// board file says.
double BlockMmPerValue(const LibraryBlock& block, double unitsFactor) {
    return MillimetresPerUnit(block.units) * (block.units == "THOU" ? unitsFactor : 1);
}

// An angle in degrees brought into (-180, 180].
double Turn(double degrees) {
    // fmod keeps the sign of its input, so both ends need a correction: 340 becomes -20, -270
    // becomes 90, and -180 becomes 180, so that a half turn has one form.
    double turn = std::fmod(degrees, 360.0);
    if (turn > 180) turn -= 360;
    if (turn <= -180) turn += 360;
    return turn;
}

// PLACED (IDF 2.0) and ECAD (IDF 3.0) both leave the part to the board designer.
std::string StatusMeaning(const std::string& status) { return status == "ECAD" ? "PLACED" : status; }

std::string SideWord(bool bottom) { return bottom ? "bottom" : "top"; }
MarkSide MarkSideOf(bool bottom) { return bottom ? MarkSide::bottom : MarkSide::top; }

// --- The comparison ------------------------------------------------------------------------

class Comparer {
public:
    // The checked files are held by reference and must outlive the object. A second unit is set up
    // just for a sent file in THOU: inches with four decimals when its values were found to be
    // inches, thou with one decimal otherwise. For other units the texts give millimetres alone.
    Comparer(const CheckedFiles& sent, const CheckedFiles& returned, const CompareTolerance& tolerance)
        : m_sent(sent),
          m_returned(returned),
          m_tolerance(tolerance),
          m_sentMm(MmPerValue(sent)),
          m_returnedMm(MmPerValue(returned)) {
        m_result.tolerance = tolerance;
        if (sent.board.units == "THOU") {
            m_shown = sent.result.board.unitsFactor != 1 ? Shown{"in", 1 / 25.4, 4} : Shown{"thou", 1 / 0.0254, 1};
            m_showSent = true;
        }
    }

    // matchParts has to come before compareHoles, which looks up the owners of holes, and before
    // compareParts, which reads the pairs. The board's outline is measured before the library
    // blocks, so it has the first claim on the shared measuring budget.
    PairComparison run() {
        noteUnits("sent", m_sent);
        noteUnits("returned", m_returned);
        compareThickness();
        compareOutline();
        matchParts();
        compareHoles();
        compareParts();
        compareSections();
        // In reading order: down the returned board file, then what only the sent one has.
        std::stable_sort(m_result.changes.begin(), m_result.changes.end(), [&](const Change& a, const Change& b) {
            // A change carries the path of the file its line number belongs to, and that tells the
            // two groups apart. The sort is stable, so several changes of one part, which share
            // its line, stay in the order comparePart found them: moved before turned, turned
            // before side.
            const bool aSent = a.file != m_returned.board.path, bSent = b.file != m_returned.board.path;
            return aSent != bSent ? bSent : a.line < b.line;
        });
        // The result is moved out and the pairing tables stay filled, so a Comparer is good for
        // one run.
        return std::move(m_result);
    }

private:
    // Positions in the placements of the two boards, not in any sorted or filtered list.
    struct PartPair {
        std::size_t sent = 0;
        std::size_t returned = 0;
    };

    // Placement coordinates are in their own file's values. These two bring them to millimetres,
    // each with the scale of its own board, and must not be mixed up when the boards have
    // different units.
    Point sentPlace(const Placement& part) const { return Point{part.x * m_sentMm, part.y * m_sentMm}; }
    Point returnedPlace(const Placement& part) const { return Point{part.x * m_returnedMm, part.y * m_returnedMm}; }

    // Marks are given in the returned file's own values, even for things that only the sent board
    // has. With a returned board in THOU, a place at 2.54 mm gets the coordinate 2.54 / 0.0254 =
    // 100.
    Mark markAt(Point mm, MarkSide side) const { return Mark{mm.x / m_returnedMm, mm.y / m_returnedMm, side}; }

    // "TEXT; as sent: TEXT" with the lengths of `text` in mm, then in the sent file's units when
    // they are not mm.
    std::string inUnits(const std::function<std::string(const Shown&)>& text) const {
        // The callback may run twice, once for each way of showing lengths, so it must take both
        // the numbers and the unit's name from the Shown it is given. A move could read "2.540 mm;
        // as sent: 100.0 thou" in this way.
        std::string out = text(kMm);
        if (m_showSent) out += "; as sent: " + text(m_shown);
        return out;
    }

    // `file` and `line` must belong together, as the final sort relies on them. Callers complete
    // the change through the returned reference, adding values and, where there are any, indexes
    // and a mark. They finish with it before the next change is added, so no reference is in use
    // while the list grows.
    Change& add(ChangeKind kind, std::string ref, std::string subject, const std::string& file, int line,
                std::string text) {
        Change& change = m_result.changes.emplace_back();
        change.kind = kind;
        change.ref = std::move(ref);
        change.subject = std::move(subject);
        change.file = file;
        change.line = line;
        change.text = std::move(text);
        return change;
    }

    void noteUnits(const char* which, const CheckedFiles& files) {
        // A factor of 1 means that the values are in the units the file states, so there is
        // nothing to tell the reader.
        if (files.result.board.unitsFactor == 1) return;
        m_result.notes.push_back(std::string("The ") + which + " board file " + files.board.path +
                                 " says THOU but its values are inches (Corvane's inch mode): they are compared as "
                                 "inches.");
    }

    // --- the board ---

    void compareThickness() {
        // The thickness may be absent from either file. Absent from both is no change, and absent
        // from one is reported with null on that side, never as a thickness of 0.
        const std::optional<double>& sent = m_sent.board.thickness;
        const std::optional<double>& returned = m_returned.board.thickness;
        if (!sent && !returned) return;
        const int line = m_returned.board.outlineLine != 0 ? m_returned.board.outlineLine + 1 : 1;
        if (sent && returned) {
            // Each value is scaled by its own file before the subtraction, so a board sent as 62
            // thou (1.5748 mm) and returned as 1.575 mm differs by 0.0002 mm and not by some sixty
            // units. A difference equal to the tolerance still counts as unchanged.
            const double from = *sent * m_sentMm, to = *returned * m_returnedMm;
            if (std::fabs(to - from) <= m_tolerance.mm) return;
            Change& change =
                add(ChangeKind::thickness, "", "board", m_returned.board.path, line,
                    "The thickness changed " + inUnits([&](const Shown& u) {
                        return "from " + u(from) + " to " + u(to) + " " + u.unit + ", by " + u.signedAmount(to - from);
                    }) + ".");
            change.values = {{"from", JsonNumber(from)}, {"to", JsonNumber(to)}, {"by", JsonNumber(to - from)}};
            return;
        }
        if (returned) {
            const double to = *returned * m_returnedMm;
            add(ChangeKind::thickness, "", "board", m_returned.board.path, line,
                "The returned board gives a thickness of " +
                    inUnits([&](const Shown& u) { return u(to) + " " + u.unit; }) + "; the sent one gave none.")
                .values = {{"from", "null"}, {"to", JsonNumber(to)}};
        } else {
            // The returned file has no thickness to point at, so the change is put on its first
            // line. It still names the returned file and therefore sorts with that file's changes.
            const double from = *sent * m_sentMm;
            add(ChangeKind::thickness, "", "board", m_returned.board.path, 1,
                "The returned board gives no thickness; the sent one gave " +
                    inUnits([&](const Shown& u) { return u(from) + " " + u.unit; }) + ".")
                .values = {{"from", JsonNumber(from)}, {"to", "null"}};
        }
    }

    static std::string LoopSubject(const Loop& loop) { return "loop " + std::to_string(loop.label); }
    static std::string LoopName(const Loop& loop) {
        return loop.label == 0 ? "The board's outline" : "The cutout (loop " + std::to_string(loop.label) + ")";
    }

    std::string boxText(const Box& box) const {
        return inUnits([&](const Shown& u) {
            return "from " + u.point(Point{box.minX, box.minY}) + " to " + u.point(Point{box.maxX, box.maxY}) + " " +
                   u.unit;
        });
    }

    // The outlines are compared with each other directly, however far apart they are, while
    // cutouts must first be matched up, since their order and labels may differ between the files.
    // Nothing is reported about the outline when neither board has one.
    void compareOutline() {
        std::vector<LoopShape> sent, returned;
        // The position in the file is handed on as the shape's index, and no loop is skipped, so
        // `sent[k].index` is k. The flags and the lists of leftovers below depend on this.
        for (std::size_t i = 0; i < m_sent.board.outline.size(); ++i) {
            sent.push_back(ShapeOf(m_sent.board.outline[i], m_sentMm, i));
        }
        for (std::size_t i = 0; i < m_returned.board.outline.size(); ++i) {
            returned.push_back(ShapeOf(m_returned.board.outline[i], m_returnedMm, i));
        }
        // The board's outline is the first loop 0; every other loop is a cutout.
        const auto outlineOf = [](const BoardFile& board) -> std::optional<std::size_t> {
            for (std::size_t i = 0; i < board.outline.size(); ++i) {
                if (board.outline[i].label == 0) return i;
            }
            return std::nullopt;
        };
        const std::optional<std::size_t> sentOutline = outlineOf(m_sent.board);
        const std::optional<std::size_t> returnedOutline = outlineOf(m_returned.board);
        if (sentOutline && returnedOutline) {
            compareLoops(sent[*sentOutline], returned[*returnedOutline]);
        } else if (sentOutline) {
            loopRemoved(sent[*sentOutline]);
        } else if (returnedOutline) {
            loopAdded(returned[*returnedOutline]);
        }

        // Cutouts: first those that stayed, found near their box's centre; then those left over,
        // paired in the files' order as changed; the rest were added or removed.
        NearIndex index(m_tolerance.mm);
        std::vector<bool> sentTaken(sent.size(), false);
        for (const LoopShape& shape : sent) {
            // An absent outline compares unequal to any index, so without a loop 0 all loops go
            // into the grid as cutouts.
            if (shape.index != sentOutline) index.add(BoxCentre(shape.box), shape.index);
        }
        std::vector<std::size_t> returnedLeft;
        for (const LoopShape& shape : returned) {
            if (shape.index == returnedOutline) continue;
            // The centre of the box just narrows the search; SameLoop makes the decision. The
            // match leaves the index, so two identical returned cutouts need two sent ones, and
            // the second is not matched to a cutout already used.
            const std::optional<std::size_t> same =
                index.take(BoxCentre(shape.box), [&](std::size_t s) { return SameLoop(sent[s], shape, m_tolerance); });
            if (same) {
                sentTaken[*same] = true;
            } else {
                returnedLeft.push_back(shape.index);
            }
        }
        std::vector<std::size_t> sentLeft;
        for (const LoopShape& shape : sent) {
            if (shape.index != sentOutline && !sentTaken[shape.index]) sentLeft.push_back(shape.index);
        }
        // With three sent cutouts and two returned ones left over, the first two of each are
        // compared and the third sent one is reported as removed. At most one of the two last
        // loops has anything to do.
        const std::size_t paired = std::min(sentLeft.size(), returnedLeft.size());
        for (std::size_t i = 0; i < paired; ++i) compareLoops(sent[sentLeft[i]], returned[returnedLeft[i]]);
        for (std::size_t i = paired; i < sentLeft.size(); ++i) loopRemoved(sent[sentLeft[i]]);
        for (std::size_t i = paired; i < returnedLeft.size(); ++i) loopAdded(returned[returnedLeft[i]]);
    }

    // The shapes are tested again here, although leftover cutouts have already been through the
    // grid. The grid search stops after a fixed number of candidates, so a leftover pair may still
    // turn out to be the same, and then no change is added.
    void compareLoops(const LoopShape& sent, const LoopShape& returned) {
        if (SameLoop(sent, returned, m_tolerance)) return;
        const Loop& loop = m_returned.board.outline[returned.index];
        // Measuring takes its cost from the member budget, so an earlier large loop can leave a
        // later one without a distance. The change is reported all the same, with "by" as null.
        // Two circles are computed directly and cost nothing.
        const std::optional<double> distance = LargestDistance(sent, returned, m_measureBudget);
        std::string text = LoopName(loop) + " changed";
        if (distance) {
            text += ", by up to " + inUnits([&](const Shown& u) { return u(*distance) + " " + u.unit; });
        } else {
            text += " (its points are too many to measure by how much)";
        }
        Change& change = add(ChangeKind::boardOutline, "", LoopSubject(loop), m_returned.board.path,
                             loop.records.front().line, text + ".");
        // Values hold finished JSON, not plain text, which is why the word has its quotes inside
        // the string and a missing number is written as null.
        change.values = {{"change", "\"changed\""}, {"by", distance ? JsonNumber(*distance) : "null"}};
        change.sentIndex = sent.index;
        change.returnedIndex = returned.index;
        // Outlines, cutouts and holes go through the board, so their marks belong to both sides.
        change.mark = markAt(BoxCentre(returned.box), MarkSide::both);
    }

    void loopAdded(const LoopShape& returned) {
        const Loop& loop = m_returned.board.outline[returned.index];
        Change& change = add(ChangeKind::boardOutline, "", LoopSubject(loop), m_returned.board.path,
                             loop.records.empty() ? 1 : loop.records.front().line,
                             LoopName(loop) + " was added, " + boxText(returned.box) + ".");
        change.values = {{"change", "\"added\""}, {"box", BoxJson(returned.box)}};
        change.returnedIndex = returned.index;
        change.mark = markAt(BoxCentre(returned.box), MarkSide::both);
    }

    // File, line and index are those of the sent board, which puts the change in the second group
    // of the sort. The mark is still converted to the returned board's values by markAt.
    void loopRemoved(const LoopShape& sent) {
        const Loop& loop = m_sent.board.outline[sent.index];
        Change& change = add(ChangeKind::boardOutline, "", LoopSubject(loop), m_sent.board.path,
                             loop.records.empty() ? 1 : loop.records.front().line,
                             LoopName(loop) + " was removed; it lay " + boxText(sent.box) + ".");
        change.values = {{"change", "\"removed\""}, {"box", BoxJson(sent.box)}};
        change.sentIndex = sent.index;
        change.mark = markAt(BoxCentre(sent.box), MarkSide::both);
    }

    // The box is in millimetres, unlike the mark of the same change.
    static std::string BoxJson(const Box& box) {
        return "{\"minX\": " + JsonNumber(box.minX) + ", \"minY\": " + JsonNumber(box.minY) +
               ", \"maxX\": " + JsonNumber(box.maxX) + ", \"maxY\": " + JsonNumber(box.maxY) + "}";
    }

    // --- holes ---

    struct HoleMm {
        // `at` and `diameter` are in millimetres; `index` is the hole's position in its own board
        // file, where plating, owner and line are looked up.
        Point at;
        double diameter = 0;
        std::size_t index = 0;
    };

    // The holes keep the file's order and none is dropped, so an index from the file can be used
    // directly on the returned list, as the callbacks in compareHoles do.
    static std::vector<HoleMm> HolesMm(const BoardFile& board, double mm) {
        std::vector<HoleMm> holes;
        holes.reserve(board.holes.size());
        for (std::size_t i = 0; i < board.holes.size(); ++i) {
            const Hole& hole = board.holes[i];
            holes.push_back(HoleMm{Point{hole.x * mm, hole.y * mm}, hole.diameter * mm, i});
        }
        return holes;
    }

    // Diameters may differ by up to the tolerance, but the plating must be the same text. The
    // owner is not looked at, so a hole in its old place with a new owner counts as the same hole.
    bool sameHoleKind(const Hole& a, const HoleMm& am, const Hole& b, const HoleMm& bm) const {
        return std::fabs(am.diameter - bm.diameter) <= m_tolerance.mm && a.plating == b.plating;
    }

    // A blank is added after the plating only when there is one, giving "0.800 mm PTH hole" or
    // "0.800 mm hole".
    std::string holeWhat(const Hole& hole, double diameterMm) const {
        return kMm(diameterMm) + " mm " + (hole.plating.empty() ? std::string() : hole.plating + " ") + "hole";
    }

    // Where a point of a part's own frame lands on the board when the part is placed.
    static Point Placed(Point local, Point at, double rotation, bool bottom) {
        // The order is mirror, turn, shift: a part on the bottom has its x turned round before the
        // rotation. For a part at (10, 5) turned by 90 degrees, the local point (1, 0) lands on
        // (10, 6) from the top side and on (10, 4) from the bottom.
        const double angle = rotation * kRadians;
        const double c = std::cos(angle), s = std::sin(angle);
        const double x = bottom ? -local.x : local.x;
        return Point{at.x + x * c - local.y * s, at.y + x * s + local.y * c};
    }
    // The point of the part's own frame that lands on `board`.
    static Point Local(Point board, Point at, double rotation, bool bottom) {
        // Undoes Placed in the opposite order: shift back, turn back, and mirror last. With the
        // part at (10, 5) turned by 90 degrees on the bottom, (10, 4) gives the difference (0,
        // -1), turned back to (-1, 0) and mirrored to (1, 0). A change to one of the two functions
        // needs the same change in the other.
        const double angle = rotation * kRadians;
        const double c = std::cos(angle), s = std::sin(angle);
        const double dx = board.x - at.x, dy = board.y - at.y;
        const double x = dx * c + dy * s;
        return Point{bottom ? -x : x, -dx * s + dy * c};
    }

    // Works in three rounds, from the surest match to the weakest: the same place, the same place
    // on the owning part, then equal owner, plating and diameter anywhere on the board. A hole
    // matched in the first two rounds is not reported, and the flags keep it out of the third.
    void compareHoles() {
        const std::vector<HoleMm> sent = HolesMm(m_sent.board, m_sentMm);
        const std::vector<HoleMm> returned = HolesMm(m_returned.board, m_returnedMm);
        std::vector<bool> sentTaken(sent.size(), false), returnedTaken(returned.size(), false);
        NearIndex index(m_tolerance.mm);
        for (const HoleMm& hole : sent) index.add(hole.at, hole.index);
        // A hole where it was (or, for a part's hole, where its part took it).
        const auto findSent = [&](Point at, const HoleMm& r, const Hole& returnedHole) {
            // `at` is a place on the sent board. The grid also offers holes of neighbouring cells
            // that may be more than a cell away, so the real distance has to be checked here. A
            // hole that is accepted leaves the index and cannot be matched twice.
            return index.take(at, [&](std::size_t s) {
                return Distance(sent[s].at, at) <= m_tolerance.mm &&
                       sameHoleKind(m_sent.board.holes[s], sent[s], returnedHole, r);
            });
        };
        for (const HoleMm& r : returned) {
            const Hole& hole = m_returned.board.holes[r.index];
            std::optional<std::size_t> match = findSent(r.at, r, hole);
            if (!match) {
                // A hole of a part that moved: where it stood in the part's frame before.
                const auto part = m_partByRef.find(hole.owner);
                // Owners that do not stand for exactly one part on each board are not in the
                // table, so their holes go straight to the last round.
                if (part != m_partByRef.end()) {
                    const Placement& s = m_sent.board.placements[part->second.sent];
                    const Placement& p = m_returned.board.placements[part->second.returned];
                    // If a part went from (10, 10) to (20, 10) without turning, its hole now at
                    // (21, 10) is (1, 0) in the part's frame and is looked for at (11, 10) on the
                    // sent board. Found there, it has only followed its part, whose own change
                    // already tells of the move.
                    const Point local = Local(r.at, returnedPlace(p), p.rotation, p.bottom);
                    match = findSent(Placed(local, sentPlace(s), s.rotation, s.bottom), r, hole);
                }
            }
            if (match) {
                sentTaken[*match] = true;
                returnedTaken[r.index] = true;
            }
        }
        // Left over: paired in the files' order, by owner and plating, as holes that moved (the
        // first of the first few whose diameter is the same); the rest were added or removed.
        // A deque: taking one of the first few moves only those before it.
        std::map<std::pair<std::string, std::string>, std::deque<std::size_t>> sentLeft;
        for (const HoleMm& s : sent) {
            const Hole& hole = m_sent.board.holes[s.index];
            // Owner and plating form the key, so a hole whose plating changed is not taken for one
            // that moved; it comes out as one hole removed and one added.
            if (!sentTaken[s.index]) sentLeft[{hole.owner, hole.plating}].push_back(s.index);
        }
        for (const HoleMm& r : returned) {
            if (returnedTaken[r.index]) continue;
            const Hole& hole = m_returned.board.holes[r.index];
            // An owner and plating the sent board has no leftovers for get an empty list here, and
            // the hole falls through to holeAdded.
            std::deque<std::size_t>& left = sentLeft[{hole.owner, hole.plating}];
            std::optional<std::size_t> match;
            for (std::size_t i = 0; i < left.size() && i < kCandidatesTried && !match; ++i) {
                // A hole drilled to another size beyond the tolerance finds no partner here and is
                // reported as removed and added. Once a match is set the loop ends, so the erase
                // does not disturb the positions still to be visited.
                if (std::fabs(sent[left[i]].diameter - r.diameter) <= m_tolerance.mm) {
                    match = left[i];
                    left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            if (match) {
                sentTaken[*match] = true;
                holeMoved(sent[*match], r);
            } else {
                holeAdded(r);
            }
        }
        // The flags cover all three rounds, so what is still unset here was found in none of them.
        // This must stay after the pairing loop, or moved holes would be reported as removed too.
        for (const HoleMm& s : sent) {
            if (!sentTaken[s.index]) holeRemoved(s);
        }
    }

    static std::string HoleSubject(const Hole& hole) { return "hole of " + (hole.owner.empty() ? "?" : hole.owner); }

    // Line, owner and the diameter in the text are the returned hole's; the sent hole gives the
    // old place. The places and the distance in the values are millimetres.
    void holeMoved(const HoleMm& sent, const HoleMm& returned) {
        const Hole& hole = m_returned.board.holes[returned.index];
        const double distance = Distance(sent.at, returned.at);
        Change& change =
            add(ChangeKind::holeMoved, "", HoleSubject(hole), m_returned.board.path, hole.line,
                "The " + holeWhat(hole, returned.diameter) + " moved " + inUnits([&](const Shown& u) {
                    return u(distance) + " " + u.unit + ", from " + u.point(sent.at) + " to " + u.point(returned.at);
                }) + ".");
        change.values = {{"from", JsonPoint(sent.at)},
                         {"to", JsonPoint(returned.at)},
                         {"by", JsonNumber(distance)},
                         {"diameter", JsonNumber(returned.diameter)}};
        change.sentIndex = sent.index;
        change.returnedIndex = returned.index;
        change.mark = markAt(returned.at, MarkSide::both);
    }

    void holeAdded(const HoleMm& returned) {
        const Hole& hole = m_returned.board.holes[returned.index];
        Change& change = add(ChangeKind::holeAdded, "", HoleSubject(hole), m_returned.board.path, hole.line,
                             "A " + holeWhat(hole, returned.diameter) + " was added at " +
                                 inUnits([&](const Shown& u) { return u.point(returned.at) + " " + u.unit; }) + ".");
        change.values = {{"at", JsonPoint(returned.at)}, {"diameter", JsonNumber(returned.diameter)}};
        change.returnedIndex = returned.index;
        change.mark = markAt(returned.at, MarkSide::both);
    }

    // The line and the index refer to the sent file, since the returned one has no such hole.
    void holeRemoved(const HoleMm& sent) {
        const Hole& hole = m_sent.board.holes[sent.index];
        Change& change = add(ChangeKind::holeRemoved, "", HoleSubject(hole), m_sent.board.path, hole.line,
                             "Removed: the " + holeWhat(hole, sent.diameter) + " at " +
                                 inUnits([&](const Shown& u) { return u.point(sent.at) + " " + u.unit; }) + ".");
        change.values = {{"at", JsonPoint(sent.at)}, {"diameter", JsonNumber(sent.diameter)}};
        change.sentIndex = sent.index;
        change.mark = markAt(sent.at, MarkSide::both);
    }

    // --- parts ---

    // Pairs the parts by reference designator; a reference given more than once pairs its parts
    // in the files' order.
    void matchParts() {
        // `sent` lists the placements with this reference in the file's order, and `returned`
        // counts how many of the returned ones have been seen so far.
        struct Occurrences {
            std::vector<std::size_t> sent;
            std::size_t returned = 0;
        };
        std::unordered_map<std::string, Occurrences> byRef;
        for (std::size_t i = 0; i < m_sent.board.placements.size(); ++i) {
            byRef[m_sent.board.placements[i].refDes].sent.push_back(i);
        }
        m_returnedPartner.assign(m_returned.board.placements.size(), std::nullopt);
        m_sentPartnered.assign(m_sent.board.placements.size(), false);
        for (std::size_t i = 0; i < m_returned.board.placements.size(); ++i) {
            // A reference that only the returned board has gets an entry as well, with an empty
            // list. That entry is needed for its count, which shows whether the reference is
            // repeated.
            Occurrences& found = byRef[m_returned.board.placements[i].refDes];
            const std::size_t k = found.returned++;
            // When R1 stands twice in the sent board and three times in the returned one, the
            // first two are paired in order and the third has k = 2, past the end of the list. It
            // keeps no partner and is later reported as added.
            if (k < found.sent.size()) {
                m_returnedPartner[i] = found.sent[k];
                m_sentPartnered[found.sent[k]] = true;
            }
        }
        for (const auto& [ref, found] : byRef) {
            if (found.sent.size() > 1 || found.returned > 1) m_repeated.push_back(ref);
        }
        // The parts a hole's owner names without doubt: a reference that stands for one part in
        // each pair.
        for (std::size_t r = 0; r < m_returnedPartner.size(); ++r) {
            if (!m_returnedPartner[r]) continue;
            const std::string& ref = m_returned.board.placements[r].refDes;
            const Occurrences& found = byRef[ref];
            // This runs after the counting loop because `returned` is not final until all returned
            // placements have been seen. A repeated reference is kept out, as the hole's owner
            // would not say which of its parts is meant.
            if (found.sent.size() == 1 && found.returned == 1) {
                m_partByRef.emplace(ref, PartPair{*m_returnedPartner[r], r});
            }
        }
        // The references were gathered from an unordered map, whose order is not fixed. Sorting
        // them gives the notes the same order on each run.
        std::sort(m_repeated.begin(), m_repeated.end());
        for (const std::string& ref : m_repeated) {
            const Occurrences& found = byRef[ref];
            m_result.notes.push_back("The reference " + ref + " stands for " + std::to_string(found.sent.size()) +
                                     " parts in the sent board and " + std::to_string(found.returned) +
                                     " in the returned one: they are paired in the files' order.");
        }
    }

    // Needs the tables matchParts filled. Each returned part is either compared or added, and the
    // sent parts that nothing was paired with are removed.
    void compareParts() {
        for (std::size_t r = 0; r < m_returned.board.placements.size(); ++r) {
            if (m_returnedPartner[r]) {
                comparePart(*m_returnedPartner[r], r);
            } else {
                partAdded(r);
            }
        }
        for (std::size_t s = 0; s < m_sent.board.placements.size(); ++s) {
            if (!m_sentPartnered[s]) partRemoved(s);
        }
    }

    // Shared by the changes of a paired part: they point at the returned file's line and mark the
    // place where the part stands now. The caller sets the values on the returned reference.
    Change& partChange(ChangeKind kind, std::size_t sent, std::size_t returned, std::string text) {
        const Placement& part = m_returned.board.placements[returned];
        Change& change =
            add(kind, part.refDes, "part " + part.refDes, m_returned.board.path, part.line, std::move(text));
        change.sentIndex = sent;
        change.returnedIndex = returned;
        change.mark = markAt(returnedPlace(part), MarkSideOf(part.bottom));
        return change;
    }

    // The checks are independent of one another, so one part can give several changes, for example
    // moved, turned and put on the other side.
    void comparePart(std::size_t s, std::size_t r) {
        const Placement& sent = m_sent.board.placements[s];
        const Placement& returned = m_returned.board.placements[r];
        const Point from = sentPlace(sent), to = returnedPlace(returned);
        const double distance = Distance(from, to);
        if (distance > m_tolerance.mm) {
            partChange(ChangeKind::moved, s, r, "Moved " + inUnits([&](const Shown& u) {
                                                    return u(distance) + " " + u.unit + ", from " + u.point(from) +
                                                           " to " + u.point(to);
                                                }) + ".")
                .values = {{"from", JsonPoint(from)}, {"to", JsonPoint(to)}, {"by", JsonNumber(distance)}};
        }
        // Reducing the difference keeps a small turn across 0 small: from 350 to 10 degrees the
        // difference is -340, which becomes 20 and is reported as "+20.00". The rotations
        // themselves are shown as the files give them.
        const double turn = Turn(returned.rotation - sent.rotation);
        if (std::fabs(turn) > m_tolerance.degrees) {
            partChange(ChangeKind::turned, s, r,
                       "Turned from " + Fixed(sent.rotation, 2) + " to " + Fixed(returned.rotation, 2) +
                           " degrees, by " + Signed(turn, 2) + ".")
                .values = {
                {"from", JsonNumber(sent.rotation)}, {"to", JsonNumber(returned.rotation)}, {"by", JsonNumber(turn)}};
        }
        if (sent.bottom != returned.bottom) {
            partChange(
                ChangeKind::side, s, r,
                "Put on the " + SideWord(returned.bottom) + " side; it was on the " + SideWord(sent.bottom) + ".")
                .values = {{"from", JsonString(SideWord(sent.bottom))}, {"to", JsonString(SideWord(returned.bottom))}};
        }
        // The comparison uses the common meaning of the words, so PLACED against ECAD is no
        // change, while the message quotes the words found in the files.
        if (StatusMeaning(sent.status) != StatusMeaning(returned.status)) {
            partChange(ChangeKind::status, s, r,
                       "The placement status changed from " + sent.status + " to " + returned.status + ".")
                .values = {{"from", JsonString(sent.status)}, {"to", JsonString(returned.status)}};
        }
        const double offsetFrom = sent.mountOffset * m_sentMm, offsetTo = returned.mountOffset * m_returnedMm;
        if (std::fabs(offsetTo - offsetFrom) > m_tolerance.mm) {
            partChange(ChangeKind::offset, s, r, "The mounting offset changed " + inUnits([&](const Shown& u) {
                                                     return "from " + u(offsetFrom) + " to " + u(offsetTo) + " " +
                                                            u.unit;
                                                 }) + ".")
                .values = {{"from", JsonNumber(offsetFrom)}, {"to", JsonNumber(offsetTo)}};
        }
        // Names are compared letter for letter; a different geometry or part number alone is
        // enough for a change.
        const bool samePackage = sent.geometry == returned.geometry && sent.partNumber == returned.partNumber;
        if (!samePackage) {
            partChange(ChangeKind::package, s, r,
                       "Its library block changed from " + BlockName(sent) + " to " + BlockName(returned) + ".")
                .values = {{"from", PackageJson(sent)}, {"to", PackageJson(returned)}};
        }
        // The blocks are compared even when the names differ, so a swap to another block also
        // tells whether height or outline changed with it.
        compareBlocks(s, r);
    }

    static std::string BlockName(const Placement& part) { return part.geometry + " (" + part.partNumber + ")"; }
    static std::string PackageJson(const Placement& part) {
        return "{\"geometry\": " + JsonString(part.geometry) + ", \"partNumber\": " + JsonString(part.partNumber) + "}";
    }

    // The library block a placement uses, the first of its key as readers take it.
    static std::optional<std::size_t> BlockOf(const CheckedFiles& files,
                                              std::unordered_map<std::string, std::size_t>& index,
                                              const Placement& part) {
        // The index is filled at the first lookup and must always be passed together with the same
        // files. Since emplace does not replace an entry, the first block of a repeated key stays.
        // The separator keeps geometry AB with part C apart from geometry A with part BC.
        if (!files.library) return std::nullopt;
        if (index.empty()) {
            for (std::size_t b = 0; b < files.library->blocks.size(); ++b) {
                const LibraryBlock& block = files.library->blocks[b];
                index.emplace(block.geometry + '\x1f' + block.partNumber, b);
            }
        }
        const auto found = index.find(part.geometry + '\x1f' + part.partNumber);
        if (found == index.end()) return std::nullopt;
        return found->second;
    }

    // `outlineDistance` can be empty while `outlineChanged` is true: one block has no loops, or
    // the measuring limits were reached.
    struct BlockDifference {
        std::optional<std::pair<double, double>> heights;  // from, to, when they differ
        bool outlineChanged = false;
        std::optional<double> outlineDistance;
    };

    // The result is kept for each pair of blocks, because many parts may use the same one. A pair
    // is thus measured, and charged to the budget, once. Entries of a std::map do not move when
    // others are added, so the returned reference stays good.
    const BlockDifference& blockDifference(std::size_t sentBlock, std::size_t returnedBlock) {
        const auto known = m_blockDifferences.find({sentBlock, returnedBlock});
        if (known != m_blockDifferences.end()) return known->second;
        const LibraryBlock& a = m_sent.library->blocks[sentBlock];
        const LibraryBlock& b = m_returned.library->blocks[returnedBlock];
        const double mmA = BlockMmPerValue(a, m_sent.result.board.unitsFactor);
        const double mmB = BlockMmPerValue(b, m_returned.result.board.unitsFactor);
        BlockDifference difference;
        // The heights are stored in millimetres, each scaled by its own block's units, so the
        // texts can be made from them without going back to the library.
        if (std::fabs(a.height * mmA - b.height * mmB) > m_tolerance.mm) {
            difference.heights = std::make_pair(a.height * mmA, b.height * mmB);
        }
        // An outline on one side alone is a change without a distance, since there is nothing to
        // measure against; no outline on either side is none.
        if (a.loops.empty() != b.loops.empty()) {
            difference.outlineChanged = true;
        } else if (!a.loops.empty()) {
            // The first loop of each block is compared. The index 0 is not used afterwards, as
            // SameLoop and LargestDistance work on the geometry alone.
            const LoopShape shapeA = ShapeOf(a.loops.front(), mmA, 0);
            const LoopShape shapeB = ShapeOf(b.loops.front(), mmB, 0);
            if (!SameLoop(shapeA, shapeB, m_tolerance)) {
                difference.outlineChanged = true;
                difference.outlineDistance = LargestDistance(shapeA, shapeB, m_measureBudget);
            }
        }
        return m_blockDifferences.emplace(std::make_pair(sentBlock, returnedBlock), difference).first->second;
    }

    void compareBlocks(std::size_t s, std::size_t r) {
        const Placement& sent = m_sent.board.placements[s];
        const Placement& returned = m_returned.board.placements[r];
        const std::optional<std::size_t> a = BlockOf(m_sent, m_sentBlocks, sent);
        const std::optional<std::size_t> b = BlockOf(m_returned, m_returnedBlocks, returned);
        // Without a library on both sides, or with a block missing from either, there is nothing
        // to compare, and the part gets no height or outline change.
        if (!a || !b) return;
        const BlockDifference& difference = blockDifference(*a, *b);
        // The difference belongs to the blocks but is reported for the part, so ten parts with a
        // changed block give ten changes, each with its own line and mark.
        if (difference.heights) {
            const double from = difference.heights->first, to = difference.heights->second;
            partChange(ChangeKind::height, s, r, "Its height changed " + inUnits([&](const Shown& u) {
                                                     return "from " + u(from) + " to " + u(to) + " " + u.unit +
                                                            ", by " + u.signedAmount(to - from);
                                                 }) + ".")
                .values = {{"from", JsonNumber(from)}, {"to", JsonNumber(to)}, {"by", JsonNumber(to - from)}};
        }
        if (difference.outlineChanged) {
            std::string text = "The outline of its library block " + BlockName(returned) + " changed";
            if (difference.outlineDistance) {
                text += ", by up to " +
                        inUnits([&](const Shown& u) { return u(*difference.outlineDistance) + " " + u.unit; });
            }
            // When no distance is known, the text leaves it out and the value is null, so a reader
            // of the JSON can tell "unknown" from 0.
            partChange(ChangeKind::outline, s, r, text + ".").values = {
                {"by", difference.outlineDistance ? JsonNumber(*difference.outlineDistance) : "null"}};
        }
    }

    // There is no earlier state to compare with, so the change gives the whole placement: place,
    // rotation, side and library block. Only `returnedIndex` is set.
    void partAdded(std::size_t r) {
        const Placement& part = m_returned.board.placements[r];
        const Point at = returnedPlace(part);
        Change& change = add(ChangeKind::added, part.refDes, "part " + part.refDes, m_returned.board.path, part.line,
                             "Added on the " + SideWord(part.bottom) + " at " +
                                 inUnits([&](const Shown& u) { return u.point(at) + " " + u.unit; }) + ", turned " +
                                 Fixed(part.rotation, 2) + " degrees, library block " + BlockName(part) + ".");
        change.values = {{"at", JsonPoint(at)},
                         {"rotation", JsonNumber(part.rotation)},
                         {"side", JsonString(SideWord(part.bottom))},
                         {"package", PackageJson(part)}};
        change.returnedIndex = r;
        change.mark = markAt(at, MarkSideOf(part.bottom));
    }

    // The mark shows where the part used to stand and on which side, in the returned board's
    // values, though file, line and index are those of the sent board.
    void partRemoved(std::size_t s) {
        const Placement& part = m_sent.board.placements[s];
        const Point at = sentPlace(part);
        Change& change = add(ChangeKind::removed, part.refDes, "part " + part.refDes, m_sent.board.path, part.line,
                             "Removed; it stood on the " + SideWord(part.bottom) + " at " +
                                 inUnits([&](const Shown& u) { return u.point(at) + " " + u.unit; }) + ".");
        change.values = {{"at", JsonPoint(at)},
                         {"rotation", JsonNumber(part.rotation)},
                         {"side", JsonString(SideWord(part.bottom))},
                         {"package", PackageJson(part)}};
        change.sentIndex = s;
        change.mark = markAt(at, MarkSideOf(part.bottom));
    }

    // --- sections the comparison does not read ---

    void compareSections() {
        // Counts equal sections instead of just noting that they exist. If the sent board has a
        // section's content twice and the returned one three times, the first two use up the count
        // and the third is reported. Order and line numbers play no part in the match.
        std::unordered_map<std::string, int> sent;
        for (const OtherSection& section : m_sent.board.otherSections) ++sent[section.content];
        for (const OtherSection& section : m_returned.board.otherSections) {
            int& left = sent[section.content];
            if (left > 0) {
                --left;
                continue;
            }
            Change& change =
                add(ChangeKind::notCompared, "", section.keyword, m_returned.board.path, section.line,
                    "The returned board has this section (lines " + std::to_string(section.line) + " to " +
                        std::to_string(section.endLine) + ") and the sent one has not: it is not compared.");
            change.values = {{"section", JsonString(section.keyword)}, {"endLine", std::to_string(section.endLine)}};
        }
    }

    const CheckedFiles& m_sent;
    const CheckedFiles& m_returned;
    CompareTolerance m_tolerance;
    // Millimetres per value of each board file. They are computed once in the constructor and used
    // for all board coordinates; library blocks get their scale from BlockMmPerValue instead.
    double m_sentMm;
    double m_returnedMm;
    // Left at its defaults, and not used by inUnits, unless `m_showSent` is true.
    Shown m_shown;
    bool m_showSent = false;
    PairComparison m_result;

    std::vector<std::optional<std::size_t>> m_returnedPartner;  // the sent part each returned part is paired with
    // Set for the sent parts that got a partner in matchParts; the others are the removed ones.
    std::vector<bool> m_sentPartnered;
    std::unordered_map<std::string, PartPair> m_partByRef;  // parts whose reference is their own
    std::vector<std::string> m_repeated;
    // These two map a block's joined geometry and part number to its position in the library. They
    // stay empty until BlockOf first needs them.
    std::unordered_map<std::string, std::size_t> m_sentBlocks;
    std::unordered_map<std::string, std::size_t> m_returnedBlocks;
    // Keyed by the sent block's position, then the returned one's; the two libraries number their
    // blocks separately, so the order in the pair matters.
    std::map<std::pair<std::size_t, std::size_t>, BlockDifference> m_blockDifferences;
    // Counts down as loops are measured. Two loops of 1000 points each cost 2 * 1000 * 1000 = 2
    // million, so fifty such pairs use it up, and changed loops that need measuring after that are
    // reported without a distance.
    double m_measureBudget = kMeasureBudget;
};

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators will point here
// when a kind is added. The "?" is reached only by a value outside the listed kinds.
const char* ChangeKindName(ChangeKind kind) {
    switch (kind) {
        case ChangeKind::moved:
            return "moved";
        case ChangeKind::turned:
            return "turned";
        case ChangeKind::side:
            return "side";
        case ChangeKind::removed:
            return "removed";
        case ChangeKind::added:
            return "added";
        case ChangeKind::status:
            return "status";
        case ChangeKind::package:
            return "package";
        case ChangeKind::height:
            return "height";
        case ChangeKind::outline:
            return "outline";
        case ChangeKind::offset:
            return "offset";
        case ChangeKind::boardOutline:
            return "board-outline";
        case ChangeKind::thickness:
            return "thickness";
        case ChangeKind::holeAdded:
            return "hole-added";
        case ChangeKind::holeRemoved:
            return "hole-removed";
        case ChangeKind::holeMoved:
            return "hole-moved";
        case ChangeKind::notCompared:
            return "not-compared";
    }
    return "?";
}

// The order of the arguments gives the changes their direction: swapped, an added part would be a
// removed one. The Comparer lives for this one call, so its references to the arguments do not
// outlast them.
PairComparison ComparePairs(const CheckedFiles& sent, const CheckedFiles& returned, const CompareTolerance& tolerance) {
    return Comparer(sent, returned, tolerance).run();
}

}  // namespace corvane::idfread
