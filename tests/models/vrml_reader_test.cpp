#include "models/vrml_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "models/model_files.h"
#include "models/vrml_inline.h"
#include "support/temp_folder.h"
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

// `node` moved by the translation "x y z".
std::string Placed(const std::string& node, const std::string& translation) {
    return "Transform { translation " + translation + " children [" + node + "] }\n";
}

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
                  {{1.5, -0.5, 0.25}, {1.5, -0.5, 0.25}}},
        // Only the chosen child shows, whichever field comes first; the others stand far off.
        SceneCase{"switch_choice_then_which",
                  kHeader + "Switch { choice [ " + Placed(kCube, "10 0 0") + kCube + Placed(kCube, "-10 0 0") +
                      " ] whichChoice 1 }",
                  {{0, 0, 0}, {1, 1, 1}}},
        SceneCase{"switch_which_then_choice",
                  kHeader + "Switch { whichChoice 2 choice [ " + Placed(kCube, "10 0 0") + Placed(kCube, "9 0 0") +
                      kCube + " ] }",
                  {{0, 0, 0}, {1, 1, 1}}},
        // A choice passed over or used from elsewhere still counts in whichChoice.
        SceneCase{"switch_counts_every_choice",
                  kHeader + "DEF C Transform { translation 0 0 5 children " + kCube +
                      " }\n"
                      "Switch { choice [ Extrusion { } WorldInfo { } USE C " +
                      Placed(kCube, "10 0 0") + " ] whichChoice 0x2 }",
                  {{0, 0, 5}, {1, 1, 6}}},
        SceneCase{
            "switch_single_choice", kHeader + "Switch { whichChoice 0 choice " + kCube + " }", {{0, 0, 0}, {1, 1, 1}}},
        SceneCase{"lod_first_level",
                  kHeader + "LOD { range [10] center 0 0 0 level [ " + kCube + Placed(kCube, "10 0 0") + " ] }",
                  {{0, 0, 0}, {1, 1, 1}}},
        SceneCase{"billboard_children",
                  kHeader + "Billboard { axisOfRotation 0 1 0 children [ " + kCube + " ] }",
                  {{0, 0, 0}, {1, 1, 1}}},
        SceneCase{"anchor_children",
                  kHeader + "Anchor { url [\"http://example.com/\"] description \"pin\" parameter [] children [ " +
                      kCube + " ] }",
                  {{0, 0, 0}, {1, 1, 1}}},
        // What collides is not what is drawn: the proxy stands far off.
        SceneCase{
            "collision_children_not_proxy",
            kHeader + "Collision { collide TRUE proxy " + Placed(kCube, "50 50 50") + " children [ " + kCube + " ] }",
            {{0, 0, 0}, {1, 1, 1}}},
        // Round solids about the Y axis: their extremes along X, Y and Z exactly.
        SceneCase{"cylinder",
                  kHeader + "Shape { geometry Cylinder { height 4 radius 0.5 top FALSE } }",
                  {{-0.5, -2, -0.5}, {0.5, 2, 0.5}}},
        SceneCase{"cylinder_default", kHeader + "Shape { geometry Cylinder { } }", {{-1, -1, -1}, {1, 1, 1}}},
        SceneCase{"cylinder_lying_along_x",
                  kHeader + "Transform { rotation 0 0 1 1.5707963267948966 children Shape { geometry Cylinder { "
                            "radius 1 height 6 } } }",
                  {{-3, -1, -1}, {3, 1, 1}}},
        SceneCase{
            "cone", kHeader + "Shape { geometry Cone { bottomRadius 2 height 3 } }", {{-2, -1.5, -2}, {2, 1.5, 2}}},
        SceneCase{"sphere",
                  kHeader + "Transform { translation 0 0 3 children Shape { geometry Sphere { radius 2 } } }",
                  {{-2, -2, 1}, {2, 2, 5}}}),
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
                   "part.wrl:43: DEF/USE copies unfold into more than 1000064 points or 1000360 nodes"},
        // A Switch shows nothing by default, nor for a choice it does not have.
        BrokenCase{"switch_shows_none_by_default", kHeader + "Switch { choice [" + kCube + "] }",
                   "part.wrl: the model holds no shape with points"},
        BrokenCase{"switch_shows_none_for_minus_one", kHeader + "Switch { choice [" + kCube + "] whichChoice -1 }",
                   "part.wrl: the model holds no shape with points"},
        BrokenCase{"switch_choice_out_of_range", kHeader + "Switch { whichChoice 1 choice [" + kCube + "] }",
                   "part.wrl: the model holds no shape with points"},
        BrokenCase{"switch_choice_not_whole", kHeader + "Switch { whichChoice 1.5 choice [" + kCube + "] }",
                   "part.wrl:2: expected a whole number in whichChoice, found '1.5'"},
        // Each Cylinder gives 720 points from a few bytes: there is a limit to them.
        BrokenCase{"round_solids_beyond_their_limit", kHeader + Repeated("Shape{geometry Cylinder{}}", 6000),
                   "part.wrl:2: Cylinder, Cone and Sphere nodes give more than 4194304 points"},
        BrokenCase{"cylinder_bad_radius", kHeader + "Shape { geometry Cylinder { radius x } }",
                   "part.wrl:2: expected a number in radius, found 'x'"},
        BrokenCase{"inline_url_not_a_string", kHeader + "Inline { url [ sub.wrl ] }",
                   "part.wrl:2: expected a string in url, found 'sub.wrl'"}),
    [](const auto& named) { return std::string(named.param.name); });

// A cylinder of radius 1 and height 4 along Y, turned by t about X, reaches 2 sin t + cos t in Z:
// a point of its top rim. Turned first by a quarter degree about its own axis, that point lies
// halfway between two of the rim's samples, which fall short of it by at most 1 - cos(0.5 degree).
TEST(VrmlReader, TiltedCylinderReachesItsRim) {
    for (const char* t : {"0.3", "0.7853981633974483", "1.2"}) {
        const VrmlModel model = ReadVrml(kHeader + "Transform { rotation 1 0 0 " + t +
                                             " children Transform { rotation 0 1 0 0.004363323129985824 children "
                                             "Shape { geometry Cylinder { radius 1 height 4 } } } }",
                                         "tilted.wrl");
        ASSERT_EQ(model.error, "");
        const double highest = ExtentOf(model.points).high[2];
        const double expected = 2 * std::sin(std::stod(t)) + std::cos(std::stod(t));
        EXPECT_LE(highest, expected + 1e-12) << t;
        EXPECT_GE(highest, expected - (1 - std::cos(0.5 * std::numbers::pi / 180))) << t;
    }
}

// --- What the model may lack: the note ----------------------------------------------------------

struct NoteCase {
    const char* name;
    std::string text;
    std::string note;
};

class VrmlNoteTest : public ::testing::TestWithParam<NoteCase> {};

TEST_P(VrmlNoteTest, NamesWhatWasPassedOver) {
    const VrmlModel model = ReadVrml(GetParam().text, "part.wrl");
    EXPECT_EQ(model.error, "");
    EXPECT_EQ(model.note, GetParam().note);
}

INSTANTIATE_TEST_SUITE_P(
    Nodes, VrmlNoteTest,
    ::testing::Values(
        NoteCase{"nothing_to_say", kHeader + kCube, ""},
        // Nodes that never hold a shape pass without a word, wherever they stand.
        NoteCase{"no_shape_in_them",
                 kHeader + "WorldInfo { title \"t\" } NavigationInfo { } Viewpoint { } Background { } Fog { }\n"
                           "DirectionalLight { } PointLight { } SpotLight { } Sound { source AudioClip { } }\n"
                           "TimeSensor { } TouchSensor { } PositionInterpolator { } Script { }\n"
                           "Shape { appearance Appearance { material Material { } texture ImageTexture { } "
                           "textureTransform TextureTransform { } } geometry IndexedFaceSet { coord Coordinate { point "
                           "[0 0 0] } normal Normal { } color Color { } texCoord TextureCoordinate { } } }\n"
                           "Group { children [ DEF M Material { } PixelTexture { } MovieTexture { } ] }\n",
                 ""},
        // Each node type once, at its first line, in the order met.
        NoteCase{"unknown_nodes",
                 kHeader + kCube +
                     "\nChipBody { size 1 }\nGroup { children [ Extrusion { spine [0 0 0, 0 1 0] }\n"
                     "ChipBody { } ] }\n",
                 "part.wrl: passed over nodes it does not read: ChipBody (line 3), Extrusion (line 4)"},
        NoteCase{"geometry_not_read",
                 kHeader + kCube + "\nShape { geometry ElevationGrid { height [0 1 2 3] } }\n" +
                     "Shape { geometry Text { string \"U1\" } }\n",
                 "part.wrl: passed over nodes it does not read: ElevationGrid (line 3), Text (line 4)"},
        // The declaration is passed over without a word; its instances are named.
        NoteCase{"prototype_instance",
                 kHeader + "PROTO Pin [ field SFFloat length 1 ] { Shape { geometry Box { } } }\n" + kCube +
                     "\nTransform { children [ Pin { length 2 } ] }\n",
                 "part.wrl: passed over nodes it does not read: Pin (line 4)"},
        // A node passed over may still be defined and used.
        NoteCase{"defined_and_used",
                 kHeader + kCube + "\nDEF GRID Shape { geometry DEF E ElevationGrid { } }\n" +
                     "Shape { geometry USE E } Group { children [ USE GRID ] }\n",
                 "part.wrl: passed over nodes it does not read: ElevationGrid (line 3)"},
        NoteCase{"inline_without_files", kHeader + kCube + "\nInline { url \"pins.wrl\" }\n",
                 "part.wrl:3: Inline not read: \"pins.wrl\" is not read: no files are at hand"}),
    [](const auto& named) { return std::string(named.param.name); });

// --- Inline: files beside the model -------------------------------------------------------------

// Files by absolute path, and the paths the reader asked for.
struct FakeFiles {
    std::map<std::string, std::string> texts;
    std::vector<std::string> asked;

    VrmlFileLoader loader() {
        return [this](const std::string& path, std::uint64_t) -> std::optional<std::string> {
            asked.push_back(path);
            const auto found = texts.find(path);
            if (found == texts.end()) return std::nullopt;
            return found->second;
        };
    }
};

const std::string kModel = "/lib/part.wrl";

struct InlineCase {
    const char* name;
    std::map<std::string, std::string> files;  // kModel among them
    Extent expected;                           // when read
    std::string error;
    std::string note;
    std::vector<std::string> asked;  // of the loader, in order
};

class VrmlInlineTest : public ::testing::TestWithParam<InlineCase> {};

TEST_P(VrmlInlineTest, ReadsFilesBesideTheModelOnly) {
    FakeFiles files{GetParam().files, {}};
    const VrmlModel model = ReadVrml(files.texts.at(kModel), kModel, 1 << 20, files.loader());
    EXPECT_EQ(model.error, GetParam().error);
    EXPECT_EQ(model.note, GetParam().note);
    EXPECT_EQ(files.asked, GetParam().asked);
    std::vector<std::string> inlined;
    for (const std::string& path : GetParam().asked) {
        if (files.texts.count(path) != 0 && std::find(inlined.begin(), inlined.end(), path) == inlined.end()) {
            inlined.push_back(path);
        }
    }
    EXPECT_EQ(model.inlinedFiles, inlined);
    if (!GetParam().error.empty()) return;
    const Extent extent = ExtentOf(model.points);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(extent.low[i], GetParam().expected.low[i], 1e-12) << "axis " << i;
        EXPECT_NEAR(extent.high[i], GetParam().expected.high[i], 1e-12) << "axis " << i;
    }
}

// A chain of files: f0.wrl (the model) holds a cube and an Inline of f1.wrl, which holds one of
// f2.wrl, ... each a cube higher.
std::map<std::string, std::string> InlineChain(int files) {
    std::map<std::string, std::string> chain;
    for (int i = 0; i < files; ++i) {
        chain["/lib/f" + std::to_string(i) + ".wrl"] = kHeader + "Inline { url \"f" + std::to_string(i + 1) +
                                                       ".wrl\" }\n" + Placed(kCube, "0 0 " + std::to_string(i));
    }
    chain[kModel] = chain["/lib/f0.wrl"];
    return chain;
}

std::vector<std::string> ChainFiles(int first, int last) {
    std::vector<std::string> paths;
    for (int i = first; i <= last; ++i) paths.push_back("/lib/f" + std::to_string(i) + ".wrl");
    return paths;
}

INSTANTIATE_TEST_SUITE_P(
    Files, VrmlInlineTest,
    ::testing::Values(
        // The inlined file's points go through the transforms around the Inline.
        InlineCase{"through_a_transform",
                   {{kModel, kHeader + kCube +
                                 "\nTransform { translation 0 0 5 children Inline { url \"pins.wrl\" "
                                 "bboxSize 1 1 1 } }"},
                    {"/lib/pins.wrl", kHeader + Placed(kCube, "0 0 1")}},
                   {{0, 0, 0}, {1, 1, 7}},
                   "",
                   "",
                   {"/lib/pins.wrl"}},
        // A name is taken from the folder of the file that holds the Inline.
        InlineCase{"from_the_holders_folder",
                   {{kModel, kHeader + "Inline { url \"sub/a.wrl\" }"},
                    {"/lib/sub/a.wrl", kHeader + "Inline { url \"./b.wrl\" }"},
                    {"/lib/sub/b.wrl", kHeader + kCube}},
                   {{0, 0, 0}, {1, 1, 1}},
                   "",
                   "",
                   {"/lib/sub/a.wrl", "/lib/sub/b.wrl"}},
        // The first url acceptable and there is read; the rest are not looked at.
        InlineCase{"first_url_that_is_there",
                   {{kModel, kHeader + "Inline { url [ \"http://example.com/pins.wrl\" \"gone.wrl\" \"pins.wrl\" "
                                       "\"other.wrl\" ] }"},
                    {"/lib/pins.wrl", kHeader + kCube},
                    {"/lib/other.wrl", kHeader + Placed(kCube, "9 9 9")}},
                   {{0, 0, 0}, {1, 1, 1}},
                   "",
                   "",
                   {"/lib/gone.wrl", "/lib/pins.wrl"}},
        // Names that could reach anything on the machine or the network are never asked for.
        InlineCase{"refused_names",
                   {{kModel, kHeader + kCube +
                                 "\nInline { url [ \"http://example.com/pins.wrl\" \"file:///lib/pins.wrl\" "
                                 "\"/lib/pins.wrl\" \"../lib/pins.wrl\" \"sub/../../lib/pins.wrl\" \"\" ] }"},
                    {"/lib/pins.wrl", kHeader + Placed(kCube, "9 9 9")}},
                   {{0, 0, 0}, {1, 1, 1}},
                   "",
                   "/lib/part.wrl:3: Inline not read: \"http://example.com/pins.wrl\" is a URL, not a file beside "
                   "the model, \"file:///lib/pins.wrl\" is a URL, not a file beside the model, \"/lib/pins.wrl\" is "
                   "an absolute path, \"../lib/pins.wrl\" climbs out of its folder with '..', "
                   "\"sub/../../lib/pins.wrl\" climbs out of its folder with '..', \"\" is no file name",
                   {}},
        InlineCase{"missing_file",
                   {{kModel, kHeader + kCube + "\nInline { url \"gone.wrl\" }"}},
                   {{0, 0, 0}, {1, 1, 1}},
                   "",
                   "/lib/part.wrl:3: Inline not read: \"gone.wrl\" names no file that can be read",
                   {"/lib/gone.wrl"}},
        InlineCase{"inlines_itself",
                   {{kModel, kHeader + kCube + "\nInline { url \"part.wrl\" }"}},
                   {{0, 0, 0}, {1, 1, 1}},
                   "",
                   "/lib/part.wrl:3: Inline not read: \"part.wrl\" is a file that inlines it",
                   {}},
        InlineCase{"inlines_its_holder",
                   {{kModel, kHeader + kCube + "\nInline { url \"a.wrl\" }"},
                    {"/lib/a.wrl", kHeader + "Inline { url \"./part.wrl\" }\n" + Placed(kCube, "0 0 1")}},
                   {{0, 0, 0}, {1, 1, 2}},
                   "",
                   "/lib/a.wrl:2: Inline not read: \"./part.wrl\" is a file that inlines it",
                   {"/lib/a.wrl"}},
        // The model's file and eight more are read; the ninth is too deep.
        InlineCase{"nested_too_deep",
                   InlineChain(12),
                   {{0, 0, 0}, {1, 1, 9}},
                   "",
                   "/lib/f8.wrl:2: Inline not read: Inline nodes nested more than 8 deep",
                   ChainFiles(1, 8)},
        // A file inlined twice is fetched once and shows twice.
        InlineCase{
            "inlined_twice",
            {{kModel, kHeader + "Inline { url \"pins.wrl\" }\n" + Placed("Inline { url \"pins.wrl\" }", "0 0 4")},
             {"/lib/pins.wrl", kHeader + "DEF P " + kCube + " Transform { children USE P }"}},
            {{0, 0, 0}, {1, 1, 5}},
            "",
            "",
            {"/lib/pins.wrl"}},
        // What a Switch does not show is not read.
        InlineCase{"not_shown",
                   {{kModel, kHeader + kCube + "\nSwitch { choice [ Inline { url \"gone.wrl\" } ] }"}},
                   {{0, 0, 0}, {1, 1, 1}},
                   "",
                   "",
                   {}},
        InlineCase{"notes_of_inlined_files",
                   {{kModel, kHeader + "Inline { url \"pins.wrl\" }\nExtrusion { }"},
                    {"/lib/pins.wrl", kHeader + kCube + "\nExtrusion { }\nInline { url \"http://x/y.wrl\" }"}},
                   {{0, 0, 0}, {1, 1, 1}},
                   "",
                   "/lib/part.wrl: passed over nodes it does not read: Extrusion (line 3); /lib/pins.wrl: passed "
                   "over nodes it does not read: Extrusion (line 3); /lib/pins.wrl:4: Inline not read: "
                   "\"http://x/y.wrl\" is a URL, not a file beside the model",
                   {"/lib/pins.wrl"}},
        // A malformed file read for an Inline makes the model unreadable, named with its line.
        InlineCase{
            "malformed_inlined_file",
            {{kModel, kHeader + kCube + "\nInline { url \"pins.wrl\" }"},
             {"/lib/pins.wrl", kHeader + "Shape { geometry PointSet {\n coord Coordinate { point [1 2 x] } } }"}},
            {},
            "/lib/pins.wrl:3: expected a number in point, found 'x' (inlined at /lib/part.wrl:3)",
            "",
            {"/lib/pins.wrl"}},
        InlineCase{"inlined_file_without_header",
                   {{kModel, kHeader + "Group { children [\nInline { url \"pins.wrl\" } ] }"},
                    {"/lib/pins.wrl", "#VRML V1.0 ascii\n"}},
                   {},
                   "/lib/pins.wrl:1: expected the VRML 2.0 header '#VRML V2.0 utf8', found VRML 1.0, which is not "
                   "read (inlined at /lib/part.wrl:3)",
                   "",
                   {"/lib/pins.wrl"}},
        // DEF names belong to their file.
        InlineCase{"names_per_file",
                   {{kModel, kHeader + "DEF CUBE " + kCube + "\nInline { url \"pins.wrl\" }"},
                    {"/lib/pins.wrl", kHeader + "Group { children [ USE CUBE ] }"}},
                   {},
                   "/lib/pins.wrl:2: USE 'CUBE' names no node defined before it (inlined at /lib/part.wrl:3)",
                   "",
                   {"/lib/pins.wrl"}}),
    [](const auto& named) { return std::string(named.param.name); });

TEST(VrmlReader, InlinedPathKeepsTheHoldersFolderAsWritten) {
    struct Case {
        const char* holder;
        const char* name;
        const char* path;
    };
    std::vector<Case> cases{
        {"/lib/part.wrl", "pins.wrl", "/lib/pins.wrl"},
        {"/lib/part.wrl", "./sub//pins.wrl", "/lib/sub/pins.wrl"},
        {"part.wrl", "sub/./pins.wrl", "sub/pins.wrl"},
    };
#ifdef _WIN32
    // Windows paths keep their backslashes; a url's steps are joined with '/', which Windows reads too.
    cases.push_back({"C:\\models\\part.wrl", "sub\\pins.wrl", "C:\\models\\sub/pins.wrl"});
    cases.push_back({"C:\\models/lib\\part.wrl", ".\\pins.wrl", "C:\\models/lib\\pins.wrl"});
#else
    // Elsewhere a backslash is part of a file's name.
    cases.push_back({"/lib\\x/part.wrl", "a\\b.wrl", "/lib\\x/a\\b.wrl"});
#endif
    for (const Case& c : cases) {
        EXPECT_EQ(vrml::PathBeside(c.holder, c.name), c.path) << c.holder << " + " << c.name;
    }
}

TEST(VrmlReader, InlinedFilesShareTheModelsSize) {
    // The model may have 1 MiB with what it inlines: the loader is told what is left, and a
    // file longer than that makes the model too large.
    FakeFiles files;
    files.texts[kModel] = kHeader + "Inline { url \"a.wrl\" }\nInline { url \"b.wrl\" }\n";
    files.texts["/lib/a.wrl"] = kHeader + kCube + std::string(600000, ' ');
    files.texts["/lib/b.wrl"] = kHeader + kCube + std::string(600000, ' ');
    std::vector<std::uint64_t> told;
    const VrmlModel model =
        ReadVrml(files.texts[kModel], kModel, 1 << 20, [&](const std::string& path, std::uint64_t maxBytes) {
            told.push_back(maxBytes);
            return files.loader()(path, maxBytes);
        });
    EXPECT_EQ(model.error,
              "/lib/part.wrl:3: \"b.wrl\" makes the model and its inlined files larger than the 1 MiB a model may "
              "have");
    const std::uint64_t left = (1 << 20) - files.texts[kModel].size();
    EXPECT_EQ(told, (std::vector<std::uint64_t>{left, left - files.texts["/lib/a.wrl"].size()}));
}

TEST(VrmlReader, InlinesFilesFromDisk) {
    testing::ScratchFolder folder("vrml-inline");
    std::filesystem::create_directory(folder.file("sub"));
    testing::PutFile(folder.file("part.wrl"),
                     kHeader + "Transform { translation 0 0 2 children Inline { url \"sub/pins.wrl\" } }");
    testing::PutFile(folder.file("sub/pins.wrl"), testing::VrmlBox(0, 0, 0, 1, 1, 0.5));
    std::filesystem::create_directory(folder.file("sub/folder.wrl"));
    const std::string model = testing::WholeFile(folder.file("part.wrl"));
    const VrmlModel read = ReadVrml(model, folder.file("part.wrl"), 1 << 20, LoadVrmlFile);
    ASSERT_EQ(read.error, "");
    EXPECT_DOUBLE_EQ(ExtentOf(read.points).high[2], 2.5);
    EXPECT_EQ(read.inlinedFiles, std::vector<std::string>{folder.file("sub/pins.wrl")});
    // A folder is no file, and a file is read only as far as it is asked.
    EXPECT_EQ(LoadVrmlFile(folder.file("sub/folder.wrl"), 100), std::nullopt);
    EXPECT_EQ(LoadVrmlFile(folder.file("gone.wrl"), 100), std::nullopt);
    EXPECT_EQ(LoadVrmlFile(folder.file("part.wrl"), 9), std::optional<std::string>(model.substr(0, 10)));
    EXPECT_EQ(LoadVrmlFile(folder.file("part.wrl"), 1 << 20), std::optional<std::string>(model));
}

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
