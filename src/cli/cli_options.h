// The command line of corvane-cli: one plain struct and its parser.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace corvane {

struct CliOptions {
    std::string designPath;
    bool mils = false;                        // --units mil
    bool relativeOrigin = false;              // --origin relative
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
    bool help = false;
    bool version = false;  // --version
};

struct CliUsageError {
    std::string message;
};

// `designOptional`: the editor's own library is there to connect to without a design.
std::variant<CliOptions, CliUsageError> ParseCliOptions(const std::vector<std::string>& arguments,
                                                        bool designOptional = false);

// The text that --help prints; `editorLibrary` adds how a run without a design connects.
std::string CliHelpText(bool editorLibrary = false);

}  // namespace corvane
