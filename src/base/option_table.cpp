/*
 * Words the help lines and the refusal messages for command-line options. The accepted values and
 * the text that names them come from the same "a|b|c" list, split by EachChoice, so a message
 * lists exactly what is accepted. The functions take plain strings, not the option type, so the
 * header's templates can use them for any target.
 */
#include "base/option_table.h"

#include <vector>

namespace corvane {
namespace {

// Where the descriptions of the help text start.
constexpr std::size_t kHelpColumn = 28;

// The choices "a|b|c" one by one.
std::vector<std::string_view> EachChoice(std::string_view choices) {
    // The views point into the text of `choices` and are valid only as long as it is.
    std::vector<std::string_view> each;
    for (std::size_t start = 0;;) {
        const std::size_t bar = choices.find('|', start);
        // For the last choice `bar` is npos, and substr cuts the oversized length at the end.
        each.push_back(choices.substr(start, bar - start));
        if (bar == std::string_view::npos) return each;
        start = bar + 1;
    }
}

// "a or b", "a, b or c".
std::string ChoicesText(std::string_view choices) {
    const std::vector<std::string_view> each = EachChoice(choices);
    std::string text;
    for (std::size_t i = 0; i < each.size(); ++i) {
        if (i > 0) text += i + 1 == each.size() ? " or " : ", ";
        text += each[i];
    }
    return text;
}

}  // namespace

std::string OptionValueName(std::string_view valueName, std::string_view choices) {
    return std::string(valueName.empty() ? choices : valueName);
}

std::string OptionHelpLine(std::string_view name, std::string_view valueName, std::string_view help) {
    std::string line = "  " + std::string(name);
    if (!valueName.empty()) line += " " + std::string(valueName);
    // "  --units inch|mil" has 18 characters and gets 10 blanks.
    line.append(line.size() < kHelpColumn ? kHelpColumn - line.size() : 2, ' ');
    for (const char c : help) {
        line += c;
        if (c == '\n') line.append(kHelpColumn, ' ');
    }
    return line + '\n';
}

std::optional<std::string> RefusedOptionValue(std::string_view name, std::string_view choices, std::string_view needs,
                                              bool terse, bool emptyIsMissing,
                                              const std::optional<std::string>& value) {
    const std::string named(name);
    // An absent value is always missing, an empty one only on request.
    const bool missing = !value || (emptyIsMissing && value->empty());
    if (choices.empty()) {
        if (missing) return named + " needs " + std::string(needs);
        return std::nullopt;
    }
    if (!missing) {
        for (const std::string_view choice : EachChoice(choices)) {
            if (*value == choice) return std::nullopt;
        }
    }
    // Tested before `missing`, so that both cases share this message.
    if (terse) return named + ": expected " + ChoicesText(choices);
    if (missing) return named + " needs a value: " + ChoicesText(choices);
    // A value is present here, as the missing case has returned above.
    return named + ": expected " + ChoicesText(choices) + ", got '" + *value + "'";
}

}  // namespace corvane
