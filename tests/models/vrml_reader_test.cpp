#include "models/vrml_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "models/model_files.h"
#include "support/time_limits.h"

namespace corvane {
namespace {

// The extent of the points: lowest and highest x, y, z.
struct Extent {
    double low[3] = {1e300, 1e300, 1e300};
    double high[3] = {-1e300, -1e300, -1e300};
};

Extent ExtentOf(const std::vector<ModelPoint>& points) {
    Extent extent;
    for (const ModelPoint& p : points) {
        const double xyz[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            extent.low[i] = std::min(extent.low[i], xyz[i]);
            extent.high[i] = std::max(extent.high[i], xyz[i]);
        }
    }
    return extent;
}

std::string Repeated(const std::string& text, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

// --- What the file's own nodes do to its points ------------------------------------------------

struct SceneCase {
    const char* name;
    std::string text;
    Extent expected;
};

class VrmlSceneTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(VrmlSceneTest, GivesThePointsWhereTheFilePutsThem) {
    const VrmlModel model = ReadVrml(GetParam().text, "scene.wrl");
    ASSERT_EQ(model.error, "");
    const Extent extent = ExtentOf(model.points);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(extent.low[i], GetParam().expected.low[i], 1e-12) << "axis " << i;
        EXPECT_NEAR(extent.high[i], GetParam().expected.high[i], 1e-12) << "axis " << i;
    }
}

const std::string kHeader = "#VRML V2.0 utf8\n";
// A unit cube's corners from 0 to 1 as a Shape.
const std::string kCube =
    "Shape { geometry IndexedFaceSet { coord Coordinate { point [0 0 0, 1 0 0, 0 1 0, 1 1 0, 0 0 1, 1 0 1, "
    "0 1 1, 1 1 1] } coordIndex [0 1 2 -1] } }";

INSTANTIATE_TEST_SUITE_P(
    Nodes, VrmlSceneTest,
    ::testing::Values(
        SceneCase{"library_box", testing::VrmlBox(-0.5, -1, 0, 1.5, 2, 0.5), {{-0.5, -1, 0}, {1.5, 2, 0.5}}},
        SceneCase{"translation",
                  kHeader + "Transform { translation 1 2 3 children [" + kCube + "] }",
                  {{1, 2, 3}, {2, 3, 4}}},
        SceneCase{"scale", kHeader + "Transform { scale 2 3 4 children " + kCube + " }", {{0, 0, 0}, {2, 3, 4}}},
        // A quarter turn about X takes +Y to +Z.
        SceneCase{"rotation_about_x",
                  kHeader + "Transform { rotation 1 0 0 1.5707963267948966 children [" + kCube + "] }",
                  {{0, -1, 0}, {1, 0, 1}}},
        SceneCase{"rotation_about_z",
                  kHeader + "Transform { rotation 0 0 2 -1.5707963267948966 children [" + kCube + "] }",
                  {{0, -1, 0}, {1, 0, 1}}},
        // The centre of rotation stays where it is.
        SceneCase{"rotation_about_a_centre",
                  kHeader + "Transform { center 1 1 0 rotation 0 0 1 3.141592653589793 children [" + kCube + "] }",
                  {{1, 1, 0}, {2, 2, 1}}},
        // Scaling along axes turned by 45 degrees stretches the cube along its diagonal: (1, 0)
        // goes to (1.5, 0.5), (1, 1) to (2, 2).
        SceneCase{
            "scale_orientation",
            kHeader + "Transform { scaleOrientation 0 0 1 0.7853981633974483 scale 2 1 1 children [" + kCube + "] }",
            {{0, 0, 0}, {2, 2, 1}}},
        // The inner Transform acts first: the point is scaled, then moved.
        SceneCase{"nested",
                  kHeader +
                      "Transform { translation 0 0 10 children [ Group { children [ Transform { scale 1 1 2 "
                      "children [" +
                      kCube + "] } ] } ] }",
                  {{0, 0, 10}, {1, 1, 12}}},
        // A shape defined once and used again under another transform counts at both places.
        SceneCase{"def_and_use",
                  kHeader + "DEF CUBE Transform { children [" + kCube +
                      "] }\n"
                      "Transform { translation 5 0 0 children [ USE CUBE ] }",
                  {{0, 0, 0}, {6, 1, 1}}},
        SceneCase{"used_coordinates",
                  kHeader + "Shape { geometry IndexedLineSet { coord DEF C Coordinate { point [0 0 0, 1 1 1] } } }\n"
                            "Transform { translation 0 0 -3 children Shape { geometry PointSet { coord USE C } } }",
                  {{0, 0, -3}, {1, 1, 1}}},
        // Nodes and fields not read are passed over, however they are written.
        SceneCase{"passed_over",
                  kHeader +
                      "WorldInfo { title \"a \\\"box\\\" [with brackets]\" info [\"x\", \"y\"] }\n"
                      "NavigationInfo { type \"EXAMINE\" headlight TRUE }\n"
                      "Switch { choice [ " +
                      kCube +
                      " ] }\n"
                      "Transform { bboxCenter 0 0 0 bboxSize -1 -1 -1 children [" +
                      kCube +
                      "] }\n"
                      "ROUTE A.b TO C.d\n",
                  {{0, 0, 0}, {1, 1, 1}}},
        SceneCase{"a_box_primitive", kHeader + "Shape { geometry Box { size 2 4 6 } }", {{-1, -2, -3}, {1, 2, 3}}},
        SceneCase{"single_point_and_signs",
                  kHeader + "Shape { geometry PointSet { coord Coordinate { point +1.5e0 -.5 .25 } } }",
                  {{1.5, -0.5, 0.25}, {1.5, -0.5, 0.25}}}),
    [](const auto& named) { return std::string(named.param.name); });

// --- Broken files, each with its message --------------------------------------------------------

struct BrokenCase {
    const char* name;
    std::string text;
    std::string message;
};

class VrmlBrokenTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(VrmlBrokenTest, IsRefusedWithItsPlace) {
    const VrmlModel model = ReadVrml(GetParam().text, "part.wrl");
    EXPECT_EQ(model.error, GetParam().message);
    EXPECT_TRUE(model.points.empty());
}

const std::string kDeep = kHeader + Repeated("Group { children [\n", 300) + kCube + Repeated("] }", 300);

INSTANTIATE_TEST_SUITE_P(
    Files, VrmlBrokenTest,
    ::testing::Values(
        BrokenCase{"empty", "", "part.wrl:1: expected the VRML 2.0 header '#VRML V2.0 utf8'"},
        BrokenCase{"vrml_1", "#VRML V1.0 ascii\n",
                   "part.wrl:1: expected the VRML 2.0 header '#VRML V2.0 utf8', found VRML 1.0, which is not read"},
        BrokenCase{"no_shape", kHeader + "WorldInfo {}\n", "part.wrl: the model holds no shape with points"},
        BrokenCase{"truncated", testing::VrmlBox(0, 0, 0, 1, 1, 1).substr(0, 300),
                   "part.wrl:9: the file ends inside the point list opened at line 9"},
        BrokenCase{"truncated_node", kHeader + "Transform { children [\n" + kCube,
                   "part.wrl:3: the file ends inside the children of Transform (line 2): expected ']'"},
        BrokenCase{"bad_number", kHeader + "Shape { geometry PointSet { coord Coordinate {\n point [0 0 1x] } } }",
                   "part.wrl:3: expected a number in point, found '1x'"},
        BrokenCase{"huge_number", kHeader + "Shape { geometry PointSet { coord Coordinate { point [0 0 1e999] } } }",
                   "part.wrl:2: expected a number in point, found '1e999'"},
        BrokenCase{"not_triples", kHeader + "Shape { geometry PointSet { coord Coordinate { point [0 0 1 2] } } }",
                   "part.wrl:2: the point list opened at line 2 does not hold whole x y z triples"},
        BrokenCase{"bad_translation", kHeader + "Transform { translation 1 2 children [] }",
                   "part.wrl:2: expected a number in translation, found 'children'"},
        BrokenCase{"unbalanced_passed_over", kHeader + "Appearance { material Material { ] }\n",
                   "part.wrl:2: expected '}', found ']'"},
        BrokenCase{"extra_close", kHeader + kCube + "\n}\n",
                   "part.wrl:3: expected a grouping node or a Shape, found '}'"},
        BrokenCase{"unclosed_passed_over", kHeader + "WorldInfo { info [\"a\"\n",
                   "part.wrl:3: the file ends before the ']' of a node passed over"},
        BrokenCase{"unclosed_string", kHeader + "WorldInfo { title \"a\n", "part.wrl:2: a string that is never closed"},
        BrokenCase{"use_before_def", kHeader + "Transform { children [ USE LATER ] }",
                   "part.wrl:2: USE 'LATER' names no node defined before it"},
        // A node is defined only once it is complete: it cannot hold itself.
        BrokenCase{"use_inside_itself", kHeader + "DEF SELF Group { children [ USE SELF ] }",
                   "part.wrl:2: USE 'SELF' names no node defined before it"},
        BrokenCase{"wrong_kind", kHeader + "Shape { geometry Coordinate { point [0 0 0] } }",
                   "part.wrl:2: expected a geometry node, found 'Coordinate'"},
        BrokenCase{"field_without_value", kHeader + "Shape { geometry IndexedFaceSet { solid } }",
                   "part.wrl:2: expected a value for solid, found '}'"},
        BrokenCase{"control_byte", kHeader + std::string("Shape\x01 {}"),
                   "part.wrl:2: a control character (byte 1) outside a string"},
        // Each level is a node and its list of children: the 129th level is refused.
        BrokenCase{"deep_nodes", kDeep, "part.wrl:130: nodes and lists nested more than 256 deep"},
        BrokenCase{"deep_brackets", kHeader + "WorldInfo { info " + Repeated("[", 300) + Repeated("]", 300) + " }",
                   "part.wrl:2: brackets nested more than 256 deep"},
        // Each level uses the one before twice: 2^40 copies from a few hundred bytes.
        BrokenCase{"copies_unfolding",
                   [] {
                       std::string text = kHeader + "DEF L0 Group { children [" + kCube + "] }\n";
                       for (int i = 1; i <= 40; ++i) {
                           text += "DEF L" + std::to_string(i) + " Group { children [ USE L" + std::to_string(i - 1) +
                                   " USE L" + std::to_string(i - 1) + " ] }\n";
                       }
                       return text;
                   }(),
                   "part.wrl:43: DEF/USE copies unfold into more than 1000064 points or 1000360 nodes"}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(VrmlReader, TimeGrowsWithTheFileOnly) {
    // A large file of points and one of deeply repeated passed-over brackets take about as long
    // per byte as each other: nothing is read more than once.
    std::string points = kHeader + "Shape { geometry PointSet { coord Coordinate { point [";
    for (int i = 0; i < 400000; ++i) points += "1.25 -2.5 3.75, ";
    points += "] } } }";
    std::string passedOver = kHeader + "WorldInfo { info [";
    while (passedOver.size() < points.size()) passedOver += Repeated("[", 200) + Repeated("]", 200);
    passedOver += "] }" + kCube;
    const double start = testing::ProcessorSeconds();
    EXPECT_EQ(ReadVrml(points, "points.wrl").points.size(), 400000u);
    EXPECT_EQ(ReadVrml(passedOver, "brackets.wrl").points.size(), 8u);
    EXPECT_LT(testing::ProcessorSeconds() - start, testing::LinearTimeLimit(2.0));
}

}  // namespace
}  // namespace corvane
