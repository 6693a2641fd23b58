// The outline loops as the board file writes them: the board first and counter-clockwise, every
// cutout clockwise. grdPointTri keeps the loops as the ordering found them; only the written
// records change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One row of grdPointTri: its vertex in DBX units, its loop label and its angle, the angle of
// the arc that ends at this row (0 for a line) as the table holds them.
struct OutlineRow {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::string_view label;
    std::string_view angle;
};

// One record of the board file's outline: the row whose vertex it writes, its label and angle.
struct OutlineRecord {
    std::size_t row = 0;
    std::string label;
    std::string angle;
};

// The signed area of one loop (its rows in table order), in square DBX units, positive when it
// runs counter-clockwise: the shoelace sum over the rows, closed from the last back to the first,
// plus for each row after the first whose angle a has 0 < |a| < 360 degrees the circular segment
// between the chord from the row before and the arc, r^2/2 (t - sin t) with t = |a| in radians
// and r = chord / (2 sin(t/2)), taken with the sign of a. A turn of 360 degrees or more has no
// chord and adds nothing.
double SignedLoopArea(std::span<const OutlineRow> loop);

// The records of the outline in the order written. A loop is a run of rows with the same label.
// A later loop whose area is strictly larger in size than the first one's (the first of the
// largest) is the board: it is written first, and every loop's label becomes its place in the
// new order. Then the board loop is written counter-clockwise and the others clockwise: a loop
// whose area has the wrong sign is written reversed (its vertices in the opposite order, the
// first with angle 0, each arc's angle on the record that now ends that arc, with its sign
// changed). A loop of zero area is written as it stands.
std::vector<OutlineRecord> WrittenOutline(const std::vector<OutlineRow>& rows);

}  // namespace corvane
