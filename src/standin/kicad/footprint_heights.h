// Where the height of a KiCad footprint comes from, first that gives one: a height field
// (COMPONENTHEIGHT, else "Height" in any letter case), the footprint's shown 3D models, a heights
// table given by the user, else none (the conversion's default of 1 mil). The rules for users are
// in docs/kicad-boards.md.
//
// The choice joins the pieces kept apart: the heights written as text (height_text.h), the
// model paths (model_paths.h), the heights table (heights_table.h) and the models' answers from
// the measurer that the options carry (kicad_height_options.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/model_question.h"
#include "standin/design.h"
#include "standin/kicad/kicad_height_options.h"

namespace corvane {

// --- Choosing each footprint's height -----------------------------------------------------------

// What a footprint of the board says about its height, as the reader finds it.
struct FootprintHeightInput {
    std::string footprint;                       // the whole name, "Library:Name"
    std::string value;                           // as the board gives it
    std::optional<std::string> componentHeight;  // the value of its (last) COMPONENTHEIGHT field
    std::optional<std::string> heightField;      // the value of its (last) "Height" field, any case
    std::string heightFieldName;                 // that field's name as written
    std::size_t modelsNamed = 0;                 // its (model ...) lists, shown or not
    std::vector<ModelRequest> shownModels;       // the shown ones, paths as the board writes them
};

// The height of every footprint (records[i] for inputs[i]), first source that gives one: the
// fields, the shown models (all of the board's measured in one call), the heights table, none.
// With options.outlinesFromModels, the models of every footprint are measured, and a footprint
// whose models give a height gets the outline of their bodies (OutlineSource::model); the
// reader fills in the outline of the others from their drawings.
// `boardName` names the board in notices, `boardFolder` is its absolute folder. What a person
// should know (a variable that nothing defines, a Height field that is no height, the measurer's
// notices) is added to `notices`. DesignError when the heights table cannot be read.
std::vector<ComponentHeightRecord> ChooseFootprintHeights(const std::vector<FootprintHeightInput>& inputs,
                                                          const KicadHeightOptions& options,
                                                          const std::string& boardName, const std::string& boardFolder,
                                                          std::vector<std::string>& notices);

// --- Saying where heights came from -------------------------------------------------------------

// What NoModelHeight says, in a few words: "no model named", "model not found", ...
std::string_view NoModelHeightText(NoModelHeight reason);

// One line: how many footprints got their heights from fields, models, the table and none, and
// why models gave none, for example "heights of 12 footprints: 3 from fields, 6 from 3D models,
// 1 from the heights table, 2 none (the default of 1 mil): 1 no model named, 1 model not found;
// outlines of 6 from 3D models".
std::string HeightSummaryLine(const std::vector<ComponentHeightRecord>& records);

// The heights report as CSV: a header line "reference,footprint,height_mm,source,detail,outline,
// outline_shape,outline_x_mm,outline_y_mm" and a line per footprint; source is field, model, table
// or default (then height_mm is 0.0254, the conversion's 1 mil); outline is model or drawing,
// outline_shape box or circle for a model's body (empty for a drawing, whose shape the conversion
// decides), and the last two the outline's size across and along the footprint in millimetres.
// A field holding a comma, a double quote or a line break is quoted.
std::string HeightReportCsv(const Design& design);

}  // namespace corvane
