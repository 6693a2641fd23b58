#include "standin/kicad/footprint_heights.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/ascii_text.h"
#include "base/number_text.h"
#include "dbx/units.h"
#include "standin/design_loader.h"
#include "standin/load_design.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Variables may name other variables; this many levels are followed, so that two variables
// that name each other end.
constexpr int kDeepestVariable = 8;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A plain decimal number at the start of `text` (digits, at most one ".", at least one digit),
// and what follows it.
std::optional<double> LeadingDecimal(std::string_view& text) {
    std::size_t end = 0;
    bool digits = false;
    bool point = false;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + end, value);
    if (error != std::errc() || stop != text.data() + end) return std::nullopt;
    text.remove_prefix(end);
    return value;
}

// Millimetres per unit of a unit word, any letter case; nothing for another word.
std::optional<double> MillimetresPerUnit(std::string_view unit) {
    const std::string upper = UpperAsciiText(unit);
    if (upper == "MM") return 1.0;
    if (upper == "MIL" || upper == "MILS") return kMillimetresPerMil;
    if (upper == "IN" || upper == "INCH") return kMillimetresPerInch;
    return std::nullopt;
}

// "<number>[blanks]<unit>", the unit optional when `defaultUnit` is given.
std::optional<double> HeightText(std::string_view text, std::optional<double> defaultUnit) {
    text = Trimmed(text);
    const std::optional<double> number = LeadingDecimal(text);
    if (!number) return std::nullopt;
    text = Trimmed(text);
    const std::optional<double> perUnit = text.empty() ? defaultUnit : MillimetresPerUnit(text);
    if (!perUnit) return std::nullopt;
    const double millimetres = *number * *perUnit;
    if (!(millimetres > 0) || !std::isfinite(millimetres)) return std::nullopt;
    return millimetres;
}

// A UTF-8 character's code point and its length in bytes; nothing for a byte that does not
// begin a well-formed character (then it stands alone).
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 1;
};
std::optional<CodePoint> DecodeUtf8(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        value = first & 0x1F;
        smallest = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        value = first & 0x0F;
        smallest = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        value = first & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + length > text.size()) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        value = value << 6 | (byte(at + i) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return CodePoint{value, length};
}

std::string_view AsciiFor(char32_t c) {
    switch (c) {
        case 0x00B5:  // micro sign
        case 0x03BC:  // Greek small letter mu
            return "u";
        case 0x2126:  // ohm sign
        case 0x03A9:  // Greek capital letter omega
            return "Ohm";
        case 0x00B1:
            return "+-";
        case 0x00B0:
            return "deg";
        default:
            return "_";
    }
}

std::string CsvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// The fields of a table line, split at commas outside double quotes, each trimmed; nothing when
// a quote is not closed or text follows a closing quote.
std::optional<std::vector<std::string>> SplitTableLine(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        std::string field;
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (true) {
                if (at >= line.size()) return std::nullopt;
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field.push_back('"');
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field.push_back(line[at++]);
            }
            while (at < line.size() && IsBlank(line[at])) ++at;
            if (at < line.size() && line[at] != ',') return std::nullopt;
        } else {
            const std::size_t comma = std::min(line.find(',', at), line.size());
            field = std::string(Trimmed(line.substr(at, comma - at)));
            at = comma;
        }
        fields.push_back(std::move(field));
        if (at >= line.size()) return fields;
        ++at;  // the comma
    }
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// --- Height fields ----------------------------------------------------------------------------

std::optional<double> HeightFieldMillimetres(std::string_view text) { return HeightText(text, 1.0); }

double ComponentHeightFieldMillimetres(std::string_view text) { return ComponentHeightMils(text) * kMillimetresPerMil; }

std::string ComponentHeightText(double millimetres) { return FormatCellNumber(RoundHalfEvenTo(millimetres, 6)) + "mm"; }

// --- Model paths ------------------------------------------------------------------------------

std::string_view SystemKicadModelFolder() {
#ifdef _WIN32
    return {};
#else
    return "/usr/share/kicad/3dmodels";
#endif
}

ModelPathResolver::ModelPathResolver(const KicadHeightOptions& options, std::string boardFolder)
    : m_modelPaths(options.modelPaths),
      m_environment(options.environment ? options.environment : EnvironmentLookup(ProcessEnvironment)),
      m_boardFolder(std::move(boardFolder)) {}

std::optional<std::string> ModelPathResolver::lookup(const std::string& name) {
    // KiCad sets the project's folder itself, whatever else defines it.
    if (name == "KIPRJMOD") return m_boardFolder;
    for (auto it = m_modelPaths.rbegin(); it != m_modelPaths.rend(); ++it) {
        if (it->first == name) return it->second;
    }
    if (std::optional<std::string> value = m_environment(name)) return value;
    readKicadConfiguration();
    for (const auto& [configuredName, value] : m_configured) {
        if (configuredName == name) return value;
    }
    static constexpr std::array<std::string_view, 5> kLibraryVariables = {
        "KICAD6_3DMODEL_DIR", "KICAD7_3DMODEL_DIR", "KICAD8_3DMODEL_DIR", "KICAD9_3DMODEL_DIR", "KISYS3DMOD"};
    if (std::find(kLibraryVariables.begin(), kLibraryVariables.end(), name) != kLibraryVariables.end() &&
        !SystemKicadModelFolder().empty()) {
        return std::string(SystemKicadModelFolder());
    }
    return std::nullopt;
}

void ModelPathResolver::readKicadConfiguration() {
    if (m_configurationRead) return;
    m_configurationRead = true;
    const std::string file = FindKicadCommonFile(m_environment);
    if (file.empty()) return;
    try {
        m_configured = ReadKicadVariables(file);
    } catch (const DesignError& error) {
        m_problems.push_back(std::string(error.what()) + "; KiCad's configured variables are not used");
    }
}

std::string ModelPathResolver::expand(std::string_view text, int depth, std::string& unknown) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t dollar = text.find('$', at);
        if (dollar == std::string_view::npos || dollar + 1 >= text.size()) break;
        const char open = text[dollar + 1];
        const char close = open == '{' ? '}' : open == '(' ? ')' : '\0';
        const std::size_t end = close ? text.find(close, dollar + 2) : std::string_view::npos;
        if (end == std::string_view::npos) {
            out.append(text.substr(at, dollar + 1 - at));
            at = dollar + 1;
            continue;
        }
        out.append(text.substr(at, dollar - at));
        const std::string name(text.substr(dollar + 2, end - dollar - 2));
        std::optional<std::string> value = depth < kDeepestVariable ? lookup(name) : std::nullopt;
        if (value) {
            out += expand(*value, depth + 1, unknown);
        } else {
            if (unknown.empty()) unknown = name;
            out.append(text.substr(dollar, end + 1 - dollar));
        }
        at = end + 1;
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

ModelPathResolver::Resolved ModelPathResolver::resolve(std::string_view path) {
    Resolved resolved;
    const std::string expanded = expand(path, 0, resolved.unknownVariable);
    fs::path file(expanded);
    if (file.is_relative()) file = fs::path(m_boardFolder) / file;
    // With "/" between folders on every system, as the board writes its paths.
    resolved.path = file.lexically_normal().generic_string();
    return resolved;
}

std::string FindKicadCommonFile(const EnvironmentLookup& environment) {
    fs::path base;
    if (const auto home = environment("KICAD_CONFIG_HOME"); home && !home->empty()) {
        base = *home;
    } else {
#ifdef _WIN32
        const auto appData = environment("APPDATA");
        if (!appData || appData->empty()) return {};
        base = fs::path(*appData) / "kicad";
#else
        if (const auto xdg = environment("XDG_CONFIG_HOME"); xdg && !xdg->empty()) {
            base = fs::path(*xdg) / "kicad";
        } else if (const auto userHome = environment("HOME"); userHome && !userHome->empty()) {
            base = fs::path(*userHome) / ".config" / "kicad";
        } else {
            return {};
        }
#endif
    }
    // The version folders are named "<major>.<minor>"; the newest with the file counts.
    std::error_code error;
    double newest = -1;
    std::string found;
    for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::string_view rest = name;
        const std::optional<double> version = LeadingDecimal(rest);
        if (!version || !rest.empty() || *version <= newest) continue;
        const fs::path candidate = it->path() / "kicad_common.json";
        std::error_code statError;
        if (!fs::is_regular_file(candidate, statError)) continue;
        newest = *version;
        found = candidate.string();
    }
    return found;
}

std::vector<std::pair<std::string, std::string>> ReadKicadVariables(const std::string& path) {
    const std::string text = ReadDesignFile(path);
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) throw DesignError(path + ": not a JSON document");
    std::vector<std::pair<std::string, std::string>> variables;
    if (!document.is_object()) return variables;
    const auto environment = document.find("environment");
    if (environment == document.end() || !environment->is_object()) return variables;
    const auto vars = environment->find("vars");
    if (vars == environment->end() || !vars->is_object()) return variables;
    for (auto it = vars->begin(); it != vars->end(); ++it) {
        if (it.value().is_string()) variables.emplace_back(it.key(), it.value().get<std::string>());
    }
    return variables;
}

// --- The heights table ------------------------------------------------------------------------

bool MatchesPattern(std::string_view pattern, std::string_view text) {
    // Greedy with one remembered star: linear in practice, never recursive.
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

HeightsTable HeightsTable::parse(std::string_view text, const std::string& name) {
    HeightsTable table;
    table.m_name = name;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trimmed(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#') continue;
        const auto fail = [&](const std::string& what) {
            throw DesignError(name + ": line " + std::to_string(lineNumber) + ": " + what);
        };
        const std::optional<std::vector<std::string>> fields = SplitTableLine(line);
        if (!fields) fail("a quoted field without its closing quote, or text after it");
        if (fields->size() != 2 && fields->size() != 3) {
            fail("expected \"footprint, height\" or \"footprint, value, height\", found " +
                 std::to_string(fields->size()) + " fields");
        }
        Entry entry;
        entry.footprint = fields->front();
        if (fields->size() == 3) entry.value = (*fields)[1];
        entry.line = lineNumber;
        if (entry.footprint.empty()) fail("no footprint name or pattern");
        const std::optional<double> height = HeightText(fields->back(), std::nullopt);
        if (!height) {
            fail("expected a height with its unit (mm, mil or in), such as 1.8mm, found \"" + fields->back() + "\"");
        }
        entry.heightMm = *height;
        table.m_entries.push_back(std::move(entry));
    }
    return table;
}

HeightsTable HeightsTable::read(const std::string& path) { return parse(ReadDesignFile(path), path); }

const HeightsTable::Entry* HeightsTable::find(std::string_view footprint, std::string_view value) const {
    const std::size_t colon = footprint.find(':');
    const std::string_view shortName = colon == std::string_view::npos ? footprint : footprint.substr(colon + 1);
    for (const Entry& entry : m_entries) {
        const bool whole = entry.footprint.find(':') != std::string::npos;
        if (!MatchesPattern(entry.footprint, whole ? footprint : shortName)) continue;
        if (!entry.value.empty() && !MatchesPattern(entry.value, value)) continue;
        return &entry;
    }
    return nullptr;
}

// --- Plain ASCII names ------------------------------------------------------------------------

std::string PlainAsciiName(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            out.push_back(text[at++]);
            continue;
        }
        const std::optional<CodePoint> c = DecodeUtf8(text, at);
        out.append(c ? AsciiFor(c->value) : "_");
        at += c ? c->length : 1;
    }
    return out;
}

// --- Choosing each footprint's height -----------------------------------------------------------

namespace {

// What the models of one footprint gave: the highest height, else why none.
struct ModelsVerdict {
    std::optional<double> heightMm;
    std::string fileUsed;
    NoModelHeight reason = NoModelHeight::noModelNamed;
    std::string detail;
};

// Of several failures, the one a person most needs to act on: a model that is there but cannot
// be read, then one that is not there, then models not read at all, then a model within the
// board.
int Weight(NoModelHeight reason) {
    switch (reason) {
        case NoModelHeight::modelUnreadable:
            return 4;
        case NoModelHeight::modelNotFound:
            return 3;
        case NoModelHeight::modelsNotRead:
            return 2;
        case NoModelHeight::modelInsideBoard:
            return 1;
        default:
            return 0;
    }
}

// `unread`: the models that no measurer answered.
ModelsVerdict JudgeModels(const std::vector<KicadModelAnswer>& answers, const std::vector<bool>& unread,
                          const std::vector<std::string>& paths, std::size_t first, std::size_t count) {
    ModelsVerdict verdict;
    verdict.reason = NoModelHeight::noModelShown;
    int weight = -1;
    for (std::size_t i = first; i < first + count; ++i) {
        const KicadModelAnswer& answer = answers[i];
        if (answer.outcome == KicadModelOutcome::height) {
            if (!verdict.heightMm || answer.heightMm > *verdict.heightMm) {
                verdict.heightMm = answer.heightMm;
                verdict.fileUsed = answer.fileUsed.empty() ? paths[i] : answer.fileUsed;
            }
            continue;
        }
        NoModelHeight reason = NoModelHeight::modelInsideBoard;
        if (answer.outcome == KicadModelOutcome::notFound) reason = NoModelHeight::modelNotFound;
        if (answer.outcome == KicadModelOutcome::unreadable || answer.outcome == KicadModelOutcome::unsupported) {
            reason = NoModelHeight::modelUnreadable;
        }
        if (unread[i]) reason = NoModelHeight::modelsNotRead;
        if (Weight(reason) > weight) {
            weight = Weight(reason);
            verdict.reason = reason;
            verdict.detail =
                std::string(NoModelHeightText(reason)) + ": " + (answer.detail.empty() ? paths[i] : answer.detail);
        }
    }
    return verdict;
}

}  // namespace

std::vector<ComponentHeightRecord> ChooseFootprintHeights(const std::vector<FootprintHeightInput>& inputs,
                                                          const KicadHeightOptions& options,
                                                          const std::string& boardName, const std::string& boardFolder,
                                                          std::vector<std::string>& notices) {
    std::optional<HeightsTable> table;
    if (!options.heightsTablePath.empty()) table = HeightsTable::read(options.heightsTablePath);

    // Every shown model of the footprints without a height field, its path resolved.
    ModelPathResolver resolver(options, boardFolder);
    std::vector<std::string> paths;         // per model, resolved
    std::vector<KicadModelAnswer> answers;  // per model
    std::vector<bool> unread;               // per model: no measurer answered it
    std::vector<std::size_t> firstModel(inputs.size(), 0);
    std::vector<KicadModelRequest> requests;  // the models that can be read
    std::vector<std::size_t> modelOfRequest;  // the model each request is for
    std::vector<std::string> unknownNoted;
    const auto hasField = [](const FootprintHeightInput& input) {
        return input.componentHeight || (input.heightField && HeightFieldMillimetres(*input.heightField));
    };
    for (std::size_t f = 0; f < inputs.size(); ++f) {
        firstModel[f] = paths.size();
        if (hasField(inputs[f])) continue;
        for (const KicadModelRequest& model : inputs[f].shownModels) {
            // Without a measurer the paths are not resolved: nothing is looked up for nothing.
            ModelPathResolver::Resolved resolved =
                options.measureModels ? resolver.resolve(model.path) : ModelPathResolver::Resolved{model.path, ""};
            KicadModelAnswer answer;
            if (!resolved.unknownVariable.empty()) {
                answer.detail = model.path + " (nothing defines " + resolved.unknownVariable + ")";
                if (std::find(unknownNoted.begin(), unknownNoted.end(), resolved.unknownVariable) ==
                    unknownNoted.end()) {
                    unknownNoted.push_back(resolved.unknownVariable);
                    notices.push_back(boardName + ": 3D models name the variable " + resolved.unknownVariable +
                                      ", which neither --model-path, the environment nor KiCad's configuration "
                                      "defines; give --model-path " +
                                      resolved.unknownVariable + "=DIR");
                }
            } else {
                KicadModelRequest request = model;
                request.path = resolved.path;
                modelOfRequest.push_back(paths.size());
                requests.push_back(std::move(request));
            }
            unread.push_back(resolved.unknownVariable.empty());
            paths.push_back(resolved.path);
            answers.push_back(std::move(answer));
        }
    }
    for (const std::string& problem : resolver.problems()) notices.push_back(problem);
    if (!requests.empty() && options.measureModels) {
        const auto notice = [&notices](const std::string& text) { notices.push_back(text); };
        std::vector<KicadModelAnswer> measured = options.measureModels(requests, notice);
        if (measured.size() == requests.size()) {
            for (std::size_t r = 0; r < requests.size(); ++r) {
                answers[modelOfRequest[r]] = std::move(measured[r]);
                unread[modelOfRequest[r]] = false;
            }
        }
    }
    for (std::size_t m = 0; m < answers.size(); ++m) {
        if (unread[m]) answers[m].detail = paths[m] + " (this program reads no 3D models)";
    }

    std::vector<ComponentHeightRecord> records(inputs.size());
    for (std::size_t f = 0; f < inputs.size(); ++f) {
        const FootprintHeightInput& input = inputs[f];
        ComponentHeightRecord& record = records[f];
        record.component = static_cast<std::uint32_t>(f);
        record.footprint = input.footprint;
        if (input.componentHeight) {
            record.source = HeightSource::field;
            record.heightMm = ComponentHeightFieldMillimetres(*input.componentHeight);
            record.detail = "COMPONENTHEIGHT=" + *input.componentHeight;
            continue;
        }
        if (input.heightField) {
            if (const std::optional<double> height = HeightFieldMillimetres(*input.heightField)) {
                record.source = HeightSource::field;
                record.heightMm = height;
                record.detail = input.heightFieldName + "=" + *input.heightField;
                continue;
            }
            if (!Trimmed(*input.heightField).empty()) {
                notices.push_back(boardName + ": the field " + input.heightFieldName + " \"" + *input.heightField +
                                  "\" of footprint " + input.footprint +
                                  " is not a height (a number, optionally with mm, mil or in); it is passed over");
            }
        }
        const std::size_t modelCount = (f + 1 < inputs.size() ? firstModel[f + 1] : paths.size()) - firstModel[f];
        ModelsVerdict verdict;
        if (input.modelsNamed == 0) {
            verdict.reason = NoModelHeight::noModelNamed;
            verdict.detail = std::string(NoModelHeightText(verdict.reason));
        } else if (modelCount == 0) {
            verdict.reason = NoModelHeight::noModelShown;
            verdict.detail = std::string(NoModelHeightText(verdict.reason));
        } else {
            verdict = JudgeModels(answers, unread, paths, firstModel[f], modelCount);
        }
        if (verdict.heightMm) {
            record.source = HeightSource::model;
            record.heightMm = verdict.heightMm;
            record.detail = verdict.fileUsed;
            continue;
        }
        record.noModelHeight = verdict.reason;
        record.detail = verdict.detail;
        if (table) {
            if (const HeightsTable::Entry* entry = table->find(input.footprint, input.value)) {
                record.source = HeightSource::table;
                record.heightMm = entry->heightMm;
                record.detail = table->name() + " line " + std::to_string(entry->line) + " (" + record.detail + ")";
            }
        }
    }
    return records;
}

// --- Saying where heights came from -------------------------------------------------------------

std::string_view NoModelHeightText(NoModelHeight reason) {
    switch (reason) {
        case NoModelHeight::noModelNamed:
            return "no model named";
        case NoModelHeight::noModelShown:
            return "no model shown";
        case NoModelHeight::modelNotFound:
            return "model not found";
        case NoModelHeight::modelUnreadable:
            return "model unreadable";
        case NoModelHeight::modelInsideBoard:
            return "model within the board";
        case NoModelHeight::modelsNotRead:
            return "models not read";
    }
    return "";
}

std::string HeightSummaryLine(const std::vector<ComponentHeightRecord>& records) {
    std::size_t bySource[4] = {};
    constexpr std::array kReasons = {NoModelHeight::noModelNamed,     NoModelHeight::noModelShown,
                                     NoModelHeight::modelNotFound,    NoModelHeight::modelUnreadable,
                                     NoModelHeight::modelInsideBoard, NoModelHeight::modelsNotRead};
    std::size_t byReason[kReasons.size()] = {};
    for (const ComponentHeightRecord& record : records) {
        ++bySource[static_cast<std::size_t>(record.source)];
        if (record.source == HeightSource::none) ++byReason[static_cast<std::size_t>(record.noModelHeight)];
    }
    const auto count = [](std::size_t n) { return std::to_string(n); };
    std::string line = "heights of " + count(records.size()) +
                       (records.size() == 1 ? " footprint: " : " footprints: ") + count(bySource[0]) +
                       " from fields, " + count(bySource[1]) + " from 3D models, " + count(bySource[2]) +
                       " from the heights table, " + count(bySource[3]) + " none (the default of 1 mil)";
    std::string reasons;
    for (std::size_t i = 0; i < kReasons.size(); ++i) {
        if (byReason[i] == 0) continue;
        reasons +=
            (reasons.empty() ? ": " : ", ") + count(byReason[i]) + " " + std::string(NoModelHeightText(kReasons[i]));
    }
    return line + reasons;
}

std::string HeightReportCsv(const Design& design) {
    static constexpr std::string_view kSourceNames[] = {"field", "model", "table", "default"};
    std::string csv = "reference,footprint,height_mm,source,detail\n";
    for (const ComponentHeightRecord& record : design.componentHeights) {
        const double heightMm = record.heightMm.value_or(kMillimetresPerMil);
        csv += CsvField(design.components[record.component].refDes) + ',' + CsvField(record.footprint) + ',' +
               FormatCellNumber(RoundHalfEvenTo(heightMm, 6)) + ',' +
               std::string(kSourceNames[static_cast<std::size_t>(record.source)]) + ',' + CsvField(record.detail) +
               '\n';
    }
    return csv;
}

}  // namespace corvane
