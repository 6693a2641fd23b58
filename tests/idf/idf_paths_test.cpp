/*
 * Checks how an output path is derived from the design path and how StatusPathText changes a
 * path's letter case. Both work on the text alone, so the cases need no files on disk.
 */
#include "idf/idf_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

struct PathCase {
    const char* name;
    const char* designPath;
    const char* extension;
    const char* expected;
};

class IdfFilePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(IdfFilePathTest, Builds) {
    const PathCase& c = GetParam();
    EXPECT_EQ(IdfFilePath(c.designPath, c.extension), c.expected);
}

// Only a dot after the last separator starts an extension, and either slash counts as a separator.
// C:\V1.2\DEMO therefore gains .LIB and keeps its folder whole, while board.v2.json loses only
// .json's predecessor too: the cut is at the first dot of the name, giving board.BRD.
INSTANTIATE_TEST_SUITE_P(
    Rules, IdfFilePathTest,
    ::testing::Values(PathCase{"plain", R"(C:\PCB\DEMO.PCB)", "BRD", R"(C:\PCB\DEMO.BRD)"},
                      PathCase{"plain_library", R"(C:\PCB\DEMO.PCB)", "LIB", R"(C:\PCB\DEMO.LIB)"},
                      PathCase{"dot_in_folder", R"(C:\V1.2\DEMO.PCB)", "BRD", R"(C:\V1.2\DEMO.BRD)"},
                      PathCase{"no_dot", R"(C:\PCB\DEMO)", "BRD", R"(C:\PCB\DEMO.BRD)"},
                      PathCase{"no_dot_dot_in_folder", R"(C:\V1.2\DEMO)", "LIB", R"(C:\V1.2\DEMO.LIB)"},
                      PathCase{"slashes_two_dots", "/a/b.c/board.v2.json", "BRD", "/a/b.c/board.BRD"},
                      PathCase{"current_folder", "./board.json", "BRD", "./board.BRD"},
                      PathCase{"mixed_separators", R"(C:/x.y\DEMO)", "BRD", R"(C:/x.y\DEMO.BRD)"},
                      PathCase{"name_only", "board.json", "LIB", "board.LIB"},
                      PathCase{"trailing_dot", "DEMO.", "BRD", "DEMO.BRD"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(StatusPathText, LowersAsciiLettersOnly) {
    EXPECT_EQ(StatusPathText(R"(C:\PCB\Demo_1.BRD)"), R"(c:\pcb\demo_1.brd)");
    // The byte C9 is outside ASCII and must come through unchanged, while the T between two of
    // them is lowered.
    EXPECT_EQ(StatusPathText("/A/\xC9T\xC9.LIB"), "/a/\xC9t\xC9.lib");
}

}  // namespace
}  // namespace corvane
