/*
 * Writes small model files into a scratch folder, runs MeasureModels over them and compares the
 * answers with values worked out by hand or by CornerReach. The placement and body tables run once
 * for each format the build reads, with WriteBox turning the same box into VRML or STEP, so both
 * readers must agree on one set of numbers. Further tests use the onFileRead and notice callbacks
 * to count reads and reports, and check which file answers and how a problem is worded.
 * CORVANE_TESTS_READ_STEP decides whether the exact STEP surfaces are tested or the refusal of
 * STEP models.
 */
#include "models/model_heights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

#include "models/height_cache.h"
#include "models/model_files.h"
#include "support/temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::PutFile;
using testing::ScratchFolder;
using testing::WholeFile;

// The test box, in VRML units: 2 x 3 x 0.5, standing on the surface, off-centre so that every
// turn shows its direction. In millimetres: x -1.27..3.81, y -2.54..5.08, z 0..1.27.
constexpr double kBox[6] = {-0.5, -1, 0, 1.5, 2, 0.5};

// Model files written some time ago: the cache trusts a file's time only once it is settled.
void Settle(const std::string& path, int minutesAgo = 60) {
    // Writing a file gives it the present time, so this has to come after the last write to it.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

// Writes kBox to path in the format its extension names, and ages the file. The scale stretches z
// alone: with 2 the top rises from 1.27 mm to 2.54 mm, which gives a second file a height of its
// own.
void WriteBox(const std::string& path, double scale = 1) {
    const double* b = kBox;
    // Any extension but .wrl goes to the STEP writer, which throws in a build without OpenCASCADE;
    // such a build must ask for .wrl only.
    if (fs::path(path).extension() == ".wrl") {
        PutFile(path, testing::VrmlBox(b[0], b[1], b[2] * scale, b[3], b[4], b[5] * scale));
    } else {
        // STEP boxes are given in millimetres and VRML ones in units of 2.54 mm, so the factor is
        // applied here: x1 = 1.5 becomes 3.81.
        testing::WriteStepBox(path, b[0] * 2.54, b[1] * 2.54, b[2] * 2.54 * scale, b[3] * 2.54, b[4] * 2.54,
                              b[5] * 2.54 * scale);
    }
    Settle(path);
}

// Packs the three triples into a ModelPlacement so that a table row can give it in one expression:
// offset in millimetres, scale factors, then degrees about X, Y and Z.
ModelPlacement Placement(std::array<double, 3> offset, std::array<double, 3> scale, std::array<double, 3> rotate) {
    ModelPlacement placement;
    for (int i = 0; i < 3; ++i) {
        placement.offsetMm[i] = offset[i];
        placement.scale[i] = scale[i];
        placement.rotateDegrees[i] = rotate[i];
    }
    return placement;
}

// --- Placements: one table, the box as VRML and as STEP -----------------------------------------

struct PlacementCase {
    // Becomes the end of the test's name, after the extension without its dot, as in
    // wrl_as_placed. Google Test accepts only letters, digits and underscores there, and each name
    // must be unique within the suite.
    const char* name;
    ModelPlacement placement;
    double heightMm;  // 0: the model stays at or below the surface
};

// The formats this build reads.
#if CORVANE_TESTS_READ_STEP
const auto kFormats = ::testing::Values(".wrl", ".step");
#else
const auto kFormats = ::testing::Values(".wrl");
#endif

// The parameter pairs a file extension with a case, so each placement is measured in each format.
class PlacementTest : public ::testing::TestWithParam<std::tuple<const char*, PlacementCase>> {};

// Measures one box under one placement and compares the height above the surface with the table's.
TEST_P(PlacementTest, HeightIsTheHighestPlacedPoint) {
    const std::string extension = std::get<0>(GetParam());
    const PlacementCase& c = std::get<1>(GetParam());
    ScratchFolder folder("placement");
    const std::string path = folder.file("box" + extension);
    WriteBox(path);
    const std::vector<ModelAnswer> answers = MeasureModels({{path, c.placement}}, {});
    ASSERT_EQ(answers.size(), 1u);
    // The file asked for exists, so it must answer itself and not a namesake with the other
    // extension.
    EXPECT_EQ(answers[0].fileUsed, path);
    // An exact comparison is enough, because zero is written in the table as a marker and never
    // computed.
    if (c.heightMm == 0) {
        EXPECT_EQ(answers[0].outcome, ModelOutcome::insideBoard) << answers[0].detail;
    } else {
        // A fatal check, since a height means nothing under another outcome; the detail is printed
        // to tell why.
        ASSERT_EQ(answers[0].outcome, ModelOutcome::height) << answers[0].detail;
        // The VRML text holds the coordinates to the last bit, so only rounding in the placement
        // remains. A STEP shape passes through OpenCASCADE's writer and reader and gets a wider
        // tolerance.
        EXPECT_NEAR(answers[0].heightMm, c.heightMm, extension == ".wrl" ? 1e-12 : 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Box, PlacementTest,
    ::testing::Combine(
        kFormats,
        ::testing::Values(PlacementCase{"as_placed", Placement({0, 0, 0}, {1, 1, 1}, {0, 0, 0}), 1.27},
                          PlacementCase{"offset_up", Placement({0, 0, 1}, {1, 1, 1}, {0, 0, 0}), 2.27},
                          PlacementCase{"offset_sideways", Placement({5, -3, 0}, {1, 1, 1}, {0, 0, 0}), 1.27},
                          PlacementCase{"offset_into_the_board", Placement({0, 0, -2}, {1, 1, 1}, {0, 0, 0}), 0},
                          PlacementCase{"scale_z", Placement({0, 0, 0}, {1, 1, 2}, {0, 0, 0}), 2.54},
                          PlacementCase{"scale_xy", Placement({0, 0, 0}, {3, 3, 1}, {0, 0, 0}), 1.27},
                          PlacementCase{"mirrored_in_z", Placement({0, 0, 0}, {1, 1, -1}, {0, 0, 0}), 0},
                          PlacementCase{"rotate_z", Placement({0, 0, 0}, {1, 1, 1}, {0, 0, 37}), 1.27},
                          // KiCad turns by the negated angle: +90 about X takes +Y down, -Y up.
                          PlacementCase{"rotate_x_90", Placement({0, 0, 0}, {1, 1, 1}, {90, 0, 0}), 2.54},
                          PlacementCase{"rotate_x_minus_90", Placement({0, 0, 0}, {1, 1, 1}, {-90, 0, 0}), 5.08},
                          PlacementCase{"rotate_x_45", Placement({0, 0, 0}, {1, 1, 1}, {45, 0, 0}),
                                        3.81 / std::sqrt(2.0)},
                          PlacementCase{"rotate_x_180", Placement({0, 0, 0}, {1, 1, 1}, {180, 0, 0}), 0},
                          PlacementCase{"rotate_x_180_lifted", Placement({0, 0, 1.5}, {1, 1, 1}, {180, 0, 0}), 1.5},
                          // +90 about Y takes +X up.
                          PlacementCase{"rotate_y_90", Placement({0, 0, 0}, {1, 1, 1}, {0, 90, 0}), 3.81},
                          PlacementCase{"rotate_y_minus_90", Placement({0, 0, 0}, {1, 1, 1}, {0, -90, 0}), 1.27},
                          // X is turned first, then Y: +X ends up; the other order would raise -Y (2.54).
                          PlacementCase{"rotate_x_then_y", Placement({0, 0, 0}, {1, 1, 1}, {90, 90, 0}), 3.81},
                          PlacementCase{"rotate_x_and_z", Placement({0, 0, 0}, {1, 1, 1}, {90, 0, 90}), 2.54},
                          // Scale acts before the turns, the offset after them.
                          PlacementCase{"scale_turn_and_offset", Placement({7, 7, 1}, {2, 1, 1}, {90, 90, 0}), 8.62},
                          PlacementCase{"scale_y_turned_up", Placement({0, 0, 0}, {1, 2, 1}, {90, 0, 0}), 5.08})),
    [](const auto& named) { return std::string(std::get<0>(named.param) + 1) + "_" + std::get<1>(named.param).name; });

// --- The body seen from above: one table, the box as VRML and as STEP ----------------------------

struct BodyCase {
    const char* name;
    ModelPlacement placement;
    // Signed coordinates in millimetres, not distances: left and front are the smallest x and y,
    // right and back the largest.
    double left, right, front, back;  // the placed box in the footprint's frame, Y up on the screen
};

// Pairs extension and case as PlacementTest does, but looks at the outline across the board
// instead of the height.
class BodyTest : public ::testing::TestWithParam<std::tuple<const char*, BodyCase>> {};

// The reach along (cos a, sin a) of the box's corners placed as KiCad places a model: scaled,
// turned about X, Y and Z by the negated angles, then offset.
double CornerReach(const ModelPlacement& placement, double degrees) {
    // Turns the pair (u, v) in place, from the first axis towards the second, by the negated
    // angle. With 90 degrees, (1, 0) becomes (0, -1).
    const auto turn = [](double& u, double& v, double angleDegrees) {
        const double a = -angleDegrees * std::numbers::pi / 180;
        // Kept aside because the next line still needs the old u; writing u at once would spoil v.
        const double turnedU = std::cos(a) * u - std::sin(a) * v;
        v = std::sin(a) * u + std::cos(a) * v;
        u = turnedU;
    };
    // Below any projection, so the first corner replaces it even when the whole box lies on the
    // negative side of the direction.
    double reach = -HUGE_VAL;
    // The projection on a direction is linear, so its maximum over a box lies at a corner, and the
    // eight corners suffice at any angle.
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose the low or high end of each axis, as in VrmlBox: corner 5 is
        // (3.81, -2.54, 1.27).
        double p[3] = {kBox[corner & 1 ? 3 : 0] * 2.54, kBox[corner & 2 ? 4 : 1] * 2.54,
                       kBox[corner & 4 ? 5 : 2] * 2.54};
        for (int i = 0; i < 3; ++i) p[i] *= placement.scale[i];
        // The axes go in as cyclic pairs, (y, z), (z, x) and (x, y), so that all three turns have
        // the same sense. Swapping a pair would reverse its turn, and reordering the calls would
        // change any placement turned about more than one axis.
        turn(p[1], p[2], placement.rotateDegrees[0]);
        turn(p[2], p[0], placement.rotateDegrees[1]);
        turn(p[0], p[1], placement.rotateDegrees[2]);
        for (int i = 0; i < 3; ++i) p[i] += placement.offsetMm[i];
        const double a = degrees * std::numbers::pi / 180;
        // Only x and y count here: z matters to the outline just through what the turns bring into
        // the plane.
        reach = std::max(reach, std::cos(a) * p[0] + std::sin(a) * p[1]);
    }
    return reach;
}

// Checks the four sides against the table first, then each direction against CornerReach. The
// hand-written rows thus also hold CornerReach itself to known numbers.
TEST_P(BodyTest, ReachIsThatOfThePlacedCorners) {
    const std::string extension = std::get<0>(GetParam());
    const BodyCase& c = std::get<1>(GetParam());
    ScratchFolder folder("body");
    const std::string path = folder.file("box" + extension);
    WriteBox(path);
    const std::vector<ModelAnswer> answers = MeasureModels({{path, c.placement}}, {});
    // Only an unreadable file is ruled out; the reach is compared whatever the height came to.
    ASSERT_NE(answers[0].outcome, ModelOutcome::unreadable) << answers[0].detail;
    const double tolerance = extension == ".wrl" ? 1e-9 : 1e-6;
    // The box, as written in the table.
    EXPECT_NEAR(answers[0].reachMm[0], c.right, tolerance);
    // Directions are 22.5 degrees apart, counted from +X towards +Y, so index 4 is 90 degrees, 8
    // is 180 and 12 is 270.
    EXPECT_NEAR(answers[0].reachMm[4], c.back, tolerance);
    // A reach is measured outwards along its direction, so towards -X it is minus the smallest x:
    // 1.27 for a left side at -1.27.
    EXPECT_NEAR(-answers[0].reachMm[8], c.left, tolerance);
    EXPECT_NEAR(-answers[0].reachMm[12], c.front, tolerance);
    // Every direction, against the corners placed one by one.
    for (std::size_t k = 0; k < kBodyDirectionCount; ++k) {
        // The k after the check names the direction that failed.
        EXPECT_NEAR(answers[0].reachMm[k], CornerReach(c.placement, 22.5 * static_cast<double>(k)), tolerance) << k;
    }
}

// Quarter turns have sides that can be read off the box: +90 about Z makes the new x the old y,
// -2.54 to 5.08, and the new y the negated old x, -3.81 to 1.27. Rows with a 30 or 45 degree turn
// take their sides from CornerReach, with the reaches at 180 and 270 degrees negated to give
// coordinates.
INSTANTIATE_TEST_SUITE_P(
    Box, BodyTest,
    ::testing::Combine(
        kFormats, ::testing::Values(
                      BodyCase{"as_placed", Placement({0, 0, 0}, {1, 1, 1}, {0, 0, 0}), -1.27, 3.81, -2.54, 5.08},
                      // The offset moves the body as KiCad's 3D view shows it: +Y up on the screen.
                      BodyCase{"offset", Placement({5, -3, 2}, {1, 1, 1}, {0, 0, 0}), 3.73, 8.81, -5.54, 2.08},
                      // KiCad turns by the negated angle: +90 about Z takes +X down the screen, +Y right.
                      BodyCase{"rotate_z_90", Placement({0, 0, 0}, {1, 1, 1}, {0, 0, 90}), -2.54, 5.08, -3.81, 1.27},
                      BodyCase{"rotate_z_30", Placement({0, 0, 0}, {1, 1, 1}, {0, 0, 30}),
                               -CornerReach(Placement({0, 0, 0}, {1, 1, 1}, {0, 0, 30}), 180),
                               CornerReach(Placement({0, 0, 0}, {1, 1, 1}, {0, 0, 30}), 0),
                               -CornerReach(Placement({0, 0, 0}, {1, 1, 1}, {0, 0, 30}), 270),
                               CornerReach(Placement({0, 0, 0}, {1, 1, 1}, {0, 0, 30}), 90)},
                      // A part standing up, as KiCad's through-hole models are turned: +90 about X lays +Z along +Y.
                      BodyCase{"rotate_x_90", Placement({0, 0, 0}, {1, 1, 1}, {90, 0, 0}), -1.27, 3.81, 0, 1.27},
                      BodyCase{"rotate_y_90", Placement({0, 0, 0}, {1, 1, 1}, {0, 90, 0}), -1.27, 0, -2.54, 5.08},
                      BodyCase{"scaled", Placement({0, 0, 0}, {2, 0.5, 3}, {0, 0, 0}), -2.54, 7.62, -1.27, 2.54},
                      BodyCase{"everything", Placement({1, 2, 3}, {2, 1, 1}, {90, 90, 45}),
                               -CornerReach(Placement({1, 2, 3}, {2, 1, 1}, {90, 90, 45}), 180),
                               CornerReach(Placement({1, 2, 3}, {2, 1, 1}, {90, 90, 45}), 0),
                               -CornerReach(Placement({1, 2, 3}, {2, 1, 1}, {90, 90, 45}), 270),
                               CornerReach(Placement({1, 2, 3}, {2, 1, 1}, {90, 90, 45}), 90)})),
    [](const auto& named) { return std::string(std::get<0>(named.param) + 1) + "_" + std::get<1>(named.param).name; });

// --- Which file answers -------------------------------------------------------------------------

TEST(ModelFiles, TheOtherExtensionStandsInForAMissingFile) {
    ScratchFolder folder("other-extension");
    // Only a.wrl is written, so both .step and .stp requests have to fall back to it.
    WriteBox(folder.file("a.wrl"));
    std::vector<ModelRequest> requests{{folder.file("a.step"), {}}, {folder.file("a.stp"), {}}};
    // The opposite direction, .wrl answered by .step, needs a STEP file to be written, so the
    // request is added only where that is possible.
    if (testing::CanWriteStep()) {
        WriteBox(folder.file("b.step"));
        requests.push_back({folder.file("b.wrl"), {}});
    }
    int reads = 0;
    ModelOptions options;
    // Counts files actually read, not requests answered.
    options.onFileRead = [&](const std::string&) { ++reads; };
    const std::vector<ModelAnswer> answers = MeasureModels(requests, options);
    EXPECT_EQ(answers[0].fileUsed, folder.file("a.wrl"));
    EXPECT_EQ(answers[1].fileUsed, folder.file("a.wrl"));
    for (const ModelAnswer& answer : answers) {
        EXPECT_EQ(answer.outcome, ModelOutcome::height) << answer.detail;
        // The default placement leaves the box as written, 1.27 high; the tolerance is the one for
        // STEP, as b.step may be among the answers.
        EXPECT_NEAR(answer.heightMm, 1.27, 1e-6);
    }
    if (testing::CanWriteStep()) {
        // The third answer exists only under the same condition that added its request above.
        EXPECT_EQ(answers[2].fileUsed, folder.file("b.step"));
    }
    // Three requests give two reads where STEP can be written, and two give one elsewhere.
    EXPECT_EQ(reads, static_cast<int>(requests.size()) - 1);  // a.wrl once for both requests
}

TEST(ModelFiles, EachFileIsReadOncePerRun) {
    ScratchFolder folder("read-once");
    WriteBox(folder.file("a.wrl"));
    // Twice as high as a.wrl, so an answer taken from the wrong file would show in its height.
    WriteBox(folder.file("b.wrl"), 2);
    std::vector<std::string> read;
    ModelOptions options;
    options.onFileRead = [&](const std::string& file) { read.push_back(file); };
    const std::vector<ModelAnswer> answers =
        MeasureModels({{folder.file("a.wrl"), Placement({0, 0, 0}, {1, 1, 1}, {90, 0, 0})},
                       {folder.file("b.wrl"), {}},
                       {folder.file("a.wrl"), Placement({0, 0, 1}, {1, 1, 1}, {0, 0, 0})},
                       {folder.file("a.wrl"), Placement({0, 0, 0}, {1, 1, 1}, {0, 90, 0})}},
                      options);
    // Compares order as well as number: files are read in the order of their first request, and
    // the later requests for a.wrl add nothing.
    EXPECT_EQ(read, (std::vector<std::string>{folder.file("a.wrl"), folder.file("b.wrl")}));
    // In request order: a.wrl turned about X gives 2.54, b.wrl of double height 1.27 * 2, a.wrl
    // lifted by 1 gives 2.27, and a.wrl turned about Y gives 3.81. One reading of a.wrl must
    // therefore serve three placements without one affecting another.
    const double expected[4] = {2.54, 2.54, 2.27, 3.81};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(answers[i].heightMm, expected[i], 1e-12) << i;
}

// One way a model can fail. The path and the message are functions because both contain the
// scratch folder's name, known only while the test runs.
struct ProblemCase {
    const char* name;
    std::function<std::string(const ScratchFolder&)> make;  // writes what is needed, gives the path asked
    ModelOutcome outcome;
    std::function<std::string(const ScratchFolder&)> detail;
};

class ModelProblemTest : public ::testing::TestWithParam<ProblemCase> {};

// Asks for the same bad file twice and expects the same outcome and detail in both answers, but a
// single notice.
TEST_P(ModelProblemTest, IsAnsweredAndNamedOnce) {
    ScratchFolder folder("problem");
    const std::string path = GetParam().make(folder);
    std::vector<std::string> notices;
    ModelOptions options;
    options.notice = [&](const std::string& text) { notices.push_back(text); };
    // The placements differ, so that the single notice is shown to belong to the file and not to
    // one placed model.
    const std::vector<ModelAnswer> answers =
        MeasureModels({{path, {}}, {path, Placement({0, 0, 9}, {1, 1, 1}, {})}}, options);
    // Uses the folder that make wrote into, so the paths in the expected text match those in the
    // answer.
    const std::string detail = GetParam().detail(folder);
    for (const ModelAnswer& answer : answers) {
        EXPECT_EQ(answer.outcome, GetParam().outcome);
        EXPECT_EQ(answer.detail, detail);
    }
    // The whole list is compared, so a repeated notice or an extra one fails as a missing one
    // does.
    EXPECT_EQ(notices, std::vector<std::string>{detail});
}

INSTANTIATE_TEST_SUITE_P(
    Files, ModelProblemTest,
    ::testing::Values(
        ProblemCase{"not_found", [](const ScratchFolder& f) { return f.file("gone.step"); }, ModelOutcome::notFound,
                    [](const ScratchFolder& f) {
                        return f.file("gone.step") + ": model file not found (nor " + f.file("gone.wrl") + ")";
                    }},
        ProblemCase{
            "malformed",
            [](const ScratchFolder& f) {
                // The x stands on the third line of the text, hence the :3: in the expected
                // message.
                PutFile(f.file("bad.wrl"),
                        "#VRML V2.0 utf8\nShape { geometry PointSet {\n coord Coordinate { point [1 2 x] } } }");
                return f.file("bad.wrl");
            },
            ModelOutcome::unreadable,
            [](const ScratchFolder& f) { return f.file("bad.wrl") + ":3: expected a number in point, found 'x'"; }},
        // The files a VRML model inlines are read from beside it, and answer for their errors.
        ProblemCase{"malformed_inlined_file",
                    [](const ScratchFolder& f) {
                        // The url is relative, so bad.wrl must be sought in the folder of
                        // part.wrl.
                        PutFile(f.file("part.wrl"), "#VRML V2.0 utf8\nInline { url \"bad.wrl\" }");
                        PutFile(f.file("bad.wrl"), "#VRML V2.0 utf8\nShape { geometry Box { size 1 x 1 } }");
                        return f.file("part.wrl");
                    },
                    ModelOutcome::unreadable,
                    [](const ScratchFolder& f) {
                        return f.file("bad.wrl") + ":2: expected a number in size, found 'x' (inlined at " +
                               f.file("part.wrl") + ":2)";
                    }},
        ProblemCase{"too_large",
                    [](const ScratchFolder& f) {
                        PutFile(f.file("huge.wrl"), "#VRML V2.0 utf8\n");
                        // One MiB over the limit of 256 MiB, so the size in the message differs
                        // from the limit. Growing the file leaves its valid header in place.
                        fs::resize_file(f.file("huge.wrl"), (257ULL << 20));  // sparse: no disk used
                        return f.file("huge.wrl");
                    },
                    ModelOutcome::unreadable,
                    [](const ScratchFolder& f) {
                        return f.file("huge.wrl") + ": 257 MiB, larger than the 256 MiB a model may have";
                    }},
        ProblemCase{"a_folder",
                    [](const ScratchFolder& f) {
                        // The folder bears a model's extension, so that it is refused for not
                        // being a file rather than for its format.
                        fs::create_directory(f.file("folder.wrl"));
                        return f.file("folder.wrl");
                    },
                    ModelOutcome::unreadable,
                    [](const ScratchFolder& f) { return f.file("folder.wrl") + ": not a regular file"; }},
        ProblemCase{"another_format",
                    [](const ScratchFolder& f) {
                        // The file exists, so the answer concerns its extension and not a missing
                        // model.
                        PutFile(f.file("part.igs"), "x");
                        return f.file("part.igs");
                    },
                    ModelOutcome::unreadable,
                    [](const ScratchFolder& f) {
                        return f.file("part.igs") + ": a .igs model is not read (only .wrl, .step and .stp)";
                    }}),
    [](const auto& named) { return std::string(named.param.name); });

// Each build tests what it does with STEP models: read them, or say it cannot.
#if !CORVANE_TESTS_READ_STEP
TEST(ModelFiles, AStepOnlyModelWithoutOpenCascadeIsUnsupported) {
    // Two STEP models, one alone and one with a .wrl of the same name: the first must be refused,
    // the second answered from its neighbour.
    ScratchFolder folder("step-only");
    // Written directly, since WriteBox would throw for .step in a build that cannot write STEP.
    PutFile(folder.file("only.step"), "ISO-10303-21;\n");
    PutFile(folder.file("both.step"), "ISO-10303-21;\n");
    WriteBox(folder.file("both.wrl"));
    const std::vector<ModelAnswer> answers =
        MeasureModels({{folder.file("only.step"), {}}, {folder.file("both.step"), {}}}, {});
    EXPECT_EQ(answers[0].outcome, ModelOutcome::unsupported);
    EXPECT_EQ(answers[0].detail, folder.file("only.step") +
                                     ": a STEP model with no .wrl beside it, and this build reads only VRML models (it "
                                     "has no OpenCASCADE)");
    EXPECT_EQ(answers[1].outcome, ModelOutcome::height);
    // The STEP file asked for is there, yet the .wrl answers, because this build can read only
    // that one.
    EXPECT_EQ(answers[1].fileUsed, folder.file("both.wrl"));
}
#else

// --- STEP over the exact shape ------------------------------------------------------------------

struct CylinderCase {
    const char* name;
    ModelPlacement placement;
    double heightMm;
};

// Needs no extension in its parameter, as the cylinder is written only as STEP.
class StepCylinderTest : public ::testing::TestWithParam<CylinderCase> {};

// Measures a cylinder of radius 1 and height 3 under each placement. Lying on its side it reaches
// just its radius, 1, since its axis then runs in the surface.
TEST_P(StepCylinderTest, HeightIsThatOfTheExactSurface) {
    ScratchFolder folder("cylinder");
    testing::WriteStepCylinder(folder.file("c.step"), 1.0, 3.0);
    const std::vector<ModelAnswer> answers = MeasureModels({{folder.file("c.step"), GetParam().placement}}, {});
    ASSERT_EQ(answers[0].outcome, ModelOutcome::height) << answers[0].detail;
    EXPECT_NEAR(answers[0].heightMm, GetParam().heightMm, 1e-4);
}

// Turning about its own axis leaves an upright cylinder's outline a circle, so the 17 degrees must
// not show in any reach; a faceted outline would change with the turn.
TEST(StepBody, ACylinderReachesItsRadiusAcrossTheBoardInEveryDirection) {
    ScratchFolder folder("cylinder-body");
    testing::WriteStepCylinder(folder.file("c.step"), 1.0, 3.0);
    const std::vector<ModelAnswer> answers =
        MeasureModels({{folder.file("c.step"), Placement({0.5, -0.25, 0}, {1, 1, 1}, {0, 0, 17})}}, {});
    ASSERT_EQ(answers[0].outcome, ModelOutcome::height) << answers[0].detail;
    for (std::size_t k = 0; k < kBodyDirectionCount; ++k) {
        const double a = 22.5 * static_cast<double>(k) * std::numbers::pi / 180;
        // The radius plus the centre (0.5, -0.25) projected on the direction: 1.5 towards +X, 0.75
        // towards +Y and 0.5 towards -X.
        EXPECT_NEAR(answers[0].reachMm[k], 1 + 0.5 * std::cos(a) - 0.25 * std::sin(a), 1e-6) << k;
    }
}

// A cylinder of radius 1 and height 3 tilted by t about X reaches 3 cos t + sin t: the top
// rim, not a corner of a box around it, and not a facet of a triangulation.
INSTANTIATE_TEST_SUITE_P(Tilted, StepCylinderTest,
                         ::testing::Values(CylinderCase{"upright", Placement({0, 0, 0}, {1, 1, 1}, {0, 0, 0}), 3},
                                           CylinderCase{"tilted_30", Placement({0, 0, 0}, {1, 1, 1}, {30, 0, 0}),
                                                        3 * std::cos(std::numbers::pi / 6) + 0.5},
                                           CylinderCase{
                                               "tilted_10_about_y", Placement({0, 0, 0}, {1, 1, 1}, {0, 10, 0}),
                                               3 * std::cos(std::numbers::pi / 18) + std::sin(std::numbers::pi / 18)},
                                           CylinderCase{"lying", Placement({0, 0, 0}, {1, 1, 1}, {0, 90, 0}), 1}),
                         [](const auto& named) { return std::string(named.param.name); });
#endif

}  // namespace
}  // namespace corvane
