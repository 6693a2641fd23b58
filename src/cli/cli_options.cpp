/*
 * Turns the arguments of corvane-cli into a filled CliOptions, or into a CliUsageError that says
 * what was wrong. One static table serves both sides: ParseCliOptions hands it to ReadArguments,
 * and CliHelpText prints its option lines from it, so a new entry reaches the parser and the help
 * together. An entry's reject judges a value and its take stores it in the struct. The rules about
 * the design argument are no part of the table and stand in ParseCliOptions.
 */
#include "cli/cli_options.h"

#include "idf/idf_numbers.h"
#include "startup/start_program.h"

namespace corvane {
namespace {

// Empty parts are dropped wherever they stand: "U1,,U2," gives U1 and U2, and commas alone give an
// empty list. Spaces are kept, so "U1, U2" gives " U2" as its second part.
std::vector<std::string> SplitCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        if (c == ',') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    // The last part has no comma after it and is still waiting here; after a trailing comma it is
    // empty and adds nothing.
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// A variable name as KiCad's paths use them: letters, digits and "_", not starting with a digit.
bool IsVariableName(const std::string& name) {
    // The empty name has to be refused here, as the loop below would find nothing wrong with it.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char c : name) {
        // Plain ASCII ranges, so the answer does not change with the locale and the bytes of an
        // accented letter are refused.
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

}  // namespace

// The takes of options with choices test for one word and treat everything else as the other, so
// they count on the value having been held to the choices before. In the same way the take of
// --model-path counts on its reject having passed.
const std::vector<Option<CliOptions>>& CliOptionTable() {
    using Value = const std::string&;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Option<CliOptions>> table = {
        {.name = "--units",
         .choices = "inch|mil",
         .help = "output units (default inch)",
         .take = [](CliOptions& o, Value v) { o.units = v == "mil" ? Units::Mil : Units::Inch; }},
        {.name = "--origin",
         .choices = "absolute|relative",
         .help = "coordinates from the absolute or the design's relative origin\n(default absolute)",
         .take = [](CliOptions& o, Value v) { o.origin = v == "relative" ? Origin::Relative : Origin::Absolute; }},
        {.name = "--thickness",
         .valueName = "TEXT",
         .help = "board thickness in mils, as typed in the window (default: read from\n"
                 "the design's BOARD THICKNESS attribute, else 62.5)",
         .needs = "a value",
         .reject = [](Value v) -> std::optional<std::string> {
             // A reject gives nullopt to accept the value, or the text of the complaint. The
             // number itself is not kept: take stores the text as typed.
             if (IsFiniteThicknessText(v)) return std::nullopt;
             return "'" + v + "' is not a finite number";
         },
         .take = [](CliOptions& o, Value v) { o.thickness = v; }},
        {.name = "--min-hole",
         .valueName = "TEXT",
         .help = "minimum hole diameter in mils (default 93); digits and '.' only",
         .needs = "a value",
         .take = [](CliOptions& o, Value v) { o.minHole = v; }},
        {.name = "--pin1",
         .help = "always list the pin-1 holes of components",
         .take = [](CliOptions& o, Value) { o.pin1 = true; }},
        {.name = "--answer",
         .choices = "yes|no",
         .help = "answer to the question asked when items are selected (default yes)",
         .take = [](CliOptions& o, Value v) { o.answerYes = v == "yes"; }},
        {.name = "--select",
         .valueName = "REF[,REF...]",
         .help = "make these components the editor's selection",
         .needs = "a list of reference designators",
         .take =
             [](CliOptions& o, Value v) {
                 // Appends instead of replacing: U3 taken after "U1,U2" leaves all three, in that
                 // order, and a repeated name stays twice.
                 for (std::string& ref : SplitCommas(v)) o.select.push_back(std::move(ref));
             }},
        {.name = "--tables",
         .valueName = "DIR",
         .help = "also write the five work tables to DIR as .tsv files",
         .needs = "a folder",
         .take = [](CliOptions& o, Value v) { o.tablesFolder = v; }},
        {.name = "--check",
         .help = "read the written files back, check them and print the findings",
         .take = [](CliOptions& o, Value) { o.check = true; }},
        {.name = "--check-format",
         .choices = "text|json",
         .help = "the findings as text lines (default) or as one JSON document",
         .terse = true,
         .take = [](CliOptions& o, Value v) { o.checkJson = v == "json"; }},
        {.name = "--preview",
         .valueName = "FILE.svg",
         .help = "draw the board as read back from the written files",
         .needs = "a file name",
         .take = [](CliOptions& o, Value v) { o.previewPath = v; }},
        {.name = "--model-path",
         .valueName = "NAME=DIR",
         .help = "KiCad boards: ${NAME} in 3D model paths is DIR (repeatable); comes\n"
                 "before the environment and KiCad's own settings",
         .needs = "NAME=DIR",
         .reject = [](Value v) -> std::optional<std::string> {
             const std::size_t equals = v.find('=');
             // The test for npos must come first, because npos + 1 wraps to 0 and would not equal
             // the size. In "LIB=" the sign is at 3 and the size is 4, so 3 + 1 == 4 refuses the
             // empty folder.
             if (equals == std::string::npos || equals + 1 == v.size()) return "expected NAME=DIR, got '" + v + "'";
             const std::string name = v.substr(0, equals);
             // A value that starts with "=" gives an empty name, which is refused here too.
             if (IsVariableName(name)) return std::nullopt;
             return "'" + name + "' is not a variable name (letters, digits and _, not starting with a digit)";
         },
         .take =
             [](CliOptions& o, Value v) {
                 // Splits at the first "=", as reject does, so the folder may hold further ones:
                 // "LIB=a=b" gives LIB and "a=b". Without an "=" the whole text would become both
                 // name and folder.
                 const std::size_t equals = v.find('=');
                 o.modelPaths.emplace_back(v.substr(0, equals), v.substr(equals + 1));
             }},
        {.name = "--heights",
         .valueName = "FILE",
         .help = "KiCad boards: heights of footprints without a height field or a\n"
                 "3D model that gives one, as footprint, [value,] height lines",
         .needs = "a file name",
         .emptyIsMissing = true,
         .take = [](CliOptions& o, Value v) { o.heightsTable = v; }},
        {.name = "--outlines",
         .choices = "models|drawings",
         .help = "KiCad boards: library outlines from the bodies of the 3D models\n"
                 "that give heights (default), or from the footprints' drawings",
         .take = [](CliOptions& o, Value v) { o.outlinesFromModels = v == "models"; }},
        {.name = "--heights-report",
         .valueName = "FILE.csv",
         .help = "KiCad boards: write where each footprint's height came from",
         .needs = "a file name",
         .emptyIsMissing = true,
         .take = [](CliOptions& o, Value v) { o.heightsReport = v; }},
        {.name = "--help",
         .alias = "-h",
         .help = "show this text",
         .take = [](CliOptions& o, Value) { o.help = true; }},
        {.name = "--version",
         .help = "show the program's version",
         .take = [](CliOptions& o, Value) { o.version = true; }},
    };
    return table;
}

std::string CliHelpText(bool editorLibrary) {
    // The brackets mark the design as optional, so this flag has to agree with the designOptional
    // given to ParseCliOptions.
    std::string text =
        editorLibrary ? "Usage: corvane-cli [DESIGN] [options]\n" : "Usage: corvane-cli DESIGN [options]\n";
    text += "\nOpens DESIGN, " + std::string(kDesignFileKinds) +
            ", in the stand-in\n"
            "editor, connects to it through DBX as the window does, runs one conversion and writes the IDF\n"
            "2.0 board file (.BRD) and library file (.LIB) next to the design path that DBX reports.\n";
    if (editorLibrary) {
        text +=
            "Without DESIGN, connects in the same way to the design open in the PCB editor, through the\n"
            "editor's dbx32.dll from this program's folder or the system's search path (PATH), never from\n"
            "the current directory.\n";
    }
    // The option lines follow the table, but the exit statuses below are typed out by hand: a
    // changed status must be changed here as well.
    return text +
           "\n"
           "Options:\n" +
           OptionHelpLines(CliOptionTable()) +
           "\n"
           "The \"saved as\" lines of the files written go to stdout, the text of every message box to\n"
           "stderr. The two files are written as one pair: either both are replaced or neither is.\n"
           "SOURCE_DATE_EPOCH (seconds, UTC), when set, gives the date in the file headers.\n"
           "\n"
           "Exit status: 0 both files written; 1 ended without writing (failed first connection, answer\n"
           "no); 2 usage error, rejected option text or invalid design; 3 a file could not be written\n"
           "(both files are left as they were; a heights report that cannot be written stops the run\n"
           "before them), or stdout or stderr could not be written; 4 the files\n"
           "were written, but the editor reported errors (shown on stderr): they may be incomplete;\n"
           "5 both files written, and --check found errors in them; 129, 130, 143 ended by SIGHUP,\n"
           "SIGINT, SIGTERM (temporary files removed; never half a pair).\n";
}

// The struct is filled while the arguments are read, but returned only when the whole command line
// passes; on an error the half-filled one is dropped.
std::variant<CliOptions, CliUsageError> ParseCliOptions(const std::vector<std::string>& arguments,
                                                        bool designOptional) {
    CliOptions options;
    bool haveDesign = false;
    // Takes one design argument: nullopt accepts it, a text refuses it. It writes to the locals
    // above by reference, so it must not outlive this call.
    const auto design = [&](const std::string& argument) -> std::optional<std::string> {
        // An empty path names no file; without this it would be taken as no design and the run
        // would end with the editor's connection error.
        if (argument.empty()) return "the design path is empty: give the path of a design file";
        if (haveDesign) return "more than one design given: '" + argument + "'";
        options.designPath = argument;
        haveDesign = true;
        return std::nullopt;
    };
    // Has to run before the test below, since haveDesign is settled only when the arguments have
    // been read; a bad argument is therefore reported ahead of a missing design.
    if (auto error = ReadArguments(CliOptionTable(), arguments, options, design)) return CliUsageError{error->message};
    // Help and version need no design. Where the design is optional, an empty designPath in the
    // result means that none was given, as an empty argument was refused above.
    if (!haveDesign && !options.help && !options.version && !designOptional) return CliUsageError{"no design given"};
    return options;
}

}  // namespace corvane
