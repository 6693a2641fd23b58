#include "startup/window_reporter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct WindowReporterTest : ::testing::Test {
    std::ostringstream err;
    std::vector<std::string> boxes;
    WindowReporter reporter{err, [this](const std::string& text) { boxes.push_back(text); }};
};

// Every report is on stderr as the command line prints it; only errors come up in a box.
TEST_F(WindowReporterTest, PrintsEveryReportAndBoxesErrors) {
    reporter.Report(Severity::info, "board.kicad_pcb: no board outline");
    reporter.Report(Severity::warning, "a warning");
    reporter.Report(Severity::error, "board.json: layers: expected an array");
    EXPECT_EQ(err.str(),
              "note: board.kicad_pcb: no board outline\nwarning: a warning\n"
              "error: board.json: layers: expected an array\n");
    EXPECT_EQ(boxes, std::vector<std::string>{"board.json: layers: expected an array"});
}

// The window's status line gets the last note (a board's heights summary comes last), once.
TEST_F(WindowReporterTest, KeepsTheLastNoteForTheStatusLineOnce) {
    reporter.Report(Severity::info, "board.kicad_pcb: no board outline");
    reporter.Report(Severity::info, "board.kicad_pcb: heights of 2 footprints: 2 from fields");
    EXPECT_EQ(reporter.takeNote(), "board.kicad_pcb: heights of 2 footprints: 2 from fields");
    EXPECT_EQ(reporter.takeNote(), "");
    EXPECT_TRUE(boxes.empty());
}

// Notes before an error were of the design that failed: the window keeps showing its own.
TEST_F(WindowReporterTest, AnErrorDropsTheNotesBeforeIt) {
    reporter.Report(Severity::info, "other.json: --heights applies to KiCad boards only");
    reporter.Report(Severity::error, "other.json: selection[1]: component \"U1\" is already selected");
    EXPECT_EQ(reporter.takeNote(), "");
}

}  // namespace
}  // namespace corvane
