// Reading our own files back gives the numbers of the work tables: every outline record, hole,
// placement and library block, after the unit conversion and the writers' rules, for the example
// design and for generated designs in both output units.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "base/file_commit.h"
#include "cli/cli_app.h"
#include "design_generator.h"
#include "idf/idf_numbers.h"
#include "idf/outline_loops.h"
#include "idfread/idf_reader.h"
#include "support/dialogue_harness.h"
#include "support/temp_folder.h"

namespace corvane::idfread {
namespace {

using Table = std::vector<std::vector<std::string>>;

// The rows of a .tsv work table after its header.
Table ReadTable(const std::string& path) {
    // Each row is a list of text cells, with no check that rows have equal length; the callers
    // turn cells into numbers themselves. Row 0 is the first data row, so row indexes match
    // positions in the files read back.
    Table rows;
    std::istringstream text(corvane::testing::WholeFile(path));
    std::string line;
    std::getline(text, line);
    while (std::getline(text, line)) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        // Cuts at each tab and keeps empty cells, so column numbers never shift: "A", tab, tab,
        // "B" gives the cells "A", "" and "B".
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
            cells.push_back(line.substr(start, tab - start));
        }
        // What follows the last tab has no tab to end it and is added here; a line without tabs
        // becomes a single cell.
        cells.push_back(line.substr(start));
        rows.push_back(cells);
    }
    return rows;
}

// A DBX length cell as the file should hold it: mils, then the unit divisor; the writer keeps
// three decimals of mils and seven significant digits.
void ExpectLength(double read, const std::string& cellDbx, int divisor, const std::string& what) {
    // One mil is 2540 DBX units. A cell of 2540000 is 1000 mils, expected as 1000 with divisor 1
    // and as 1 inch with divisor 1000.
    const double expected = std::stod(cellDbx) / 2540.0 / divisor;
    // The first term is a little over half of the third decimal of a mil, scaled to the file's
    // unit; the second leaves room for rounding to seven significant digits, which matters for
    // large values.
    EXPECT_NEAR(read, expected, 0.0006 / divisor + std::fabs(expected) * 1e-6) << what << " cell " << cellDbx;
}

struct RoundTripCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::string design;  // a design description; empty for the example design
    bool mils;
};

class RoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// Runs the whole command line in process, then reads its two IDF files and compares them with the
// work tables of that same run. The tables are the expected values here; whether they match the
// design is not tested.
TEST_P(RoundTripTest, ReadingTheFilesBackGivesTheWorkTables) {
    const RoundTripCase& c = GetParam();
    corvane::testing::ScratchFolder folder("corvane-round-trip");
    const std::string design = folder.file("board.json");
    corvane::testing::PutFile(
        design, c.design.empty() ? corvane::testing::WholeFile(std::string(CORVANE_SOURCE_DIR) + "/examples/demo.json")
                                 : c.design);
    std::vector<std::string> arguments = {design, "--tables", folder.file("tables")};
    if (c.mils) arguments.insert(arguments.end(), {"--units", "mil"});
    std::ostringstream out, err;
    DiskFileSeam files;
    CliEnvironment environment{out, err, files, corvane::testing::FixedClock};
    // An ASSERT, because everything below reads files that only a successful run leaves behind.
    ASSERT_EQ(CliMain(arguments, environment), ExitStatus::done) << err.str();
    const int divisor = c.mils ? 1 : 1000;

    const ReadResult<BoardFile> board =
        ReadBoardFile(corvane::testing::WholeFile(folder.file("board.BRD")), "board.BRD");
    const ReadResult<LibraryFile> library =
        ReadLibraryFile(corvane::testing::WholeFile(folder.file("board.LIB")), "board.LIB");
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(board.findings.empty()) << board.findings.front().text;
    EXPECT_TRUE(library.findings.empty()) << library.findings.front().text;

    // The loops are joined into one flat list because the expected outline is flat too and is
    // compared index by index.
    std::vector<LoopRecord> records;
    for (const Loop& loop : board.file.outline) records.insert(records.end(), loop.records.begin(), loop.records.end());
    // The writer puts the loops in IDF's order and direction; the table keeps them as found.
    const Table outline = ReadTable(folder.file("tables/grdPointTri.tsv"));
    std::vector<OutlineRow> rows;
    for (const auto& row : outline) rows.push_back({std::stoi(row[1]), std::stoi(row[2]), row[3], row[4]});
    // The expected order comes from the same rule the writer follows. Each result names the table
    // row it came from, so coordinates are looked up in the table, while label and angle are taken
    // from the result.
    const std::vector<OutlineRecord> written = WrittenOutline(rows);
    ASSERT_EQ(records.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        const auto& row = outline[written[i].row];
        EXPECT_EQ(records[i].label, std::stoi(written[i].label));
        ExpectLength(records[i].x, row[1], divisor, "outline x");
        ExpectLength(records[i].y, row[2], divisor, "outline y");
        // Angles have no unit conversion, so they are compared exactly, unlike the lengths.
        EXPECT_EQ(records[i].angle, std::stod(written[i].angle));
    }

    const Table holes = ReadTable(folder.file("tables/grdHoles.tsv"));
    // Holes are matched by position: the file must keep the table's order, and equal counts keep
    // the loop within both lists.
    ASSERT_EQ(board.file.holes.size(), holes.size());
    for (std::size_t i = 0; i < holes.size(); ++i) {
        ExpectLength(board.file.holes[i].x, holes[i][1], divisor, "hole x");
        ExpectLength(board.file.holes[i].y, holes[i][2], divisor, "hole y");
        ExpectLength(board.file.holes[i].diameter, holes[i][3], divisor, "hole diameter");
    }

    Table placements;
    for (const auto& row : ReadTable(folder.file("tables/grdCompInst.tsv"))) {
        // The skipped types must be dropped here as well; otherwise the counts would differ and
        // each later part would be compared with the wrong row.
        if (!IsSkippedComponentType(row[1])) placements.push_back(row);
    }
    ASSERT_EQ(board.file.placements.size(), placements.size());
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Placement& part = board.file.placements[i];
        EXPECT_EQ(part.geometry, placements[i][0]);
        EXPECT_EQ(part.partNumber, placements[i][1]);
        EXPECT_EQ(part.refDes, placements[i][2]);
        ExpectLength(part.x, placements[i][3], divisor, "placement x");
        ExpectLength(part.y, placements[i][4], divisor, "placement y");
        EXPECT_EQ(part.rotation, std::stod(placements[i][5]));
        // Any cell other than exactly "BOTTOM" expects a part on the top side.
        EXPECT_EQ(part.bottom, placements[i][6] == "BOTTOM");
    }

    Table blocks;
    for (const auto& row : ReadTable(folder.file("tables/grdCompDef.tsv"))) {
        if (!IsSkippedComponentType(row[1])) blocks.push_back(row);
    }
    ASSERT_EQ(library.file.blocks.size(), blocks.size());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const LibraryBlock& block = library.file.blocks[i];
        EXPECT_EQ(block.geometry, blocks[i][0]);
        EXPECT_EQ(block.partNumber, blocks[i][1]);
        ExpectLength(block.height, blocks[i][2], divisor, "height");
        ASSERT_FALSE(block.loops.empty());
        EXPECT_TRUE(block.loops.front().closed);
        const Loop& loop = block.loops.front();
        // Four corners and the closing point make five records. For an outline with another count
        // only the closed flag is checked, not its coordinates.
        if (loop.records.size() == 5) {  // the box, corners in the table's order
            // A side of zero length is widened by 1 mil each way, so that the outline is a loop.
            auto side = [](const std::string& low, const std::string& high) {
                const long lo = std::stol(low), hi = std::stol(high);
                // With both sides at 5080 the pair becomes 2540 and 7620, or 1 and 3 mils. Unequal
                // sides pass through as their original text.
                return lo == hi ? std::pair{std::to_string(lo - 2540), std::to_string(hi + 2540)}
                                : std::pair{low, high};
            };
            // Columns 3 and 4 hold the lower left corner, 5 and 6 the upper right, so x and y are
            // widened independently. Records 0 and 2 are opposite corners and fix the whole box.
            const auto [llx, urx] = side(blocks[i][3], blocks[i][5]);
            const auto [lly, ury] = side(blocks[i][4], blocks[i][6]);
            ExpectLength(loop.records[0].x, llx, divisor, "lower left x");
            ExpectLength(loop.records[0].y, lly, divisor, "lower left y");
            ExpectLength(loop.records[2].x, urx, divisor, "upper right x");
            ExpectLength(loop.records[2].y, ury, divisor, "upper right y");
        }
    }
}

std::string Generated(std::uint64_t seed) {
    bench::GeneratorOptions options;
    // The sizes are fixed, so the generated cases differ only in their seed and output unit.
    options.components = 80;
    options.padsPerPart = 4;
    options.outlineSegments = 16;
    options.definitions = 20;
    options.seed = seed;
    return bench::GenerateDesignDescription(options);
}

INSTANTIATE_TEST_SUITE_P(Designs, RoundTripTest,
                         ::testing::Values(RoundTripCase{"example_inch", "", false},
                                           RoundTripCase{"example_mil", "", true},
                                           RoundTripCase{"generated_1_inch", Generated(1), false},
                                           RoundTripCase{"generated_2_mil", Generated(2), true},
                                           RoundTripCase{"generated_3_inch", Generated(3), false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace corvane::idfread
