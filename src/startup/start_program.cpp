/*
 * Turns a request into a StartedProgram, or into the exit status of a start that failed.
 * StartWindowProgram checks the arguments and hands over to StartProgram, which has OpenLibrary
 * fill in the library and then settles the files and the clock. Standard exceptions from reading
 * the arguments or opening the library end in StartFailure, so the caller gets a reported error
 * and a status and needs no handler for them.
 */
#include "startup/start_program.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "idf/idf_date.h"
#include "standin/kicad/footprint_heights.h"
#include "standin/load_design.h"
#include "standin/standin_library.h"
#include "startup/model_measurer.h"
#include "startup/unavailable_library.h"

#ifdef _WIN32
#include "win/dbx32_library.h"
#endif

namespace corvane {
namespace {

// The library the request names, with the design's source and heights report for a design
// file; throws as LoadDesign does, or EditorLibraryError.
void OpenLibrary(const StartRequest& request, Reporter& reporter, StartedProgram& started) {
    if (request.designPath.empty()) {
        if (!request.editorLibrary) {
            started.library = std::make_unique<UnavailableLibrary>();
            return;
        }
        try {
            started.library = request.editorLibrary();
        } catch (const std::exception& error) {
            // Whatever standard exception the loader threw becomes this one type, which carries
            // the status endedWithoutWriting.
            throw EditorLibraryError(error.what());
        }
        return;
    }
    // The design's own file, named so that it still names it from the design's folder.
    started.designSource = std::filesystem::absolute(request.designPath).string();
    Design design = LoadDesign(request.designPath, ProgramHeightOptions(request.heights), &reporter);
    // The report reads the design, so it is made before the move into the library.
    if (!design.heightSummary.empty()) started.heightReport = HeightReportCsv(design);
    auto standin = std::make_unique<StandinLibrary>(std::move(design));
    if (!request.selected.empty()) standin->setSelectedComponents(request.selected);
    // Comes after loading, so a design that cannot be read leaves the working folder unchanged.
    EnterWorkingFolder(standin->design());
    started.library = std::move(standin);
}

// A start that failed: the failure reported as an error, and the status the program ends with.
ExitStatus StartFailure(const std::exception& error, Reporter& reporter) {
    reporter.Report(Severity::error, error.what());
    return ExitStatusOf(error);
}

}  // namespace

std::string WindowUsageText() { return "usage: corvane [DESIGN], where DESIGN is " + std::string(kDesignFileKinds); }

EditorLibraryLoader SystemEditorLibrary() {
#ifdef _WIN32
    return LoadDbx32Library;
#else
    return {};
#endif
}

std::function<std::tm()> ProgramClock() {
    // The setting is read once, when the clock is made, and each reading then uses that same
    // value.
    const std::optional<std::int64_t> epoch = SourceDateEpochSetting();
    return [epoch] { return IdfClockReading(epoch); };
}

StartOutcome StartProgram(const StartRequest& request, Reporter& reporter) {
    StartedProgram started;
    try {
        OpenLibrary(request, reporter, started);
    } catch (const std::exception& error) {
        return StartFailure(error, reporter);
    }
    // Files from the request stay the caller's: ownFiles remains null, and they must outlive the
    // started program.
    if (request.files) {
        started.files = request.files;
    } else {
        started.ownFiles = std::make_unique<DiskFileSeam>();
        // This pointer stays good when `started` is moved, because the move hands over the
        // DiskFileSeam without relocating it.
        started.files = started.ownFiles.get();
    }
    started.clock = request.clock ? request.clock : ProgramClock();
    return started;
}

StartOutcome StartWindowProgram(const std::vector<std::string>& arguments, const EditorLibraryLoader& editorLibrary,
                                Reporter& reporter) {
    StartRequest request;
    try {
        request.designPath = WindowDesignArgument(arguments);
    } catch (const std::exception& error) {
        return StartFailure(error, reporter);
    }
    request.editorLibrary = editorLibrary;
    return StartProgram(request, reporter);
}

std::string WindowDesignArgument(const std::vector<std::string>& arguments) {
    if (arguments.size() > 1) throw std::invalid_argument(WindowUsageText());
    // An empty argument is refused because an empty designPath means no design: it would quietly
    // open the editor's library instead.
    if (!arguments.empty() && arguments[0].empty()) {
        throw std::invalid_argument("the design path is empty; " + WindowUsageText());
    }
    return arguments.empty() ? std::string() : arguments[0];
}

}  // namespace corvane
