#include "cli/cli_options.h"

#include "idf/idf_numbers.h"
#include "startup/start_program.h"

namespace corvane {
namespace {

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
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// A variable name as KiCad's paths use them: letters, digits and "_", not starting with a digit.
bool IsVariableName(const std::string& name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
    }
    return true;
}

}  // namespace

std::string CliHelpText(bool editorLibrary) {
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
    return text +
           "\n"
           "Options:\n"
           "  --units inch|mil          output units (default inch)\n"
           "  --origin absolute|relative  coordinates from the absolute or the design's relative origin\n"
           "                            (default absolute)\n"
           "  --thickness TEXT          board thickness in mils, as typed in the window (default: read from\n"
           "                            the design's BOARD THICKNESS attribute, else 62.5)\n"
           "  --min-hole TEXT           minimum hole diameter in mils (default 93); digits and '.' only\n"
           "  --pin1                    always list the pin-1 holes of components\n"
           "  --answer yes|no           answer to the question asked when items are selected (default yes)\n"
           "  --select REF[,REF...]     make these components the editor's selection\n"
           "  --tables DIR              also write the five work tables to DIR as .tsv files\n"
           "  --check                   read the written files back, check them and print the findings\n"
           "  --check-format text|json  the findings as text lines (default) or as one JSON document\n"
           "  --preview FILE.svg        draw the board as read back from the written files\n"
           "  --model-path NAME=DIR     KiCad boards: ${NAME} in 3D model paths is DIR (repeatable); comes\n"
           "                            before the environment and KiCad's own settings\n"
           "  --heights FILE            KiCad boards: heights of footprints without a height field or a\n"
           "                            3D model that gives one, as footprint, [value,] height lines\n"
           "  --heights-report FILE.csv KiCad boards: write where each footprint's height came from\n"
           "  --help                    show this text\n"
           "  --version                 show the program's version\n"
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

std::variant<CliOptions, CliUsageError> ParseCliOptions(const std::vector<std::string>& arguments,
                                                        bool designOptional) {
    CliOptions options;
    bool haveDesign = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= arguments.size()) return false;
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--units") {
            if (!value(text)) return CliUsageError{"--units needs a value: inch or mil"};
            if (text != "inch" && text != "mil")
                return CliUsageError{"--units: expected inch or mil, got '" + text + "'"};
            options.mils = text == "mil";
        } else if (argument == "--origin") {
            if (!value(text)) return CliUsageError{"--origin needs a value: absolute or relative"};
            if (text != "absolute" && text != "relative") {
                return CliUsageError{"--origin: expected absolute or relative, got '" + text + "'"};
            }
            options.relativeOrigin = text == "relative";
        } else if (argument == "--thickness") {
            if (!value(text)) return CliUsageError{"--thickness needs a value"};
            if (!IsFiniteThicknessText(text)) {
                return CliUsageError{"--thickness: '" + text + "' is not a finite number"};
            }
            options.thickness = text;
        } else if (argument == "--min-hole") {
            if (!value(options.minHole)) return CliUsageError{"--min-hole needs a value"};
        } else if (argument == "--pin1") {
            options.pin1 = true;
        } else if (argument == "--answer") {
            if (!value(text)) return CliUsageError{"--answer needs a value: yes or no"};
            if (text != "yes" && text != "no") return CliUsageError{"--answer: expected yes or no, got '" + text + "'"};
            options.answerYes = text == "yes";
        } else if (argument == "--tables") {
            if (!value(text)) return CliUsageError{"--tables needs a folder"};
            options.tablesFolder = text;
        } else if (argument == "--select") {
            if (!value(text)) return CliUsageError{"--select needs a list of reference designators"};
            for (std::string& ref : SplitCommas(text)) options.select.push_back(std::move(ref));
        } else if (argument == "--check") {
            options.check = true;
        } else if (argument == "--check-format") {
            if (!value(text) || (text != "text" && text != "json")) {
                return CliUsageError{"--check-format: expected text or json"};
            }
            options.checkJson = text == "json";
        } else if (argument == "--preview") {
            if (!value(text)) return CliUsageError{"--preview needs a file name"};
            options.previewPath = text;
        } else if (argument == "--model-path") {
            if (!value(text)) return CliUsageError{"--model-path needs NAME=DIR"};
            const std::size_t equals = text.find('=');
            if (equals == std::string::npos || equals + 1 == text.size()) {
                return CliUsageError{"--model-path: expected NAME=DIR, got '" + text + "'"};
            }
            const std::string name = text.substr(0, equals);
            if (!IsVariableName(name)) {
                return CliUsageError{"--model-path: '" + name +
                                     "' is not a variable name (letters, digits and _, not starting with a digit)"};
            }
            options.modelPaths.emplace_back(name, text.substr(equals + 1));
        } else if (argument == "--heights") {
            if (!value(text) || text.empty()) return CliUsageError{"--heights needs a file name"};
            options.heightsTable = text;
        } else if (argument == "--heights-report") {
            if (!value(text) || text.empty()) return CliUsageError{"--heights-report needs a file name"};
            options.heightsReport = text;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return CliUsageError{"unknown option '" + argument + "'"};
        } else if (argument.empty()) {
            // An empty path names no file; without this it would be taken as no design and the
            // run would end with the editor's connection error.
            return CliUsageError{"the design path is empty: give the path of a design file"};
        } else if (!haveDesign) {
            options.designPath = argument;
            haveDesign = true;
        } else {
            return CliUsageError{"more than one design given: '" + argument + "'"};
        }
    }
    if (!haveDesign && !options.help && !options.version && !designOptional) return CliUsageError{"no design given"};
    return options;
}

}  // namespace corvane
