// Starting a program: the DBX library it connects through (the stand-in editor serving a design
// file, the editor's own library where there is one, or the unavailable library where there is
// neither), the files it writes and the clock of their headers. The command line and both
// windows start here, and the Qt window opens its later designs here too; what a start has to
// tell, and why it failed, goes to the program's reporter.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/dialogue.h"
#include "base/exit_status.h"
#include "base/file_commit.h"
#include "base/reporter.h"
#include "dbx/dbx_library.h"
#include "standin/kicad/kicad_height_options.h"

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

// The editor's library could not be loaded; the message is the loader's. The program ends as
// after a failed first connection.
class EditorLibraryError : public ExitStatusError {
public:
    explicit EditorLibraryError(const std::string& message)
        : ExitStatusError(message, ExitStatus::endedWithoutWriting) {}
};

// The clock of the IDF headers: SOURCE_DATE_EPOCH (seconds, UTC) when it is set, else the time
// of each reading.
std::function<std::tm()> ProgramClock();

struct StartRequest {
    // The design file to serve with the stand-in editor; empty for the editor's own design.
    std::string designPath;
    // The editor's library, used without a design; without a loader, the unavailable library.
    EditorLibraryLoader editorLibrary;
    // The stand-in editor's selection, by reference designator.
    std::vector<std::string> selected;
    // Where a KiCad board's footprints get their heights; the program's model reader measures
    // models where this names no measurer.
    KicadHeightOptions heights;
    // The files the program writes and the clock of their headers; the disk and ProgramClock()
    // where not given.
    FileSeam* files = nullptr;
    std::function<std::tm()> clock;
};

struct StartedProgram {
    std::unique_ptr<DbxLibrary> library;
    // The request's files, or the disk's (owned here).
    FileSeam* files = nullptr;
    std::unique_ptr<FileSeam> ownFiles;
    std::function<std::tm()> clock;
    // The design file made absolute before the working folder changes; empty without one.
    std::string designSource;
    // A KiCad board's heights report (CSV, HeightReportCsv): where each footprint's height came
    // from. Empty for a design description or the editor's design.
    std::string heightReport;

    // What the window's logic runs on: the library, the files, the clock and the design file.
    DialogueEnvironment Environment() const { return {*library, *files, clock, designSource}; }
};

// A started program, or the status it ends with.
using StartOutcome = std::variant<StartedProgram, ExitStatus>;

// With a design path, the stand-in editor serving that design with the request's selection, and
// the design's folder as the working folder; the design's notices and a KiCad board's heights
// summary go to `reporter` as notes. Without one, the library of the editor's loader or, without
// a loader, the unavailable library. A design that cannot be read, or an editor's library that
// cannot be loaded, is reported as an error and gives the status the program ends with
// (ExitStatusOf: usage, or endedWithoutWriting for the library).
StartOutcome StartProgram(const StartRequest& request, Reporter& reporter);

// A window program's start from its arguments after its name: none (the editor's design, through
// `editorLibrary`) or one design file. More arguments, or an empty path, are reported with the
// usage text and give ExitStatus::usage.
StartOutcome StartWindowProgram(const std::vector<std::string>& arguments, const EditorLibraryLoader& editorLibrary,
                                Reporter& reporter);

// The design argument of a window program (the arguments after the program's name): none or
// one; std::invalid_argument with WindowUsageText() for more.
std::string WindowDesignArgument(const std::vector<std::string>& arguments);

}  // namespace corvane
