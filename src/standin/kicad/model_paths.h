// The paths of footprints' 3D models as KiCad resolves them: the variables they name, looked up
// in the user's --model-path, the environment and KiCad's own configuration, then the board's
// folder for a relative path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/environment_lookup.h"
#include "standin/kicad/kicad_height_options.h"

namespace corvane {

// The folder of KiCad's own 3D library that KiCad's variables name by default; empty where the
// system has none known.
std::string_view SystemKicadModelFolder();

// Resolves the paths of 3D models as KiCad does: ${NAME} and $(NAME) replaced by the variable's
// value, then a relative path taken from the board's folder, or, when no model file of that name
// is there (nor the one with the other extension) but one is in KiCad's own 3D library, from
// that library, as KiCad looks up paths written before it had variables. A variable's value is, first that
// has it: --model-path; the environment; the variables of KiCad's configuration
// (kicad_common.json, the newest KiCad version's); KiCad's defaults (KIPRJMOD: the board's
// folder, always; KICAD6/7/8/9_3DMODEL_DIR and KISYS3DMOD: the system's KiCad 3D library).
class ModelPathResolver {
public:
    ModelPathResolver(const KicadHeightOptions& options, std::string boardFolder);

    struct Resolved {
        std::string path;             // absolute, with the variables that are known replaced
        std::string unknownVariable;  // the first variable that nothing defines, or empty
    };
    Resolved resolve(std::string_view path);

    // A problem with KiCad's configuration file met on the way, for the notices.
    const std::vector<std::string>& problems() const { return m_problems; }

private:
    std::optional<std::string> lookup(const std::string& name);
    std::string expand(std::string_view text, int depth, std::string& unknown);
    void readKicadConfiguration();

    std::vector<std::pair<std::string, std::string>> m_modelPaths;
    EnvironmentLookup m_environment;
    std::string m_boardFolder;
    std::string m_systemFolder;  // KiCad's own 3D library; empty: none
    bool m_configurationRead = false;
    std::vector<std::pair<std::string, std::string>> m_configured;  // kicad_common.json's variables
    std::vector<std::string> m_problems;
};

// The kicad_common.json that KiCad reads: in $KICAD_CONFIG_HOME, else $XDG_CONFIG_HOME/kicad,
// else ~/.config/kicad (%APPDATA%\kicad on Windows), the one of the newest version folder ("9.0",
// "8.0", ...) that has one; empty when there is none.
std::string FindKicadCommonFile(const EnvironmentLookup& environment);

// The variables of a kicad_common.json ("environment": {"vars": {NAME: value}}); a DesignError
// names the file when it is not JSON.
std::vector<std::pair<std::string, std::string>> ReadKicadVariables(const std::string& path);

}  // namespace corvane
