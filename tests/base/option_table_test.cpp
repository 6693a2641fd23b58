// The option table: the help lines it gives and how it reads a command line.
#include "base/option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane {
namespace {

struct HelpCase {
    const char* name;
    const char* optionName;
    const char* valueName;
    // Takes the place of the value name in the help line when valueName is empty.
    const char* choices;
    const char* help;
    const char* expected;
};

class OptionHelpLineTest : public ::testing::TestWithParam<HelpCase> {};

// Runs the two steps in the order a help text needs them: OptionValueName first picks the value
// name or the choices, then OptionHelpLine sets the result and the description in columns.
TEST_P(OptionHelpLineTest, StartsTheDescriptionInItsColumn) {
    const HelpCase& c = GetParam();
    EXPECT_EQ(OptionHelpLine(c.optionName, OptionValueName(c.valueName, c.choices), c.help), c.expected);
}

// Counted from 0, the description starts in column 28. "  --heights-report FILE.csv" is 27
// characters long, so one space brings it there; "  --origin absolute|relative" is 28 long, so two
// spaces push its description to column 30. Further lines are indented by 28 spaces.
INSTANTIATE_TEST_SUITE_P(
    Layout, OptionHelpLineTest,
    ::testing::Values(HelpCase{"flag", "--pin1", "", "", "list them", "  --pin1                    list them\n"},
                      HelpCase{"value_name", "--tables", "DIR", "", "write them",
                               "  --tables DIR              write them\n"},
                      HelpCase{"choices_when_no_value_name", "--units", "", "inch|mil", "units",
                               "  --units inch|mil          units\n"},
                      // Up to column 27 one space is enough; a name that reaches the column
                      // keeps two spaces from its description.
                      HelpCase{"one_short_of_the_column", "--heights-report", "FILE.csv", "", "write",
                               "  --heights-report FILE.csv write\n"},
                      HelpCase{"reaching_the_column", "--origin", "", "absolute|relative", "coordinates",
                               "  --origin absolute|relative  coordinates\n"},
                      HelpCase{"further_lines_under_the_description", "--thickness", "TEXT", "", "first\nsecond",
                               "  --thickness TEXT          first\n                            second\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A program with one option of each kind; what it read, as text.
struct Read {
    // Each take function that writes here appends a piece ending in ";", so the string shows the
    // order in which the arguments took effect as well as their values.
    std::string text;
    bool help = false;
};

// The table is a local static, built on the first call and shared by the cases after it. That
// works because its functions capture nothing and write only to the Read they are given.
const std::vector<Option<Read>>& TestTable() {
    using Value = const std::string&;
    // Some entries differ in one setting so that its effect shows: --format is terse and gets the
    // same short message for a missing and a wrong value, and --report treats an empty value as
    // missing where --out accepts it.
    static const std::vector<Option<Read>> table = {
        {.name = "--mode", .choices = "fast|slow", .take = [](Read& r, Value v) { r.text += "mode=" + v + ";"; }},
        {.name = "--colour",
         .choices = "red|green|blue",
         .take = [](Read& r, Value v) { r.text += "colour=" + v + ";"; }},
        {.name = "--format",
         .choices = "text|json",
         .terse = true,
         .take = [](Read& r, Value v) { r.text += "format=" + v + ";"; }},
        {.name = "--out",
         .valueName = "FILE",
         .needs = "a file name",
         .take = [](Read& r, Value v) { r.text += "out=" + v + ";"; }},
        {.name = "--report",
         .valueName = "FILE",
         .needs = "a file name",
         .emptyIsMissing = true,
         .take = [](Read& r, Value v) { r.text += "report=" + v + ";"; }},
        {.name = "--count",
         .valueName = "N",
         .needs = "a number",
         .reject = [](Value v) -> std::optional<std::string> {
             // Returning nothing accepts the value. A returned message leaves out the option,
             // since the reader puts "--count: " before it.
             if (v.find_first_not_of("0123456789") == std::string::npos) return std::nullopt;
             return "'" + v + "' is not a number";
         },
         .take = [](Read& r, Value v) { r.text += "count=" + v + ";"; }},
        {.name = "--flag", .take = [](Read& r, Value v) { r.text += "flag" + v + ";"; }},
        {.name = "--help", .alias = "-h", .endsArguments = true, .take = [](Read& r, Value) { r.help = true; }},
    };
    return table;
}

struct ReadCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string expected;  // what was read, or "error: " and the message ("unknown: " for an unknown option)
};

class ReadArgumentsTest : public ::testing::TestWithParam<ReadCase> {};

// The options and the positional callback write to the same Read, so their order relative to each
// other can be compared. When an error comes back, only its kind and message are checked, not what
// had been read by then.
TEST_P(ReadArgumentsTest, ReadsOrRefuses) {
    Read read;
    // Stands in for a program's own handling of arguments that are not options: a returned message
    // ends the reading with that error, and nothing lets it go on.
    const auto positional = [&](const std::string& argument) -> std::optional<std::string> {
        if (argument == "refused") return "'refused' is not wanted";
        read.text += "[" + argument + "];";
        return std::nullopt;
    };
    const std::optional<ArgumentError> error = ReadArguments(TestTable(), GetParam().arguments, read, positional);
    if (error) {
        EXPECT_EQ((error->unknownOption ? "unknown: " : "error: ") + error->message, GetParam().expected);
    } else {
        // The help flag is added last, whatever its place among the arguments, because it is kept
        // outside the text.
        EXPECT_EQ(read.text + (read.help ? "help;" : ""), GetParam().expected);
    }
}

// Reading goes from left to right and stops at the first error or ending option. In "a",
// "refused", "--bogus" the refusal is reported and the unknown option is not reached; after --help
// neither "--bogus" nor "refused" matters. An empty text for an option with choices is a wrong
// value, not a missing one, hence "got ''".
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadArgumentsTest,
    ::testing::Values(
        ReadCase{"values_and_positionals_in_order",
                 {"a", "--mode", "slow", "--flag", "b", "--out", "x"},
                 "[a];mode=slow;flag;[b];out=x;"},
        ReadCase{"choice_missing", {"--mode"}, "error: --mode needs a value: fast or slow"},
        ReadCase{"choice_refused", {"--mode", "quick"}, "error: --mode: expected fast or slow, got 'quick'"},
        ReadCase{"three_choices", {"--colour", ""}, "error: --colour: expected red, green or blue, got ''"},
        ReadCase{"terse_missing", {"--format"}, "error: --format: expected text or json"},
        ReadCase{"terse_refused", {"--format", "xml"}, "error: --format: expected text or json"},
        ReadCase{"value_missing", {"a", "--out"}, "error: --out needs a file name"},
        ReadCase{"empty_value_taken", {"--out", ""}, "out=;"},
        ReadCase{"empty_value_as_missing", {"--report", ""}, "error: --report needs a file name"},
        ReadCase{"value_refused_with_the_name", {"--count", "1x"}, "error: --count: '1x' is not a number"},
        // The argument after an option with a value is its value, whatever it looks like.
        ReadCase{"value_that_looks_like_an_option", {"--out", "--flag"}, "out=--flag;"},
        ReadCase{"unknown_option", {"--flag", "--bogus", "--mode"}, "unknown: unknown option '--bogus'"},
        ReadCase{"single_dash_is_positional", {"-"}, "[-];"},
        ReadCase{"positional_refused", {"a", "refused", "--bogus"}, "error: 'refused' is not wanted"},
        ReadCase{"first_error_wins", {"--mode", "x", "refused"}, "error: --mode: expected fast or slow, got 'x'"},
        ReadCase{"alias", {"-h"}, "help;"},
        ReadCase{"nothing_read_after_an_ending_option", {"--flag", "--help", "--bogus", "refused"}, "flag;help;"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace corvane
