/*
 * Turns a model path as a board writes it, with variables as ${NAME} or $(NAME), into a full path.
 * resolve() has expand() replace the variables, and expand() asks lookup() for each value and then
 * expands that value in turn; what is still relative is tied to the board's folder or the
 * library's. KiCad's configuration is found and read at most once per resolver, when a name is
 * first not settled by the sources before it. A failure to read it becomes an entry in
 * `m_problems`, so the problems are complete only after the last path is resolved.
 */
#include "standin/kicad/model_paths.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/model_files.h"
#include "standin/design_loader.h"
#include "standin/kicad/height_text.h"
#include "standin/load_design.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// Variables may name other variables; this many levels are followed, so that two variables
// that name each other end.
constexpr int kDeepestVariable = 8;

// Whether a file that the model reader would take for this model is there.
bool ModelFileIsThere(const fs::path& file) {
    // With an error code, a candidate that cannot be examined counts as absent instead of
    // throwing.
    std::error_code error;
    for (const std::string& candidate : ModelFileCandidates(file.string())) {
        if (fs::is_regular_file(candidate, error)) return true;
    }
    return false;
}

}  // namespace

std::string_view SystemKicadModelFolder() {
#ifdef _WIN32
    // Empty means no library folder; lookup() and resolve() both test for that before using it.
    return {};
#else
    return "/usr/share/kicad/3dmodels";
#endif
}

// An empty text given as the system folder is not the same as none: it is kept, and turns the
// library fallback off.
ModelPathResolver::ModelPathResolver(const KicadHeightOptions& options, std::string boardFolder)
    : m_modelPaths(options.modelPaths),
      m_environment(options.environment ? options.environment : EnvironmentLookup(ProcessEnvironment)),
      m_boardFolder(std::move(boardFolder)),
      m_systemFolder(options.systemModelFolder.value_or(std::string(SystemKicadModelFolder()))) {}

std::optional<std::string> ModelPathResolver::lookup(const std::string& name) {
    // KiCad sets the project's folder itself, whatever else defines it.
    if (name == "KIPRJMOD") return m_boardFolder;
    // Searched from the back, so that the later of two entries with one name is found first.
    for (auto it = m_modelPaths.rbegin(); it != m_modelPaths.rend(); ++it) {
        if (it->first == name) return it->second;
    }
    if (std::optional<std::string> value = m_environment(name)) return value;
    // Left until here so that names settled above never touch the configuration file.
    readKicadConfiguration();
    for (const auto& [configuredName, value] : m_configured) {
        if (configuredName == name) return value;
    }
    static constexpr std::array<std::string_view, 5> kLibraryVariables = {
        "KICAD6_3DMODEL_DIR", "KICAD7_3DMODEL_DIR", "KICAD8_3DMODEL_DIR", "KICAD9_3DMODEL_DIR", "KISYS3DMOD"};
    // The library folder comes last, as a default for these names only; a value from any source
    // above wins over it.
    if (std::find(kLibraryVariables.begin(), kLibraryVariables.end(), name) != kLibraryVariables.end() &&
        !m_systemFolder.empty()) {
        return m_systemFolder;
    }
    return std::nullopt;
}

void ModelPathResolver::readKicadConfiguration() {
    if (m_configurationRead) return;
    // Set before the attempt, so a file that fails is not tried again and its problem is noted
    // once.
    m_configurationRead = true;
    const std::string file = FindKicadCommonFile(m_environment);
    if (file.empty()) return;
    try {
        m_configured = ReadKicadVariables(file);
    } catch (const DesignError& error) {
        m_problems.push_back(std::string(error.what()) + "; KiCad's configured variables are not used");
    }
}

// `unknown` receives the first name that has no value; its text stays in the result as written.
// For "${A}/x" with A set to "/lib", the name is cut out, "/lib" is appended, and the rest "/x"
// follows after the loop.
std::string ModelPathResolver::expand(std::string_view text, int depth, std::string& unknown) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t dollar = text.find('$', at);
        if (dollar == std::string_view::npos || dollar + 1 >= text.size()) break;
        const char open = text[dollar + 1];
        const char close = open == '{' ? '}' : open == '(' ? ')' : '\0';
        const std::size_t end = close ? text.find(close, dollar + 2) : std::string_view::npos;
        // A "$" without a bracket after it, or with one that is never closed, is plain text: it is
        // copied and the search goes on behind it.
        if (end == std::string_view::npos) {
            out.append(text.substr(at, dollar + 1 - at));
            at = dollar + 1;
            continue;
        }
        out.append(text.substr(at, dollar - at));
        const std::string name(text.substr(dollar + 2, end - dollar - 2));
        // At the limit the name is treated as unknown. With A as "${B}" and B as "${A}", expanding
        // "${A}" makes eight lookups, then leaves "${A}" and reports A.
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

// The path is tidied as text, without following links: "a/./b/../c" becomes "a/c".
ModelPathResolver::Resolved ModelPathResolver::resolve(std::string_view path) {
    Resolved resolved;
    const std::string expanded = expand(path, 0, resolved.unknownVariable);
    fs::path file(expanded);
    if (file.is_relative()) {
        const fs::path inLibrary = fs::path(m_systemFolder) / file;
        file = fs::path(m_boardFolder) / file;
        // The board's folder comes first, and the library is taken only when it really has the
        // file; if neither does, the path stays in the board's folder. A path with an unknown
        // variable is not sought in the library.
        if (resolved.unknownVariable.empty() && !m_systemFolder.empty() && !ModelFileIsThere(file) &&
            ModelFileIsThere(inLibrary)) {
            file = inLibrary;
        }
    }
    // With "/" between folders on every system, as the board writes its paths.
    resolved.path = file.lexically_normal().generic_string();
    return resolved;
}

std::string FindKicadCommonFile(const EnvironmentLookup& environment) {
    fs::path base;
    // This folder is used as it is, while the other bases get a "kicad" folder added. A variable
    // set to nothing counts as not set.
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
    // Below any version, so the first folder that has the file is taken. Versions compare as
    // numbers: 10.0 is newer than 9.0, though it sorts before it as text.
    double newest = -1;
    std::string found;
    for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::string_view rest = name;
        const std::optional<double> version = LeadingDecimal(rest);
        if (!version || !rest.empty() || *version <= newest) continue;
        const fs::path candidate = it->path() / "kicad_common.json";
        // Kept apart from `error`, which ends the loop: a folder without the file must not stop
        // the search.
        std::error_code statError;
        if (!fs::is_regular_file(candidate, statError)) continue;
        // Raised only once the file is found, so a newer folder without one does not hide an older
        // folder that has it.
        newest = *version;
        found = candidate.string();
    }
    return found;
}

// Text that is not JSON throws, but JSON without an object at environment.vars gives an empty
// list. Values other than strings are skipped: from {"A": "/m", "B": 3} only A is returned.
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

}  // namespace corvane
