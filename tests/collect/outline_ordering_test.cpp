// The fast outline ordering against the step-by-step reference, on random outlines, and its
// speed on a large board.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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
WorkTable RandomSegments(std::mt19937& random, int segments, bool fin = true) {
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
    if (fin) grdPoint.appendRow("Fin");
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

// Outlines as boards have them: closed chains of lines and arcs whose ends meet within the
// window (or exactly on its edge), open chains, loops that share a vertex, spread over many grid
// cells on both sides of zero, the rows in no order and each segment either way round.
WorkTable ChainedOutlines(std::mt19937& random, int chains) {
    struct Segment {
        std::string type;
        long long x1, y1, x2, y2;
        int angle;
    };
    std::vector<Segment> segments;
    std::uniform_int_distribution<long long> origin(-40000000, 40000000);
    std::uniform_int_distribution<int> length(3, 12);
    std::uniform_int_distribution<int> step(13000, 400000);
    std::uniform_int_distribution<int> jitter(-12699, 12699);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> angle(1, 359);
    for (int c = 0; c < chains; ++c) {
        const bool open = kind(random) < 2;
        const bool shared = !segments.empty() && kind(random) < 2;
        const long long x0 = shared ? segments.back().x2 : origin(random);
        const long long y0 = shared ? segments.back().y2 : origin(random);
        const int n = length(random);
        long long x = x0;
        long long y = y0;
        for (int i = 0; i < n; ++i) {
            const bool last = i + 1 == n && !open;
            long long nx = last ? x0 : x + (i % 4 < 2 ? step(random) : -step(random));
            long long ny = last ? y0 : y + (i % 2 == 0 ? step(random) : -step(random));
            const int k = kind(random);
            if (k == 0) nx += 12700;  // exactly on the window's edge: no match
            const int a = k < 3 ? angle(random) : 0;
            segments.push_back({a ? "Arc" : "Line", x, y, nx, ny, a});
            // the next segment starts near, not always exactly at, this one's end
            x = nx + (k < 5 ? jitter(random) : 0);
            y = ny + (k < 5 ? jitter(random) : 0);
        }
    }
    std::shuffle(segments.begin(), segments.end(), random);
    WorkTable grdPoint = WorkTables{}.grdPoint;
    int item = 0;
    for (const Segment& segment : segments) {
        const std::string n = std::to_string(++item);
        const std::string a = std::to_string(segment.angle);
        const std::string first = std::to_string(segment.x1) + "\t" + std::to_string(segment.y1);
        const std::string second = std::to_string(segment.x2) + "\t" + std::to_string(segment.y2);
        const bool reversed = kind(random) < 5;
        grdPoint.appendRow(segment.type + "1\t" + (reversed ? second : first) + "\t" + n + "\t" + a + "\tFalse");
        grdPoint.appendRow(segment.type + "2\t" + (reversed ? first : second) + "\t" + n + "\t" + a + "\tFalse");
    }
    grdPoint.appendRow("Fin");
    return grdPoint;
}

// Tables the scan does not write but the ordering reads all the same: empty Flags, rows without
// their last cells, numbers with a fraction or far beyond 32 bits.
WorkTable OddCells(std::mt19937& random, int segments) {
    WorkTable grdPoint = RandomSegments(random, segments, false);
    std::uniform_int_distribution<int> pick(0, 7);
    for (std::size_t row = 1; row < grdPoint.rowCount(); ++row) {
        switch (pick(random)) {
            case 1:
                grdPoint.setCell(row, grdPointColumn::X, std::string(grdPoint.cell(row, grdPointColumn::X)) + ".5");
                break;
            case 2:
                grdPoint.setCell(row, grdPointColumn::Y,
                                 "-" + std::string(grdPoint.cell(row, grdPointColumn::Y)) + "000000000");
                break;
            case 3:
                grdPoint.setCell(row, grdPointColumn::Flag, "");
                break;
            default:
                break;
        }
    }
    grdPoint.appendRow("Line1\t25000");  // a row of two cells, its partner missing
    grdPoint.appendRow("Line2\t-7\t12\t99999");
    grdPoint.appendRow("Fin");
    return grdPoint;
}

struct ComparisonCase {
    const char* name;
    WorkTable (*make)(std::mt19937&, int);
    int rounds;
    int largest;  // segments, or chains
};

class OutlineOrderingComparison : public ::testing::TestWithParam<ComparisonCase> {};

TEST_P(OutlineOrderingComparison, AgreesWithTheStepByStepOrdering) {
    std::mt19937 random(20261218);
    for (int round = 0; round < GetParam().rounds; ++round) {
        WorkTable fastPoints = GetParam().make(random, 1 + round % GetParam().largest);
        WorkTable plainPoints = fastPoints;
        WorkTable fastLoops = WorkTables{}.grdPointTri;
        fastLoops.appendRow("Arc2\t1\t2\t0\t0");  // the sign rule reads the row before the first
        WorkTable plainLoops = fastLoops;
        OrderOutlineRows(fastPoints, fastLoops);
        testing::OrderOutlineRowsStepByStep(plainPoints, plainLoops);
        ASSERT_EQ(TableDump(fastLoops), TableDump(plainLoops)) << "round " << round;
        ASSERT_EQ(TableDump(fastPoints), TableDump(plainPoints)) << "round " << round;
    }
}

std::string ComparisonName(const ::testing::TestParamInfo<ComparisonCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Outlines, OutlineOrderingComparison,
                         ::testing::Values(ComparisonCase{"ChainsAndLoops", ChainedOutlines, 120, 30},
                                           ComparisonCase{"OddCells", OddCells, 200, 40}),
                         ComparisonName);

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
    // The ordering takes about 0.1 s of processor time here; the limit of a second catches a
    // return to quadratic time (minutes) without failing on a slow machine.
    EXPECT_LT(seconds, testing::TimeLimit(1.0));
    RecordProperty("seconds", std::to_string(seconds));
}

}  // namespace
}  // namespace corvane
