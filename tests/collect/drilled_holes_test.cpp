// The board's holes and each component's pad holes, through the stand-in editor.
#include "collect/drilled_holes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collect/components.h"
#include "phase_design_text.h"
#include "support/conversion_harness.h"

namespace corvane {
namespace {

using namespace corvane::testing;
using Rows = std::vector<std::string>;

// One pass over pads with the options and scripted statuses of a case: the board pass over free
// pad items, or the component-pad step over the pads of one component "J1".
struct HoleCase {
    const char* name;
    std::vector<std::string> pads;  // free pad items for the board pass, component pads otherwise
    // Kept as text because an empty string is a case of its own: minimum_without_number_is_zero
    // expects it to act as "0", so a surface pad is still listed.
    std::string txtDiameter;
    // Affects the component pass only. The board case pin1_and_shape_play_no_part sets it and
    // still expects no rows.
    bool chkPin1;
    // Each entry makes the numbered call of the named function return a code:
    // StatusText("TGetPadStyle", 2, 32163) lets the first pad's look-up succeed and fails the
    // second.
    std::vector<std::string> statuses;
    // Expected grid rows in order, cells joined by "|": a leading 2 for a pad with a hole or 0
    // without, then x, y, the hole's diameter and the owner. Diameters are scaled by 2540, so 93
    // gives 236220 and 92 gives 233680.
    Rows holes;
    // An empty list is a check too: the pass must then report nothing.
    Rows messages;
};

// Decides both where a case's pads are placed in the design and which collecting function runs
// over them.
enum class HolePass { Board, Component };

// Builds the design, runs one pass and compares rows and messages exactly, order included. It must
// return void, because a failed ASSERT_EQ leaves the function with a plain return.
void ExpectHoles(HolePass pass, const HoleCase& c) {
    DesignText design;
    if (pass == HolePass::Board) {
        design.items = c.pads;
    } else {
        design.components = {ComponentText{.refDes = "J1", .pads = c.pads}};
    }
    // Has to come before design.json() below, since the harness works from the text made there.
    design.statuses = c.statuses;
    ConversionHarness h(design.json());
    // The options are read during the pass, so they are set after the harness exists and before
    // either collecting function is called.
    h.holeOptions.txtDiameter = c.txtDiameter;
    h.holeOptions.chkPin1 = c.chkPin1;
    if (pass == HolePass::Board) {
        CollectBoardHoles(h.run);
    } else {
        // CollectCompPadHoles works on the component in this record, so the first component, J1,
        // is fetched into it beforehand. If that fails, the comparisons below are skipped.
        ASSERT_EQ(h.dbx.TGetFirstComponent(h.records.component), 0);
        CollectCompPadHoles(h.run, h.records.component);
    }
    EXPECT_EQ(DataRows(h.tables.grdHoles), c.holes);
    EXPECT_EQ(h.messages.texts, c.messages);
}

// ---------------------------------------------------------------------------------------------
// The board pass

class BoardHoles : public ::testing::TestWithParam<HoleCase> {};

TEST_P(BoardHoles, ListsLargeEnoughPadsOfLayerZero) { ExpectHoles(HolePass::Board, GetParam()); }

// The minimum is inclusive: at "93" a hole of 93 is listed and one of 92 is not. A pad whose style
// fails counts as hole 0, so it is dropped at "93" but listed as "0|2|2|0|BOARD" at "0". When the
// step to the next item fails, the rows already written stay and the error is reported.
INSTANTIATE_TEST_SUITE_P(
    Rules, BoardHoles,
    ::testing::Values(
        HoleCase{"hole_of_93_in_92_out",
                 {PadItemText(kHole93, 100, 200), PadItemText(kHole92, 300, 400)},
                 "93",
                 false,
                 {},
                 {"2|100|200|236220|BOARD"},
                 {}},
        HoleCase{
            "minimum_zero_takes_surface_pads", {PadItemText(kSurface, -5, 6)}, "0", false, {}, {"0|-5|6|0|BOARD"}, {}},
        HoleCase{"minimum_without_number_is_zero", {PadItemText(kSurface, 5, 6)}, "", false, {}, {"0|5|6|0|BOARD"}, {}},
        HoleCase{"pin1_and_shape_play_no_part",
                 {PadItemText(kShape10, 1, 1), PadItemText(kSurface, 2, 2)},
                 "93",
                 true,
                 {},
                 {},
                 {}},
        HoleCase{"other_items_and_layers_passed_over",
                 {LineText(0, 0, 0, 10, 10), PadItemText(kHole93, 7, 7, kTopLayer), PadItemText(kHole93, 8, 8)},
                 "93",
                 false,
                 {},
                 {"2|8|8|236220|BOARD"},
                 {}},
        // The second pad's style cannot be found: it has no hole rather than the first pad's.
        HoleCase{"failed_style_is_reported_and_has_no_hole",
                 {PadItemText(kHole93, 1, 1), PadItemText(kNoSuchStyle, 2, 2)},
                 "93",
                 false,
                 {},
                 {"2|1|1|236220|BOARD"},
                 {"DBX - Invalid Padstyle"}},
        HoleCase{"failed_style_at_minimum_zero",
                 {PadItemText(kHole93, 1, 1), PadItemText(kNoSuchStyle, 2, 2)},
                 "0",
                 false,
                 {},
                 {"2|1|1|236220|BOARD", "0|2|2|0|BOARD"},
                 {"DBX - Invalid Padstyle"}},
        HoleCase{"style_at_no_more_items_is_not_reported",
                 {PadItemText(kHole93, 1, 1), PadItemText(kHole93, 2, 2)},
                 "93",
                 false,
                 {StatusText("TGetPadStyle", 2, 32163)},
                 {"2|1|1|236220|BOARD"},
                 {}},
        HoleCase{"failed_first_item_is_reported",
                 {PadItemText(kHole93, 1, 1)},
                 "93",
                 false,
                 {StatusText("TGetFirstLayerItem", 1, 32102)},
                 {},
                 {"DBX - Server Terminated"}},
        HoleCase{"failed_next_item_is_reported",
                 {PadItemText(kHole93, 1, 1), PadItemText(kHole93, 2, 2)},
                 "93",
                 false,
                 {StatusText("TGetNextLayerItem", 1, 32102)},
                 {"2|1|1|236220|BOARD"},
                 {"DBX - Server Terminated"}}),
    CaseName());

TEST(BoardHolesStatus, NamesEveryPadItsStyle) {
    DesignText design;
    // The line between the pads must add no status text, and the last pad's unknown style must not
    // repeat the name of the pad before it.
    design.items = {PadItemText(kHole93, 1, 1), LineText(0, 0, 0, 1, 1), PadItemText(kSurface, 2, 2),
                    PadItemText(kNoSuchStyle, 3, 3)};
    ConversionHarness h(design.json());
    CollectBoardHoles(h.run);
    // The last entry ends in a blank: the prefix is still written when no style name was found.
    EXPECT_EQ(h.status.history,
              (Rows{"Getting drilled holes...", "Scanning pad P:HOLE93", "Scanning pad P:SMD", "Scanning pad "}));
}

// ---------------------------------------------------------------------------------------------
// The component-pad step

class ComponentPadHoles : public ::testing::TestWithParam<HoleCase> {};

TEST_P(ComponentPadHoles, ListsPadsByTheHoleRule) { ExpectHoles(HolePass::Component, GetParam()); }

// A pad is listed if its hole reaches the minimum, if it is pin 1 with the option on, or if its
// shape is 10. With "93" and the option on, the pin 1 pads with no hole and with a hole of 92 are
// both taken, while the surface pad of pin 2 is not. Unlike in the board pass, a failed style
// look-up gives no message here; only a failure to fetch the first or next pad does.
INSTANTIATE_TEST_SUITE_P(
    Rules, ComponentPadHoles,
    ::testing::Values(
        HoleCase{"hole_of_93_in_92_out",
                 {PadText(kHole93, 10, 10, 2), PadText(kHole92, 20, 20, 3)},
                 "93",
                 false,
                 {},
                 {"2|10|10|236220|J1"},
                 {}},
        HoleCase{"minimum_zero_takes_surface_pads", {PadText(kSurface, 1, 1, 2)}, "0", false, {}, {"0|1|1|0|J1"}, {}},
        HoleCase{"pin1_option_takes_pin1_whatever_its_hole",
                 {PadText(kSurface, 1, 1, 1), PadText(kSurface, 2, 2, 2), PadText(kHole92, 3, 3, 1)},
                 "93",
                 true,
                 {},
                 {"0|1|1|0|J1", "2|3|3|233680|J1"},
                 {}},
        HoleCase{"pin1_without_option_is_a_pad_like_any", {PadText(kSurface, 1, 1, 1)}, "93", false, {}, {}, {}},
        HoleCase{"shape_10_takes_the_pad_whatever_the_options",
                 {PadText(kShape10, 3, 3, 2)},
                 "1000",
                 false,
                 {},
                 {"0|3|3|0|J1"},
                 {}},
        // A look-up that fails leaves none of the previous pad's style or shape behind.
        HoleCase{"failed_style_has_no_hole",
                 {PadText(kHole93, 1, 1, 2), PadText(kNoSuchStyle, 2, 2, 2)},
                 "93",
                 false,
                 {},
                 {"2|1|1|236220|J1"},
                 {}},
        HoleCase{"failed_style_at_minimum_zero",
                 {PadText(kHole93, 1, 1, 2), PadText(kNoSuchStyle, 2, 2, 2)},
                 "0",
                 false,
                 {},
                 {"2|1|1|236220|J1", "0|2|2|0|J1"},
                 {}},
        HoleCase{"failed_shape_is_no_shape_10",
                 {PadText(kShape10, 1, 1, 2), PadText(kShape10, 2, 2, 2)},
                 "93",
                 false,
                 {StatusText("TGetPadShapeByLayer", 2, 32178)},
                 {"0|1|1|0|J1"},
                 {}},
        HoleCase{"failed_first_pad_is_reported",
                 {PadText(kHole93, 1, 1, 2)},
                 "93",
                 false,
                 {StatusText("TGetFirstCompPad", 1, 32215)},
                 {},
                 {"DBX - Component Not Found"}},
        HoleCase{"failed_next_pad_is_reported",
                 {PadText(kHole93, 1, 1, 2), PadText(kHole93, 2, 2, 2)},
                 "93",
                 false,
                 {StatusText("TGetNextCompPad", 1, 32102)},
                 {"2|1|1|236220|J1"},
                 {"DBX - Server Terminated"}}),
    CaseName());

// The board's rows come first, then each component's in walk order, owner kept with its
// blanks; an excluded component still lists its holes.
TEST(HoleOrder, BoardThenComponentsInWalkOrder) {
    DesignText design;
    design.items = {PadItemText(kHole93, 5, 5)};
    // U3's first pad is a surface pad on pin 1 and is absent from the expected rows, so the test
    // relies on harness defaults with a minimum above zero and the pin 1 option off.
    design.components = {
        ComponentText{.refDes = "U 1", .pads = {PadText(kHole93, 1, 1, 1), PadText(kHole93, 2, 2, 2)}},
        ComponentText{.refDes = "X2", .attributes = {AttributeText("NONIDF", "")}, .pads = {PadText(kHole93, 3, 3, 1)}},
        ComponentText{.refDes = "U3", .pads = {PadText(kSurface, 4, 4, 1), PadText(kHole93, 6, 6, 2)}}};
    ConversionHarness h(design.json());
    // Both calls append to the same grid, so this order is what puts the BOARD row first.
    // CollectComponents gathers the pad holes of each component itself.
    CollectBoardHoles(h.run);
    CollectComponents(h.run);
    EXPECT_EQ(DataRows(h.tables.grdHoles), (Rows{"2|5|5|236220|BOARD", "2|1|1|236220|U 1", "2|2|2|236220|U 1",
                                                 "2|3|3|236220|X2", "2|6|6|236220|U3"}));
    EXPECT_TRUE(h.messages.texts.empty());
}

// The owner keeps its blanks and gets one for each control character: the cell holds no TAB or
// line break, and the board writer then writes "_" for each, as in the placement's name.
TEST(HoleOrder, OwnerGetsABlankForEachControlCharacter) {
    DesignText design;
    // The doubled backslashes put escapes into the design's JSON text, which become a real tab,
    // carriage return, line feed and delete character when it is read.
    design.components = {ComponentText{.refDes = "U\\t1 A\\r\\n\\u007f", .pads = {PadText(kHole93, 1, 1, 1)}}};
    ConversionHarness h(design.json());
    CollectComponents(h.run);
    // The three trailing blanks stand for the carriage return, line feed and delete: the pair is
    // not merged into one, and the end is not trimmed.
    EXPECT_EQ(DataRows(h.tables.grdHoles), (Rows{"2|1|1|236220|U 1 A   "}));
    // The ordinary blank between 1 and A turns into "_" as well, which makes five in all.
    EXPECT_EQ(h.tables.grdCompInst.cell(1, grdCompInstColumn::RefDes), "U_1_A___");
}

}  // namespace
}  // namespace corvane
