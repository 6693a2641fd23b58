/*
 * Splits the outline rows into loops by label, measures each loop's signed area, and returns the
 * records with the largest loop first. The area drives both decisions: its size picks the board,
 * its sign tells whether a loop must be reversed. The rows are only read; each record points back
 * to its row by index.
 */
#include "idf/outline_loops.h"

#include <cmath>
#include <string>

#include "base/number_text.h"
#include "dbx/units.h"

namespace corvane {
namespace {

constexpr double kFullTurnDegrees = 360;

// The rows [first, end) of one loop.
struct LoopRange {
    std::size_t first = 0;
    std::size_t end = 0;
    double area = 0;
};

// The angle of an arc run the other way: "180" becomes "-180", "-90" becomes "90"; an angle of
// 0 (a line) stays as it is.
std::string NegatedAngle(std::string_view angle) {
    // The sign is edited in the text, so the digits stay as the table holds them; "+90" becomes
    // "-90".
    if (!angle.empty() && (angle.front() == '-' || angle.front() == '+')) {
        std::string out(angle.substr(1));
        if (angle.front() == '+') out.insert(out.begin(), '-');
        return out;
    }
    if (LeadingNumber(angle) == 0) return std::string(angle);
    return "-" + std::string(angle);
}

void AppendLoop(const std::vector<OutlineRow>& rows, const LoopRange& loop, bool reversed, const std::string* label,
                std::vector<OutlineRecord>& out) {
    const auto labelOf = [&](std::size_t row) { return label ? *label : std::string(rows[row].label); };
    if (!reversed) {
        for (std::size_t row = loop.first; row < loop.end; ++row) {
            out.push_back({row, labelOf(row), std::string(rows[row].angle)});
        }
        return;
    }
    // Row i's angle belongs to the arc from row i - 1 to row i; run backwards, that arc ends at
    // row i - 1.
    out.push_back({loop.end - 1, labelOf(loop.end - 1), "0"});
    // With rows A, B, C and angle 90 on C, the records are C with 0, B with -90, then A with B's
    // angle negated. The first row's own angle is dropped, as no row of the loop comes before it.
    for (std::size_t row = loop.end - 1; row > loop.first; --row) {
        out.push_back({row - 1, labelOf(row - 1), NegatedAngle(rows[row].angle)});
    }
}

}  // namespace

double SignedLoopArea(std::span<const OutlineRow> loop) {
    double twiceShoelace = 0;
    double segments = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const OutlineRow& here = loop[i];
        // The modulo closes the loop; a last row that repeats the first vertex adds zero here.
        const OutlineRow& next = loop[(i + 1) % loop.size()];
        twiceShoelace += static_cast<double>(here.x) * next.y - static_cast<double>(next.x) * here.y;
        if (i == 0) continue;
        const double angle = LeadingNumber(here.angle);
        const double size = std::fabs(angle);
        // An angle of 0 would make the radius below divide by zero; the negated test also turns
        // away a NaN.
        if (!(size > 0 && size < kFullTurnDegrees)) continue;
        const OutlineRow& previous = loop[i - 1];
        const double dx = static_cast<double>(here.x) - previous.x;
        const double dy = static_cast<double>(here.y) - previous.y;
        const double chord = std::sqrt(dx * dx + dy * dy);
        const double theta = DegToRad(size);
        const double radius = chord / (2 * std::sin(theta / 2));
        const double segment = radius * radius / 2 * (theta - std::sin(theta));
        // Two arcs of 180 degrees, from (10, 0) to (-10, 0) and back, have a shoelace sum of 0;
        // their segments of 50 pi each give the full disc, 100 pi.
        segments += angle > 0 ? segment : -segment;
    }
    return twiceShoelace / 2 + segments;
}

std::vector<OutlineRecord> WrittenOutline(const std::vector<OutlineRow>& rows) {
    std::vector<LoopRange> loops;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // Only neighbouring rows are joined: a label that comes back after another one opens a new
        // loop.
        if (loops.empty() || rows[row].label != rows[loops.back().first].label) loops.push_back({row, row, 0});
        loops.back().end = row + 1;
    }
    for (LoopRange& loop : loops) {
        loop.area = SignedLoopArea(std::span<const OutlineRow>(rows).subspan(loop.first, loop.end - loop.first));
    }
    if (loops.empty()) return {};
    // The board: the first of the largest loops, when it is larger than the first loop.
    std::size_t board = 0;
    for (std::size_t i = 1; i < loops.size(); ++i) {
        if (std::fabs(loops[i].area) > std::fabs(loops[board].area)) board = i;
    }
    std::vector<std::size_t> order;
    order.reserve(loops.size());
    order.push_back(board);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        if (i != board) order.push_back(i);
    }
    std::vector<OutlineRecord> out;
    out.reserve(rows.size());
    for (std::size_t place = 0; place < order.size(); ++place) {
        const LoopRange& loop = loops[order[place]];
        const bool reversed = place == 0 ? loop.area < 0 : loop.area > 0;
        const std::string label = FormatInteger(static_cast<std::int64_t>(place));
        // With three loops and the third as board, the order is 2, 0, 1 and the labels become "0",
        // "1", "2". When the first loop is the board, the rows keep their own labels.
        AppendLoop(rows, loop, reversed, board != 0 ? &label : nullptr, out);
    }
    return out;
}

}  // namespace corvane
