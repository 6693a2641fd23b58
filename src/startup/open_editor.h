// Opening the DBX library a program connects through: the stand-in editor serving a design file,
// the editor's own library where there is one, or the unavailable library where there is
// neither. The command line and both windows start here.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "dbx/dbx_library.h"
#include "standin/kicad/footprint_heights.h"

namespace corvane {

// What a design file may be, as every program's usage text says it.
inline constexpr std::string_view kDesignFileKinds = "a design description (.json) or a KiCad board (.kicad_pcb)";

// The usage line of the windows, "usage: corvane [DESIGN]", and what DESIGN may be.
std::string WindowUsageText();

// Loads the editor's own DBX library, or throws an exception whose message says why it could not.
using EditorLibraryLoader = std::function<std::unique_ptr<DbxLibrary>()>;

// The loader of the system's editor library where there is one (Windows: dbx32.dll); none
// elsewhere.
EditorLibraryLoader SystemEditorLibrary();

// The editor's library could not be loaded; the message is the loader's.
class EditorLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OpenedEditor {
    std::unique_ptr<DbxLibrary> library;
    // The design file made absolute before the working folder changes; empty without one.
    std::string designSource;
    // A KiCad board's: where its footprints' heights came from, as one line and as the heights
    // report (CSV, HeightReportCsv). Both empty for a design description or the editor's design.
    std::string heightSummary;
    std::string heightReport;
};

// With a design path, the stand-in editor serving that design with `selected` as the editor's
// selection, and the design's folder as the working folder; a design that cannot be read throws
// as LoadDesign does. Without one, the library of `editorLibrary` (EditorLibraryError when it
// cannot be loaded) or, without a loader, the unavailable library. A KiCad board's footprints get
// their heights as `heights` sets up, measuring models with the program's model reader where
// `heights` names no measurer (ProgramHeightOptions).
OpenedEditor OpenEditor(const std::string& designPath, const EditorLibraryLoader& editorLibrary,
                        const std::vector<std::string>& selected = {}, const KicadHeightOptions& heights = {});

// The design argument of a window program (the arguments after the program's name): none or
// one; std::invalid_argument with WindowUsageText() for more.
std::string WindowDesignArgument(const std::vector<std::string>& arguments);

}  // namespace corvane
