/*
 * Pins down how a JSON design description is read: which texts are refused and with what words,
 * and what values a good one yields. Broken texts sit in two tables that feed one parameterised
 * test, which parses the text under the name board.json and compares the whole message of the
 * DesignError it catches. Other tests look into the returned Design: defaults, 32-bit limits,
 * decoded texts and the links between its lists by index or id. Two tests read the example board
 * and one writes and removes its own temporary file, so the order of the tests does not matter.
 */
#include "standin/design_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "support/time_limits.h"

namespace corvane {
namespace {

// --- Broken descriptions and the message each one gets ------------------------------------

struct BrokenCase {
    // Becomes the last part of the test's name through the lambda at the end of each table.
    // GoogleTest accepts letters, digits and underscores there and stops on a name used twice in
    // one suite, so a new case needs a name of its own.
    const char* name;
    // A std::string and not a C string, because the case nul_inside carries a NUL byte in the
    // middle and gives its length, 15, by hand.
    std::string text;
    // The complete text of what(), starting with the name handed to the parser. Faults of syntax
    // then give a line and a column; faults of content give the path of the member, with list
    // entries counted from 0, as in layers[1].id for the second layer.
    std::string message;
};

// A component with the given members added after the required ones.
std::string Component(const std::string& extra = "") {
    // The extra text goes in directly before the closing brace, after the value of "at", so it has
    // to bring its own leading comma, as in: , "flipped": 1. The empty default leaves a component
    // with just the required members.
    return R"({"refDes": "U1", "type": "7400", "pattern": "DIP14", "at": [0, 0])" + extra + "}";
}
// With a single component in the list, the path in an expected message starts with components[0].
// Cases that need two components or a missing member write the list themselves.
std::string Components(const std::string& extra) { return R"({"components": [)" + Component(extra) + "]}"; }
std::string Repeated(const std::string& text, int times) {
    // Zero times gives an empty text. The case long_point asks for 100000 copies, which turns a
    // pair of coordinates into a list of 100002 numbers.
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Arrays and objects nested `levels` deep in turn, each followed by a sibling once it closes, so
// that the parser goes back to every level it left: [{"a": [0, {"q": 2}], "z": [1]}, {"q": 2}].
// From level `brokenLevel` outward (the outermost is level 0) the closing bracket is the other
// one: no break when it is past the levels.
std::string NestedContainers(int levels, int brokenLevel = -1) {
    // The kind of container at a level follows from whether the level is even or odd, so the
    // opening and the closing loop agree without a record of what was opened. Three levels open as
    // [{"a": [ and, after the 0, close with , {"q": 2}] then , "z": [1]} then , {"q": 2}].
    std::string text;
    // An object opens with its key "a" already written, so that the next level, or the innermost
    // 0, becomes the value of that key.
    for (int level = 0; level < levels; ++level) text += level % 2 == 0 ? "[" : R"({"a": )";
    text += "0";
    // Counts down because the innermost container must close first. The sibling stands before the
    // bracket, so a parser that came back to the wrong kind of container would refuse it: , "z":
    // [1] fits only in an object and , {"q": 2} only in an array.
    for (int level = levels - 1; level >= 0; --level) {
        const bool array = level % 2 == 0;
        // Returning here leaves the outer levels open and makes the wrong bracket the last
        // character of the result. With 1001 levels broken at 500, the case in the Syntax table
        // has 92 characters before this text; the openings take 3501, the 0 takes 1 and the 500
        // closings of 11 characters take 5500, so the wrong bracket is column 9095, as its message
        // says. A change to the pieces written here moves that number.
        if (level == brokenLevel) return text + (array ? "}" : "]");
        text += array ? R"(, {"q": 2}])" : R"(, "z": [1]})";
    }
    return text;
}

// Has no members of its own; it ties the test body to BrokenCase, so that both tables, Loader here
// and Syntax further down, run through the same check.
class BrokenDescriptionTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDescriptionTest, StopsWithItsMessage) {
    try {
        // Text and name are separate arguments, so no file called board.json is needed: the name
        // only comes back as the start of the message.
        ParseDesignDescription(GetParam().text, "board.json");
        // FAIL records the failure and returns, and it is reached only when no exception came. An
        // exception of another type is not caught here, and GoogleTest reports it as a failure
        // too.
        FAIL() << "accepted";
    } catch (const DesignError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

// Where a text has more than one fault, the expected message also fixes which check comes first.
// In refused_attribute_before_a_refused_pad the faulty pad stands earlier in the text, yet the
// message is about attributes[0].name: attributes are judged before pads, whatever their order. A
// repeated key comes ahead of both: with pads [7, {"q": {"z": 1, "z": 2}}] the message is about
// pads[1].q.z and not about the 7. Reordering the reader's checks therefore changes results here.
INSTANTIATE_TEST_SUITE_P(
    Loader, BrokenDescriptionTest,
    ::testing::Values(
        // Not JSON at all.
        BrokenCase{"empty", "",
                   "board.json: line 1, column 1: syntax error while parsing value - unexpected end of input; "
                   "expected '[', '{', or a literal"},
        BrokenCase{"syntax_on_third_line", "{\n  \"layers\": [\n    }\n",
                   "board.json: line 3, column 5: syntax error while parsing value - unexpected '}'; expected "
                   "'[', '{', or a literal"},
        BrokenCase{"trailing_text", "{} {}",
                   "board.json: line 1, column 4: syntax error while parsing value - unexpected '{'; expected "
                   "end of input"},
        BrokenCase{"comment", "{\n  // board\n}",
                   "board.json: line 2, column 3: syntax error while parsing object key - invalid literal; last "
                   "read: '{<U+000A>  /'; expected string literal"},
        BrokenCase{"number_overflow", R"({"relativeOrigin": [1e999, 0]})",
                   "board.json: line 1, column 25: number overflow parsing '1e999'"},
        BrokenCase{"bad_utf8", "{\"designFile\": \"\xff\"}",
                   "board.json: line 1, column 17: syntax error while parsing value - invalid string: ill-formed "
                   "UTF-8 byte; last read: '\"\xff'"},
        // The top level.
        BrokenCase{"top_is_array", "[]", "board.json: top level: expected an object"},
        BrokenCase{"top_is_number", "7", "board.json: top level: expected an object"},
        BrokenCase{"unknown_top_key", R"({"layer": []})", "board.json: layer: unknown key"},
        BrokenCase{"repeated_top_key", R"({"items": [], "items": []})", "board.json: items: duplicate key"},
        BrokenCase{"list_is_object", R"({"layers": {}})", "board.json: layers: expected an array"},
        BrokenCase{"list_is_number", R"({"components": 1})", "board.json: components: expected an array"},
        BrokenCase{"element_is_number", R"({"layers": [3]})", "board.json: layers[0]: expected an object"},
        BrokenCase{"element_is_array", R"({"items": [[]]})", "board.json: items[0]: expected an object"},
        BrokenCase{"design_file_number", R"({"designFile": 5})", "board.json: designFile: expected a text"},
        BrokenCase{"origin_one_number", R"({"relativeOrigin": [1]})",
                   "board.json: relativeOrigin: expected [x, y] with 32-bit integers"},
        BrokenCase{"origin_object", R"({"relativeOrigin": {"x": 1}})",
                   "board.json: relativeOrigin: expected [x, y] with 32-bit integers"},
        // Layers and pad styles.
        BrokenCase{"layer_missing_name", R"({"layers": [{"id": 3}]})",
                   "board.json: layers[0].name: missing, expected a text"},
        BrokenCase{"layer_id_text", R"({"layers": [{"id": "3", "name": "BOARD"}]})",
                   "board.json: layers[0].id: expected a 32-bit integer"},
        BrokenCase{"layer_id_too_large", R"({"layers": [{"id": 2147483648, "name": "BOARD"}]})",
                   "board.json: layers[0].id: expected a 32-bit integer"},
        BrokenCase{"layer_id_too_small", R"({"layers": [{"id": -2147483649, "name": "BOARD"}]})",
                   "board.json: layers[0].id: expected a 32-bit integer"},
        BrokenCase{"layer_id_fraction", R"({"layers": [{"id": 3.5, "name": "BOARD"}]})",
                   "board.json: layers[0].id: expected a 32-bit integer"},
        BrokenCase{"layer_unknown_key", R"({"layers": [{"id": 3, "name": "BOARD", "colour": 2}]})",
                   "board.json: layers[0].colour: unknown key"},
        BrokenCase{"layer_repeated_key", R"({"layers": [{"id": 3, "name": "BOARD", "id": 4}]})",
                   "board.json: layers[0].id: duplicate key"},
        BrokenCase{"layer_id_twice", R"({"layers": [{"id": 3, "name": "A"}, {"id": 3, "name": "B"}]})",
                   "board.json: layers[1].id: 3 already used by layers[0]"},
        BrokenCase{"layer_name_twice", R"({"layers": [{"id": 3, "name": "A"}, {"id": 4, "name": "A"}]})",
                   "board.json: layers[1].name: \"A\" already used by layers[0]"},
        BrokenCase{"style_missing_hole", R"({"padStyles": [{"id": 1, "name": "P"}]})",
                   "board.json: padStyles[0].holeDiameter: missing, expected a 32-bit integer"},
        BrokenCase{"style_id_twice",
                   R"({"padStyles": [{"id": 1, "name": "P", "holeDiameter": 1},)"
                   R"( {"id": 1, "name": "Q", "holeDiameter": 2}]})",
                   "board.json: padStyles[1].id: 1 already used by padStyles[0]"},
        // Free items.
        BrokenCase{"item_without_type", R"({"items": [{"layer": 3}]})",
                   "board.json: items[0].type: missing, expected \"line\", \"arc\", \"polygon\", \"pad\", "
                   "\"attribute\" or \"other\""},
        BrokenCase{"item_unknown_type", R"({"items": [{"type": "circle", "layer": 3}]})",
                   "board.json: items[0].type: expected \"line\", \"arc\", \"polygon\", \"pad\", \"attribute\" "
                   "or \"other\""},
        BrokenCase{"line_missing_end", R"({"items": [{"type": "line", "layer": 3, "start": [0, 0]}]})",
                   "board.json: items[0].end: missing, expected [x, y] with 32-bit integers"},
        BrokenCase{"line_with_radius",
                   R"({"items": [{"type": "line", "layer": 3, "start": [0, 0], "end": [1, 1], "radius": 2}]})",
                   "board.json: items[0].radius: unknown key"},
        BrokenCase{"arc_missing_layer",
                   R"({"items": [{"type": "arc", "center": [0, 0], "radius": 1, "startAngle": 0, "endAngle": 0}]})",
                   "board.json: items[0].layer: missing, expected a 32-bit integer"},
        BrokenCase{"polygon_point_short",
                   R"({"items": [{"type": "polygon", "layer": 6, "kind": 0,)"
                   R"( "points": [[0, 0], [1]]}]})",
                   "board.json: items[0].points[1]: expected [x, y] with 32-bit integers"},
        BrokenCase{"polygon_points_object", R"({"items": [{"type": "polygon", "layer": 6, "kind": 0, "points": {}}]})",
                   "board.json: items[0].points: expected an array"},
        BrokenCase{"polygon_corners_three",
                   R"({"items": [{"type": "polygon", "layer": 6, "kind": 0,)"
                   R"( "points": [], "corners": [0, 0, 1]}]})",
                   "board.json: items[0].corners: expected [x1, y1, x2, y2] with 32-bit integers"},
        BrokenCase{"pad_missing_pin", R"({"items": [{"type": "pad", "style": 1, "at": [0, 0]}]})",
                   "board.json: items[0].pin: missing, expected a 32-bit integer"},
        BrokenCase{"attribute_value_number",
                   R"({"items": [{"type": "attribute", "layer": 10, "name": "BOARD THICKNESS", "value": 1.6}]})",
                   "board.json: items[0].value: expected a text"},
        BrokenCase{"other_with_a_known_code", R"({"items": [{"type": "other", "layer": 3, "itemType": 7}]})",
                   "board.json: items[0].itemType: expected an item type code other than 3, 5, 7, 8, 9 and 14"},
        // Components.
        BrokenCase{"component_missing_pattern", R"({"components": [{"refDes": "U1", "type": "7400", "at": [0, 0]}]})",
                   "board.json: components[0].pattern: missing, expected a text"},
        BrokenCase{"component_at_too_large",
                   R"({"components": [{"refDes": "U1", "type": "7400",)"
                   R"( "pattern": "DIP14", "at": [0, 3000000000]}]})",
                   "board.json: components[0].at: expected [x, y] with 32-bit integers"},
        BrokenCase{"component_flipped_too_large", Components(R"(, "flipped": 2147483648)"),
                   "board.json: components[0].flipped: expected a 32-bit integer"},
        BrokenCase{"component_pads_object", Components(R"(, "pads": {})"),
                   "board.json: components[0].pads: expected an array"},
        BrokenCase{"pad_at_three_numbers", Components(R"(, "pads": [{"style": 1, "at": [0, 0, 0], "pin": 1}])"),
                   "board.json: components[0].pads[0].at: expected [x, y] with 32-bit integers"},
        BrokenCase{"pad_with_layer",
                   Components(R"(, "pads": [{"style": 1, "at": [0, 0], "pin": 1}, {"style": 1, "at": [0, 0],)"
                              R"( "pin": 2, "layer": 1}])"),
                   "board.json: components[0].pads[1].layer: unknown key"},
        BrokenCase{"pad_repeated_at", Components(R"(, "pads": [{"style": 1, "at": [0, 0], "at": [1, 1], "pin": 1}])"),
                   "board.json: components[0].pads[0].at: duplicate key"},
        BrokenCase{"attribute_missing_value", Components(R"(, "attributes": [{"name": "COMPONENTHEIGHT"}])"),
                   "board.json: components[0].attributes[0].value: missing, expected a text"},
        BrokenCase{"component_item_pad",
                   Components(R"(, "items": [{"type": "pad", "style": 1, "at": [0, 0], "pin": 1}])"),
                   "board.json: components[0].items[0].type: expected \"line\", \"arc\", \"polygon\" or "
                   "\"other\""},
        BrokenCase{"refdes_twice", R"({"components": [)" + Component() + ", " + Component() + "]}",
                   "board.json: components[1].refDes: \"U1\" already used by components[0]"},
        // A component's lists are read as they come; what the reader checks before a list still
        // comes first, and a repeated key anywhere still stops the reading where it stands.
        BrokenCase{"unknown_key_after_a_refused_pad",
                   Components(R"(, "pads": [{"style": 1, "at": [0, 0], "pin": "1"}], "colour": 1)"),
                   "board.json: components[0].colour: unknown key"},
        BrokenCase{"missing_refdes_after_a_refused_pad",
                   R"({"components": [{"pads": [{"style": 1}], "type": "T", "pattern": "P", "at": [0, 0]}]})",
                   "board.json: components[0].refDes: missing, expected a text"},
        BrokenCase{"refused_attribute_before_a_refused_pad",
                   Components(R"(, "pads": [{"style": 1}], "attributes": [{"name": 1, "value": "V"}])"),
                   "board.json: components[0].attributes[0].name: expected a text"},
        BrokenCase{"first_refused_pad_of_many",
                   Components(R"(, "pads": [{"style": 1, "at": [0, 0], "pin": 1}, 7, {"style": 1}])"),
                   "board.json: components[0].pads[1]: expected an object"},
        BrokenCase{"repeated_key_after_a_refused_pad", Components(R"(, "pads": [7, {"q": {"z": 1, "z": 2}}])"),
                   "board.json: components[0].pads[1].q.z: duplicate key"},
        BrokenCase{"repeated_key_inside_an_unknown_member", Components(R"(, "colour": [0, {"z": 1, "z": 2}])"),
                   "board.json: components[0].colour[1].z: duplicate key"},
        BrokenCase{"refused_point_of_a_component_polygon",
                   Components(R"(, "items": [{"type": "polygon", "layer": 1, "kind": 0,)"
                              R"( "points": [[0, 0], [1, 2, 3]], "corners": [1]}])"),
                   "board.json: components[0].items[0].points[1]: expected [x, y] with 32-bit integers"},
        BrokenCase{"refused_point_after_a_missing_kind",
                   Components(R"(, "items": [{"type": "polygon", "layer": 1, "points": [[0]]}])"),
                   "board.json: components[0].items[0].kind: missing, expected a 32-bit integer"},
        BrokenCase{"deep_nesting_where_a_pad_goes",
                   Components(R"(, "pads": )" + std::string(100000, '[') + std::string(100000, ']')),
                   "board.json: components[0].pads[0]: expected an object"},
        BrokenCase{"deep_containers_where_a_pad_goes", Components(R"(, "pads": [)" + NestedContainers(100001) + "]"),
                   "board.json: components[0].pads[0]: expected an object"},
        BrokenCase{"long_point", R"({"relativeOrigin": [1, 2)" + Repeated(", 3", 100000) + "]}",
                   "board.json: relativeOrigin: expected [x, y] with 32-bit integers"},
        // Selection.
        BrokenCase{"selection_empty_entry", R"({"selection": [{}]})",
                   "board.json: selection[0]: expected {\"component\": refDes} or {\"item\": index}"},
        BrokenCase{"selection_both", R"({"selection": [{"component": "U1", "item": 0}]})",
                   "board.json: selection[0]: expected {\"component\": refDes} or {\"item\": index}"},
        BrokenCase{"selection_unknown_component",
                   R"({"selection": [{"component": "U2"}], "components": [)" + Component() + "]}",
                   "board.json: selection[0].component: no component \"U2\""},
        BrokenCase{"selection_item_past_end",
                   R"({"items": [{"type": "other", "layer": 1, "itemType": 12}],)"
                   R"( "selection": [{"item": 0}, {"item": 1}]})",
                   "board.json: selection[1].item: no item 1"},
        BrokenCase{"selection_item_negative", R"({"selection": [{"item": -1}]})",
                   "board.json: selection[0].item: no item -1"},
        // Scripted statuses.
        BrokenCase{"status_unknown_operation", R"({"statuses": [{"op": "TOpenDesing", "status": 1}]})",
                   "board.json: statuses[0].op: expected one of the 21 DBX operation names"},
        BrokenCase{"status_call_zero", R"({"statuses": [{"op": "TOpenDesign", "call": 0, "status": 1}]})",
                   "board.json: statuses[0].call: expected a call number of 1 or more"},
        BrokenCase{"status_missing", R"({"statuses": [{"op": "TOpenDesign"}]})",
                   "board.json: statuses[0].status: missing, expected a 32-bit integer"},
        BrokenCase{"status_same_call_twice",
                   R"({"statuses": [{"op": "TOpenDesign", "call": 2, "status": 1},)"
                   R"( {"op": "TOpenDesign", "call": 2, "status": 2}]})",
                   "board.json: statuses[1]: TOpenDesign call 2 already scripted by statuses[0]"},
        BrokenCase{"status_every_call_twice",
                   R"({"statuses": [{"op": "TGetPadStyle", "status": 1}, {"op": "TGetPadStyle", "status": 2}]})",
                   "board.json: statuses[1]: every call of TGetPadStyle already scripted by statuses[0]"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// --- What a good description gives ---------------------------------------------------------

// An object of many members: a key repeated far from its first use is still found, and the
// check costs linear time (80,000 keys took over a minute when each key was compared with all
// the keys before it).
TEST(DesignLoaderTest, RepeatedKeysOfAHugeObjectAreFoundInLinearTime) {
    // Comparing each key with those before it would take 80000 * 79999 / 2, about 3.2 billion
    // comparisons, against 80000 steps for one lookup per key. That gap is what lets a time limit
    // tell the two apart.
    constexpr int kKeys = 80000;
    std::string text = R"({"layers": [{)";
    // Each member ends with a comma, which is valid only because the line after the loop adds one
    // more member.
    for (int i = 0; i < kKeys; ++i) text += "\"k" + std::to_string(i) + "\": 0, ";
    // k17 is the 18th key and comes back as the 80001st. None of these keys belongs in a layer
    // either, so the expected message also shows that a repeated key is reported ahead of an
    // unknown one.
    text += R"("k17": 1}]})";
    // Read after the text is built, so the cost of building it stays out of the measurement.
    const double start = testing::ProcessorSeconds();
    try {
        ParseDesignDescription(text, "board.json");
        FAIL() << "accepted";
    } catch (const DesignError& e) {
        // The conversion to std::string matters: EXPECT_EQ on what() and a literal would compare
        // two pointers, not their characters.
        EXPECT_EQ(std::string(e.what()), "board.json: layers[0].k17: duplicate key");
    }
    // Reached only after the expected exception, since FAIL leaves the test at once: a parser that
    // quickly accepted the text could not pass.
    EXPECT_LT(testing::ProcessorSeconds() - start, testing::LinearTimeLimit(1.0));
}

// What the editor's records can carry is served: any 32-bit side value, and texts with bytes
// after a NUL.
TEST(DesignLoaderTest, ServesEveryValueTheEditorCanSend) {
    const Design design = ParseDesignDescription(
        R"({"components": [{"refDes": "U\u0000X", "type": "T", "pattern": "P", "at": [0, 0], "flipped": -7}]})",
        "b.json");
    // ASSERT stops the test here when the list has another size, because the lines below index its
    // first entry.
    ASSERT_EQ(design.components.size(), 1u);
    // The length 3 is needed: built from the literal alone, the string would end at the NUL and be
    // just "U".
    EXPECT_EQ(design.components[0].refDes, std::string("U\0X", 3));
    // A value that is neither 0 nor 1 comes through as written; the reader does not reduce the
    // side to a flag.
    EXPECT_EQ(design.components[0].isFlipped, -7);
}

TEST(DesignLoaderTest, DefaultsFillWhatIsLeftOut) {
    // The members left out here are optional, in contrast to those whose absence the Loader table
    // expects to be refused: a pad can do without "layer", an arc cannot. An empty "points" list
    // is accepted as well.
    const Design design = ParseDesignDescription(
        R"({"padStyles": [{"id": 1, "name": "P", "holeDiameter": 5}],
            "items": [{"type": "pad", "style": 1, "at": [1, 2], "pin": 1},
                      {"type": "polygon", "layer": 6, "kind": 0, "points": []}],
            "components": [{"refDes": "U1", "type": "T", "pattern": "P", "at": [3, 4]}]})",
        "C:\\boards\\b.json");
    // Without a "designFile" member the name given to the parser takes its place, with its
    // backslashes unchanged.
    EXPECT_EQ(design.designFile, "C:\\boards\\b.json");
    EXPECT_EQ(design.relativeOrigin.x, 0);
    EXPECT_EQ(design.padStyles[0].type, 0);
    EXPECT_EQ(design.padStyles[0].shapeType, 0);
    EXPECT_EQ(design.items[0].layerId, 0);
    // Polygon details are reached through a list of their own, design.polygons, not through the
    // item. Leaving out "corners" gives zeros, while a list of three numbers is refused by a case
    // above.
    EXPECT_EQ(design.polygons[0].cornerX2, 0);
    EXPECT_EQ(design.components[0].rotationTenths, 0);
    EXPECT_EQ(design.components[0].isFlipped, 0);
    // A component's pads are a range, a begin and a count, within the one list design.pads, so a
    // component without "pads" has a count of 0.
    EXPECT_EQ(design.components[0].pads.count, 0u);
    EXPECT_TRUE(design.selection.empty());
}

TEST(DesignLoaderTest, NumbersAtTheEdgesOf32BitsAreKept) {
    // These are the last values accepted at each end; the cases layer_id_too_small and
    // layer_id_too_large lie one step beyond them.
    const Design design = ParseDesignDescription(R"({"relativeOrigin": [-2147483648, 2147483647]})", "b.json");
    // Written as a difference because 2147483648 does not fit an int: the literal with a minus
    // sign in front would have a wider type than the 32-bit field.
    EXPECT_EQ(design.relativeOrigin.x, -2147483647 - 1);
    EXPECT_EQ(design.relativeOrigin.y, 2147483647);
}

TEST(DesignLoaderTest, ReadsAFileAndNamesItAsGiven) {
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "standin_loader_test.json";
    // The stream is a temporary that ends with this statement, which flushes and closes the file
    // before it is read below. A named stream would still be open, and its text perhaps still in
    // the buffer.
    std::ofstream(path) << R"({"layers": [{"id": 3, "name": "BOARD"}]})";
    const Design design = LoadDesignDescription(path.string());
    EXPECT_EQ(design.designFile, path.string());
    EXPECT_EQ(design.layers.size(), 1u);
    // Tidies up and also prepares the next step, which needs a path known to hold no file.
    std::filesystem::remove(path);

    try {
        LoadDesignDescription(path.string());
        FAIL() << "read a missing file";
    } catch (const DesignError& e) {
        // One text serves on each platform here, unlike the folder case below, where the reason
        // differs.
        EXPECT_EQ(std::string(e.what()), path.string() + ": cannot read: No such file or directory");
    }
    try {
        // The temporary folder exists, so this fails in another way than a missing path does, and
        // the message must say so.
        LoadDesignDescription(::testing::TempDir());
        FAIL() << "read a folder";
    } catch (const DesignError& e) {
#ifdef _WIN32
        const std::string reason = "Permission denied";  // what Windows answers for opening a folder
#else
        // POSIX systems let a folder be opened for reading and refuse the read itself, which gives
        // this reason instead of one about permission.
        const std::string reason = "Is a directory";
#endif
        EXPECT_EQ(std::string(e.what()), ::testing::TempDir() + ": cannot read: " + reason);
    }
}

// The example board: it loads, and it is the board the format's documentation describes.
TEST(DesignLoaderTest, DemoBoardIsAPlausibleBoard) {
    // The macro has to expand to a string literal, because it is joined to the rest of the path at
    // compile time.
    const Design design = LoadDesignDescription(CORVANE_SOURCE_DIR "/examples/demo.json");
    // ASSERT and not EXPECT: at("BOARD") below would throw if the layer were not there.
    ASSERT_TRUE(design.layerByName.count("BOARD"));
    ASSERT_TRUE(design.layerByName.count("MFGATTR"));
    ASSERT_TRUE(design.layerByName.count("TOP SILK"));
    ASSERT_TRUE(design.layerByName.count("BOT SILK"));
    // layerByName gives a position in design.layers, while items carry the layer's id, so the id
    // is fetched through the position.
    const std::int32_t board = design.layers[design.layerByName.at("BOARD")].id;

    // Every end of a BOARD line or arc meets exactly one other end: the outline and the
    // cutouts are closed.
    std::map<std::pair<long, long>, int> ends;
    // Puts each point into a cell of 100 units, so that an arc's end worked out with sine and
    // cosine meets a line's end written as an integer: 253999.7 and 254000 both become 2540. Ends
    // on either side of a half step fall apart, as 149 and 151 become 1 and 2, so the joints of
    // the example board have to stay clear of half steps.
    const auto addEnd = [&ends](double x, double y) { ++ends[{std::lround(x / 100.0), std::lround(y / 100.0)}]; };
    int circles = 0;
    for (const DesignItem& item : design.items) {
        if (item.layerId != board) continue;
        // get_if gives null when the item holds another kind of data, so the chain picks out lines
        // and arcs and passes over other items on this layer.
        if (const auto* line = std::get_if<DesignLine>(&item.data)) {
            addEnd(line->start.x, line->start.y);
            addEnd(line->end.x, line->end.y);
        } else if (const auto* arc = std::get_if<DesignArc>(&item.data)) {
            // Equal angles mean a full circle, which is closed in itself. Adding it would put two
            // ends on one point, which would pass the check for pairs and wrongly raise the number
            // of points counted below.
            if (arc->startAngleTenths == arc->endAngleTenths) {
                ++circles;
                continue;
            }
            for (const std::int32_t tenths : {arc->startAngleTenths, arc->endAngleTenths}) {
                // Angles are in tenths of a degree: 900 becomes 90 degrees and then pi / 2, so
                // with a radius of 254000 the end lies 254000 further along y, and x stays at the
                // centre's but for rounding.
                const double radians = tenths / 10.0 * std::numbers::pi / 180.0;
                addEnd(arc->center.x + arc->radius * std::cos(radians),
                       arc->center.y + arc->radius * std::sin(radians));
            }
        }
    }
    // Guards the loop below, which would pass on an empty map. A rectangle alone gives 4 points,
    // so 8 need a shape with more corners or more than one shape.
    EXPECT_GE(ends.size(), 8u);
    // A count of 1 is a loose end, and 3 or more is a branch. The place printed on failure is in
    // steps of 100 units, not in the units of the description.
    for (const auto& [at, count] : ends) EXPECT_EQ(count, 2) << at.first << "," << at.second;
    EXPECT_GE(circles, 1);

    bool thickness = false;
    for (const DesignItem& item : design.items) {
        // The item holds an index into design.attributes, not the attribute itself, and the name
        // is looked up with the help of the whole design.
        if (const auto* ref = std::get_if<AttributeRef>(&item.data)) {
            const DesignAttribute& a = design.attributes[ref->attribute];
            // The || keeps a match once found, so attributes that come later cannot undo it. The
            // value is compared as text, unit included: "1.60mm" would not count.
            thickness = thickness || (AttributeName(design, a) == "BOARD THICKNESS" && a.value == "1.6mm");
        }
    }
    EXPECT_TRUE(thickness);

    EXPECT_GE(design.components.size(), 12u);
    for (const DesignComponent& c : design.components) {
        // begin counts from the start of the shared list design.pads, so each component looks only
        // at its own pads.
        for (std::uint32_t i = 0; i < c.pads.count; ++i) {
            // A pad's styleId is an id and not a position in design.padStyles, so it is looked up
            // in padStyleById. The refDes printed on failure tells whose pad has no style.
            EXPECT_TRUE(design.padStyleById.count(design.pads[c.pads.begin + i].styleId)) << c.refDes;
        }
    }
}

// --- Text that is not JSON, and texts with escapes ------------------------------------------

// Each kind of fault in the text, in each part of the syntax, with the place and the words users
// have always been given: the line and the column of the last byte read (a number's end is found
// by reading the byte after it: at the end of a line that reads as column 0 of that line), and
// what was read since the last text or number began.
INSTANTIATE_TEST_SUITE_P(
    Syntax, BrokenDescriptionTest,
    ::testing::Values(
        BrokenCase{"unclosed_text", R"({"designFile": "abc)",
                   "board.json: line 1, column 20: syntax error while parsing value - invalid string: missing "
                   "closing quote; last read: '\"abc'"},
        BrokenCase{"control_character_in_text", "{\"designFile\": \"a\tb\"}",
                   "board.json: line 1, column 18: syntax error while parsing value - invalid string: control "
                   "character U+0009 (HT) must be escaped to \\u0009 or \\t; last read: '\"a<U+0009>'"},
        BrokenCase{"lone_low_surrogate", R"({"designFile": "ab\udc00"})",
                   "board.json: line 1, column 24: syntax error while parsing value - invalid string: surrogate "
                   "U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: '\"ab\\udc00'"},
        BrokenCase{"high_surrogate_then_text", R"({"designFile": "\ud83dx"})",
                   "board.json: line 1, column 23: syntax error while parsing value - invalid string: surrogate "
                   "U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"\\ud83dx'"},
        BrokenCase{"short_escape", R"({"designFile": "\u12"})",
                   "board.json: line 1, column 21: syntax error while parsing value - invalid string: '\\u' must "
                   "be followed by 4 hex digits; last read: '\"\\u12\"'"},
        BrokenCase{"bad_escape", R"({"designFile": "a\x"})",
                   "board.json: line 1, column 19: syntax error while parsing value - invalid string: forbidden "
                   "character after backslash; last read: '\"a\\x'"},
        BrokenCase{"overlong_utf8", "{\"designFile\": \"\xc0\x80\"}",
                   "board.json: line 1, column 17: syntax error while parsing value - invalid string: ill-formed "
                   "UTF-8 byte; last read: '\"\xc0'"},
        BrokenCase{"lone_minus", R"({"relativeOrigin": [-]})",
                   "board.json: line 1, column 22: syntax error while parsing value - invalid number; expected "
                   "digit after '-'; last read: '-]'"},
        BrokenCase{"fraction_without_digit", R"({"relativeOrigin": [1.]})",
                   "board.json: line 1, column 23: syntax error while parsing value - invalid number; expected "
                   "digit after '.'; last read: '1.]'"},
        BrokenCase{"exponent_without_digit", R"({"relativeOrigin": [1e]})",
                   "board.json: line 1, column 23: syntax error while parsing value - invalid number; expected "
                   "'+', '-', or digit after exponent; last read: '1e]'"},
        BrokenCase{"exponent_sign_without_digit", R"({"relativeOrigin": [1e+]})",
                   "board.json: line 1, column 24: syntax error while parsing value - invalid number; expected "
                   "digit after exponent sign; last read: '1e+]'"},
        BrokenCase{"leading_zero", R"({"relativeOrigin": [01]})",
                   "board.json: line 1, column 22: syntax error while parsing array - unexpected number literal; "
                   "expected ']'"},
        BrokenCase{"number_at_line_end", "{\"relativeOrigin\": [1 2\n]}",
                   "board.json: line 1, column 0: syntax error while parsing array - unexpected number literal; "
                   "expected ']'"},
        BrokenCase{"trailing_comma", R"({"layers": [{"id": 1, "name": "L"},]})",
                   "board.json: line 1, column 36: syntax error while parsing value - unexpected ']'; expected "
                   "'[', '{', or a literal"},
        BrokenCase{"missing_colon", R"({"layers" []})",
                   "board.json: line 1, column 11: syntax error while parsing object separator - unexpected '['; "
                   "expected ':'"},
        BrokenCase{"key_not_text", R"({"layers": [{id: 1}]})",
                   "board.json: line 1, column 14: syntax error while parsing object key - invalid literal; last "
                   "read: '\"layers\": [{i'; expected string literal"},
        BrokenCase{"end_after_key", R"({"layers")",
                   "board.json: line 1, column 10: syntax error while parsing object separator - unexpected end of "
                   "input; expected ':'"},
        BrokenCase{"end_inside_list", "{\"layers\": [\n",
                   "board.json: line 2, column 1: syntax error while parsing value - unexpected end of input; "
                   "expected '[', '{', or a literal"},
        BrokenCase{"cut_literal", R"({"designFile": tru})",
                   "board.json: line 1, column 19: syntax error while parsing value - invalid literal; last read: "
                   "'\"designFile\": tru}'"},
        BrokenCase{"brackets_then_letter", R"({"items": [{"type": "other", "colour": [[[x)",
                   "board.json: line 1, column 43: syntax error while parsing value - invalid literal; last read: "
                   "'\"colour\": [[[x'"},
        BrokenCase{"half_byte_order_mark", "\xef\xbb{}",
                   "board.json: line 1, column 3: syntax error while parsing value - invalid BOM; must be 0xEF "
                   "0xBB 0xBF if given; last read: '\xef\xbb{'"},
        BrokenCase{"byte_order_mark_then_bad", "\xef\xbb\xbf{x",
                   "board.json: line 1, column 5: syntax error while parsing object key - invalid literal; last "
                   "read: '\xef\xbb\xbf{x'; expected string literal"},
        BrokenCase{"nul_inside", std::string("{\"layers\": \0[]}", 15),
                   "board.json: line 1, column 12: syntax error while parsing value - unexpected end of input; "
                   "expected '[', '{', or a literal"},
        BrokenCase{"long_integer_overflow", R"({"relativeOrigin": [1)" + std::string(400, '0') + "]}",
                   "board.json: line 1, column 421: number overflow parsing '1" + std::string(400, '0') + "'"},
        BrokenCase{"large_mantissa_overflow", R"({"relativeOrigin": [10e308, 0]})",
                   "board.json: line 1, column 26: number overflow parsing '10e308'"},
        BrokenCase{"bad_utf8_in_key", "{\"de\xffsignFile\": 1}",
                   "board.json: line 1, column 5: syntax error while parsing object key - invalid string: "
                   "ill-formed UTF-8 byte; last read: '\"de\xff'; expected string literal"},
        BrokenCase{"utf8_surrogate_in_text", "{\"layers\": [{\"name\": \"A\xed\xa0\x80\", \"id\": 1}]}",
                   "board.json: line 1, column 25: syntax error while parsing value - invalid string: ill-formed "
                   "UTF-8 byte; last read: '\"A\xed\xa0'"},
        // Numbers a double holds are read whatever their digits: more than 308 before an exponent
        // that brings them back into range, a zero with any exponent.
        BrokenCase{"long_mantissa_with_exponent", R"({"relativeOrigin": [1)" + std::string(320, '0') + "e-300, 0]}",
                   "board.json: relativeOrigin: expected [x, y] with 32-bit integers"},
        BrokenCase{"zero_with_a_large_exponent", R"({"layers": [{"id": 0e840, "name": "A"}]})",
                   "board.json: layers[0].id: expected a 32-bit integer"},
        // The parser goes back to each container it left as it was: an object or an array.
        BrokenCase{"array_closed_by_a_brace_after_deep_containers",
                   Components(R"(, "pads": [)" + NestedContainers(1001, 500)),
                   "board.json: line 1, column 9095: syntax error while parsing array - unexpected '}'; expected ']'"},
        BrokenCase{"object_closed_by_a_bracket_after_deep_containers",
                   Components(R"(, "pads": [)" + NestedContainers(1000, 499)),
                   "board.json: line 1, column 9094: syntax error while parsing object - unexpected ']'; expected "
                   "'}'"},
        BrokenCase{"refusal_before_syntax_error", R"({"layers": [{"id": 1, "colour": 2}], ]})",
                   "board.json: layers[0].colour: unknown key"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A description cut short anywhere is refused at its end: the end of the text counts as one
// more column of the last line, whatever was open or half read there.
TEST(DesignLoaderTest, DescriptionsCutShortAreRefusedAtTheirEnd) {
    // Binary mode keeps line ends as they are in the file; translated ones would change the sizes
    // and columns worked out below.
    std::ifstream file(CORVANE_SOURCE_DIR "/examples/demo.json", std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as the declaration
    // of a function.
    const std::string demo((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // With an empty text, as after a failed opening, rfind would return npos, and the loop below
    // would have no useful end.
    ASSERT_FALSE(demo.empty());
    // Up to its closing brace: the line end after it is not needed.
    for (std::size_t size = 0; size <= demo.rfind('}'); size += 1 + size % 3) {
        // The sizes run 0, 1, 3, 4, 6, 7 and so on, leaving out those with a remainder of 2 when
        // divided by 3. The largest possible cut ends just before the last closing brace, so the
        // outermost object is still open there.
        const std::string_view text = std::string_view(demo).substr(0, size);
        // Searched in the cut text and not in the whole one, so it finds the start of the line on
        // which the cut lies.
        const std::size_t lineStart = text.rfind('\n');
        const std::string place =
            "line " + std::to_string(1 + std::count(text.begin(), text.end(), '\n')) + ", column " +
            std::to_string(1 + (lineStart == std::string_view::npos ? size : size - lineStart - 1));
        try {
            ParseDesignDescription(text, "board.json");
            // ADD_FAILURE lets the loop go on to the other cuts, whereas the ASSERT below ends the
            // test at the first wrong message.
            ADD_FAILURE() << "accepted when cut at " << size;
        } catch (const DesignError& e) {
            // Only the start is compared, because the words after "syntax error" depend on what
            // was open or half read at the cut.
            ASSERT_TRUE(std::string_view(e.what()).starts_with("board.json: " + place + ": syntax error"))
                << "cut at " << size << ": " << e.what();
        }
    }
}

// Texts with escapes are decoded; a key with escapes is the same key as without them.
struct TextCase {
    const char* name;
    // Includes its own quotes, as it is put straight after the key in the text.
    std::string json;      // the refDes as written in the description
    std::string expected;  // its bytes
};

class DecodedTextTest : public ::testing::TestWithParam<TextCase> {};

// The refDes serves as the probe, since it is a plain text whose bytes can be read back from the
// Design.
TEST_P(DecodedTextTest, RefDesHasTheDecodedBytes) {
    const Design design = ParseDesignDescription(
        R"({"components": [{"refDes": )" + GetParam().json + R"(, "type": "T", "pattern": "P", "at": [0, 0]}]})",
        "board.json");
    ASSERT_EQ(design.components.size(), 1u);
    EXPECT_EQ(design.components[0].refDes, GetParam().expected);
}

// The surrogate pair works out as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which is F0 9F 98 80
// in UTF-8. In two_byte_escape the expected literal is split before the "1", because a hex escape
// takes in each hex digit that follows and would read \xa91 as one number. The byte 7F needs no
// escape: JSON demands one only for control characters below U+0020.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecodedTextTest,
    ::testing::Values(TextCase{"plain", R"("U1")", "U1"},
                      TextCase{"short_escapes", R"("a\"b\\c\/d\be\ff\ng\rh\ti")", "a\"b\\c/d\be\ff\ng\rh\ti"},
                      TextCase{"escape_at_the_end", R"("U1\n")", "U1\n"},
                      TextCase{"two_byte_escape", R"("R\u00e91")",
                               "R\xc3\xa9"
                               "1"},
                      TextCase{"upper_case_hex", R"("\u20AC")", "\xe2\x82\xac"},
                      TextCase{"surrogate_pair", R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
                      TextCase{"utf8_as_written", "\"R\xc3\xa9\xf0\x9f\x98\x80\"", "R\xc3\xa9\xf0\x9f\x98\x80"},
                      TextCase{"delete_character", "\"a\x7f\"", "a\x7f"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(DesignLoaderTest, KeysWithEscapesAreTheKeysTheySpell) {
    const Design design = ParseDesignDescription(
        R"({"l\u0061yers": [{"\u0069d": 3, "name": "BOARD"}], "components": [{"refDes": "U1", "type": "T",)"
        R"( "pattern": "P", "\u0061t": [1, 2]}]})",
        "board.json");
    ASSERT_EQ(design.layers.size(), 1u);
    EXPECT_EQ(design.layers[0].id, 3);
    // Shows that the escaped "at" was taken for the required member: the second number of [1, 2]
    // arrives as y.
    EXPECT_EQ(design.components[0].origin.y, 2);
    try {
        ParseDesignDescription(R"({"layers": [{"id": 3, "name": "A", "\u0069d": 4}]})", "board.json");
        FAIL() << "accepted";
    } catch (const DesignError& e) {
        EXPECT_EQ(std::string(e.what()), "board.json: layers[0].id: duplicate key");
    }
}

}  // namespace
}  // namespace corvane
