// The bash completion and the manual pages list the options of corvane-cli and corvane-check
// as their option tables declare them: an option added to a table and not to these fails here.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "check_cli/check_cli.h"
#include "cli/cli_options.h"
#include "support/file_text.h"

namespace corvane {
namespace {

// What the listings need of one option.
struct Declared {
    std::string name;
    std::string usage;                 // "--units inch|mil", "--pin1"
    std::vector<std::string> choices;  // "inch", "mil"
    bool takesValue = false;
};

template <typename Target>
std::vector<Declared> DeclaredOptions(const std::vector<Option<Target>>& table) {
    std::vector<Declared> declared;
    for (const Option<Target>& option : table) {
        Declared one;
        one.name = option.name;
        const std::string valueName = OptionValueName(option.valueName, option.choices);
        one.usage = one.name + (valueName.empty() ? "" : " " + valueName);
        std::stringstream choices{std::string(option.choices)};
        for (std::string choice; std::getline(choices, choice, '|');) one.choices.push_back(choice);
        one.takesValue = !valueName.empty();
        declared.push_back(one);
    }
    return declared;
}

struct Program {
    const char* name;
    std::vector<Declared> options;
    const char* completionFunction;  // the bash function that completes its command line
    const char* manPage;             // under packaging/man
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::stringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// The lines of one function of the completion script, up to its closing brace.
std::vector<std::string> CompletionFunction(const std::string& name) {
    const std::vector<std::string> lines =
        Lines(testing::ReadFile(CORVANE_SOURCE_DIR "/packaging/linux/corvane-cli.bash"));
    std::vector<std::string> body;
    bool inside = false;
    for (const std::string& line : lines) {
        if (line == name + "() {") inside = true;
        if (!inside) continue;
        body.push_back(line);
        if (line == "}") break;
    }
    return body;
}

// A line of a man page as it reads: the font macros' arguments run together ("\-" is "-").
std::string ManLineText(const std::string& line) {
    static const std::regex fontMacro(R"(^\.(B|I|BR|RB|BI|IB|IR|RI)\s(.*)$)");
    std::smatch match;
    if (!std::regex_match(line, match, fontMacro)) return "";
    std::string text;
    const std::string arguments = match[2];
    bool quoted = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const char c = arguments[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            continue;
        } else if (c == '\\' && i + 1 < arguments.size() && (arguments[i + 1] == '-' || arguments[i + 1] == '%')) {
            if (arguments[++i] == '-') text += '-';
        } else {
            text += c;
        }
    }
    return text;
}

// The lines of a man page's section, as they read.
std::vector<std::string> ManSection(const std::vector<std::string>& page, const std::string& title) {
    std::vector<std::string> section;
    bool inside = false;
    for (const std::string& line : page) {
        if (line.rfind(".SH ", 0) == 0) inside = line == ".SH " + title;
        if (inside) section.push_back(line);
    }
    return section;
}

class OptionListings : public ::testing::TestWithParam<Program> {};

TEST_P(OptionListings, CompletionOffersEveryOptionAndItsChoices) {
    const Program& program = GetParam();
    const std::vector<std::string> body = CompletionFunction(program.completionFunction);
    ASSERT_FALSE(body.empty()) << program.completionFunction;
    std::string text;
    for (const std::string& line : body) text += line + "\n";

    // The words offered for an option: every name, in the table's order.
    const std::size_t offered = text.find("if [[ $cur == -* ]]");
    ASSERT_NE(offered, std::string::npos);
    static const std::regex wordList(R"(compgen -W '([^']*)')");
    std::smatch match;
    const std::string afterTest = text.substr(offered);
    ASSERT_TRUE(std::regex_search(afterTest, match, wordList));
    std::vector<std::string> names;
    for (const Declared& option : program.options) names.push_back(option.name);
    EXPECT_EQ(Words(match[1]), names);

    // Every case over the options names exactly those that take a value, and offers the
    // choices of those that have them.
    std::set<std::string> takingValues;
    for (const Declared& option : program.options) {
        if (option.takesValue) takingValues.insert(option.name);
    }
    static const std::regex pattern(R"(^\s*(--[a-z0-9-]+(\s*\|\s*--[a-z0-9-]+)*)\)(.*)$)");
    int cases = 0;
    std::set<std::string> named;
    for (const std::string& line : body) {
        if (std::regex_search(line, std::regex(R"(^\s*case )"))) named.clear();
        std::smatch found;
        if (std::regex_match(line, found, pattern)) {
            std::string patterns = found[1];
            for (char& c : patterns) c = c == '|' ? ' ' : c;
            for (const std::string& name : Words(patterns)) {
                named.insert(name);
                std::smatch choices;
                const std::string action = found[3];
                if (!std::regex_search(action, choices, wordList)) continue;
                for (const Declared& option : program.options) {
                    if (option.name == name) {
                        EXPECT_EQ(Words(choices[1]), option.choices) << name;
                    }
                }
            }
        }
        // A case over other words (how many files there are) names no option.
        if (std::regex_search(line, std::regex(R"(^\s*esac)")) && !named.empty()) {
            EXPECT_EQ(named, takingValues) << "case " << cases;
            ++cases;
        }
    }
    EXPECT_GE(cases, 1);
}

TEST_P(OptionListings, ManPageListsEveryOption) {
    const Program& program = GetParam();
    const std::vector<std::string> page =
        Lines(testing::ReadFile(std::string(CORVANE_SOURCE_DIR "/packaging/man/") + program.manPage));

    // OPTIONS: one tagged paragraph an option, in the table's order, headed by its usage.
    const std::vector<std::string> section = ManSection(page, "OPTIONS");
    std::vector<std::string> headings;
    for (std::size_t i = 0; i + 1 < section.size(); ++i) {
        if (section[i] == ".TP") headings.push_back(ManLineText(section[i + 1]));
    }
    std::vector<std::string> usages;
    for (const Declared& option : program.options) usages.push_back(option.usage);
    EXPECT_EQ(headings, usages);

    // SYNOPSIS: every option with its value, and no other.
    std::string synopsis;
    for (const std::string& line : ManSection(page, "SYNOPSIS")) synopsis += ManLineText(line) + " ";
    for (const Declared& option : program.options) {
        const std::regex usage("(^|[ \\[])" + std::regex_replace(option.usage, std::regex(R"([\[\].|])"), R"(\$&)") +
                               "($|[ \\]])");
        EXPECT_TRUE(std::regex_search(synopsis, usage)) << option.usage << " in: " << synopsis;
    }
    std::set<std::string> names;
    for (const Declared& option : program.options) names.insert(option.name);
    static const std::regex anyOption("--[a-z0-9-]+");
    for (auto it = std::sregex_iterator(synopsis.begin(), synopsis.end(), anyOption); it != std::sregex_iterator();
         ++it) {
        EXPECT_EQ(names.count(it->str()), 1u) << it->str();
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, OptionListings,
                         ::testing::Values(Program{"corvane_cli", DeclaredOptions(CliOptionTable()), "_corvane_cli",
                                                   "corvane-cli.1"},
                                           Program{"corvane_check", DeclaredOptions(CheckOptionTable()),
                                                   "_corvane_check", "corvane-check.1"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

}  // namespace
}  // namespace corvane
