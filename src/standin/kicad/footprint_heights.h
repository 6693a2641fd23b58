// Where the height of a KiCad footprint comes from, first that gives one: a height field
// (COMPONENTHEIGHT, else "Height" in any letter case), the footprint's shown 3D models, a heights
// table given by the user, else none (the conversion's default of 1 mil). The rules for users are
// in docs/kicad-boards.md.
//
// The models are measured by a function given to the reader (ModelMeasurer), so that the
// stand-in editor reads boards without the model reader itself: the programs give it theirs.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "standin/design.h"

namespace corvane {

// The units that heights and model offsets come in.
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kMillimetresPerMil = 0.0254;

// --- Measuring models -------------------------------------------------------------------------

// A footprint's 3D model as KiCad places it, in the footprint's own frame: offsets in
// millimetres (KiCad 5's inches converted), rotations in degrees and scale factors as written.
struct KicadModelRequest {
    std::string path;  // absolute, variables resolved
    double offsetMm[3] = {0, 0, 0};
    double scale[3] = {1, 1, 1};
    double rotateDegrees[3] = {0, 0, 0};
};

enum class KicadModelOutcome {
    height,       // heightMm: the highest point above the surface the part sits on (> 0)
    insideBoard,  // the model lies wholly at or below that surface: no height
    notFound,     // no such file (nor the one with the other extension)
    unreadable,   // cannot be read, too large or malformed; detail says why
    unsupported,  // a kind of model this build cannot read; detail says so
};

struct KicadModelAnswer {
    KicadModelOutcome outcome = KicadModelOutcome::notFound;
    double heightMm = 0;
    std::string fileUsed;  // the file read, empty when none
    std::string detail;    // what went wrong, for a person
};

// Answers every request (answers[i] for requests[i]) in one call for the whole board; a problem
// that a person should know of goes to `notice`, once per model file.
using ModelMeasurer = std::function<std::vector<KicadModelAnswer>(
    const std::vector<KicadModelRequest>& requests, const std::function<void(const std::string&)>& notice)>;

// The value of an environment variable, nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

// What the user gives the KiCad reader about heights.
struct KicadHeightOptions {
    // --model-path NAME=DIR, in the order given; of two with one name, the later counts.
    std::vector<std::pair<std::string, std::string>> modelPaths;
    // --heights FILE: the heights table; empty for none.
    std::string heightsTablePath;
    // Measures the models; without one, models give no heights (the reason says so).
    ModelMeasurer measureModels;
    // Where variables and KiCad's configuration folder are looked up; empty: the process's.
    EnvironmentLookup environment;
    // --outlines: each footprint's library outline from the bodies of the models that give it a
    // height (true), or from its own drawing (false).
    bool outlinesFromModels = true;
};

// --- Height fields ----------------------------------------------------------------------------

// The height of a "Height" field in millimetres: a positive number, optionally followed (with or
// without blanks) by a unit: mm, mil, mils, in, inch (any letter case); no unit is millimetres.
// Nothing for an empty field, text that is not such a height, or 0.
std::optional<double> HeightFieldMillimetres(std::string_view text);

// A COMPONENTHEIGHT value as the conversion reads it (its leading number; millimetres when the
// value ends in "MM", any case, else mils), in millimetres.
double ComponentHeightFieldMillimetres(std::string_view text);

// The COMPONENTHEIGHT value that carries a height to the conversion: the millimetres rounded to
// the nanometre, then "mm" ("1.8mm", "0.000254mm").
std::string ComponentHeightText(double millimetres);

// --- Model paths ------------------------------------------------------------------------------

// The folder of KiCad's own 3D library that KiCad's variables name by default; empty where the
// system has none known.
std::string_view SystemKicadModelFolder();

// Resolves the paths of 3D models as KiCad does: ${NAME} and $(NAME) replaced by the variable's
// value, then a relative path taken from the board's folder. A variable's value is, first that
// has it: --model-path; the environment; the variables of KiCad's configuration
// (kicad_common.json, the newest KiCad version's); KiCad's defaults (KIPRJMOD: the board's
// folder, always; KICAD6/7/8/9_3DMODEL_DIR and KISYS3DMOD: the system's KiCad 3D library).
class ModelPathResolver {
public:
    ModelPathResolver(const KicadHeightOptions& options, std::string boardFolder);

    struct Resolved {
        std::string path;             // absolute, with the variables that are known replaced
        std::string unknownVariable;  // the first variable that nothing defines, or empty
    };
    Resolved resolve(std::string_view path);

    // A problem with KiCad's configuration file met on the way, for the notices.
    const std::vector<std::string>& problems() const { return m_problems; }

private:
    std::optional<std::string> lookup(const std::string& name);
    std::string expand(std::string_view text, int depth, std::string& unknown);
    void readKicadConfiguration();

    std::vector<std::pair<std::string, std::string>> m_modelPaths;
    EnvironmentLookup m_environment;
    std::string m_boardFolder;
    bool m_configurationRead = false;
    std::vector<std::pair<std::string, std::string>> m_configured;  // kicad_common.json's variables
    std::vector<std::string> m_problems;
};

// The kicad_common.json that KiCad reads: in $KICAD_CONFIG_HOME, else $XDG_CONFIG_HOME/kicad,
// else ~/.config/kicad (%APPDATA%\kicad on Windows), the one of the newest version folder ("9.0",
// "8.0", ...) that has one; empty when there is none.
std::string FindKicadCommonFile(const EnvironmentLookup& environment);

// The variables of a kicad_common.json ("environment": {"vars": {NAME: value}}); a DesignError
// names the file when it is not JSON.
std::vector<std::pair<std::string, std::string>> ReadKicadVariables(const std::string& path);

// --- The heights table ------------------------------------------------------------------------

// A heights table: one entry a line, "footprint, height" or "footprint, value, height", fields
// separated by commas, each trimmed of blanks and optionally in double quotes ("" for a quote);
// blank lines and lines starting with "#" are passed over. The footprint is a name or a pattern
// (* any run of characters, ? one character) compared with the footprint's name without its
// library ("R_0603_1608Metric"), or with the whole name ("Resistor_SMD:R_0603_1608Metric") when
// it holds a ":". The value, when given and not empty, is a name or pattern compared with the
// footprint's value. The height is a number and its unit: mm, mil or in. The first entry that
// matches gives the height.
class HeightsTable {
public:
    struct Entry {
        std::string footprint;
        std::string value;  // empty: any value
        double heightMm = 0;
        std::size_t line = 0;
    };

    // Reads the table in `text`; `name` names the file in messages. DesignError
    // "<name>: line N: <what>" for a line that is not an entry.
    static HeightsTable parse(std::string_view text, const std::string& name);
    // Reads the table file; DesignError naming the file when it cannot be read.
    static HeightsTable read(const std::string& path);

    // The first entry for the footprint (its whole name, "Library:Name") and value.
    const Entry* find(std::string_view footprint, std::string_view value) const;
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
    std::vector<Entry> m_entries;
};

// Whether `text` matches `pattern`, where * stands for any run of characters, ? for one
// character (a byte) and every other character for itself.
bool MatchesPattern(std::string_view pattern, std::string_view text);

// --- Plain ASCII names ------------------------------------------------------------------------

// The text in plain ASCII, as MCAD readers take names: µ (U+00B5, U+03BC) as "u", Ω (U+2126,
// U+03A9) as "Ohm", ± as "+-", ° as "deg", every other character beyond ASCII as one "_" (a
// byte that is not part of a UTF-8 character as one "_" too). ASCII text comes back as it is.
std::string PlainAsciiName(std::string_view text);

// --- Choosing each footprint's height -----------------------------------------------------------

// What a footprint of the board says about its height, as the reader finds it.
struct FootprintHeightInput {
    std::string footprint;                       // the whole name, "Library:Name"
    std::string value;                           // as the board gives it
    std::optional<std::string> componentHeight;  // the value of its (last) COMPONENTHEIGHT field
    std::optional<std::string> heightField;      // the value of its (last) "Height" field, any case
    std::string heightFieldName;                 // that field's name as written
    std::size_t modelsNamed = 0;                 // its (model ...) lists, shown or not
    std::vector<KicadModelRequest> shownModels;  // the shown ones, paths as the board writes them
};

// The height of every footprint (records[i] for inputs[i]), first source that gives one: the
// fields, the shown models (all of the board's measured in one call), the heights table, none.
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
// 1 from the heights table, 2 none (the default of 1 mil): 1 no model named, 1 model not found".
std::string HeightSummaryLine(const std::vector<ComponentHeightRecord>& records);

// The heights report as CSV: a header line "reference,footprint,height_mm,source,detail" and a
// line per footprint; source is field, model, table or default (then height_mm is 0.0254, the
// conversion's 1 mil); a field holding a comma, a double quote or a line break is quoted.
std::string HeightReportCsv(const Design& design);

}  // namespace corvane
