#include "standin/load_design.h"

#include <filesystem>
#include <iostream>
#include <new>
#include <system_error>
#include <vector>

#include "standin/design_loader.h"
#include "standin/kicad/kicad_board_reader.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A selection of the description that names one thing twice is refused, as the editor
// never reports that.
void CheckSelection(const Design& design) {
    const auto repeated = FindRepeatedSelection(design.selection);
    if (!repeated) return;
    const DesignSelection& entry = design.selection[repeated->repeat];
    const std::string what = entry.kind == DesignSelection::Kind::Component
                                 ? "component \"" + design.components[entry.index].refDes + "\""
                                 : "item " + std::to_string(entry.index);
    throw DesignError(design.sourceName + ": selection[" + std::to_string(repeated->repeat) + "]: " + what +
                      " is already selected by selection[" + std::to_string(repeated->first) + "]");
}

}  // namespace

bool IsSexprText(std::string_view text) {
    // A UTF-8 byte-order mark may stand before either kind of text.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '(';
}

Design LoadDesign(const std::string& path) {
    Design design = [&] {
        const DesignFileText file(path);
        const std::string_view text = file.text();
        try {
            if (IsSexprText(text)) return ParseKicadBoard(text, path);
            return ParseDesignDescription(text, path);
        } catch (const std::bad_alloc&) {
            throw DesignError(path + ": the file is too large to load (out of memory)");
        }
    }();
    for (const std::string& notice : design.notices) std::cerr << "note: " << notice << '\n';
    CheckSelection(design);
    FitDesignFile(design, path);
    return design;
}

void FitDesignFile(Design& design, const std::string& path) {
    if (design.designFile != path || path.size() < wire::kShortText) return;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error).lexically_normal();
    if (error) return;
    std::vector<fs::path> forms = {absolute};
    if (const fs::path resolved = fs::canonical(path, error); !error) forms.push_back(resolved);
    if (const fs::path relative = fs::relative(path, error); !error && !relative.empty()) forms.push_back(relative);
    if (const fs::path here = fs::current_path(error); !error) forms.push_back(absolute.lexically_relative(here));
    const std::string* shortest = nullptr;
    std::vector<std::string> texts;
    texts.reserve(forms.size());
    for (const fs::path& form : forms) texts.push_back(form.string());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::error_code sameError;
        if (texts[i].empty() || texts[i].size() >= wire::kShortText) continue;
        if (!fs::equivalent(forms[i], path, sameError) || sameError) continue;
        if (!shortest || texts[i].size() < shortest->size()) shortest = &texts[i];
    }
    if (shortest) {
        design.designFile = *shortest;
        return;
    }
    const fs::path file = fs::canonical(path, error);
    if (error || file.filename().string().size() >= wire::kShortText) return;
    design.designFile = file.filename().string();
    design.workingFolder = file.parent_path().string();
}

void EnterWorkingFolder(const Design& design) {
    if (design.workingFolder.empty()) return;
    std::error_code error;
    fs::current_path(design.workingFolder, error);
    if (error) throw DesignError(design.workingFolder + ": cannot work from this folder: " + error.message());
}

}  // namespace corvane
