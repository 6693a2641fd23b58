// The fault matrix: the whole conversion of examples/demo.json, once for every DBX operation
// failing at each call it reaches and once failing at every call, with a typical error status
// and with "No More Items", with nothing selected and with a selection. Each run must show
// exactly the message boxes its callers report, end in one of the two outcomes (both files
// written, or ended at a failed first connection with nothing written), and write well-formed
// files.
//
// The test program runs a sample of the call numbers (the first ones, the middle one, the last
// ones); the program corvane_fault_matrix, built from this file with CORVANE_FULL_MATRIX, runs
// them all:  ctest --test-dir build -C FullMatrix -L full-matrix
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "idf/idf_paths.h"
#include "robustness/fault_run.h"
#include "robustness/idf_file_check.h"
#include "standin/design_loader.h"

#ifndef CORVANE_FULL_MATRIX
#define CORVANE_FULL_MATRIX 0
#endif

namespace corvane::testing {
namespace {

enum class Selection { None, Mixed };

const Design& DemoDesign(Selection selection) {
    static const std::map<Selection, Design> designs = [] {
        const std::string path = std::string(CORVANE_SOURCE_DIR) + "/examples/demo.json";
        Design plain = LoadDesignDescription(path);
        plain.designFile = "C:\\PCB\\DEMO.PCB";
        // Two components and, between them, a board line: the component walk passes over the
        // line and takes the two components only.
        Design mixed = plain;
        mixed.selection = {{DesignSelection::Kind::Component, 0},
                           {DesignSelection::Kind::Item, 0},
                           {DesignSelection::Kind::Component, 5}};
        return std::map<Selection, Design>{{Selection::None, std::move(plain)}, {Selection::Mixed, std::move(mixed)}};
    }();
    return designs.at(selection);
}

// How often each operation is called in a run without faults.
std::uint64_t BaselineCalls(Selection selection, DbxOperation operation) {
    static std::map<Selection, std::array<std::uint64_t, kDbxOperationCount>> counts;
    auto found = counts.find(selection);
    if (found == counts.end()) {
        found = counts.emplace(selection, RunWithFault(DemoDesign(selection), std::nullopt).calls).first;
    }
    return found->second[static_cast<std::size_t>(operation)];
}

// The call numbers a case runs: 0 (every call) and 1..n, or a sample of them.
std::vector<std::uint32_t> CallNumbers(std::uint64_t n) {
    std::set<std::uint32_t> calls = {0};
    if (CORVANE_FULL_MATRIX) {
        for (std::uint64_t k = 1; k <= n; ++k) calls.insert(static_cast<std::uint32_t>(k));
    } else {
        for (std::uint64_t k : {std::uint64_t{1}, std::uint64_t{2}, n / 2, n - 1, n}) {
            if (k >= 1 && k <= n) calls.insert(static_cast<std::uint32_t>(k));
        }
    }
    return {calls.begin(), calls.end()};
}

std::vector<std::string> Boxes(const std::vector<TimelineEvent>& timeline) {
    std::vector<std::string> boxes;
    for (const TimelineEvent& event : timeline) {
        if (event.kind == TimelineEvent::Kind::Box) boxes.push_back(event.text);
    }
    return boxes;
}

bool StatusLineSet(const std::vector<TimelineEvent>& timeline, const std::string& text) {
    return std::any_of(timeline.begin(), timeline.end(), [&](const TimelineEvent& event) {
        return event.kind == TimelineEvent::Kind::Status && event.text == text;
    });
}

// The scripted status reached the calls it names.
void ExpectFaultReached(const FaultRunResult& run, const Fault& fault) {
    std::uint32_t call = 0;
    for (const TimelineEvent& event : run.timeline) {
        if (event.kind != TimelineEvent::Kind::Call || event.operation != fault.operation) continue;
        ++call;
        if (fault.call == 0 || fault.call == call) {
            EXPECT_EQ(event.status, fault.status) << "call " << call;
        }
    }
    if (fault.call != 0) {
        EXPECT_GE(call, fault.call) << "the failing call was not reached";
    }
}

void ExpectPrescribedOutcome(const FaultRunResult& run) {
    EXPECT_EQ(Boxes(run.timeline), PrescribedBoxes(run.timeline));

    if (FirstOpenFailed(run.timeline)) {
        EXPECT_TRUE(run.state.ended);
        EXPECT_TRUE(run.files.empty());
        EXPECT_FALSE(run.written.boardWritten || run.written.libraryWritten);
        EXPECT_FALSE(StatusLineSet(run.timeline, "Getting board outline and cutouts..."));
        return;
    }

    EXPECT_FALSE(run.state.ended);
    EXPECT_TRUE(run.written.boardWritten);
    EXPECT_TRUE(run.written.libraryWritten);
    const std::string boardPath = IdfFilePath(run.designPath, "BRD");
    const std::string libraryPath = IdfFilePath(run.designPath, "LIB");
    std::set<std::string> names;
    for (const auto& [name, bytes] : run.files) names.insert(name);
    EXPECT_EQ(names, (std::set<std::string>{boardPath, libraryPath}));
    EXPECT_EQ(run.state.status[0], "Board file saved as " + StatusPathText(boardPath));
    EXPECT_EQ(run.state.status[1], "Library file saved as " + StatusPathText(libraryPath));
    // The end state.
    EXPECT_EQ(run.state.tag, "False");
    EXPECT_EQ(run.state.windowPointer, MousePointer::Default);
    EXPECT_FALSE(run.state.timerEnabled);
    EXPECT_FALSE(run.state.cmdStartEnabled);
    EXPECT_FALSE(run.state.mnuStartEnabled);

    if (run.files.count(boardPath)) {
        for (const std::string& problem : BoardFileProblems(run.files.at(boardPath))) ADD_FAILURE() << problem;
    }
    if (run.files.count(libraryPath)) {
        for (const std::string& problem : LibraryFileProblems(run.files.at(libraryPath))) ADD_FAILURE() << problem;
    }
}

struct MatrixCase {
    Selection selection;
    DbxOperation operation;
    DbxStatus status;
};

void PrintTo(const MatrixCase& c, std::ostream* out) {
    *out << DbxOperationName(c.operation) << " answering " << c.status
         << (c.selection == Selection::None ? ", nothing selected" : ", with a selection");
}

class FaultMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(FaultMatrix, EveryCallFailsWithThePrescribedOutcome) {
    const MatrixCase& c = GetParam();
    const Design& design = DemoDesign(c.selection);
    for (const std::uint32_t call : CallNumbers(BaselineCalls(c.selection, c.operation))) {
        SCOPED_TRACE(::testing::Message() << DbxOperationName(c.operation) << " call " << call << " (0: every call) "
                                          << "answers " << c.status);
        const Fault fault{c.operation, call, c.status};
        const FaultRunResult run = RunWithFault(design, fault);
        ExpectFaultReached(run, fault);
        ExpectPrescribedOutcome(run);
        if (HasFailure()) return;  // one failing call tells enough
    }
}

std::vector<MatrixCase> AllCases() {
    std::vector<MatrixCase> cases;
    for (const Selection selection : {Selection::None, Selection::Mixed}) {
        for (std::size_t op = 0; op < kDbxOperationCount; ++op) {
            for (const DbxStatus status : {kDbxItemNotFound, kDbxNoMoreItems}) {
                cases.push_back({selection, static_cast<DbxOperation>(op), status});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Demo, FaultMatrix, ::testing::ValuesIn(AllCases()), [](const auto& testInfo) {
    const MatrixCase& c = testInfo.param;
    return std::string(DbxOperationName(c.operation)) + "_" + std::to_string(c.status) +
           (c.selection == Selection::None ? "_all_components" : "_selection");
});

// The baseline itself: no box but the selection question, both files, and the walks the matrix relies on are reached.
TEST(FaultMatrixBaseline, RunsCleanAndReachesEveryWalk) {
    for (const Selection selection : {Selection::None, Selection::Mixed}) {
        const FaultRunResult run = RunWithFault(DemoDesign(selection), std::nullopt);
        EXPECT_EQ(Boxes(run.timeline).size(), selection == Selection::None ? 0u : 1u);
        ExpectPrescribedOutcome(run);
    }
    for (const DbxOperation operation :
         {DbxOperation::TGetLayerById, DbxOperation::TGetNextPolyPoint, DbxOperation::TGetNextCompAttribute,
          DbxOperation::TGetPadShapeByLayer, DbxOperation::TGetNextCompItem}) {
        EXPECT_GT(BaselineCalls(Selection::None, operation), 1u) << DbxOperationName(operation);
    }
    EXPECT_GT(BaselineCalls(Selection::Mixed, DbxOperation::TGetNextSelectedItem), 1u);
    EXPECT_EQ(BaselineCalls(Selection::Mixed, DbxOperation::TGetFirstComponent), 0u);
}

// A few faults whose outcome is known exactly, beyond the shape the matrix checks.
struct KnownCase {
    const char* name;
    Fault fault;
    std::vector<std::string> boxes;
    bool outlineWritten;  // the board file has outline rows
};

void PrintTo(const KnownCase& c, std::ostream* out) { *out << c.name; }

class KnownFault : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownFault, GivesItsOutcome) {
    const KnownCase& c = GetParam();
    const FaultRunResult run = RunWithFault(DemoDesign(Selection::None), c.fault);
    EXPECT_EQ(Boxes(run.timeline), c.boxes);
    if (c.boxes.size() == 1 && c.fault.operation == DbxOperation::TOpenDesign) {
        EXPECT_TRUE(run.state.ended);
        EXPECT_TRUE(run.files.empty());
        return;
    }
    const std::string& board = run.files.at(IdfFilePath(run.designPath, "BRD"));
    // The section's first line is the thickness; outline rows follow it.
    const std::size_t begin = board.find(".BOARD_OUTLINE\r\n");
    const std::size_t end = board.find(".END_BOARD_OUTLINE\r\n");
    ASSERT_TRUE(begin != std::string::npos && end != std::string::npos);
    const auto lines = std::count(board.begin() + static_cast<std::ptrdiff_t>(begin),
                                  board.begin() + static_cast<std::ptrdiff_t>(end), '\n');
    EXPECT_EQ(lines > 2, c.outlineWritten) << board;
}

INSTANTIATE_TEST_SUITE_P(
    Demo, KnownFault,
    ::testing::Values(
        KnownCase{
            "first_open_fails", {DbxOperation::TOpenDesign, 1, kDbxItemNotFound}, {"DBX - Item Not Found"}, false},
        // The reopen after reading the design information is not checked; every later call then
        // answers "No Connection", and the three reported first calls say so.
        KnownCase{"reopen_fails",
                  {DbxOperation::TOpenDesign, 2, kDbxItemNotFound},
                  {"DBX - No Connection", "DBX - No Connection", "DBX - No Connection"},
                  false},
        KnownCase{"board_layer_missing",
                  {DbxOperation::TGetLayerByName, 2, kDbxItemNotFound},
                  {"DBX - Item Not Found"},
                  false},
        KnownCase{"board_layer_no_more_items",
                  {DbxOperation::TGetLayerByName, 2, kDbxNoMoreItems},
                  {"DBX - No More Items"},
                  false},
        KnownCase{"board_walk_fails",
                  {DbxOperation::TGetFirstLayerItem, 2, kDbxItemNotFound},
                  {"DBX - Item Not Found"},
                  false},
        KnownCase{"board_pads_walk_fails",
                  {DbxOperation::TGetFirstLayerItem, 3, kDbxItemNotFound},
                  {"DBX - Item Not Found"},
                  true},
        KnownCase{"components_walk_fails",
                  {DbxOperation::TGetFirstComponent, 0, kDbxItemNotFound},
                  {"DBX - Item Not Found"},
                  true},
        // The outline walk and the board's pad walk each end at their first Next call, and say so.
        KnownCase{"every_next_item_fails",
                  {DbxOperation::TGetNextLayerItem, 0, kDbxItemNotFound},
                  {"DBX - Item Not Found", "DBX - Item Not Found"},
                  true},
        // The editor ends in the middle of the component walk: the run says so.
        KnownCase{"component_walk_ends_in_the_middle",
                  {DbxOperation::TGetNextComponent, 3, kDbxServerTerminated},
                  {"DBX - Server Terminated"},
                  true},
        KnownCase{"every_extent_call_fails", {DbxOperation::TGetLayerById, 0, kDbxItemNotFound}, {}, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace corvane::testing
