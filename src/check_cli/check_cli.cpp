/*
 * Runs the command-line check or comparison of IDF files. The option table fills one
 * CheckArguments, while arguments that are not options are collected as paths. The main function
 * then rules out wrong combinations before it starts any run, and hands the request either to the
 * comparison or to the plain check. Both report through the same two streams, and their own status
 * values are mapped to the program's exit status at the end.
 */
#include "check_cli/check_cli.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ostream>

#include "idfread/compare_run.h"

namespace corvane {
namespace {

// Follows the usage errors that are not about one option's value.
constexpr const char* kOptionsHint = "(corvane-check --help lists the options)\n";

// The options part is generated from the option table, so a new table entry shows up here by
// itself; the exit statuses are written by hand and must be kept in step with the mappings below.
std::string HelpText() {
    return "Usage: corvane-check BOARD [LIBRARY] [--check-format text|json] [--preview FILE.svg]\n"
           "       corvane-check RETURNED_BOARD [RETURNED_LIBRARY] --compare SENT_BOARD [options]\n"
           "\n"
           "Reads an IDF 2.0 or 3.0 board file and its library file (by default the file beside the board\n"
           "with the library extension: BRD -> LIB, emn -> emp, bdf -> ldf) as strict readers do, checks\n"
           "them and prints every finding, one line each, sorted by file and line.\n"
           "\n"
           "With --compare, the files given are the pair mechanical CAD returned: after the findings of\n"
           "both pairs, every change from the pair sent is listed, one line each (parts matched by\n"
           "reference designator; lengths in mm and in the sent file's units).\n"
           "\n"
           "Options:\n" +
           OptionHelpLines(CheckOptionTable()) +
           "\n"
           "Exit status: 0 no error found (warnings allowed); 2 usage error or a file that cannot be read;\n"
           "3 the picture could not be written; 5 errors found.\n"
           "With --compare: 0 no change; 1 changes found; 2 usage error or a file that cannot be read;\n"
           "3 the picture could not be written; 5 the returned pair has errors (its changes are listed).\n";
}

// A tolerance in millimetres as written: digits with one optional ".", nothing else.
std::optional<double> ToleranceOf(const std::string& text) {
    // The character test comes first because from_chars alone would also take a minus sign, an
    // exponent or "inf". So "0.01" and ".5" pass, while "-1", "1e-3" and "1.2.3" are refused.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789.") != std::string::npos ||
        std::count(text.begin(), text.end(), '.') > 1 || text == ".") {
        return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up; a number followed by anything unread counts as no number.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Returns nothing when the value is acceptable, otherwise the message. The range is checked here
// and not in ToleranceOf: "0" parses but is refused, "1000" is accepted, "1000.5" is refused.
std::optional<std::string> RefusedTolerance(const std::string& value) {
    const std::optional<double> tolerance = ToleranceOf(value);
    if (tolerance && *tolerance > 0 && *tolerance <= 1000) return std::nullopt;
    return "expected a length in mm above 0 and at most 1000, such as 0.01, not \"" + value + "\"";
}

ExitStatus CompareStatusOf(idfread::CompareStatus status) {
    switch (status) {
        case idfread::CompareStatus::same:
            return ExitStatus::done;
        case idfread::CompareStatus::changed:
            return ExitStatus::changesFound;
        case idfread::CompareStatus::errorsFound:
            return ExitStatus::checkErrors;
        case idfread::CompareStatus::previewFailed:
            return ExitStatus::writeFailed;
        case idfread::CompareStatus::unreadable:
            break;
    }
    // An unreadable file shares the status of a usage error, as the help text says.
    return ExitStatus::usage;
}

}  // namespace

const std::vector<Option<CheckArguments>>& CheckOptionTable() {
    using Value = const std::string&;
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<Option<CheckArguments>> table = {
        {.name = "--check-format",
         .choices = "text|json",
         .help = "the findings as text lines (default) or as one JSON document",
         .terse = true,
         .take = [](CheckArguments& a, Value v) { a.request.json = v == "json"; }},
        {.name = "--preview",
         .valueName = "FILE.svg",
         .help = "also draw the board as read: outline, holes, parts, findings\n(with --compare: the changes)",
         .needs = "a file name",
         .take = [](CheckArguments& a, Value v) { a.request.previewPath = v; }},
        {.name = "--compare",
         .valueName = "SENT_BOARD",
         .help = "compare with the board file sent to mechanical CAD",
         .needs = "a file name",
         .emptyIsMissing = true,
         .take = [](CheckArguments& a, Value v) { a.compareBoard = v; }},
        {.name = "--compare-library",
         .valueName = "FILE",
         .help = "the library file sent (default: the one beside SENT_BOARD)",
         .needs = "a file name",
         .emptyIsMissing = true,
         .take = [](CheckArguments& a, Value v) { a.compareLibrary = v; }},
        {.name = "--tolerance",
         .valueName = "MM",
         .help = "how far a part, hole or outline may stand from where it was\nand be the same (default 0.005)",
         .needs = "a length in mm",
         .reject = RefusedTolerance,
         .take = [](CheckArguments& a, Value v) { a.toleranceMm = ToleranceOf(v); }},
        // The help text is shown at once, whatever follows it.
        {.name = "--help",
         .alias = "-h",
         .help = "show this text",
         .endsArguments = true,
         .take = [](CheckArguments& a, Value) { a.help = true; }},
    };
    return table;
}

ExitStatus CheckCliMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                        FileSeam& files) {
    CheckArguments read;
    // Takes every path without complaint; their number is checked only after all arguments are
    // read, so that help can still be shown first.
    const auto path = [&](const std::string& argument) -> std::optional<std::string> {
        read.paths.push_back(argument);
        return std::nullopt;
    };
    if (auto error = ReadArguments(CheckOptionTable(), arguments, read, path)) {
        err << "error: " << error->message << '\n';
        // The hint is added only for an unknown option; an error about one option's value already
        // says what was expected.
        if (error->unknownOption) err << kOptionsHint;
        return ExitStatus::usage;
    }
    // Must stand before the checks on paths: "--help" alone has no board file and still ends with
    // done.
    if (read.help) {
        out << HelpText();
        return ExitStatus::done;
    }
    const std::vector<std::string>& paths = read.paths;
    if (paths.empty() || paths.size() > 2) {
        err << "error: " << (paths.empty() ? "no board file given" : "more than a board and a library file given")
            << '\n'
            << kOptionsHint;
        return ExitStatus::usage;
    }
    // Both options stay unset unless given, which is how their use without --compare is noticed.
    // When both are given, the message names --compare-library.
    if (!read.compareBoard && (read.compareLibrary || read.toleranceMm)) {
        err << "error: " << (read.compareLibrary ? "--compare-library" : "--tolerance")
            << " goes with --compare SENT_BOARD\n"
            << kOptionsHint;
        return ExitStatus::usage;
    }
    if (read.compareBoard) {
        idfread::CompareRequest compare;
        // The positional paths are the returned pair, and the sent pair comes from the options.
        // paths[0] exists because an empty list has already been turned away.
        compare.returnedBoardPath = paths[0];
        if (paths.size() == 2) compare.returnedLibraryPath = paths[1];
        compare.sentBoardPath = *read.compareBoard;
        compare.sentLibraryPath = read.compareLibrary;
        // Without --tolerance the request keeps its own default.
        if (read.toleranceMm) compare.tolerance.mm = *read.toleranceMm;
        compare.json = read.request.json;
        compare.previewPath = read.request.previewPath;
        return CompareStatusOf(idfread::RunIdfCompare(compare, out, err, files));
    }
    // A reference, not a copy: the options have already put the output format and the preview path
    // into this request, and only the file paths are still to be added.
    idfread::CheckRequest& request = read.request;
    request.boardPath = paths[0];
    if (paths.size() == 2) request.libraryPath = paths[1];
    switch (idfread::RunIdfCheck(request, out, err, files)) {
        case idfread::CheckStatus::clean:
            return ExitStatus::done;
        case idfread::CheckStatus::errorsFound:
            return ExitStatus::checkErrors;
        case idfread::CheckStatus::previewFailed:
            return ExitStatus::writeFailed;
        // Leaves the switch for the usage status below, the same result an unreadable file has in
        // a comparison.
        case idfread::CheckStatus::unreadable:
            break;
    }
    return ExitStatus::usage;
}

}  // namespace corvane
