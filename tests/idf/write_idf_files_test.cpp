/*
 * Runs WriteIdfFiles against files, message box, status lines and clock that live in memory, and
 * checks that the board and library file are replaced together or not at all. A test fills the
 * members of the fixture, calls write() once and then compares the file map, the recorded boxes,
 * the status lines and the number of clock readings. The failure cases pick one step of one file
 * to fail, or feed the writers a value they must refuse. A further group checks the sentence that
 * names components whose height the library file cannot hold.
 */
#include "idf/write_idf_files.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "idf/board_file_writer.h"
#include "idf/idf_test_text.h"
#include "idf/library_file_writer.h"
#include "support/memory_files.h"

namespace corvane {
namespace {

// Files in memory; for the file whose target ends in `failingExtension`, the step `failingStep`
// fails with `reason`.
enum class Step { Create, Write, Flush, Keep, Rename };

// Passes the steps on to m_memory unless the chosen one is due to fail. Whether a file is the
// failing one is decided where a step gets a target path, and m_failing carries that answer to
// write() and flushAndClose(), which get none. These two therefore count for the file of the
// latest createTemporary().
class MemoryFiles final : public FileSeam {
public:
    std::string resolveTarget(const std::string& targetPath) override { return targetPath; }
    bool isSameFile(const std::string& path, const std::string& otherPath) override {
        return m_memory.isSameFile(path, otherPath);
    }
    FileFailure createTemporary(const std::string& targetPath, std::string& temporaryPath) override {
        // An empty extension has to be ruled out first: ends_with is true for an empty suffix, so
        // without the check each path would count as the failing one.
        m_failing = !m_failingExtension.empty() && targetPath.ends_with(m_failingExtension);
        // A failing step returns before m_memory is touched, so temporaryPath keeps whatever the
        // caller had in it.
        if (fails(Step::Create)) return m_reason;
        return m_memory.createTemporary(targetPath, temporaryPath);
    }
    FileFailure write(std::string_view bytes) override {
        return fails(Step::Write) ? FileFailure(m_reason) : m_memory.write(bytes);
    }
    // std::nullopt stands for success. This step is answered here alone; m_memory is not told of
    // it.
    FileFailure flushAndClose() override { return fails(Step::Flush) ? FileFailure(m_reason) : std::nullopt; }
    FileFailure keep(const std::string& path, std::string& keptPath) override {
        // Worked out afresh from the target's own path, because the latest createTemporary() may
        // have been for the other file.
        m_failing = !m_failingExtension.empty() && path.ends_with(m_failingExtension);
        return fails(Step::Keep) ? FileFailure(m_reason) : m_memory.keep(path, keptPath);
    }
    FileFailure rename(const std::string& fromPath, const std::string& toPath) override {
        // Judged by the destination, since the source may be a temporary or kept name with another
        // ending. With ".LIB" failing, a rename onto the .BRD path still works, so the old board
        // file can be put back after the library's rename has failed.
        m_failing = !m_failingExtension.empty() && toPath.ends_with(m_failingExtension);
        return fails(Step::Rename) ? FileFailure(m_reason) : m_memory.rename(fromPath, toPath);
    }
    void remove(const std::string& path) override { m_memory.remove(path); }
    void syncFolder(const std::string&) override {}

    // An alias of the map in m_memory: what a test stores here is what the code under test finds,
    // and its results can be read here without a copy.
    std::map<std::string, std::string>& m_files = m_memory.files;
    std::string m_failingExtension;
    Step m_failingStep = Step::Create;
    // Handed back as it is by the failing step; the tests expect it at the end of the box's text.
    std::string m_reason;

private:
    bool fails(Step step) const { return m_failing && m_failingStep == step; }

    testing::MemoryFiles m_memory;
    // Holds until the next createTemporary(), keep() or rename() sets it again.
    bool m_failing = false;
};

class RecordingMessages final : public MessagePort {
public:
    // Answers at once, so no test waits for a user; the request is kept for the test to compare.
    MessageAnswer ShowMessage(const MessageBoxRequest& request) override {
        m_requests.push_back(request);
        return MessageAnswer::Ok;
    }
    std::vector<MessageBoxRequest> m_requests;
};

class RecordingStatus final : public StatusLines {
public:
    // The text is copied into a string because a view may not outlive the call.
    void SetStatus(int line, std::string_view text) override { m_lines.emplace_back(line, std::string(text)); }
    std::vector<std::pair<int, std::string>> m_lines;
};

// The folder's name has a dot as well, so the expected output paths hold only if the extension is
// taken from the file name and not from the first dot of the path.
constexpr const char* kDesign = R"(C:\V1.2\Demo.PCB)";
constexpr const char* kBoardPath = R"(C:\V1.2\Demo.BRD)";
constexpr const char* kLibraryPath = R"(C:\V1.2\Demo.LIB)";

class WriteIdfFilesTest : public ::testing::Test {
protected:
    // One row in each table gives both writers something to write. It also makes a row appended by
    // a failure case the second of its table, which is why those messages say "row 2".
    WriteIdfFilesTest() {
        m_tables.grdPointTri.appendRow("Line\t0\t0\t0\t0");
        m_tables.grdHoles.appendRow("Pad\t0\t0\t317500\tBOARD");
        m_tables.grdCompInst.appendRow("DIP14\t7400\tU1\t0\t0\t0\tTOP");
        m_tables.grdCompDef.appendRow("DIP14\t7400\t508000\t0\t0\t254000\t254000\tFalse\t0");
    }
    IdfWriteResult write() {
        // Each reading is one second later than the one before.
        auto clock = [this] {
            // Zeroed first, so that the fields not set below have a defined value. Years count
            // from 1900 and months from 0, so 101 and 10 mean November 2001.
            std::tm t{};
            t.tm_year = 101;
            t.tm_mon = 10;
            t.tm_mday = 20;
            t.tm_hour = 14;
            t.tm_min = 10;
            // The count is raised after use: the first reading has second 18, the second has 19.
            // The same counter tells a test how often the clock was read.
            t.tm_sec = 18 + m_readings++;
            return t;
        };
        return WriteIdfFiles(m_tables, m_unwritableHeights, m_options, kDesign, m_sourcePath, clock, m_files,
                             m_messages, m_status);
    }

    WorkTables m_tables;
    std::vector<UnwritableHeight> m_unwritableHeights;
    IdfOptions m_options;
    std::string m_sourcePath;
    MemoryFiles m_files;
    RecordingMessages m_messages;
    RecordingStatus m_status;
    int m_readings = 0;
};

TEST_F(WriteIdfFilesTest, WritesBothFilesEachWithItsOwnClockReading) {
    const IdfWriteResult result = write();
    EXPECT_TRUE(result.boardWritten);
    EXPECT_TRUE(result.libraryWritten);
    EXPECT_EQ(m_readings, 2);
    // The contents are compared with what the text functions return for the same tables, so this
    // test is about which text goes to which path and with which date. The library's date ends in
    // 19 because its reading is the second. Comparing whole maps also catches a file left under
    // any further name.
    const std::map<std::string, std::string> expected = {
        {kBoardPath, BoardFileText(m_tables, m_options, kTestDate).text},
        {kLibraryPath, LibraryFileText(m_tables.grdCompDef, m_options, "2001/11/20.14:10:19").text},
    };
    EXPECT_EQ(m_files.m_files, expected);
    // The status lines show the paths in lower case, while the files keep the case of the design's
    // path.
    const std::vector<std::pair<int, std::string>> status = {
        {0, R"(Board file saved as c:\v1.2\demo.brd)"},
        {1, R"(Library file saved as c:\v1.2\demo.lib)"},
    };
    EXPECT_EQ(m_status.m_lines, status);
    EXPECT_TRUE(m_messages.m_requests.empty());
}

const std::map<std::string, std::string> kOldPair = {{kBoardPath, "the old board file"},
                                                     {kLibraryPath, "the old library file"}};

// One way for the writing to fail, with what the user is told. The reading count shows how far the
// run came: 0 when the design itself is a target, 1 when the board file fails while it is being
// written, 2 once the library file has been started. Keeping or renaming the board file fails with
// 2, so both new files are written before either old one is touched.
struct FailureCase {
    const char* name;
    const char* failingExtension;
    Step step;
    const char* reason;
    bool libraryFails;  // Status(0) is set before the box, as it always was for the library file
    const char* message;
    int clockReadings;
    // Makes a writer stop or the design's own file a target.
    void (*setUp)(WorkTables&, IdfOptions&, std::string& sourcePath) = nullptr;
};

// WriteIdfFilesTest is already a ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class WriteIdfFilesFailureTest : public WriteIdfFilesTest, public ::testing::WithParamInterface<FailureCase> {};

// Whatever fails, the folder holds the old pair afterwards: neither file is replaced alone.
TEST_P(WriteIdfFilesFailureTest, ToldInABoxAndTheOldPairStays) {
    const FailureCase& c = GetParam();
    // The old pair must be there before write(), as the last check compares the folder with it.
    m_files.m_files = kOldPair;
    m_files.m_failingExtension = c.failingExtension;
    m_files.m_failingStep = c.step;
    m_files.m_reason = c.reason;
    // Runs after the fixture's constructor, so it adds to the standard rows or overrides an
    // option; most cases have none and leave the pointer null.
    if (c.setUp) c.setUp(m_tables, m_options, m_sourcePath);
    const IdfWriteResult result = write();
    EXPECT_FALSE(result.boardWritten);
    EXPECT_FALSE(result.libraryWritten);
    EXPECT_EQ(m_readings, c.clockReadings);

    // An ASSERT, because the next line takes the first element and must not run on an empty list.
    ASSERT_EQ(m_messages.m_requests.size(), 1u);
    const MessageBoxRequest& box = m_messages.m_requests[0];
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.title, "Corvane");
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);

    std::vector<std::pair<int, std::string>> status;
    // Expected even where the library file could not be created: the line comes before the box,
    // although the old board file is the one in the folder at the end.
    if (c.libraryFails) status.emplace_back(0, R"(Board file saved as c:\v1.2\demo.brd)");
    EXPECT_EQ(m_status.m_lines, status);
    EXPECT_EQ(m_files.m_files, kOldPair);
}

// The text has the form of a number, but 1e999 is larger than a double can hold, so it tests the
// range and not the spelling.
void ThicknessBeyondRange(WorkTables&, IdfOptions& options, std::string&) { options.thicknessText = "1e999"; }

INSTANTIATE_TEST_SUITE_P(
    Files, WriteIdfFilesFailureTest,
    ::testing::Values(
        FailureCase{"board_create", ".BRD", Step::Create, "Permission denied", false,
                    R"(Could not write the board file C:\V1.2\Demo.BRD: Permission denied)", 1},
        FailureCase{"board_write", ".BRD", Step::Write, "No space left on device", false,
                    R"(Could not write the board file C:\V1.2\Demo.BRD: No space left on device)", 1},
        FailureCase{"board_flush", ".BRD", Step::Flush, "Input/output error", false,
                    R"(Could not write the board file C:\V1.2\Demo.BRD: Input/output error)", 1},
        FailureCase{"board_keep", ".BRD", Step::Keep, "Too many links", false,
                    R"(Could not write the board file C:\V1.2\Demo.BRD: Too many links)", 2},
        FailureCase{"board_rename", ".BRD", Step::Rename, "Permission denied", false,
                    R"(Could not write the board file C:\V1.2\Demo.BRD: Permission denied)", 2},
        FailureCase{"library_create", ".LIB", Step::Create, "Permission denied", true,
                    R"(Could not write the library file C:\V1.2\Demo.LIB: Permission denied)", 2},
        FailureCase{"library_flush", ".LIB", Step::Flush, "No space left on device", true,
                    R"(Could not write the library file C:\V1.2\Demo.LIB: No space left on device)", 2},
        // The board file was already in place: its old version is put back.
        FailureCase{"library_rename", ".LIB", Step::Rename, "Permission denied", true,
                    R"(Could not write the library file C:\V1.2\Demo.LIB: Permission denied)", 2},
        // A TAB in a type name moves the refDes into the X cell: the writer stops
        // instead of writing a placement at a wrong place.
        FailureCase{"board_cell_not_a_number", "", Step::Create, "", false,
                    "Could not write the board file C:\\V1.2\\Demo.BRD: grdCompInst row 2, column "
                    "OrgX: \"U2\" is not a 32-bit integer",
                    1,
                    [](WorkTables& tables, IdfOptions&, std::string&) {
                        // Eight cells where a row has seven: "A" and "B" take the places of type
                        // name and refDes, and "U2" lands in the fourth cell, OrgX.
                        tables.grdCompInst.appendRow("SO8\tA\tB\tU2\t0\t0\t0\tTOP");
                    }},
        FailureCase{"board_thickness_beyond_range", "", Step::Create, "", false,
                    "Could not write the board file C:\\V1.2\\Demo.BRD: txtPCBThickness: \"1e999\" is not a finite "
                    "number",
                    1, ThicknessBeyondRange},
        // 900,000 mils high does not fit 32 bits of DBX units: no height is written
        // rather than a wrong one, and the board file stays with the old library file.
        FailureCase{"library_cell_beyond_32_bits", "", Step::Create, "", true,
                    "Could not write the library file C:\\V1.2\\Demo.LIB: grdCompDef row 2, column "
                    "Hauteur: \"2286000000\" is not a 32-bit integer",
                    2,
                    [](WorkTables& tables, IdfOptions&, std::string&) {
                        // 900,000 mils at 2540 units each make 2,286,000,000, above the 32-bit
                        // limit of 2,147,483,647. The row is well formed otherwise, so the height
                        // alone stops the writer.
                        tables.grdCompDef.appendRow("SO8\tB\t2286000000\t0\t0\t1\t1\tFalse\t0");
                    }},
        // The design was read from a file of an output's name: nothing is written at all.
        FailureCase{"design_is_the_board_file", "", Step::Create, "", false,
                    R"(Could not write the board file C:\V1.2\Demo.BRD: it is the file the design was read from, )"
                    R"(C:\V1.2\Demo.BRD)",
                    0, [](WorkTables&, IdfOptions&, std::string& source) { source = kBoardPath; }},
        FailureCase{"design_is_the_library_file", "", Step::Create, "", false,
                    R"(Could not write the library file C:\V1.2\Demo.LIB: it is the file the design was read )"
                    R"(from, C:\V1.2\Demo.LIB)",
                    0, [](WorkTables&, IdfOptions&, std::string& source) { source = kLibraryPath; }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A height the library file cannot hold names the components, their attribute and its value,
// and what is accepted; a skipped type's height is never written and does not count.
struct HeightsCase {
    const char* name;
    std::vector<UnwritableHeight> heights;
    std::string text;
};

class UnwritableHeightsTextTest : public ::testing::TestWithParam<HeightsCase> {};

TEST_P(UnwritableHeightsTextTest, NamesThePartsAndWhatIsAccepted) {
    // The function is called directly, without files or a message box; nothing to report gives an
    // empty text.
    EXPECT_EQ(UnwritableHeightsText(GetParam().heights), GetParam().text);
}

// The limit follows from 32 bits at 2540 units a mil: 845466 mils make 2,147,483,640, which fits,
// and one mil more makes 2,147,486,180, which does not. In millimetres that is 21474.8, given as
// 21474 so that the stated limit is itself accepted.
const std::string kAccepted =
    " out of range: heights of up to 845466 mils (21474 mm) are accepted, as a number of mils or a number followed "
    "by \"mm\"";
// The attribute and value are quoted as they stand in the design, so kU2 differs in the spelling
// of the attribute and must keep it in the text.
const UnwritableHeight kU1{"U1", "7400", "COMPONENTHEIGHT", "1e999"};
const UnwritableHeight kU2{"U2", "7400", "ComponentHeight", "1e9"};
const UnwritableHeight kU3{"U3", "7400", "COMPONENTHEIGHT", "99999999999mm"};

// Up to five components are named; the seven of the last case give five names and "2 more
// components". The repeated kU1 shows that equal entries are neither merged nor left out. One
// component takes "the height ... is", several take "the heights ... are".
INSTANTIATE_TEST_SUITE_P(
    Rules, UnwritableHeightsTextTest,
    ::testing::Values(HeightsCase{"none", {}, ""},
                      HeightsCase{"skipped_type_only", {{"V1", "VIS_MARK", "COMPONENTHEIGHT", "1e9"}}, ""},
                      HeightsCase{"one", {kU1}, "the height of U1 (COMPONENTHEIGHT \"1e999\") is" + kAccepted},
                      HeightsCase{"three",
                                  {kU1, kU2, kU3},
                                  "the heights of U1 (COMPONENTHEIGHT \"1e999\"), U2 (ComponentHeight \"1e9\") "
                                  "and U3 (COMPONENTHEIGHT \"99999999999mm\") are" +
                                      kAccepted},
                      HeightsCase{"more_than_five_counted",
                                  {kU1, kU1, kU1, kU1, kU1, kU2, kU3},
                                  "the heights of U1 (COMPONENTHEIGHT \"1e999\"), U1 (COMPONENTHEIGHT "
                                  "\"1e999\"), U1 (COMPONENTHEIGHT \"1e999\"), U1 (COMPONENTHEIGHT "
                                  "\"1e999\"), U1 (COMPONENTHEIGHT \"1e999\") and 2 more components are" +
                                      kAccepted}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WriteIdfFilesTest, AHeightBeyondTheFilesKeepsTheOldPairAndNamesThePart) {
    m_files.m_files[kBoardPath] = "old board";
    m_files.m_files[kLibraryPath] = "old library";
    // The height is reported beside the tables, whose rows stay valid here, so it is this list
    // alone that must stop the writing.
    m_unwritableHeights = {kU1};
    const IdfWriteResult result = write();
    EXPECT_FALSE(result.boardWritten);
    EXPECT_FALSE(result.libraryWritten);
    EXPECT_EQ(m_files.m_files[kBoardPath], "old board");
    EXPECT_EQ(m_files.m_files[kLibraryPath], "old library");
    ASSERT_EQ(m_messages.m_requests.size(), 1u);
    EXPECT_EQ(m_messages.m_requests[0].text, std::string("Could not write the library file ") + kLibraryPath +
                                                 ": the height of U1 (COMPONENTHEIGHT \"1e999\") is" + kAccepted);
}

// Without an old pair, a library file that cannot be put in place takes the new board file
// with it: the folder holds no file of either name.
TEST_F(WriteIdfFilesTest, WithoutAnOldPairAFailingLibraryLeavesNoBoardFile) {
    m_files.m_failingExtension = ".LIB";
    // Rename is the last step that can fail for the library, when the new board file already has
    // its final name. With no old version to put back, undoing means removing it.
    m_files.m_failingStep = Step::Rename;
    m_files.m_reason = "Permission denied";
    const IdfWriteResult result = write();
    EXPECT_FALSE(result.boardWritten);
    EXPECT_TRUE(m_files.m_files.empty());
    ASSERT_EQ(m_messages.m_requests.size(), 1u);
    EXPECT_EQ(m_messages.m_requests[0].text, R"(Could not write the library file C:\V1.2\Demo.LIB: Permission denied)");
}

}  // namespace
}  // namespace corvane
