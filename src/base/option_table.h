// A program's command-line options, each declared once in a table: the parser reads the
// arguments with it, the help text lists it, and the tests hold the bash completion and the
// manual pages to it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

// One option of `Target`'s command line.
template <typename Target>
struct Option {
    std::string_view name = {};   // "--units"
    std::string_view alias = {};  // another spelling ("-h"), or empty
    // What the help text shows after the name: "FILE.svg"; for an option with choices and no
    // value name, the choices. A flag has neither.
    std::string_view valueName = {};
    // The only values accepted, when there is such a list: "inch|mil".
    std::string_view choices = {};
    // The help text's description; each '\n' starts a line of its own under the description.
    std::string_view help = {};
    // For a value that is not there: the message says "NAME needs " and this ("a file name").
    // An option with choices says "NAME needs a value: A or B".
    std::string_view needs = {};
    // An option with choices: a missing value and a value not among them get the same message,
    // "NAME: expected A or B", without the value given.
    bool terse = false;
    // An empty value counts as no value (a file name).
    bool emptyIsMissing = false;
    // The arguments after this option are not read (a help text that is shown at once).
    bool endsArguments = false;
    // Why a value is refused (the message after "NAME: "), or nothing when it is accepted.
    std::optional<std::string> (*reject)(const std::string& value) = nullptr;
    // Takes the accepted value (empty for a flag) into the target.
    void (*take)(Target& target, const std::string& value) = nullptr;
};

// A command line that cannot be used.
struct ArgumentError {
    std::string message;
    bool unknownOption = false;  // an argument starting with "-" that names no option
};

// What the help text shows after an option's name: its value name, else its choices; empty for
// a flag.
std::string OptionValueName(std::string_view valueName, std::string_view choices);

// One option of the help text: two spaces, the name and value name, then the description from
// column 28 (two spaces after a name that reaches it), its further lines indented to the same
// column.
std::string OptionHelpLine(std::string_view name, std::string_view valueName, std::string_view help);

// Why the value of `option` is refused, or nothing; `value` is empty when none follows.
std::optional<std::string> RefusedOptionValue(std::string_view name, std::string_view choices, std::string_view needs,
                                              bool terse, bool emptyIsMissing, const std::optional<std::string>& value);

// The lines of the help text that list the options, in the table's order.
template <typename Target>
std::string OptionHelpLines(const std::vector<Option<Target>>& table) {
    std::string text;
    for (const Option<Target>& option : table) {
        text += OptionHelpLine(option.name, OptionValueName(option.valueName, option.choices), option.help);
    }
    return text;
}

// Reads `arguments` into `target`, one after the other: an option takes the argument after it
// as its value when it has one (whatever that argument looks like); any other argument that
// starts with "-" and is more than "-" is an unknown option; the rest go to `positional`, which
// may refuse them. The first error ends the reading.
template <typename Target>
std::optional<ArgumentError> ReadArguments(
    const std::vector<Option<Target>>& table, const std::vector<std::string>& arguments, Target& target,
    const std::function<std::optional<std::string>(const std::string& argument)>& positional) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const Option<Target>* found = nullptr;
        for (const Option<Target>& option : table) {
            if (argument == option.name || (!option.alias.empty() && argument == option.alias)) found = &option;
        }
        if (found == nullptr) {
            if (argument.size() > 1 && argument[0] == '-') {
                return ArgumentError{"unknown option '" + argument + "'", true};
            }
            if (auto refused = positional(argument)) return ArgumentError{*refused};
            continue;
        }
        const Option<Target>& option = *found;
        std::string value;
        if (!option.valueName.empty() || !option.choices.empty()) {
            std::optional<std::string> given;
            if (i + 1 < arguments.size()) given = arguments[++i];
            if (auto refused = RefusedOptionValue(option.name, option.choices, option.needs, option.terse,
                                                  option.emptyIsMissing, given)) {
                return ArgumentError{*refused};
            }
            value = *given;
            if (option.reject) {
                if (auto refused = option.reject(value))
                    return ArgumentError{std::string(option.name) + ": " + *refused};
            }
        }
        if (option.take) option.take(target, value);
        if (option.endsArguments) break;
    }
    return std::nullopt;
}

}  // namespace corvane
