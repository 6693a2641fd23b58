// Where a KiCad footprint's height comes from: the height fields, the shown 3D models (measured
// here by a stand-in measurer that answers from a table of model files), the variables that
// model paths name, the heights table and the default; the summary, the report and the board's
// names in plain ASCII.
#include "standin/kicad/footprint_heights.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "standin/design_loader.h"
#include "standin/kicad/kicad_board_reader.h"
#include "support/file_text.h"
#include "support/temp_folder.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// The search resumes behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. An empty `from` matches everywhere and could loop without end, so it leaves the
// text unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); !from.empty() && at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// --- A board's footprints ---------------------------------------------------------------------

// Answers for the model files, by the file's name: the model's own height there, placed with the
// request's offset and scale along Z (a stand-in for the model reader).
struct FakeModels {
    // Keyed by the last part of the path, so "/lib/box2.wrl" and "/boards/shapes/box2.wrl" give
    // the same answer; whether the folder was resolved correctly shows only in the record's
    // detail.
    std::map<std::string, ModelAnswer> byFile;
    // One entry per call, holding that call's requests: calls.size() tells how often the measurer
    // ran and calls[0].size() how many models it was asked for.
    std::vector<std::vector<ModelRequest>> calls;

    // The returned function holds a pointer to this object and writes to `calls`, so the
    // FakeModels must stay alive and in place for as long as the options that carry it are used.
    // The second argument, a callback, is ignored.
    ModelMeasurer measurer() {
        return [this](const std::vector<ModelRequest>& requests, const std::function<void(const std::string&)>&) {
            calls.push_back(requests);
            std::vector<ModelAnswer> answers;
            for (const ModelRequest& request : requests) {
                const std::string file = fs::path(request.path).filename().string();
                const auto it = byFile.find(file);
                ModelAnswer answer;
                if (it == byFile.end()) {
                    // The outcome keeps its default value here, and the cases with missing.wrl
                    // expect that default to be reported as "model not found".
                    answer.detail = request.path + ": no such file";
                } else {
                    answer = it->second;
                    if (answer.outcome == ModelOutcome::height) {
                        // Scale is applied before the offset: box2.wrl with Z scale 2 and offset
                        // 0.5 gives 2 * 2 + 0.5 = 4.5 mm. Rotation and the X and Y parts are left
                        // out, so these tests say nothing about how they affect a height.
                        answer.heightMm = answer.heightMm * request.placement.scale[2] + request.placement.offsetMm[2];
                        answer.fileUsed = request.path;
                    }
                }
                // Each request gets an answer, a missing file included, so that an answer stands
                // at the same index as its request.
                answers.push_back(answer);
            }
            return answers;
        };
    }
};

const std::map<std::string, ModelAnswer> kModelFiles = {
    {"box2.wrl", {ModelOutcome::height, 2.0, "", ""}},
    {"box5.step", {ModelOutcome::height, 5.0, "", ""}},
    {"broken.wrl", {ModelOutcome::unreadable, 0, "", "broken.wrl: line 3: expected a number"}},
    {"flat.wrl", {ModelOutcome::insideBoard, 0, "", ""}},
};

// The body and value are pasted in as they are, so they must already be valid board text, with any
// quotes balanced. The last ')' closes the board itself; tests that add a second footprint find it
// with rfind and insert in front of it.
std::string BoardWith(const std::string& footprintBody, const std::string& value = "V") {
    return "(kicad_pcb (version 20221018) (generator pcbnew)\n"
           "  (general (thickness 1.6))\n"
           "  (layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal) (44 \"Edge.Cuts\" user))\n"
           "  (footprint \"Lib:FP_1\" (layer \"F.Cu\") (at 10 10)\n"
           "    (property \"Reference\" \"U1\") (property \"Value\" \"" +
           value + "\")\n    " + footprintBody +
           "\n    (pad \"1\" smd rect (at 0 0) (size 1 1) (layers \"F.Cu\")))\n)\n";
}

// The attributes of the first component, "name=value".
std::vector<std::string> Attributes(const Design& design) {
    // All components share the one list design.attributes, and a component holds only a start and
    // a count into it. The loop reads that slice, in the order in which the fields were stored.
    std::vector<std::string> out;
    const DesignComponent& c = design.components.at(0);
    for (std::uint32_t i = 0; i < c.attributes.count; ++i) {
        const DesignAttribute& a = design.attributes[c.attributes.begin + i];
        out.push_back(std::string(AttributeName(design, a)) + "=" + a.value);
    }
    return out;
}

// Each case is a footprint with an optional table and the outcome expected from them. In `detail`,
// DIR stands for the scratch folder, whose real path is put in only when the test runs.
struct SourceCase {
    const char* name;
    std::string footprint;  // what the footprint holds besides reference, value and a pad
    const char* table;      // the heights table, or nullptr
    HeightSource source;
    const char* componentHeight;  // the COMPONENTHEIGHT the conversion reads, "" for none
    const char* detail;
};

const std::string kModel2 = "(model \"${LIB}/box2.wrl\" (offset (xyz 0 0 0)) (scale (xyz 1 1 1)) (rotate (xyz 0 0 0)))";
const std::string kModel5 =
    "(model \"${LIB}/box5.step\" (offset (xyz 0 0 0)) (scale (xyz 1 1 1)) (rotate (xyz 0 0 0)))";

#ifndef _WIN32
// Left out on Windows; the expected details spell out paths such as /lib/box2.wrl, with a leading
// slash and forward slashes.
class HeightSourceTest : public ::testing::TestWithParam<SourceCase> {};

TEST_P(HeightSourceTest, GivesTheFirstHeightFound) {
    testing::ScratchFolder folder("corvane-heights");
    FakeModels models{kModelFiles, {}};
    KicadHeightOptions options;
    options.measureModels = models.measurer();
    options.modelPaths = {{"LIB", "/lib"}};
    // An environment that defines nothing keeps variables set on the machine, such as a real LIB
    // or NOPE, from changing the results.
    options.environment = [](const std::string&) { return std::nullopt; };
    // Without a table the path stays empty, which differs from naming a table in which no line
    // matches; table_value_not_matching covers the latter.
    if (GetParam().table) {
        options.heightsTablePath = folder.file("heights.csv");
        testing::WriteFile(options.heightsTablePath, GetParam().table);
    }
    const Design design = ParseKicadBoard(BoardWith(GetParam().footprint), "/boards/b.kicad_pcb", options);
    ASSERT_EQ(design.componentHeights.size(), 1u);
    const ComponentHeightRecord& record = design.componentHeights[0];
    EXPECT_EQ(record.source, GetParam().source);
    EXPECT_EQ(record.footprint, "Lib:FP_1");
    EXPECT_EQ(Replace(record.detail, folder.path().string(), "DIR"), GetParam().detail);
    std::string componentHeight;
    for (const std::string& attribute : Attributes(design)) {
        // 16 is the length of "COMPONENTHEIGHT=", so what remains is the bare value. The string
        // stays empty when the attribute is absent, which is how the cases with source `none`
        // expect it.
        if (attribute.starts_with("COMPONENTHEIGHT=")) componentHeight = attribute.substr(16);
    }
    EXPECT_EQ(componentHeight, GetParam().componentHeight);
    // The models of the whole board in one call, and none for a footprint with a height field.
    EXPECT_LE(models.calls.size(), 1u);
}

// The cases fix the order of sources: a usable field, then the highest shown model, then the
// table, then none. COMPONENTHEIGHT is passed on as written ("98"), while Height is turned into
// millimetres: 70 mil * 0.0254 = 1.778mm. An empty field or "tall" falls through to the model. The
// old `at` offset is in inches, so 0.1 adds 2.54 to the 2 mm box and gives 4.54mm. When the table
// or nothing answers, the detail still says why no model did, and an unreadable model is named
// ahead of a missing one.
INSTANTIATE_TEST_SUITE_P(
    Sources, HeightSourceTest,
    ::testing::Values(
        SourceCase{"componentheight_first",
                   "(property \"COMPONENTHEIGHT\" \"98\") (property \"Height\" \"3\") " + kModel5, nullptr,
                   HeightSource::field, "98", "COMPONENTHEIGHT=98"},
        SourceCase{"height_field", "(property \"Height\" \"1.8 mm\") " + kModel5, nullptr, HeightSource::field, "1.8mm",
                   "Height=1.8 mm"},
        SourceCase{"height_field_any_case_in_mils", "(property \"HEIGHT\" \"70mil\")", nullptr, HeightSource::field,
                   "1.778mm", "HEIGHT=70mil"},
        SourceCase{"empty_height_field_then_model", "(property \"height\" \"\") " + kModel2, nullptr,
                   HeightSource::model, "2mm", "/lib/box2.wrl"},
        SourceCase{"unparsable_height_field_then_model", "(property \"Height\" \"tall\") " + kModel2, nullptr,
                   HeightSource::model, "2mm", "/lib/box2.wrl"},
        SourceCase{"highest_of_several_models", kModel2 + " " + kModel5, nullptr, HeightSource::model, "5mm",
                   "/lib/box5.step"},
        SourceCase{"hidden_model_passed_over", kModel2 + " (model \"${LIB}/box5.step\" hide (offset (xyz 0 0 0)))",
                   nullptr, HeightSource::model, "2mm", "/lib/box2.wrl"},
        SourceCase{"hide_yes_passed_over", kModel2 + " (model \"${LIB}/box5.step\" (hide yes) (offset (xyz 0 0 0)))",
                   nullptr, HeightSource::model, "2mm", "/lib/box2.wrl"},
        SourceCase{"hide_no_shown", kModel2 + " (model \"${LIB}/box5.step\" (hide no))", nullptr, HeightSource::model,
                   "5mm", "/lib/box5.step"},
        SourceCase{"opacity_zero_passed_over", kModel2 + " (model \"${LIB}/box5.step\" (opacity 0.0))", nullptr,
                   HeightSource::model, "2mm", "/lib/box2.wrl"},
        SourceCase{"half_opacity_shown", kModel2 + " (model \"${LIB}/box5.step\" (opacity 0.5))", nullptr,
                   HeightSource::model, "5mm", "/lib/box5.step"},
        SourceCase{"offset_in_millimetres",
                   "(model \"${LIB}/box2.wrl\" (offset (xyz 1 2 0.5)) (scale (xyz 1 1 2)) (rotate (xyz 0 0 90)))",
                   nullptr, HeightSource::model, "4.5mm", "/lib/box2.wrl"},
        SourceCase{"kicad5_at_in_inches", "(model ${LIB}/box2.wrl (at (xyz 0 0 0.1)) (scale (xyz 1 1 1)))", nullptr,
                   HeightSource::model, "4.54mm", "/lib/box2.wrl"},
        SourceCase{"relative_path", "(model \"shapes/box2.wrl\")", nullptr, HeightSource::model, "2mm",
                   "/boards/shapes/box2.wrl"},
        SourceCase{"no_model_then_table", "", "FP_*, V, 0.8mm\n", HeightSource::table, "0.8mm",
                   "DIR/heights.csv line 1 (no model named)"},
        SourceCase{"table_value_not_matching", "", "FP_*, W, 0.8mm\n", HeightSource::none, "", "no model named"},
        SourceCase{"no_model", "", nullptr, HeightSource::none, "", "no model named"},
        SourceCase{"only_hidden_models", "(model \"${LIB}/box2.wrl\" hide)", nullptr, HeightSource::none, "",
                   "no model shown"},
        SourceCase{"model_not_found", "(model \"${LIB}/missing.wrl\")", nullptr, HeightSource::none, "",
                   "model not found: /lib/missing.wrl: no such file"},
        SourceCase{"unknown_variable", "(model \"${NOPE}/box2.wrl\")", nullptr, HeightSource::none, "",
                   "model not found: ${NOPE}/box2.wrl (nothing defines NOPE)"},
        SourceCase{"unreadable_before_not_found", "(model \"${LIB}/missing.wrl\") (model \"${LIB}/broken.wrl\")",
                   "*, 3mm\n", HeightSource::table, "3mm",
                   "DIR/heights.csv line 1 (model unreadable: broken.wrl: line 3: expected a number)"},
        SourceCase{"model_within_the_board", "(model \"${LIB}/flat.wrl\")", nullptr, HeightSource::none, "",
                   "model within the board: /lib/flat.wrl"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

#endif  // _WIN32

// Boards whose footprints all have COMPONENTHEIGHT fields come out as before: no model is
// measured, no field is added, the fields keep their order.
TEST(BoardHeights, LeaveComponentHeightFieldsAsTheyAre) {
    FakeModels models{kModelFiles, {}};
    KicadHeightOptions options;
    options.measureModels = models.measurer();
    const std::string text = BoardWith("(property \"COMPONENTHEIGHT\" \"2.5mm\") " + kModel5);
    // Parsing the same text without options gives the reference for the comparison. The footprint
    // also names a 5 mm model, so the empty call list shows that the field alone was enough to
    // skip measuring.
    const Design plain = ParseKicadBoard(text, "b.kicad_pcb");
    const Design withModels = ParseKicadBoard(text, "b.kicad_pcb", options);
    EXPECT_TRUE(models.calls.empty());
    EXPECT_EQ(Attributes(withModels), Attributes(plain));
    EXPECT_EQ(Attributes(withModels), (std::vector<std::string>{"Reference=U1", "Value=V", "COMPONENTHEIGHT=2.5mm"}));
    // Comparing the size of the shared list also catches an entry that was added without belonging
    // to the first component's slice.
    EXPECT_EQ(withModels.attributes.size(), plain.attributes.size());
}

// Two footprints: the model's height is appended to the second one's fields, and the first one's
// fields and the board's thickness attribute stay where they are.
TEST(BoardHeights, AppendTheHeightToTheFootprintsFields) {
    FakeModels models{kModelFiles, {}};
    KicadHeightOptions options;
    options.measureModels = models.measurer();
    options.modelPaths = {{"LIB", "/lib"}};
    std::string text = BoardWith("(property \"COMPONENTHEIGHT\" \"2.5mm\")");
    // Inserted before the board's closing bracket, so the new footprint becomes its second child.
    // It lies on the bottom layer and is marked dnp, which yields the NONPLACE field that the
    // height must follow.
    text.insert(text.rfind(')'),
                "  (footprint \"Lib:B\" (layer \"B.Cu\") (at 20 10)\n    (property \"Reference\" \"U2\") "
                "(property \"Value\" \"W\") (attr smd dnp)\n    " +
                    kModel2 + ")\n");
    const Design design = ParseKicadBoard(text, "b.kicad_pcb", options);
    ASSERT_EQ(design.components.size(), 2u);
    EXPECT_EQ(Attributes(design), (std::vector<std::string>{"Reference=U1", "Value=V", "COMPONENTHEIGHT=2.5mm"}));
    const DesignComponent& second = design.components[1];
    std::vector<std::string> attributes;
    for (std::uint32_t i = 0; i < second.attributes.count; ++i) {
        const DesignAttribute& a = design.attributes[second.attributes.begin + i];
        attributes.push_back(std::string(AttributeName(design, a)) + "=" + a.value);
    }
    // The height comes last, after NONPLACE, and is a positive 2mm although the footprint is on
    // the bottom side.
    EXPECT_EQ(attributes,
              (std::vector<std::string>{"Reference=U2", "Value=W", "NONPLACE=do not populate", "COMPONENTHEIGHT=2mm"}));
    // The thickness item refers to its attribute by index into the shared list. If adding the
    // height shifted the entries without correcting that index, this would read another attribute.
    // std::get throws if the last item is of another kind.
    const DesignItem& thickness = design.items.back();
    const DesignAttribute& value = design.attributes[std::get<AttributeRef>(thickness.data).attribute];
    EXPECT_EQ(std::string(AttributeName(design, value)) + "=" + value.value, "BOARD THICKNESS=1.6mm");
    ASSERT_EQ(models.calls.size(), 1u);
    // Only U2 is asked about, since U1 has its own COMPONENTHEIGHT.
    EXPECT_EQ(models.calls[0].size(), 1u);
}

#ifndef _WIN32
TEST(BoardHeights, SumUpAndReportWhereEachHeightCameFrom) {
    testing::ScratchFolder folder("corvane-heights");
    FakeModels models{kModelFiles, {}};
    KicadHeightOptions options;
    options.measureModels = models.measurer();
    options.modelPaths = {{"LIB", "/lib"}};
    options.heightsTablePath = folder.file("heights.csv");
    // This pattern includes the library name, whereas the "FP_*" of the source cases matches the
    // footprint name without it.
    testing::WriteFile(options.heightsTablePath, "Lib:T*, 1.5mm\n");
    std::string footprints;
    const auto add = [&](const std::string& name, const std::string& ref, const std::string& body) {
        footprints += "  (footprint \"Lib:" + name + "\" (layer \"F.Cu\") (at 10 10)\n    (property \"Reference\" \"" +
                      ref + "\") (property \"Value\" \"V\") " + body + ")\n";
    };
    // One footprint for each way a height can be found or missed. The comma in "R,6" is there for
    // the report, which has to quote that field.
    add("F", "R1", "(property \"Height\" \"1.1\")");
    add("M", "R2", kModel2);
    add("M", "R3", kModel2);  // the same model: asked once more, read once by the reader
    add("T", "R4", "");
    add("N", "R5", "");
    add("X", "R,6", "(model \"${LIB}/missing.wrl\")");
    add("Y", "R7", "(model \"${LIB}/broken.wrl\")");
    const std::string text =
        "(kicad_pcb (version 20221018)\n  (layers (0 \"F.Cu\" signal) (31 \"B.Cu\" signal))\n" + footprints + ")\n";
    const Design design = ParseKicadBoard(text, "b.kicad_pcb", options);
    // The counts have to add up: 1 + 2 + 1 + 3 = 7 footprints, and the 3 without a height split
    // into one for each reason.
    EXPECT_EQ(design.heightSummary,
              "b.kicad_pcb: heights of 7 footprints: 1 from fields, 2 from 3D models, 1 from the heights table, 3 none "
              "(the default of 1 mil): 1 no model named, 1 model not found, 1 model unreadable; outlines of 0 from "
              "3D models");
    ASSERT_EQ(models.calls.size(), 1u);
    // R2, R3, R6 and R7 make up the four requests. R2 and R3 name the same file and are still
    // asked about separately; R1 has a field, and R4 and R5 name no model.
    EXPECT_EQ(models.calls[0].size(), 4u);
    EXPECT_EQ(Replace(HeightReportCsv(design), folder.path().string(), "DIR"),
              "reference,footprint,height_mm,source,detail,outline,outline_shape,outline_x_mm,outline_y_mm\n"
              "R1,Lib:F,1.1,field,Height=1.1,drawing,,0,0\n"
              "R2,Lib:M,2,model,/lib/box2.wrl,drawing,,0,0\n"
              "R3,Lib:M,2,model,/lib/box2.wrl,drawing,,0,0\n"
              "R4,Lib:T,1.5,table,DIR/heights.csv line 1 (no model named),drawing,,0,0\n"
              "R5,Lib:N,0.0254,default,no model named,drawing,,0,0\n"
              "\"R,6\",Lib:X,0.0254,default,model not found: /lib/missing.wrl: no such file,drawing,,0,0\n"
              "R7,Lib:Y,0.0254,default,model unreadable: broken.wrl: line 3: expected a number,drawing,,0,0\n");
}

#endif  // _WIN32

TEST(BoardHeights, SayWhenModelsAreNotRead) {
    // Empty options carry no measurer. The model is then reported as not read, which is kept apart
    // from not found, so that the user can tell a program without a model reader from a missing
    // file.
    const Design design = ParseKicadBoard(BoardWith("(model \"/lib/box2.wrl\")"), "b.kicad_pcb", {});
    EXPECT_EQ(design.componentHeights.at(0).noModelHeight, NoModelHeight::modelsNotRead);
    EXPECT_EQ(design.componentHeights.at(0).detail, "models not read: /lib/box2.wrl (this program reads no 3D models)");
    EXPECT_NE(design.heightSummary.find("1 models not read"), std::string::npos);
}

TEST(BoardHeights, NameAVariableThatNothingDefinesOnce) {
    FakeModels models{kModelFiles, {}};
    KicadHeightOptions options;
    options.measureModels = models.measurer();
    options.environment = [](const std::string&) { return std::nullopt; };
    // Two models use the same undefined variable, so a notice per model would give 2 instead of 1.
    std::string text = BoardWith("(model \"${MYLIB}/a.wrl\") (model \"${MYLIB}/b.wrl\")");
    const Design design = ParseKicadBoard(text, "b.kicad_pcb", options);
    std::size_t named = 0;
    // The comparison yields 0 or 1, so the sum counts the notices that mention the variable.
    for (const std::string& notice : design.notices) named += notice.find("MYLIB") != std::string::npos;
    EXPECT_EQ(named, 1u);
    EXPECT_EQ(design.componentHeights.at(0).noModelHeight, NoModelHeight::modelNotFound);
}

TEST(BoardNames, ComeOutInPlainAsciiWithEachChangeNotedOnce) {
    // The micro sign as its two UTF-8 bytes, written as escapes so that the test does not depend
    // on the encoding of the source.
    const std::string micro = "\xC2\xB5";
    // 99 letters and the sign make 101 bytes but only 100 characters once the sign becomes "u".
    // Cutting the name to 100 bytes before converting it would leave half of the sign behind.
    const std::string longReference = std::string(99, 'A') + micro;
    std::string text = BoardWith("", "10" + micro + "F");
    text = Replace(text, "\"U1\"", "\"" + longReference + "\"");
    text = Replace(text, "Lib:FP_1", "Lib:FP_" + micro);
    // The second footprint repeats the first one's name and value, so the board holds five
    // non-ASCII names but only three distinct ones.
    text.insert(text.rfind(')'), "  (footprint \"Lib:FP_" + micro +
                                     "\" (layer \"F.Cu\") (at 20 10)\n"
                                     "    (property \"Reference\" \"C2\") (property \"Value\" \"10" +
                                     micro + "F\"))\n");
    const Design design = ParseKicadBoard(text, "b.kicad_pcb");
    ASSERT_EQ(design.components.size(), 2u);
    EXPECT_EQ(design.components[0].refDes, std::string(99, 'A') + "u");
    EXPECT_EQ(design.components[0].compType, "10uF");
    EXPECT_EQ(design.components[0].patternName, "FP_u");
    EXPECT_EQ(design.components[1].compType, "10uF");
    std::vector<std::string> changes;
    for (const std::string& notice : design.notices) {
        // Only the notices about renaming are collected, so other notices for this board do not
        // disturb the comparison.
        if (notice.find("plain ASCII") != std::string::npos) changes.push_back(notice);
    }
    // Three notices, one per distinct name, in the order footprint name, value, reference. Each
    // quotes the original spelling beside the new one, and the footprint appears without its
    // library, as in patternName.
    EXPECT_EQ(changes,
              (std::vector<std::string>{
                  "b.kicad_pcb: \"FP_" + micro + "\" is written as \"FP_u\" (names in the files are plain ASCII)",
                  "b.kicad_pcb: \"10" + micro + "F\" is written as \"10uF\" (names in the files are plain ASCII)",
                  "b.kicad_pcb: \"" + longReference + "\" is written as \"" + std::string(99, 'A') +
                      "u\" (names in the files are plain ASCII)",
              }));
    // The heights table still sees the value as the board writes it.
    EXPECT_EQ(design.componentHeights[0].footprint, "Lib:FP_" + micro);
}

}  // namespace
}  // namespace corvane
