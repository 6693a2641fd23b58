// Input at its limits, through a whole run: texts longer than their fields, names beyond
// ASCII, numbers at the edges of 32 bits, empty names, zero and negative radii, huge angles
// and heights. None may crash, hang or trip a sanitizer; both files are written, and they are
// well formed wherever the format can hold the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "collect/component_extents.h"
#include "robustness/idf_file_check.h"
#include "support/conversion_harness.h"
#include "support/dialogue_harness.h"

namespace corvane::testing {
namespace {

constexpr const char* kBoardPath = "C:\\PCB\\TEST.BRD";
constexpr const char* kLibraryPath = "C:\\PCB\\TEST.LIB";

// A design with the layers and styles every case uses, and the given items and components.
std::string DesignJson(const std::string& items, const std::string& components) {
    return R"({"layers": [{"id": 3, "name": "BOARD"}, {"id": 6, "name": "TOP SILK"}, {"id": 7, "name": "BOT SILK"}],
              "padStyles": [{"id": 1, "name": "P:EX60Y60D35", "holeDiameter": 254000},
                            {"id": 2, "name": "P:FIDUCIAL40", "holeDiameter": 0}],
              "items": [)" +
           items + R"(], "components": [)" + components + "]}";
}

// The four sides of a rectangle on the layer "BOARD".
std::string BoardRectangle(const std::string& x1, const std::string& y1, const std::string& x2,
                           const std::string& y2) {
    auto line = [](const std::string& ax, const std::string& ay, const std::string& bx, const std::string& by) {
        return R"({"type": "line", "layer": 3, "start": [)" + ax + ", " + ay + R"(], "end": [)" + bx + ", " + by +
               "]}";
    };
    return line(x1, y1, x2, y1) + ", " + line(x2, y1, x2, y2) + ", " + line(x2, y2, x1, y2) + ", " +
           line(x1, y2, x1, y1);
}

std::string Component(const std::string& refDes, const std::string& type, const std::string& pattern,
                      const std::string& rest = R"("at": [1000000, 1000000])") {
    return R"({"refDes": ")" + refDes + R"(", "type": ")" + type + R"(", "pattern": ")" + pattern + R"(", )" + rest +
           "}";
}

std::string Height(const std::string& value) {
    return R"("at": [0, 0], "attributes": [{"name": "COMPONENTHEIGHT", "value": ")" + value + R"("}])";
}

const std::string kInt32Min = "-2147483648";
const std::string kInt32Max = "2147483647";
const std::string kNormalBoard = BoardRectangle("0", "0", "5000000", "3000000");

// What the files can be for the input: well formed; well formed but for names that a field
// cannot hold (empty ones); or anything, as long as both are written (names with line breaks
// or tabs, which neither the work tables nor the files can hold).
enum class Expect { WellFormed, NamesMissing, NoCrash };

struct LimitCase {
    const char* name;
    std::string design;
    Expect expect;
    std::vector<std::string> boardLines;  // lines the board file must hold
};

void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.name; }

class InputLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(InputLimits, RunToTheEndWithWellFormedFiles) {
    const LimitCase& c = GetParam();
    DialogueHarness h(c.design);
    h.start();
    const auto started = std::chrono::steady_clock::now();
    h.dialogue.StartClick();
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 20.0) << "a run of a few items should take moments, even instrumented";

    ASSERT_TRUE(h.dialogue.lastWrite().boardWritten);
    ASSERT_TRUE(h.dialogue.lastWrite().libraryWritten);
    EXPECT_TRUE(h.view.boxes.empty()) << h.view.boxes.front().text;
    const std::string& board = h.files.files.at(kBoardPath);
    const std::string& library = h.files.files.at(kLibraryPath);
    std::vector<std::string> problems = BoardFileProblems(board);
    const std::vector<std::string> libraryProblems = LibraryFileProblems(library);
    problems.insert(problems.end(), libraryProblems.begin(), libraryProblems.end());
    if (c.expect == Expect::WellFormed) {
        for (const std::string& problem : problems) ADD_FAILURE() << problem;
    } else if (c.expect == Expect::NamesMissing) {
        // Only the names may be missing or broken; every section and number stays in place.
        EXPECT_FALSE(problems.empty());
        for (const std::string& problem : problems) {
            EXPECT_NE(problem.find("is not a name"), std::string::npos) << problem;
        }
    }
    for (const std::string& line : c.boardLines) {
        EXPECT_NE(board.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << board;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, InputLimits,
    ::testing::Values(
        // Texts are cut to their 100-byte fields; a height value is cut to 256 bytes.
        LimitCase{"texts_longer_than_their_fields",
                  DesignJson(kNormalBoard, Component(std::string(150, 'R'), std::string(150, 'T'), std::string(150, 'P'),
                                                 R"("at": [0, 0], "attributes": [{"name": ")" +
                                                     std::string(150, 'N') + R"(", "value": ")" +
                                                     std::string(400, '9') + R"("}])")),
                  Expect::WellFormed,
                  {std::string(100, 'P') + " " + std::string(100, 'T') + " " + std::string(100, 'R') + " "}},
        LimitCase{"names_beyond_ascii",
                  DesignJson(kNormalBoard, Component("Ω1", "Widerstand Ü", "µSOT-23",
                                                 R"("at": [0, 0], "pads": [{"style": 1, "at": [0, 0], "pin": 1}])")),
                  Expect::WellFormed,
                  {"µSOT-23 Widerstand_Ü Ω1 ", ".1 0 0  NPTH Ω1"}},
        LimitCase{"coordinates_at_32_bit_edges",
                  DesignJson(BoardRectangle(kInt32Min, kInt32Min, kInt32Max, kInt32Max) +
                             R"(, {"type": "pad", "style": 1, "at": [)" + kInt32Max + ", " + kInt32Min + R"(], "pin": 0})",
                         Component("U1", "7400", "DIP14",
                                   R"("at": [)" + kInt32Min + ", " + kInt32Max + R"(], "rotation": )" + kInt32Max +
                                       R"(, "flipped": 1, "items": [{"type": "line", "layer": 6, "start": [)" +
                                       kInt32Max + ", " + kInt32Max + R"(], "end": [)" + kInt32Min + ", " +
                                       kInt32Min + R"(]}], "pads": [{"style": 1, "at": [)" + kInt32Max + ", " +
                                       kInt32Min + R"(], "pin": )" + kInt32Min + "}]")),
                  Expect::WellFormed,
                  {"DIP14 7400 U1 ", "-845.466 845.466 214748364.7 BOTTOM PLACED"}},
        LimitCase{"zero_and_negative_radii",
                  DesignJson(kNormalBoard + R"(,
                         {"type": "arc", "layer": 3, "center": [1000000, 1000000], "radius": 0, "startAngle": 0, "endAngle": 0},
                         {"type": "arc", "layer": 3, "center": [2000000, 1000000], "radius": -254000, "startAngle": 0, "endAngle": 900},
                         {"type": "arc", "layer": 3, "center": [3000000, 1000000], "radius": )" + kInt32Min +
                             R"(, "startAngle": 900, "endAngle": 900})",
                         Component("C1", "CAP", "RAD",
                                   R"("at": [0, 0], "items": [
                                     {"type": "arc", "layer": 6, "center": [0, 0], "radius": 0, "startAngle": 0, "endAngle": 0},
                                     {"type": "arc", "layer": 6, "center": [0, 0], "radius": -254000, "startAngle": 0, "endAngle": 0},
                                     {"type": "arc", "layer": 6, "center": [0, 0], "radius": )" +
                                       kInt32Max + R"(, "startAngle": 0, "endAngle": 0}])")),
                  Expect::WellFormed,
                  {}},
        LimitCase{"huge_angles",
                  DesignJson(kNormalBoard + R"(,
                         {"type": "arc", "layer": 3, "center": [1000000, 1000000], "radius": 254000, "startAngle": )" +
                             kInt32Max + R"(, "endAngle": )" + kInt32Min + R"(},
                         {"type": "arc", "layer": 3, "center": [2000000, 1000000], "radius": 254000, "startAngle": )" +
                             kInt32Min + R"(, "endAngle": )" + kInt32Max + "}",
                         Component("C1", "CAP", "RAD",
                                   R"("at": [0, 0], "rotation": )" + kInt32Min + R"(, "items": [
                                     {"type": "arc", "layer": 6, "center": [0, 0], "radius": 254000, "startAngle": )" +
                                       kInt32Min + R"(, "endAngle": )" + kInt32Max + R"(},
                                     {"type": "arc", "layer": 7, "center": [0, 0], "radius": 254000, "startAngle": )" +
                                       kInt32Max + R"(, "endAngle": )" + kInt32Min + "}]")),
                  Expect::WellFormed,
                  {}},
        LimitCase{"heights_at_the_edges",
                  DesignJson(kNormalBoard, Component("U1", "A", "P", Height("1e308")) + ", " +
                                           Component("U2", "A", "P", Height("-1e308mm")) + ", " +
                                           Component("U3", "A", "P", Height("1e-320")) + ", " +
                                           Component("U4", "A", "P", Height("99999999999999999999999")) + ", " +
                                           Component("U5", "A", "P", Height("1e99999"))),
                  Expect::WellFormed,
                  {}},
        LimitCase{"empty_and_blank_names",
                  DesignJson(kNormalBoard, Component("", "", "", R"("at": [0, 0], "pads": [{"style": 1, "at": [0, 0], "pin": 1}])") +
                                           ", " + Component("   ", "   ", "   ")),
                  Expect::NamesMissing,
                  {}},
        LimitCase{"names_with_line_breaks_and_tabs",
                  DesignJson(kNormalBoard, Component(R"(U\t1)", R"(A\r\n.END_PLACEMENT)", R"(P\nQ)")),
                  Expect::NoCrash, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// An arc that sweeps many turns gives the box of one turn, also across the whole 32-bit range,
// and as quickly. (The points lie at whole degrees from the start angle, so the starts here are
// whole degrees.)
TEST(ExtentSweep, ManyTurnsGiveTheBoxOfOneTurn) {
    auto extents = [](const std::string& startAngle, const std::string& endAngle) {
        const std::string design =
            DesignJson("", Component("C1", "CAP", "RAD",
                                 R"("at": [0, 0], "items": [{"type": "arc", "layer": 6, "center": [0, 0],
                                     "radius": 127000, "startAngle": )" +
                                     startAngle + R"(, "endAngle": )" + endAngle + "}]"));
        ConversionHarness h(design);
        h.dbx.TGetFirstComponent(h.records.component);
        const CompExtents e = GetCompExtents(h.run, h.records.component);
        return std::vector<long long>{e.llx, e.lly, e.urx, e.ury, e.isCircle, e.circleDiameter};
    };
    const std::vector<long long> oneTurn = {-127000, -127000, 127000, 127000, 1, 254000};
    EXPECT_EQ(extents("0", "0"), oneTurn);
    EXPECT_EQ(extents("-360000", "360000"), oneTurn);
    EXPECT_EQ(extents("-2147483640", kInt32Max), oneTurn);
}

}  // namespace
}  // namespace corvane::testing
