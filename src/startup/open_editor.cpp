/*
 * Chooses one of three libraries for a program to connect through and returns it with what is
 * known of the design. An empty path leads to the editor's loader or, where there is none, to the
 * UnavailableLibrary; any other path is loaded and served by a StandinLibrary. That last case also
 * moves the process into the design's folder, so the steps that use the path as given come first.
 */
#include "startup/open_editor.h"

#include <filesystem>

#include "standin/load_design.h"
#include "standin/standin_library.h"
#include "startup/model_measurer.h"
#include "startup/unavailable_library.h"

#ifdef _WIN32
#include "win/dbx32_library.h"
#endif

namespace corvane {

std::string WindowUsageText() { return "usage: corvane [DESIGN], where DESIGN is " + std::string(kDesignFileKinds); }

EditorLibraryLoader SystemEditorLibrary() {
#ifdef _WIN32
    return LoadDbx32Library;
#else
    return {};
#endif
}

OpenedEditor OpenEditor(const std::string& designPath, const EditorLibraryLoader& editorLibrary,
                        const std::vector<std::string>& selected, const KicadHeightOptions& heights) {
    OpenedEditor opened;
    if (designPath.empty()) {
        if (!editorLibrary) {
            opened.library = std::make_unique<UnavailableLibrary>();
            return opened;
        }
        try {
            opened.library = editorLibrary();
        } catch (const std::exception& error) {
            throw EditorLibraryError(error.what());
        }
        return opened;
    }
    // The design's own file, named so that it still names it from the design's folder.
    opened.designSource = std::filesystem::absolute(designPath).string();
    // A relative designPath counts from the folder current at the call, so the design is loaded
    // before EnterWorkingFolder.
    Design design = LoadDesign(designPath, ProgramHeightOptions(heights));
    opened.heightSummary = design.heightSummary;
    // Made before the move below, which takes the contents out of `design`.
    if (!design.heightSummary.empty()) opened.heightReport = HeightReportCsv(design);
    auto standin = std::make_unique<StandinLibrary>(std::move(design));
    if (!selected.empty()) standin->setSelectedComponents(selected);
    EnterWorkingFolder(standin->design());
    opened.library = std::move(standin);
    return opened;
}

std::string WindowDesignArgument(const std::vector<std::string>& arguments) {
    if (arguments.size() > 1) throw std::invalid_argument(WindowUsageText());
    if (!arguments.empty() && arguments[0].empty()) {
        throw std::invalid_argument("the design path is empty; " + WindowUsageText());
    }
    return arguments.empty() ? std::string() : arguments[0];
}

}  // namespace corvane
