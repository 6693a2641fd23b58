// The fast outline ordering against the step-by-step reference, on random outlines, and its
// speed on a large board.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "collect/board_outline.h"
#include "collect/outline_reference.h"
#include "collect/work_tables.h"
#include "support/time_limits.h"

namespace corvane {
namespace {

std::string TableDump(const WorkTable& table) {
    std::string text;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        for (std::size_t column = 0; column < table.columnCount(); ++column) {
            text.append(table.cell(row, column));
            text.push_back(column + 1 < table.columnCount() ? '|' : '\n');
        }
    }
    return text;
}

// Random segments whose end points often meet within the window, sometimes exactly on it,
// with repeated points so that ties in the sort matter.
WorkTable RandomSegments(std::mt19937& random, int segments) {
    WorkTable grdPoint = WorkTables{}.grdPoint;
    std::uniform_int_distribution<int> grid(0, 12);
    std::uniform_int_distribution<int> jitter(-3, 3);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> angle(1, 359);
    auto coordinate = [&] {
        const int j = jitter(random);
        // Offsets of 0, +-12699 and +-12700 lie on both sides of the window's edge.
        const int edge = j == 3 ? 12700 : j == -3 ? -12699 : j * 4000;
        return std::to_string(grid(random) * 30000 + edge);
    };
    int item = 0;
    for (int s = 0; s < segments; ++s) {
        const int k = kind(random);
        ++item;
        const std::string n = std::to_string(item);
        if (k < 6) {
            grdPoint.appendRow("Line1\t" + coordinate() + "\t" + coordinate() + "\t" + n + "\t0\tFalse");
            grdPoint.appendRow("Line2\t" + coordinate() + "\t" + coordinate() + "\t" + n + "\t0\tFalse");
        } else if (k < 9) {
            const std::string a = std::to_string(angle(random));
            grdPoint.appendRow("Arc1\t" + coordinate() + "\t" + coordinate() + "\t" + n + "\t" + a + "\tFalse");
            grdPoint.appendRow("Arc2\t" + coordinate() + "\t" + coordinate() + "\t" + n + "\t" + a + "\tFalse");
        } else {
            const std::string left = coordinate();
            const std::string right = coordinate();
            const std::string y = coordinate();
            grdPoint.appendRow("Circle1\t" + right + "\t" + y + "\t" + n + "\t180\tFalse");
            grdPoint.appendRow("Circle2\t" + left + "\t" + y + "\t" + n + "\t180\tFalse");
            const std::string m = std::to_string(++item);
            grdPoint.appendRow("Circle1\t" + left + "\t" + y + "\t" + m + "\t180\tFalse");
            grdPoint.appendRow("Circle2\t" + right + "\t" + y + "\t" + m + "\t180\tFalse");
        }
    }
    grdPoint.appendRow("Fin");
    return grdPoint;
}

TEST(OutlineOrdering, AgreesWithTheStepByStepOrderingOnRandomOutlines) {
    std::mt19937 random(20261217);
    for (int round = 0; round < 300; ++round) {
        const int segments = 1 + round % 60;
        WorkTable fastPoints = RandomSegments(random, segments);
        WorkTable plainPoints = fastPoints;
        WorkTable fastLoops = WorkTables{}.grdPointTri;
        WorkTable plainLoops = fastLoops;
        OrderOutlineRows(fastPoints, fastLoops);
        testing::OrderOutlineRowsStepByStep(plainPoints, plainLoops);
        ASSERT_EQ(TableDump(fastLoops), TableDump(plainLoops)) << "round " << round;
        ASSERT_EQ(TableDump(fastPoints), TableDump(plainPoints)) << "round " << round;
    }
}

TEST(OutlineOrdering, OrdersAHundredThousandSegmentsWellUnderASecond) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "timing is not meaningful under the sanitizers";
#endif
    // A long staircase outline of lines plus many small square cutouts.
    WorkTable grdPoint = WorkTables{}.grdPoint;
    int item = 0;
    auto line = [&](long long x1, long long y1, long long x2, long long y2) {
        const std::string n = std::to_string(++item);
        grdPoint.appendRow("Line1\t" + std::to_string(x1) + "\t" + std::to_string(y1) + "\t" + n + "\t0\tFalse");
        grdPoint.appendRow("Line2\t" + std::to_string(x2) + "\t" + std::to_string(y2) + "\t" + n + "\t0\tFalse");
    };
    for (long long i = 0; i < 50000; ++i) line(i * 100000, 0, (i + 1) * 100000, 0);
    for (long long i = 0; i < 12500; ++i) {
        const long long x = i * 400000 + 100000;
        const long long y = 1000000;
        line(x, y, x + 100000, y);
        line(x + 100000, y, x + 100000, y + 100000);
        line(x + 100000, y + 100000, x, y + 100000);
        line(x, y + 100000, x, y);
    }
    grdPoint.appendRow("Fin");
    WorkTable grdPointTri = WorkTables{}.grdPointTri;
    const double start = testing::ProcessorSeconds();
    OrderOutlineRows(grdPoint, grdPointTri);
    const double seconds = testing::ProcessorSeconds() - start;
    EXPECT_EQ(grdPointTri.rowCount(), 1u + 100000u + 12501u);
    // The ordering takes about 0.35 s of processor time here; the limit of a second catches a
    // return to quadratic time (minutes) without failing on a slow machine.
    EXPECT_LT(seconds, testing::TimeLimit(1.0));
    RecordProperty("seconds", std::to_string(seconds));
}

}  // namespace
}  // namespace corvane
