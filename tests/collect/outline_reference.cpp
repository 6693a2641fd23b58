/*
 * Joins the segment ends listed in grdPoint into loops and appends their vertices, each with a
 * loop number and an angle, to grdPointTri. The two ends of a segment share an ItemNo: the walk
 * enters at one, jumps to the other and looks near it for the next segment. Flag marks the rows
 * already used, while ex, ey and the carried angle link one step to the next.
 */
#include "collect/outline_reference.h"

#include <string>

#include "base/number_text.h"
#include "collect/work_tables.h"

namespace corvane::testing {
namespace {

double Number(const WorkTable& table, std::size_t row, std::size_t column) {
    return LeadingNumber(table.cell(row, column));
}

// Only the exact text "True" marks a row as used; an empty Flag counts as free.
bool IsFree(const WorkTable& grdPoint, std::size_t row) { return grdPoint.cell(row, grdPointColumn::Flag) != "True"; }

// A row type ending in 2 reverses the angle carried past it, unless it begins with "Circle": after
// "Arc2", 90 becomes -90.
void SignRule(const WorkTable& grdPointTri, std::size_t row, long long& carried) {
    const std::string type(grdPointTri.cell(row, grdPointTriColumn::Type));
    if (!type.empty() && type.back() == '2' && type.rfind("Circle", 0) != 0) carried = -carried;
}

void AppendVertex(const WorkTable& grdPoint, WorkTable& grdPointTri, std::size_t row, long long loop) {
    grdPointTri.appendRow(std::string(grdPoint.cell(row, grdPointColumn::Type)) + "\t" +
                          std::string(grdPoint.cell(row, grdPointColumn::X)) + "\t" +
                          std::string(grdPoint.cell(row, grdPointColumn::Y)) + "\t" + std::to_string(loop) + "\t0");
}

}  // namespace

void OrderOutlineRowsStepByStep(WorkTable& grdPoint, WorkTable& grdPointTri) {
    if (grdPoint.rowCount() < 3) return;
    // Row 0 is the header and the last row is left out too, so 5 rows give data rows 1 to 3.
    const std::size_t n = grdPoint.rowCount() - 2;
    grdPoint.sortRows(1, n, 1, 2, true);
    long long loop = 0;
    long long carried = 0;
    double ex = 0;
    double ey = 0;

    auto finishSegment = [&](std::size_t r) {
        const std::string item(grdPoint.cell(r, grdPointColumn::ItemNo));
        long long partnerAngle = 0;
        for (std::size_t q = 1; q <= n; ++q) {
            if (IsFree(grdPoint, q) && grdPoint.cell(q, grdPointColumn::ItemNo) == item) {
                grdPoint.setCell(q, grdPointColumn::Flag, "True");
                ex = Number(grdPoint, q, 1);
                ey = Number(grdPoint, q, 2);
                partnerAngle = static_cast<long long>(Number(grdPoint, q, 4));
                break;
            }
        }
        // The sign depends on the row before the one just appended, so that one must already be in
        // place.
        const std::size_t appended = grdPointTri.rowCount() - 1;
        SignRule(grdPointTri, appended - 1, carried);
        grdPointTri.setCell(appended, grdPointTriColumn::Angle, std::to_string(carried));
        carried = partnerAngle;
    };

    for (;;) {
        std::size_t k = 0;
        for (std::size_t row = 1; row <= n && k == 0; ++row) {
            if (IsFree(grdPoint, row)) k = row;
        }
        if (k == 0) break;
        std::size_t s = k;
        for (std::size_t p = k + 1; p <= n; ++p) {
            if (grdPoint.cell(p, grdPointColumn::ItemNo) == grdPoint.cell(k, grdPointColumn::ItemNo)) {
                // After the ascending sort this holds only for equal X, so a vertical first
                // segment starts at its larger Y.
                if (Number(grdPoint, p, 1) <= Number(grdPoint, k, 1) &&
                    Number(grdPoint, p, 2) >= Number(grdPoint, k, 2)) {
                    s = p;
                }
                break;
            }
        }
        grdPoint.setCell(s, grdPointColumn::Flag, "True");
        AppendVertex(grdPoint, grdPointTri, s, loop);
        finishSegment(s);
        for (;;) {
            std::size_t found = 0;
            for (std::size_t i = 1; i <= n; ++i) {
                const double x = Number(grdPoint, i, 1);
                const double y = Number(grdPoint, i, 2);
                // Both bounds are strict: an offset of 12699 joins, 12700 does not. The first
                // match in sort order wins, not the nearest.
                if (IsFree(grdPoint, i) && ex - 12700 < x && x < ex + 12700 && ey - 12700 < y && y < ey + 12700) {
                    found = i;
                    break;
                }
            }
            if (found == 0) break;
            grdPoint.setCell(found, grdPointColumn::Flag, "True");
            AppendVertex(grdPoint, grdPointTri, found, loop);
            finishSegment(found);
        }
        SignRule(grdPointTri, grdPointTri.rowCount() - 1, carried);
        grdPointTri.appendRow(std::string(grdPoint.cell(s, grdPointColumn::Type)) + "\t" +
                              std::string(grdPoint.cell(s, grdPointColumn::X)) + "\t" +
                              std::string(grdPoint.cell(s, grdPointColumn::Y)) + "\t" + std::to_string(loop) + "\t" +
                              std::to_string(carried));
        carried = 0;
        ++loop;
        // Sorted again only after the closing row is written, because s is a row number that the
        // sort would make stale.
        if (loop == 1) grdPoint.sortRows(1, n, 1, 2, false);
    }
}

}  // namespace corvane::testing
