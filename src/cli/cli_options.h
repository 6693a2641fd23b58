// The command line of corvane-cli: one plain struct, the table of its options and the parser.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/output_choices.h"
#include "base/option_table.h"

namespace corvane {

struct CliOptions {
    std::string designPath;
    Units units = Units::Inch;                // --units inch|mil
    Origin origin = Origin::Absolute;         // --origin absolute|relative
    std::optional<std::string> thickness;     // --thickness TEXT
    std::string minHole = "93";               // --min-hole TEXT
    bool pin1 = false;                        // --pin1
    bool answerYes = true;                    // --answer yes|no
    std::optional<std::string> tablesFolder;  // --tables DIR
    std::vector<std::string> select;          // --select REF[,REF...]
    bool check = false;                       // --check
    bool checkJson = false;                   // --check-format json
    std::optional<std::string> previewPath;   // --preview FILE.svg
    // --model-path NAME=DIR, in the order given (KiCad boards only).
    std::vector<std::pair<std::string, std::string>> modelPaths;
    std::optional<std::string> heightsTable;   // --heights FILE (KiCad boards only)
    std::optional<std::string> heightsReport;  // --heights-report FILE.csv (KiCad boards only)
    bool outlinesFromModels = true;            // --outlines models|drawings (KiCad boards only)
    bool help = false;                         // --help
    bool version = false;                      // --version
};

struct CliUsageError {
    std::string message;
};

// The options of corvane-cli, in the order the help text lists them.
const std::vector<Option<CliOptions>>& CliOptionTable();

// `designOptional`: the editor's own library is there to connect to without a design.
std::variant<CliOptions, CliUsageError> ParseCliOptions(const std::vector<std::string>& arguments,
                                                        bool designOptional = false);

// The text that --help prints; `editorLibrary` adds how a run without a design connects.
std::string CliHelpText(bool editorLibrary = false);

}  // namespace corvane
