// The comparison of two pairs at the edges of what a returned file can hold: tolerances coarser
// than the grid that finds holes and cutouts, holes and cutouts piled on one place, arcs of
// millions of degrees and many changed loops with many points. Each must give the right changes
// in time that grows with the files, not with their square.
#include <gtest/gtest.h>

#include <string>

#include "idfread/idf_geometry.h"
#include "idfread/idf_reader.h"
#include "idfread/idf_test_files.h"
#include "idfread/pair_compare.h"
#include "support/time_limits.h"

namespace corvane::idfread {
namespace {

using testing::BoardParts;
using testing::BoardText;

// A board file as read, with the check's result left empty: the check has limits of its own.
CheckedFiles Read(const BoardParts& parts, const std::string& path) {
    CheckedFiles files;
    files.board = ReadBoardFile(BoardText(parts), path).file;
    return files;
}

std::string Repeated(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

int Count(const PairComparison& comparison, ChangeKind kind) {
    int count = 0;
    for (const Change& change : comparison.changes) count += change.kind == kind;
    return count;
}

// Processor seconds that only linear time meets on these inputs (quadratic took minutes).
constexpr double kSeconds = 10;

struct ToleranceCase {
    const char* name;
    double toleranceMm;
    int holesMoved;
    int loopsChanged;
};

class CoarseToleranceTest : public ::testing::TestWithParam<ToleranceCase> {};

// A hole and a cutout 3 mm from where they were, three grid cells away.
TEST_P(CoarseToleranceTest, FindsHolesAndCutoutsWithinTheTolerance) {
    BoardParts sent, returned;
    sent.placements = returned.placements = "";
    returned.holes = "3.2 8 5 NPTH BOARD\n";
    returned.outline =
        "0 0 0 0\n0 100 0 0\n0 100 80 0\n0 0 80 0\n0 0 0 0\n"
        "1 53 50 0\n1 53 60 0\n1 63 60 0\n1 63 50 0\n1 53 50 0\n";
    CompareTolerance tolerance;
    tolerance.mm = GetParam().toleranceMm;
    const PairComparison comparison = ComparePairs(Read(sent, "s.BRD"), Read(returned, "r.BRD"), tolerance);
    EXPECT_EQ(Count(comparison, ChangeKind::holeMoved), GetParam().holesMoved);
    EXPECT_EQ(Count(comparison, ChangeKind::boardOutline), GetParam().loopsChanged);
    EXPECT_EQ(comparison.changes.size(), static_cast<std::size_t>(GetParam().holesMoved + GetParam().loopsChanged));
}

INSTANTIATE_TEST_SUITE_P(PairCompare, CoarseToleranceTest,
                         ::testing::Values(ToleranceCase{"within_5_mm", 5, 0, 0},
                                           ToleranceCase{"within_1000_mm", 1000, 0, 0},
                                           ToleranceCase{"beyond_1_mm", 1, 1, 1}),
                         [](const auto& named) { return std::string(named.param.name); });

struct PileCase {
    const char* name;
    std::string sentLine;
    std::string returnedLine;
    bool holes;  // else cutouts
    int added;
    int removed;
};

class PileTest : public ::testing::TestWithParam<PileCase> {};

// 200,000 holes or cutouts at one place in each file: each one is matched with one of its own
// place, or is found new after a few tries.
TEST_P(PileTest, ComparesInTime) {
    constexpr int kPile = 200'000;
    BoardParts sent, returned;
    sent.placements = returned.placements = "";
    const std::string outline = "0 0 0 0\n0 100 0 0\n0 100 80 0\n0 0 80 0\n0 0 0 0\n";
    if (GetParam().holes) {
        sent.holes = Repeated(GetParam().sentLine, kPile);
        returned.holes = Repeated(GetParam().returnedLine, kPile);
    } else {
        sent.holes = returned.holes = "";
        sent.outline = outline + Repeated(GetParam().sentLine, kPile);
        returned.outline = outline + Repeated(GetParam().returnedLine, kPile);
    }
    const CheckedFiles sentFiles = Read(sent, "s.BRD");
    const CheckedFiles returnedFiles = Read(returned, "r.BRD");
    const double started = corvane::testing::ProcessorSeconds();
    const PairComparison comparison = ComparePairs(sentFiles, returnedFiles, CompareTolerance{});
    EXPECT_LT(corvane::testing::ProcessorSeconds() - started, corvane::testing::LinearTimeLimit(kSeconds));
    const ChangeKind added = GetParam().holes ? ChangeKind::holeAdded : ChangeKind::boardOutline;
    const ChangeKind removed = GetParam().holes ? ChangeKind::holeRemoved : ChangeKind::boardOutline;
    EXPECT_EQ(Count(comparison, added), GetParam().added);
    if (GetParam().holes) {
        EXPECT_EQ(Count(comparison, removed), GetParam().removed);
    }
    EXPECT_EQ(comparison.changes.size(),
              static_cast<std::size_t>(GetParam().added + (GetParam().holes ? GetParam().removed : 0)));
}

INSTANTIATE_TEST_SUITE_P(
    PairCompare, PileTest,
    ::testing::Values(PileCase{"same_holes", "1 50 40 PTH BOARD\n", "1 50 40 PTH BOARD\n", true, 0, 0},
                      PileCase{"holes_of_another_diameter", "1 50 40 PTH BOARD\n", "2 50 40 PTH BOARD\n", true, 200'000,
                               200'000},
                      PileCase{"same_cutouts", "1 50 40 0\n1 52 40 360\n", "1 50 40 0\n1 52 40 360\n", false, 0, 0},
                      // Each changed cutout is paired with a sent one and measured: one change each.
                      PileCase{"cutouts_of_another_radius", "1 50 40 0\n1 52 40 360\n", "1 50 40 0\n1 53 40 360\n",
                               false, 200'000, 0}),
    [](const auto& named) { return std::string(named.param.name); });

// An arc of a billion degrees (an error the check names) is followed as one turn, by the check's
// polygon and by the comparison's measure.
TEST(PairCompareLimits, ArcOfMillionsOfTurns) {
    const std::string arc = "0 0 0 0\n0 100 0 0\n0 100 80 1000000000\n0 0 0 0\n";
    const BoardFile board = ReadBoardFile(BoardText(BoardParts{.outline = arc}), "r.BRD").file;
    ASSERT_EQ(board.outline.size(), 1u);
    EXPECT_LE(LoopPolygon(board.outline.front()).size(), 50u);

    BoardParts sent, returned;
    sent.placements = returned.placements = "";
    sent.outline = "0 0 0 0\n0 100 0 0\n0 100 80 0\n0 0 80 0\n0 0 0 0\n";
    returned.outline = arc;
    const PairComparison comparison = ComparePairs(Read(sent, "s.BRD"), Read(returned, "r.BRD"), CompareTolerance{});
    ASSERT_EQ(comparison.changes.size(), 1u);
    EXPECT_NE(comparison.changes[0].text.find("changed, by up to"), std::string::npos) << comparison.changes[0].text;
}

// 300 cutouts of three near-full arcs each (about a thousand points followed) all changed: the
// first are measured, the rest said changed without by how much once the measurements have taken
// their time.
TEST(PairCompareLimits, ManyChangedLoopsWithManyPoints) {
    BoardParts sent, returned;
    sent.placements = returned.placements = "";
    sent.holes = returned.holes = "";
    sent.outline = returned.outline = "0 0 0 0\n0 1000 0 0\n0 1000 1000 0\n0 0 1000 0\n0 0 0 0\n";
    for (int i = 1; i <= 300; ++i) {
        const std::string x = std::to_string(10 + (i % 30) * 30), y = std::to_string(10 + (i / 30) * 30);
        const std::string label = std::to_string(i) + " ";
        const auto loop = [&](const char* angle) {
            return label + x + " " + y + " 0\n" + label + x + ".5 " + y + " " + angle + "\n" + label + x + ".25 " + y +
                   ".1 " + angle + "\n" + label + x + " " + y + " " + angle + "\n";
        };
        sent.outline += loop("-359");
        returned.outline += loop("-358");
    }
    const double started = corvane::testing::ProcessorSeconds();
    const PairComparison comparison = ComparePairs(Read(sent, "s.BRD"), Read(returned, "r.BRD"), CompareTolerance{});
    EXPECT_LT(corvane::testing::ProcessorSeconds() - started, corvane::testing::LinearTimeLimit(kSeconds));
    int measured = 0, unmeasured = 0;
    for (const Change& change : comparison.changes) {
        ASSERT_EQ(change.kind, ChangeKind::boardOutline);
        (change.text.find("too many to measure") == std::string::npos ? measured : unmeasured)++;
    }
    EXPECT_EQ(measured + unmeasured, 300);
    EXPECT_GT(measured, 0);
    EXPECT_GT(unmeasured, 0);
}

}  // namespace
}  // namespace corvane::idfread
