#include "idf/write_idf_files.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "idf/board_file_writer.h"
#include "idf/idf_test_text.h"
#include "idf/library_file_writer.h"

namespace corvane {
namespace {

// Files in memory; committing to a path whose extension is `m_failingExtension` fails.
class MemoryFiles final : public FileSeam {
public:
    FileFailure createTemporary(const std::string& targetPath, std::string& temporaryPath) override {
        if (!m_failingExtension.empty() && targetPath.ends_with(m_failingExtension)) return m_reason;
        temporaryPath = targetPath + ".tmp";
        m_open = temporaryPath;
        m_files[m_open].clear();
        return std::nullopt;
    }
    FileFailure write(std::string_view bytes) override {
        m_files[m_open] += bytes;
        return std::nullopt;
    }
    FileFailure flushAndClose() override { return std::nullopt; }
    FileFailure rename(const std::string& fromPath, const std::string& toPath) override {
        m_files[toPath] = std::move(m_files[fromPath]);
        m_files.erase(fromPath);
        return std::nullopt;
    }
    void remove(const std::string& path) override { m_files.erase(path); }

    std::map<std::string, std::string> m_files;
    std::string m_failingExtension;
    std::string m_reason;

private:
    std::string m_open;
};

class RecordingMessages final : public MessagePort {
public:
    MessageAnswer ShowMessage(const MessageBoxRequest& request) override {
        m_requests.push_back(request);
        return MessageAnswer::Ok;
    }
    std::vector<MessageBoxRequest> m_requests;
};

class RecordingStatus final : public StatusLines {
public:
    void SetStatus(int line, std::string_view text) override { m_lines.emplace_back(line, std::string(text)); }
    std::vector<std::pair<int, std::string>> m_lines;
};

constexpr const char* kDesign = R"(C:\V1.2\Demo.PCB)";
constexpr const char* kBoardPath = R"(C:\V1.2\Demo.BRD)";
constexpr const char* kLibraryPath = R"(C:\V1.2\Demo.LIB)";

class WriteIdfFilesTest : public ::testing::Test {
protected:
    WriteIdfFilesTest() {
        m_tables.grdPointTri.appendRow("Line\t0\t0\t0\t0");
        m_tables.grdHoles.appendRow("Pad\t0\t0\t317500\tBOARD");
        m_tables.grdCompInst.appendRow("DIP14\t7400\tU1\t0\t0\t0\tTOP");
        m_tables.grdCompDef.appendRow("DIP14\t7400\t508000\t0\t0\t254000\t254000\tFalse\t0");
    }
    IdfWriteResult write() {
        // Each reading is one second later than the one before.
        auto clock = [this] {
            std::tm t{};
            t.tm_year = 101;
            t.tm_mon = 10;
            t.tm_mday = 20;
            t.tm_hour = 14;
            t.tm_min = 10;
            t.tm_sec = 18 + m_readings++;
            return t;
        };
        return WriteIdfFiles(m_tables, m_options, kDesign, clock, m_files, m_messages, m_status);
    }

    WorkTables m_tables;
    IdfOptions m_options;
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
    const std::map<std::string, std::string> expected = {
        {kBoardPath, BoardFileText(m_tables, m_options, kTestDate).text},
        {kLibraryPath, LibraryFileText(m_tables.grdCompDef, m_options, "2001/11/20.14:10:19").text},
    };
    EXPECT_EQ(m_files.m_files, expected);
    const std::vector<std::pair<int, std::string>> status = {
        {0, R"(Board file saved as c:\v1.2\demo.brd)"},
        {1, R"(Library file saved as c:\v1.2\demo.lib)"},
    };
    EXPECT_EQ(m_status.m_lines, status);
    EXPECT_TRUE(m_messages.m_requests.empty());
}

struct FailureCase {
    const char* name;
    const char* failingExtension;
    const char* reason;
    bool boardWritten;
    const char* message;
    int clockReadings;
    // Puts a cell into the tables that is not a 32-bit integer where the writer needs one.
    void (*spoil)(WorkTables&) = nullptr;
};

class WriteIdfFilesFailureTest : public WriteIdfFilesTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WriteIdfFilesFailureTest, ToldInABoxAndNothingAfterIsWritten) {
    const FailureCase& c = GetParam();
    m_files.m_failingExtension = c.failingExtension;
    m_files.m_reason = c.reason;
    if (c.spoil) c.spoil(m_tables);
    const IdfWriteResult result = write();
    EXPECT_EQ(result.boardWritten, c.boardWritten);
    EXPECT_FALSE(result.libraryWritten);
    EXPECT_EQ(m_readings, c.clockReadings);

    ASSERT_EQ(m_messages.m_requests.size(), 1u);
    const MessageBoxRequest& box = m_messages.m_requests[0];
    EXPECT_EQ(box.text, c.message);
    EXPECT_EQ(box.title, "Corvane");
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);

    std::vector<std::pair<int, std::string>> status;
    std::map<std::string, std::string> files;
    if (c.boardWritten) {
        status.emplace_back(0, R"(Board file saved as c:\v1.2\demo.brd)");
        files[kBoardPath] = BoardFileText(m_tables, m_options, kTestDate).text;
    }
    EXPECT_EQ(m_status.m_lines, status);
    EXPECT_EQ(m_files.m_files, files);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WriteIdfFilesFailureTest,
    ::testing::Values(
        FailureCase{"board", ".BRD", "Permission denied", false,
                    R"(Could not write the board file C:\V1.2\Demo.BRD: Permission denied)", 1},
        FailureCase{"library", ".LIB", "No space left on device", true,
                    R"(Could not write the library file C:\V1.2\Demo.LIB: No space left on device)", 2},
        // A TAB in a type name moves the refDes into the X cell: the writer stops
        // instead of writing a placement at a wrong place.
        FailureCase{"board_cell_not_a_number", "", "", false,
                    "Could not write the board file C:\\V1.2\\Demo.BRD: grdCompInst row 2, column "
                    "OrgX: \"U2\" is not a 32-bit integer",
                    1, [](WorkTables& tables) { tables.grdCompInst.appendRow("SO8\tA\tB\tU2\t0\t0\t0\tTOP"); }},
        // 900,000 mils high does not fit 32 bits of DBX units: no height is written
        // rather than a wrong one.
        FailureCase{
            "library_cell_beyond_32_bits", "", "", true,
            "Could not write the library file C:\\V1.2\\Demo.LIB: grdCompDef row 2, column "
            "Hauteur: \"2286000000\" is not a 32-bit integer",
            2, [](WorkTables& tables) { tables.grdCompDef.appendRow("SO8\tB\t2286000000\t0\t0\t1\t1\tFalse\t0"); }}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace corvane
