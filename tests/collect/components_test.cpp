// The component walk through the stand-in editor: heights, exclusion, the definition search
// with its variant letters, placements, selection mode and failures; and the definition index
// against a plain pass over grdCompDef.
#include "collect/components.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "phase_design_text.h"
#include "support/conversion_harness.h"
#include "support/time_limits.h"

namespace corvane {
namespace {

using namespace corvane::testing;
using Rows = std::vector<std::string>;

// The first `count` cells of each data row, joined by "|".
Rows Columns(const WorkTable& table, std::size_t count) {
    Rows rows;
    // Row 0 is the header, so a table without data gives an empty list.
    for (std::size_t row = 1; row < table.rowCount(); ++row) {
        std::string text;
        for (std::size_t column = 0; column < count; ++column) {
            // Tests the column and not whether the text is empty, so that an empty first cell
            // still gets its separator and the cells stay countable.
            if (column > 0) text.push_back('|');
            text.append(table.cell(row, column));
        }
        rows.push_back(text);
    }
    return rows;
}

// Gives the component the height attribute as its one attribute. The height is passed as raw text,
// unit included, because reading that text is part of what the cases exercise.
ComponentText WithHeight(std::string refDes, std::string type, std::string pattern, std::string height) {
    ComponentText c{.refDes = std::move(refDes), .type = std::move(type), .pattern = std::move(pattern)};
    c.attributes = {AttributeText("COMPONENTHEIGHT", height)};
    return c;
}

// ---------------------------------------------------------------------------------------------
// Attributes

struct HeightCase {
    const char* name;
    std::vector<std::string> attributes;
    const char* height;  // the "Hauteur" cell
};

class ComponentHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(ComponentHeight, GivesTheHeightCell) {
    DesignText design;
    design.components = {ComponentText{.attributes = GetParam().attributes}};
    ConversionHarness h(design.json());
    CollectComponents(h.run);
    // Stops the test here if the row is missing, because the next line reads row 1. Two rows are
    // the header and the one definition.
    ASSERT_EQ(h.tables.grdCompDef.rowCount(), 2u);
    EXPECT_EQ(h.tables.grdCompDef.cell(1, grdCompDefColumn::Hauteur), GetParam().height);
}

// A number without "mm" is taken as mils at 2540 units each, so 100 gives 254000; with "mm" it is
// 100000 units each, so 2.5 gives 250000. Results are not rounded to whole units: 0.001 mil stays
// 2.54. Zero, text without a number and a missing attribute all fall back to one mil, but a
// negative height is kept.
INSTANTIATE_TEST_SUITE_P(
    Rules, ComponentHeight,
    ::testing::Values(HeightCase{"none_is_one_mil", {}, "2540"},
                      HeightCase{"zero_is_one_mil", {AttributeText("COMPONENTHEIGHT", "0")}, "2540"},
                      HeightCase{"no_number_is_one_mil", {AttributeText("COMPONENTHEIGHT", "tall")}, "2540"},
                      HeightCase{"plain_number_is_mils", {AttributeText("COMPONENTHEIGHT", "100")}, "254000"},
                      HeightCase{"mil_is_not_mm", {AttributeText("COMPONENTHEIGHT", "100mil")}, "254000"},
                      HeightCase{"mm", {AttributeText("COMPONENTHEIGHT", "2.5mm")}, "250000"},
                      HeightCase{"blank_and_upper_case_mm", {AttributeText("COMPONENTHEIGHT", "2.5 MM")}, "250000"},
                      HeightCase{"mm_before_trailing_blanks", {AttributeText("COMPONENTHEIGHT", "1.6mm  ")}, "160000"},
                      HeightCase{"fraction_of_a_mil", {AttributeText("COMPONENTHEIGHT", "0.001")}, "2.54"},
                      HeightCase{"negative", {AttributeText("COMPONENTHEIGHT", "-1")}, "-2540"},
                      HeightCase{"name_in_any_case_and_blanks", {AttributeText(" ComponentHeight ", "10")}, "25400"},
                      HeightCase{"other_names_ignored", {AttributeText("HEIGHT", "100")}, "2540"},
                      HeightCase{"later_overwrites_earlier",
                                 {AttributeText("COMPONENTHEIGHT", "100"), AttributeText("COMPONENTHEIGHT", "2.5mm")},
                                 "250000"}),
    CaseName());

struct ExclusionCase {
    const char* name;
    // The name alone decides: the test gives the attribute the same value "x" in each case.
    const char* attributeName;
    bool excluded;
};

class Exclusion : public ::testing::TestWithParam<ExclusionCase> {};

// An excluded component gets neither rows nor placement, but its holes are listed all the same.
TEST_P(Exclusion, LeavesOutDefinitionAndPlacementNotHoles) {
    DesignText design;
    design.components = {ComponentText{.refDes = "J1",
                                       .attributes = {AttributeText(GetParam().attributeName, "x")},
                                       .pads = {PadText(kHole93, 1, 1, 1)}}};
    ConversionHarness h(design.json());
    CollectComponents(h.run);
    // Both counts include the header, so 1 means that no row was written and 2 that the component
    // got its row.
    const std::size_t rows = GetParam().excluded ? 1 : 2;
    EXPECT_EQ(h.tables.grdCompDef.rowCount(), rows);
    EXPECT_EQ(h.tables.grdCompInst.rowCount(), rows);
    // The expected row is the same whether or not the component is excluded, so holes must be
    // listed independently of the exclusion. The size is 93 mils: 93 * 2540 = 236220.
    EXPECT_EQ(DataRows(h.tables.grdHoles), Rows{"2|1|1|236220|J1"});
}

// A component is left out when an attribute name, trimmed and without regard to case, begins with
// "NON". "NON" itself is long enough, "NO" is not, and "XNONE" has the letters in the wrong place.
INSTANTIATE_TEST_SUITE_P(
    Rules, Exclusion,
    ::testing::Values(ExclusionCase{"nonplace", "NONPLACE", true}, ExclusionCase{"lower_case", "non_idf", true},
                      ExclusionCase{"trimmed", "  Nonidf", true}, ExclusionCase{"just_non", "NON", true},
                      ExclusionCase{"too_short", "NO", false}, ExclusionCase{"non_inside", "XNONE", false}),
    CaseName());

// ---------------------------------------------------------------------------------------------
// Definitions and placements

struct DefinitionCase {
    const char* name;
    std::vector<ComponentText> components;
    Rows definitions;  // FP|Type|Hauteur
    Rows placements;   // FP|Type|RefDes
};

class Definitions : public ::testing::TestWithParam<DefinitionCase> {};

// Compares definitions and placements side by side, because a placement has to carry the very type
// name, variant letter included, that the search gave or created for its component.
TEST_P(Definitions, FindOrCreateByTypeAndHeight) {
    DesignText design;
    design.components = GetParam().components;
    ConversionHarness h(design.json());
    CollectComponents(h.run);
    EXPECT_EQ(Columns(h.tables.grdCompDef, 3), GetParam().definitions);
    EXPECT_EQ(Columns(h.tables.grdCompInst, 3), GetParam().placements);
}

// The search goes by type and height; the pattern plays no part, so C2 keeps its own C0805 in the
// placement while sharing the C_0603 definition. A known type with a new height gets the letter
// after the highest one in the whole table: C_0603 becomes [B] because R_0805 already took [A].
// For "X[Z" the base is "X" and the letter "Z", whose next character code is "[", hence "X[[]".
// Heights are compared once converted, so "1mm" and "1 MM" meet in one row.
INSTANTIATE_TEST_SUITE_P(
    Rules, Definitions,
    ::testing::Values(
        DefinitionCase{"variant_for_another_height",
                       {WithHeight("R1", "R 0805", "RES 0805", "1mm"), WithHeight("R2", "R 0805", "RES 0805", "0.5mm"),
                        WithHeight("R3", "R 0805", "RES 0805", "1 MM")},
                       {"RES_0805|R_0805|100000", "RES_0805|R_0805[A]|50000"},
                       {"RES_0805|R_0805|R1", "RES_0805|R_0805[A]|R2", "RES_0805|R_0805|R3"}},
        DefinitionCase{
            "variant_found_again",
            {WithHeight("R1", "R", "P", "1mm"), WithHeight("R2", "R", "P", "2mm"), WithHeight("R3", "R", "P", "2mm")},
            {"P|R|100000", "P|R[A]|200000"},
            {"P|R|R1", "P|R[A]|R2", "P|R[A]|R3"}},
        DefinitionCase{"letters_shared_by_all_types",
                       {WithHeight("R1", "R 0805", "P", "1mm"), WithHeight("R2", "R 0805", "P", "0.5mm"),
                        WithHeight("C1", "C 0603", "P", "1mm"), WithHeight("C2", "C 0603", "P", "2mm")},
                       {"P|R_0805|100000", "P|R_0805[A]|50000", "P|C_0603|100000", "P|C_0603[B]|200000"},
                       {"P|R_0805|R1", "P|R_0805[A]|R2", "P|C_0603|C1", "P|C_0603[B]|C2"}},
        DefinitionCase{"same_type_and_height_other_pattern",
                       {ComponentText{.refDes = "C1", .type = "CAP", .pattern = "C 0603"},
                        ComponentText{.refDes = "C2", .type = "CAP", .pattern = "C0805"}},
                       {"C_0603|CAP|2540"},
                       {"C_0603|CAP|C1", "C0805|CAP|C2"}},
        DefinitionCase{"type_case_matters",
                       {ComponentText{.refDes = "A1", .type = "cap"}, ComponentText{.refDes = "A2", .type = "CAP"}},
                       {"DIP14|cap|2540", "DIP14|CAP|2540"},
                       {"DIP14|cap|A1", "DIP14|CAP|A2"}},
        // A row's base name ends at its first "[", and the letter after it counts wherever it stands.
        DefinitionCase{"bracket_in_a_type_name",
                       {ComponentText{.refDes = "X1", .type = "X[Z"}, ComponentText{.refDes = "X2", .type = "X"},
                        WithHeight("X3", "X", "DIP14", "1mm")},
                       {"DIP14|X[Z|2540", "DIP14|X[[]|100000"},
                       {"DIP14|X[Z|X1", "DIP14|X[Z|X2", "DIP14|X[[]|X3"}},
        DefinitionCase{
            "blanks_in_refdes", {ComponentText{.refDes = "U 1 A"}}, {"DIP14|7400|2540"}, {"DIP14|7400|U_1_A"}},
        // Every name's control characters become "_" as its blanks do.
        DefinitionCase{"control_characters_in_names",
                       {ComponentText{.refDes = "U\\t1", .type = "74\\nHC 00", .pattern = "SO\\r8\\u007f"}},
                       {"SO_8_|74_HC_00|2540"},
                       {"SO_8_|74_HC_00|U_1"}}),
    CaseName());

struct PlacementCase {
    const char* name;
    // In tenths of a degree, while the table holds degrees.
    int rotation;
    int flipped;
    const char* rotationAndSide;
};

class Placement : public ::testing::TestWithParam<PlacementCase> {};

// The negative x and the large y have to come through unchanged: the placement holds the
// component's own origin on the board, with no mirroring for the bottom side.
TEST_P(Placement, WritesRotationInDegreesAndSide) {
    DesignText design;
    design.components = {
        ComponentText{.x = -1270000, .y = 2540000, .rotation = GetParam().rotation, .flipped = GetParam().flipped}};
    ConversionHarness h(design.json());
    CollectComponents(h.run);
    EXPECT_EQ(DataRows(h.tables.grdCompInst),
              Rows{std::string("DIP14|7400|U1|-1270000|2540000|") + GetParam().rotationAndSide});
}

// The tenths are divided by 10 and a fraction is written only when there is one: 900 gives "90", 1
// gives "0.1" and -905 gives "-90.5". The sign is kept, not wrapped into 0 to 360.
INSTANTIATE_TEST_SUITE_P(Rules, Placement,
                         ::testing::Values(PlacementCase{"top_unrotated", 0, 0, "0|TOP"},
                                           PlacementCase{"right_angle", 900, 0, "90|TOP"},
                                           PlacementCase{"bottom", 2700, 1, "270|BOTTOM"},
                                           PlacementCase{"half_right_angle", 450, 0, "45|TOP"},
                                           PlacementCase{"tenth_of_a_degree", 1, 0, "0.1|TOP"},
                                           PlacementCase{"negative", -905, 1, "-90.5|BOTTOM"}),
                         CaseName());

TEST(DefinitionRow, CarriesTheExtentsOfTheFirstComponent) {
    DesignText design;
    // Relative to the origin (1000, 2000), the line from (0, 1000) to (3000, 5000) spans (-1000,
    // -1000) to (2000, 3000), which is the box expected below.
    ComponentText first{.refDes = "U1", .x = 1000, .y = 2000, .items = {LineText(kTopSilk, 0, 1000, 3000, 5000)}};
    // Same type and height as the first, so it finds the existing definition, and its much larger
    // line must not change that row's box.
    ComponentText second{.refDes = "U2", .x = 0, .y = 0, .items = {LineText(kTopSilk, 0, 0, 99999, 99999)}};
    design.components = {first, second};
    ConversionHarness h(design.json());
    CollectComponents(h.run);
    EXPECT_EQ(DataRows(h.tables.grdCompDef), Rows{"DIP14|7400|2540|-1000|-1000|2000|3000|False|0"});
    // The header and two placements: sharing a definition does not merge the components.
    EXPECT_EQ(h.tables.grdCompInst.rowCount(), 3u);
}

// ---------------------------------------------------------------------------------------------
// The walk

TEST(ComponentWalk, SetsItsStatusLines) {
    DesignText design;
    design.components = {ComponentText{.refDes = "U 1"}, ComponentText{.refDes = "R2"}};
    ConversionHarness h(design.json());
    CollectComponents(h.run);
    // The status line shows the reference designator as the design has it, with its blank, whereas
    // the tables hold it with "_" in place of the blank.
    EXPECT_EQ(h.status.history, (Rows{"Getting more drilled holes and components...", "Scanning component U 1",
                                      "Scanning component R2"}));
}

struct SelectionCase {
    const char* name;
    // What the user has selected, in order; an entry names either a free item by its index or a
    // component by its designator.
    std::vector<std::string> selection;
    Rows placements;   // FP|Type|RefDes
    Rows definitions;  // Type|LLX|LLY|URX|URY
    Rows holes;
};

class SelectionMode : public ::testing::TestWithParam<SelectionCase> {};

// Three components with a silk line and a hole each; the free items are a line and a pad.
TEST_P(SelectionMode, TakesOnlySelectedComponents) {
    DesignText design;
    // These are items 0 and 1 of the selection entries. The free pad has a hole too, yet it
    // appears in none of the expected hole lists, as this walk takes holes from components.
    design.items = {LineText(kTopSilk, 0, 0, 10, 10), PadItemText(kHole93, 7, 7)};
    for (int i = 1; i <= 3; ++i) {
        // The components stand 100000 apart and each line reaches i units from its own origin, so
        // the box tells which component it came from: U2 must give -2|-2|2|2.
        const long long x = 100000 * i;
        design.components.push_back(ComponentText{.refDes = "U" + std::to_string(i),
                                                  .type = "T" + std::to_string(i),
                                                  .x = x,
                                                  .pads = {PadText(kHole93, x, 0, 1)},
                                                  .items = {LineText(kTopSilk, x - i, -i, x + i, i)}});
    }
    design.selection = GetParam().selection;
    ConversionHarness h(design.json());
    CollectComponents(h.run);
    EXPECT_EQ(Columns(h.tables.grdCompInst, 3), GetParam().placements);
    // Each box comes from its own component, whose walks ran inside the walk of the selection.
    Rows definitions;
    // Columns cannot be used here because the height between the type and the box is left out;
    // columns 3 to 6 are LLX, LLY, URX and URY.
    for (std::size_t row = 1; row < h.tables.grdCompDef.rowCount(); ++row) {
        std::string text(h.tables.grdCompDef.cell(row, grdCompDefColumn::Type));
        for (std::size_t column = 3; column <= 6; ++column)
            text += "|" + std::string(h.tables.grdCompDef.cell(row, column));
        definitions.push_back(text);
    }
    EXPECT_EQ(definitions, GetParam().definitions);
    EXPECT_EQ(DataRows(h.tables.grdHoles), GetParam().holes);
    EXPECT_TRUE(h.messages.texts.empty());
}

// An empty selection takes all components, but a selection holding only free items takes none.
// Selected components are taken in the order of the selection, so U3 comes before U1 in all three
// tables, and the free items between them must not end the walk.
INSTANTIATE_TEST_SUITE_P(
    Modes, SelectionMode,
    ::testing::Values(SelectionCase{"nothing_selected_takes_all",
                                    {},
                                    {"DIP14|T1|U1", "DIP14|T2|U2", "DIP14|T3|U3"},
                                    {"T1|-1|-1|1|1", "T2|-2|-2|2|2", "T3|-3|-3|3|3"},
                                    {"2|100000|0|236220|U1", "2|200000|0|236220|U2", "2|300000|0|236220|U3"}},
                      SelectionCase{
                          "items_around_components_passed_over",
                          {R"({"item": 0})", R"({"component": "U3"})", R"({"item": 1})", R"({"component": "U1"})"},
                          {"DIP14|T3|U3", "DIP14|T1|U1"},
                          {"T3|-3|-3|3|3", "T1|-1|-1|1|1"},
                          {"2|300000|0|236220|U3", "2|100000|0|236220|U1"}},
                      SelectionCase{"no_component_selected", {R"({"item": 0})", R"({"item": 1})"}, {}, {}, {}}),
    CaseName());

struct FailureCase {
    const char* name;
    // Each entry makes one call fail: the function, which of its calls, counted from 1, and the
    // status it returns.
    std::vector<std::string> statuses;
    Rows definitions;  // FP|Type|Hauteur
    Rows messages;
};

class WalkFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(WalkFailures, ReportTheWalksFailures) {
    DesignText design;
    design.components = {WithHeight("U1", "A", "P", "100"), WithHeight("U2", "B", "P", "100")};
    design.statuses = GetParam().statuses;
    ConversionHarness h(design.json());
    CollectComponents(h.run);
    EXPECT_EQ(Columns(h.tables.grdCompDef, 3), GetParam().definitions);
    // The two components differ in type, so each one walked adds one row to both tables and the
    // counts must agree even when the walk stops early.
    EXPECT_EQ(h.tables.grdCompInst.rowCount(), h.tables.grdCompDef.rowCount());
    EXPECT_EQ(h.messages.texts, GetParam().messages);
}

// A failed selection check falls back to walking all components, without a message. A failed first
// or next component ends the walk with a message, and the rows already written stay. A failed
// attribute read is reported but does not stop the walk: U2 is still written, with the default
// 2540 in place of 254000. Status 32163 is the normal end of the attributes, so it gives the
// default height and no message.
INSTANTIATE_TEST_SUITE_P(Statuses, WalkFailures,
                         ::testing::Values(FailureCase{"failed_selection_check_walks_all",
                                                       {StatusText("TGetFirstSelectedItem", 1, 32102)},
                                                       {"P|A|254000", "P|B|254000"},
                                                       {}},
                                           FailureCase{"failed_first_component",
                                                       {StatusText("TGetFirstComponent", 1, 32102)},
                                                       {},
                                                       {"DBX - Server Terminated"}},
                                           FailureCase{"failed_next_component",
                                                       {StatusText("TGetNextComponent", 1, 32102)},
                                                       {"P|A|254000"},
                                                       {"DBX - Server Terminated"}},
                                           FailureCase{"failed_first_attribute_gives_default_height",
                                                       {StatusText("TGetFirstCompAttribute", 2, 32215)},
                                                       {"P|A|254000", "P|B|2540"},
                                                       {"DBX - Component Not Found"}},
                                           FailureCase{"no_more_attributes_is_not_reported",
                                                       {StatusText("TGetFirstCompAttribute", 1, 32163)},
                                                       {"P|A|2540", "P|B|254000"},
                                                       {}}),
                         CaseName());

// ---------------------------------------------------------------------------------------------
// The definition index against the search as a pass over the table

CompDefIndex::Match ScanDefinitions(const WorkTable& grdCompDef, std::string_view typeName,
                                    std::string_view heightText) {
    // The reference for the index: it goes through the rows in order and takes the first with the
    // wanted base name and height. Failing that, it returns the plain type name if no row has that
    // base, or the name with the next letter if one does.
    bool found = false;
    bool sameBase = false;
    // Left unset until a row has a letter, so that the first variant gets "A". The unsigned type
    // makes codes from 128 up rank above the ASCII letters instead of below them.
    std::optional<unsigned char> highest;
    std::string result(typeName);
    for (std::size_t row = 1; row < grdCompDef.rowCount() && !found; ++row) {
        const std::string_view cell = grdCompDef.cell(row, grdCompDefColumn::Type);
        // When there is no "[", find gives npos and substr(0, npos) takes the whole cell as the
        // base.
        const std::size_t p = cell.find('[');
        const std::string_view base = cell.substr(0, p);
        // Done before the base names are compared, so rows of other types raise the letter too.
        // The length check covers a cell such as "R[", which has a bracket but nothing after it.
        if (p != std::string_view::npos && p + 1 < cell.size()) {
            const auto letter = static_cast<unsigned char>(cell[p + 1]);
            if (!highest || letter > *highest) highest = letter;
        }
        if (base != typeName) continue;
        sameBase = true;
        if (grdCompDef.cell(row, grdCompDefColumn::Hauteur) == heightText) {
            result.assign(cell);
            found = true;
        }
    }
    // A type whose base is in no row keeps its name as it is. That includes a type which itself
    // has a "[": a base ends before the bracket and so can't equal it.
    if (!found && sameBase) {
        result += '[';
        // For example, if "Z" is the highest letter the result ends in "[[]", since "[" follows
        // "Z". This holds for codes below 255, which is all the random test reaches.
        result += highest ? static_cast<char>(*highest + 1) : 'A';
        result += ']';
    }
    return {found, result};
}

TEST(CompDefIndex, FindsWhatThePassOverTheTableFinds) {
    // Several entries share the base "R" and differ after the bracket, "[" and "[Q]" have an empty
    // base, and "RR" and "R_1" would match "R" if only the beginning were compared.
    const std::vector<std::string> types = {"R", "C", "R[", "R[A", "R[B]", "C[Z]", "R[a]", "[", "[Q]", "RR", "R_1"};
    const std::vector<std::string> heights = {"2540", "254000", "100000", "2.54"};
    // A fixed seed, so that a failing step comes up again on the next run.
    std::mt19937 random(20240611);
    WorkTable grdCompDef({"FP", "Type", "Hauteur", "LLX", "LLY", "URX", "URY", "If Circle", "NbCircle"});
    // Rows present before the index is built, as a table that already holds rows.
    for (int i = 0; i < 5; ++i) {
        grdCompDef.appendRow("P\t" + types[random() % types.size()] + "\t" + heights[random() % heights.size()]);
    }
    // Has to pick up the five rows already in the table; starting empty would make the very first
    // searches differ from the pass.
    CompDefIndex index(grdCompDef);
    int created = 0;
    for (int step = 0; step < 3000; ++step) {
        const std::string& type = types[random() % types.size()];
        const std::string& height = heights[random() % heights.size()];
        // Taken afresh from the table at each step, so the comparison covers the index after each
        // added row and not just at the end.
        const CompDefIndex::Match expected = ScanDefinitions(grdCompDef, type, height);
        const CompDefIndex::Match match = index.find(type, height);
        // Stops at the first difference, as later steps add rows under the name found here and
        // would only repeat the failure.
        ASSERT_EQ(match.found, expected.found) << "step " << step << ": " << type << " " << height;
        ASSERT_EQ(match.typeName, expected.typeName) << "step " << step << ": " << type << " " << height;
        // The highest letter among the types is "a", code 97, and each new row raises the highest
        // by at most one, so 150 rows reach 247 at most. That stays below 255, where the letters
        // end and variants are numbered, which the plain pass does not do.
        if (!match.found && created < 150) {
            grdCompDef.appendRow("P\t" + match.typeName + "\t" + height);
            // Comes after appendRow because the index takes in the table's last row; between the
            // two calls the table and the index differ.
            index.addLastRow(grdCompDef, match);
            ++created;
        }
    }
    // Shows that the steps really went through 150 creations and did not pass by finding existing
    // rows throughout.
    EXPECT_EQ(created, 150);
}

// Letters run up to the last 8-bit code; that last name is given while no row has it, and
// then the variants are numbered: never a name that an earlier row has.
TEST(CompDefIndex, AfterTheLastLetterVariantsAreNumbered) {
    WorkTable grdCompDef({"FP", "Type", "Hauteur"});
    CompDefIndex index(grdCompDef);
    // Does what the component walk has to do for a new definition: search, append the row under
    // the name given, then tell the index. It expects the pair to be new, so it can't be used to
    // look up an existing one.
    auto add = [&](const std::string& type, const std::string& height) {
        const CompDefIndex::Match match = index.find(type, height);
        EXPECT_FALSE(match.found) << type << " " << height;
        grdCompDef.appendRow("P\t" + match.typeName + "\t" + height);
        index.addLastRow(grdCompDef, match);
        return match.typeName;
    };
    EXPECT_EQ(add("X", "2540"), "X");
    EXPECT_EQ(add("X[\xFE]", "1"), "X[\xFE]");  // a type that holds the letter itself
    // The row above put the letter 0xFE into the table, so the next one is 0xFF, the last that
    // fits in 8 bits.
    EXPECT_EQ(add("X", "7620"), "X[\xFF]");
    EXPECT_EQ(add("Y", "2540"), "Y");
    EXPECT_EQ(add("Y", "7620"), "Y[\xFF]");   // the last letter, while no row has that name
    EXPECT_EQ(add("X[256]", "1"), "X[256]");  // an earlier row that has the next number's name
    // Number 256 would come first, but the row above already has the name "X[256]", so it is
    // passed over.
    EXPECT_EQ(add("X", "10160"), "X[257]");
    // Y has no numbered row yet but still gets 258: the numbers run on across types, just as the
    // letters do.
    EXPECT_EQ(add("Y", "10160"), "Y[258]");
    EXPECT_EQ(add("X", "12700"), "X[259]");
    // Variants must be found again from the plain type and the height alone, whether they carry a
    // letter or a number.
    for (const auto& [type, height, name] :
         {std::tuple{"X", "7620", "X[\xFF]"}, std::tuple{"X", "10160", "X[257]"}, std::tuple{"Y", "10160", "Y[258]"}}) {
        const CompDefIndex::Match match = index.find(type, height);
        EXPECT_TRUE(match.found) << type << " " << height;
        EXPECT_EQ(match.typeName, name);
    }

    // A type of the whole 100-byte field: the numbered name is cut to the field at a whole
    // character, and a later part of that type and height still finds its row.
    const std::string longType = std::string(94, 'L') + "\xC3\xA9\xC3\xA9\xC3\xA9";
    // 94 letters and three two-byte characters make exactly 100 bytes, so the plain name fits
    // uncut.
    EXPECT_EQ(add(longType, "2540"), longType);
    EXPECT_EQ(add(longType, "5080"), longType + "[\xFF]");
    // The suffix "[260]" takes 5 bytes and leaves 95 for the type. Byte 95 is the first half of a
    // two-byte character, so the cut goes back to 94 and the name is 99 bytes long.
    EXPECT_EQ(add(longType, "7620"), std::string(94, 'L') + "[260]");
    // The search is made with the full type although the row holds the shortened one, so the index
    // can't rely on the base name read from the cell.
    const CompDefIndex::Match again = index.find(longType, "7620");
    EXPECT_TRUE(again.found);
    EXPECT_EQ(again.typeName, std::string(94, 'L') + "[260]");
}

// A type placed with 300 heights: every definition has a name of its own, so that no two
// library blocks of one name give different heights.
TEST(CollectComponents, ATypeWithMoreHeightsThanLettersGetsOneNameAHeight) {
    // One type and one pattern with heights of 1 to 300 mils, so each component brings a height
    // not seen before and needs a definition of its own.
    DesignText design;
    for (int i = 1; i <= 300; ++i) {
        design.components.push_back(WithHeight("R" + std::to_string(i), "T", "P", std::to_string(i)));
    }
    ConversionHarness h(design.json());
    CollectComponents(h.run);
    const WorkTable& grdCompDef = h.tables.grdCompDef;
    // The header and 300 definitions; the loops below rely on this count.
    ASSERT_EQ(grdCompDef.rowCount(), 301u);
    std::set<std::string> names;
    for (std::size_t row = 1; row < grdCompDef.rowCount(); ++row) {
        const std::string name(grdCompDef.cell(row, grdCompDefColumn::Type));
        // insert gives false in second when the name is already in the set, so a repeat is
        // reported with its row.
        EXPECT_TRUE(names.insert(name).second) << "row " << row << " repeats " << name;
        // Row 1 is plain "T" and row 2 is "T[A]" with code 65, so row n has the code n + 63 and
        // row 192 reaches 255. Row 193 is then the first numbered one, 256, and row 300 gets 363.
        if (row > 192) {
            EXPECT_EQ(name, "T[" + std::to_string(256 + row - 193) + "]");
        }
    }
    EXPECT_EQ(grdCompDef.cell(192, grdCompDefColumn::Type), "T[\xFF]");
    // Each placement names the definition of its own height.
    for (std::size_t row = 1; row < h.tables.grdCompInst.rowCount(); ++row) {
        // Row n of both tables belongs to the same component here, because each component created
        // a definition, so the rows can be compared one to one.
        EXPECT_EQ(h.tables.grdCompInst.cell(row, grdCompInstColumn::Type),
                  grdCompDef.cell(row, grdCompDefColumn::Type));
    }
}

// Timing says something only about an optimised build without sanitizers.
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kTimedBuild = true;
#else
constexpr bool kTimedBuild = false;
#endif

// 100,000 components of 20,000 type-and-height pairs: each component costs a few look-ups, not
// a pass over the definitions.
TEST(ComponentWalkScale, HundredThousandComponentsWellUnderASecond) {
    // A run-time test and not an #if around the whole test, so the body is still compiled in each
    // build and the report shows it as skipped.
    if (!kTimedBuild) GTEST_SKIP() << "not an optimised build without sanitizers";
    constexpr int kComponents = 100000;
    constexpr int kTypes = 19950;
    // Adds 50 variants to the 19950 types, which makes the 20000 pairs. The letters run from "A",
    // code 65, to code 114, so this load stays clear of the numbered names.
    constexpr int kTypesWithTwoHeights = 50;
    DesignText design;
    design.components.reserve(kComponents);
    for (int i = 0; i < kComponents; ++i) {
        const int type = i % kTypes;
        ComponentText c{.refDes = "U" + std::to_string(i), .type = "T" + std::to_string(type), .pattern = "P"};
        // One pad for each component, so that its extents are worked out from a real point and the
        // pad walk is part of the time measured.
        c.pads = {PadText(kSurface, i, 0, 1)};
        // i / kTypes is the round through the types. Even rounds use the default height and odd
        // ones 100 mils, so the first 50 types meet their second height in round 1, at i = 19950,
        // and find both definitions again in the rounds after that.
        if (type < kTypesWithTwoHeights && (i / kTypes) % 2 == 1) {
            c.attributes = {AttributeText("COMPONENTHEIGHT", "100")};
        }
        design.components.push_back(std::move(c));
    }
    ConversionHarness h(design.json());
    // Read after the design text has been built and the harness set up, so that neither counts
    // towards the limit. It is processor time, which waiting for other programs does not add to.
    const double start = testing::ProcessorSeconds();
    CollectComponents(h.run);
    const double seconds = testing::ProcessorSeconds() - start;
    EXPECT_EQ(h.tables.grdCompInst.rowCount(), kComponents + 1u);
    // Checked along with the time: a walk that merged or repeated definitions could be fast and
    // still give another count. The 1 is the header row.
    EXPECT_EQ(h.tables.grdCompDef.rowCount(), kTypes + kTypesWithTwoHeights + 1u);
    EXPECT_LT(seconds, testing::TimeLimit(1.0));
    // Puts the measured time into the GoogleTest report, so it can be followed even while the test
    // passes.
    RecordProperty("seconds", std::to_string(seconds));
}

}  // namespace
}  // namespace corvane
