// Input at its limits, through a whole run: texts longer than their fields, names beyond
// ASCII, numbers at the edges of 32 bits, empty names, zero and negative radii, huge angles
// and heights. None may crash, hang or trip a sanitizer; both files are written, and they are
// well formed wherever the format can hold the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "collect/component_extents.h"
#include "robustness/idf_file_check.h"
#include "support/conversion_harness.h"
#include "support/dialogue_harness.h"

namespace corvane::testing {
namespace {

constexpr const char* kBoardPath = "C:\\PCB\\TEST.BRD";
constexpr const char* kLibraryPath = "C:\\PCB\\TEST.LIB";

using Number = long long;
constexpr Number kMin = INT32_MIN;
constexpr Number kMax = INT32_MAX;
constexpr int kBoard = 3;
constexpr int kTopSilk = 6;
constexpr int kBotSilk = 7;

std::string N(Number value) { return std::to_string(value); }

std::string Point(Number x, Number y) { return "[" + N(x) + ", " + N(y) + "]"; }

std::string Line(int layer, Number x1, Number y1, Number x2, Number y2) {
    return R"({"type": "line", "layer": )" + N(layer) + R"(, "start": )" + Point(x1, y1) + R"(, "end": )" +
           Point(x2, y2) + "}";
}

std::string Arc(int layer, Number cx, Number cy, Number radius, Number startAngle, Number endAngle) {
    return R"({"type": "arc", "layer": )" + N(layer) + R"(, "center": )" + Point(cx, cy) + R"(, "radius": )" +
           N(radius) + R"(, "startAngle": )" + N(startAngle) + R"(, "endAngle": )" + N(endAngle) + "}";
}

// A pad of style 1 (a 100-mil hole): a free pad item, or a pad of a component.
std::string FreePad(Number x, Number y) {
    return R"({"type": "pad", "style": 1, "at": )" + Point(x, y) + R"(, "pin": 0})";
}
std::string Pad(Number x, Number y, Number pin) {
    return R"({"style": 1, "at": )" + Point(x, y) + R"(, "pin": )" + N(pin) + "}";
}

// The four sides of a rectangle on the layer "BOARD".
std::string BoardRectangle(Number x1, Number y1, Number x2, Number y2) {
    return Line(kBoard, x1, y1, x2, y1) + ", " + Line(kBoard, x2, y1, x2, y2) + ", " + Line(kBoard, x2, y2, x1, y2) +
           ", " + Line(kBoard, x1, y2, x1, y1);
}

// A component; its refDes, type and pattern are JSON string contents.
struct Part {
    std::string refDes{}, type{}, pattern{};
    Number x = 0, y = 0, rotation = 0;
    int flipped = 0;
    std::string heightValue{};  // a "COMPONENTHEIGHT" attribute when not empty
    std::vector<std::string> pads{}, items{};

    std::string json() const {
        auto list = [](const std::vector<std::string>& entries) {
            std::string text;
            for (const std::string& entry : entries) text += (text.empty() ? "" : ", ") + entry;
            return "[" + text + "]";
        };
        const std::string attributes =
            heightValue.empty() ? "[]" : R"([{"name": "COMPONENTHEIGHT", "value": ")" + heightValue + R"("}])";
        return R"({"refDes": ")" + refDes + R"(", "type": ")" + type + R"(", "pattern": ")" + pattern + R"(", "at": )" +
               Point(x, y) + R"(, "rotation": )" + N(rotation) + R"(, "flipped": )" + N(flipped) +
               R"(, "attributes": )" + attributes + R"(, "pads": )" + list(pads) + R"(, "items": )" + list(items) + "}";
    }
};

// A design with the layers and styles every case uses, its free items and its components.
std::string DesignJson(const std::string& items, const std::vector<Part>& parts) {
    std::string components;
    for (const Part& part : parts) components += (components.empty() ? "" : ", ") + part.json();
    return R"({"layers": [{"id": 3, "name": "BOARD"}, {"id": 6, "name": "TOP SILK"}, {"id": 7, "name": "BOT SILK"}],
              "padStyles": [{"id": 1, "name": "P:EX60Y60D35", "holeDiameter": 254000}],
              "items": [)" +
           items + R"(], "components": [)" + components + "]}";
}

const std::string kNormalBoard = BoardRectangle(0, 0, 5000000, 3000000);

// What the files can be for the input: well formed (empty names are written as "_" or NOREFDES,
// and control characters as "_", so every name fills its field); or not written from the file
// whose writer met a number beyond 32 bits, with a message that names the cell.
enum class Expect { WellFormed, Stops };

struct LimitCase {
    const char* name;
    std::string design;
    Expect expect;
    std::vector<std::string> boardLines;  // lines the board file must hold
    std::string stopMessage{};            // for Expect::Stops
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

    if (c.expect == Expect::Stops) {
        EXPECT_EQ(h.view.boxTexts(), std::vector<std::string>{c.stopMessage});
        EXPECT_FALSE(h.dialogue.lastWrite().libraryWritten);
        EXPECT_EQ(h.files.files.count(kLibraryPath), 0u);
        EXPECT_EQ(h.files.files.count(kBoardPath), h.dialogue.lastWrite().boardWritten ? 1u : 0u);
        return;
    }
    ASSERT_TRUE(h.dialogue.lastWrite().boardWritten);
    ASSERT_TRUE(h.dialogue.lastWrite().libraryWritten);
    EXPECT_TRUE(h.view.boxes.empty()) << h.view.boxes.front().text;
    const std::string& board = h.files.files.at(kBoardPath);
    const std::string& library = h.files.files.at(kLibraryPath);
    std::vector<std::string> problems = BoardFileProblems(board);
    const std::vector<std::string> libraryProblems = LibraryFileProblems(library);
    problems.insert(problems.end(), libraryProblems.begin(), libraryProblems.end());
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
    for (const std::string& line : c.boardLines) {
        EXPECT_NE(board.find("\r\n" + line + "\r\n"), std::string::npos) << line << "\n" << board;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, InputLimits,
    ::testing::Values(
        // Texts are cut to their 100-byte fields, an attribute value to 256 bytes.
        LimitCase{"texts_longer_than_their_fields",
                  DesignJson(kNormalBoard, {Part{.refDes = std::string(150, 'R'),
                                                 .type = std::string(150, 'T'),
                                                 .pattern = std::string(150, 'P'),
                                                 .heightValue = "50" + std::string(398, 'x')}}),
                  Expect::WellFormed,
                  {std::string(100, 'P') + " " + std::string(100, 'T') + " " + std::string(100, 'R') + " "}},
        LimitCase{
            "names_beyond_ascii",
            DesignJson(kNormalBoard,
                       {Part{.refDes = "Ω1", .type = "Widerstand Ü", .pattern = "µSOT-23", .pads = {Pad(0, 0, 1)}}}),
            Expect::WellFormed,
            {"µSOT-23 Widerstand_Ü Ω1 ", ".1 0 0  NPTH Ω1"}},
        LimitCase{"coordinates_at_32_bit_edges",
                  DesignJson(BoardRectangle(kMin, kMin, kMax, kMax) + ", " + FreePad(kMax, kMin),
                             {Part{.refDes = "U1",
                                   .type = "7400",
                                   .pattern = "DIP14",
                                   .x = kMin,
                                   .y = kMax,
                                   .rotation = kMax,
                                   .flipped = 1,
                                   .pads = {Pad(kMax, kMin, kMin)},
                                   .items = {Line(kTopSilk, kMax, kMax, kMin, kMin)}}}),
                  Expect::WellFormed,
                  {"DIP14 7400 U1 ", "-845.466 845.466 214748364.7 BOTTOM PLACED"}},
        LimitCase{"zero_and_negative_radii",
                  DesignJson(kNormalBoard + ", " + Arc(kBoard, 1000000, 1000000, 0, 0, 0) + ", " +
                                 Arc(kBoard, 2000000, 1000000, -254000, 0, 900),
                             {Part{.refDes = "C1",
                                   .type = "CAP",
                                   .pattern = "RAD",
                                   .items = {Arc(kTopSilk, 0, 0, 0, 0, 0), Arc(kTopSilk, 0, 0, -254000, 0, 0)}}}),
                  Expect::WellFormed,
                  {}},
        // A circle reaching past 32 bits gives outline points and a diameter that no 32-bit
        // number holds: the board file is not written, rather than written with a wrong point.
        LimitCase{
            "radii_at_the_32_bit_edges",
            DesignJson(
                kNormalBoard + ", " + Arc(kBoard, 3000000, 1000000, kMin, 900, 900),
                {Part{.refDes = "C1", .type = "CAP", .pattern = "RAD", .items = {Arc(kTopSilk, 0, 0, kMax, 0, 0)}}}),
            Expect::Stops,
            {},
            R"(Could not write the board file C:\PCB\TEST.BRD: grdPointTri row 2, column X: "2150483648" is not a )"
            "32-bit integer"},
        LimitCase{"huge_angles",
                  DesignJson(kNormalBoard + ", " + Arc(kBoard, 1000000, 1000000, 254000, kMax, kMin) + ", " +
                                 Arc(kBoard, 2000000, 1000000, 254000, kMin, kMax),
                             {Part{.refDes = "C1",
                                   .type = "CAP",
                                   .pattern = "RAD",
                                   .rotation = kMin,
                                   .items = {Arc(kTopSilk, 0, 0, 254000, kMin, kMax),
                                             Arc(kBotSilk, 0, 0, 254000, kMax, kMin)}}}),
                  Expect::WellFormed,
                  {}},
        LimitCase{
            "heights_at_the_edges",
            DesignJson(kNormalBoard,
                       {Part{.refDes = "U1", .type = "A", .pattern = "P", .heightValue = "1e308"},
                        Part{.refDes = "U2", .type = "A", .pattern = "P", .heightValue = "-1e308mm"},
                        Part{.refDes = "U3", .type = "A", .pattern = "P", .heightValue = "1e-320"},
                        Part{.refDes = "U4", .type = "A", .pattern = "P", .heightValue = "99999999999999999999999"},
                        Part{.refDes = "U5", .type = "A", .pattern = "P", .heightValue = "1e99999"}}),
            Expect::Stops,
            {},
            R"(Could not write the library file C:\PCB\TEST.LIB: the heights of U1 (COMPONENTHEIGHT "1e308"), U2 )"
            R"((COMPONENTHEIGHT "-1e308mm"), U4 (COMPONENTHEIGHT "99999999999999999999999") and U5 (COMPONENTHEIGHT )"
            R"("1e99999") are out of range: heights of up to 845466 mils (21474 mm) are accepted, as a number of mils )"
            R"(or a number followed by "mm")"},
        LimitCase{"empty_and_blank_names",
                  DesignJson(kNormalBoard,
                             {Part{.pads = {Pad(0, 0, 1)}}, Part{.refDes = "   ", .type = "   ", .pattern = "   "}}),
                  Expect::WellFormed,
                  {".1 0 0  NPTH NOREFDES", "_ _ NOREFDES "}},
        LimitCase{"names_with_line_breaks_and_tabs",
                  DesignJson(kNormalBoard, {Part{.refDes = R"(U\t1)",
                                                 .type = R"(A\r\n.END_PLACEMENT)",
                                                 .pattern = R"(P\nQ)",
                                                 .pads = {Pad(0, 0, 1)}}}),
                  Expect::WellFormed,
                  {".1 0 0  NPTH U_1", "P_Q A__.END_PLACEMENT U_1 "}}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// An arc that sweeps many turns gives the box of one turn, also across the whole 32-bit range,
// and as quickly. (The points lie at whole degrees from the start angle, so the starts here are
// whole degrees.)
TEST(ExtentSweep, ManyTurnsGiveTheBoxOfOneTurn) {
    auto extents = [](Number startAngle, Number endAngle) {
        ConversionHarness h(DesignJson("", {Part{.refDes = "C1",
                                                 .type = "CAP",
                                                 .pattern = "RAD",
                                                 .items = {Arc(kTopSilk, 0, 0, 127000, startAngle, endAngle)}}}));
        h.dbx.TGetFirstComponent(h.records.component);
        const CompExtents e = GetCompExtents(h.run, h.records.component);
        return std::vector<Number>{e.llx, e.lly, e.urx, e.ury, e.isCircle, e.circleDiameter};
    };
    const std::vector<Number> oneTurn = {-127000, -127000, 127000, 127000, 1, 254000};
    EXPECT_EQ(extents(0, 0), oneTurn);
    EXPECT_EQ(extents(-360000, 360000), oneTurn);
    EXPECT_EQ(extents(-2147483640, kMax), oneTurn);
}

// A later turn's angles are not exactly the first turn's, and here one of its points rounds
// one unit further right: every turn is sampled, so the box holds it.
TEST(ExtentSweep, EveryTurnOfAnArcIsSampled) {
    ConversionHarness h(R"({"layers": [{"id": 7, "name": "BOT SILK"}],
        "components": [{"refDes": "U1", "type": "T", "pattern": "P", "at": [0, 0], "rotation": 1203, "flipped": 1,
          "items": [{"type": "arc", "layer": 7, "center": [759460, 499503], "radius": 41709,
                     "startAngle": 380, "endAngle": 7076}]}]})");
    h.dbx.TGetFirstComponent(h.records.component);
    const CompExtents e = GetCompExtents(h.run, h.records.component);
    EXPECT_EQ((std::vector<Number>{e.llx, e.lly, e.urx, e.ury}), (std::vector<Number>{772729, 361993, 856146, 445410}));
}

}  // namespace
}  // namespace corvane::testing
