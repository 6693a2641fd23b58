#include "cli/cli_app.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <ostream>

#ifdef _WIN32
#include <stdlib.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include "app/dialogue.h"
#include "app/headless_view.h"
#include "app/version_record.h"
#include "base/exit_status.h"
#include "base/file_commit.h"
#include "base/reporter.h"
#include "cli/cli_check.h"
#include "startup/start_program.h"

namespace corvane {
namespace {

// The window as the command line shows it: message boxes go to stderr, one line each, and are
// answered as the options say.
class CliView final : public HeadlessView {
public:
    CliView(std::ostream& err, bool answerYes) : HeadlessView(answerYes), m_err(err) {}

    MessageAnswer ShowMessage(const MessageBoxRequest& request) override {
        std::string line;
        for (std::size_t i = 0; i < request.text.size(); ++i) {
            if (request.text.compare(i, 2, "\r\n") == 0) {
                line.push_back(' ');
                ++i;
            } else {
                line.push_back(request.text[i]);
            }
        }
        m_err << line << '\n';
        if (request.dbxError) m_dbxErrorShown = true;
        return answer(request);
    }

    // A DBX error box was shown.
    bool dbxErrorShown() const { return m_dbxErrorShown; }

private:
    std::ostream& m_err;
    bool m_dbxErrorShown = false;
};

// The reports of the start: notes on stderr as they come, and the failure once the start has
// ended. A library of the editor's that cannot be loaded is shown as the window shows it, in a
// message box, so its text is a line of its own as every message box's is; any other failure is
// an error line.
class CliStartReporter final : public Reporter {
public:
    explicit CliStartReporter(std::ostream& err) : m_err(err), m_lines(err) {}

    void Report(Severity severity, std::string_view text) override {
        if (severity == Severity::error) {
            m_failure.assign(text);
        } else {
            m_lines.Report(severity, text);
        }
    }

    // The start ended with `status`: its failure is shown.
    void ShowFailure(ExitStatus status) {
        if (status == ExitStatus::endedWithoutWriting) {
            m_err << m_failure << '\n';
        } else {
            m_lines.Report(Severity::error, m_failure);
        }
    }

private:
    std::ostream& m_err;
    StreamReporter m_lines;
    std::string m_failure;
};

std::string TableText(const WorkTable& table) {
    std::string text;
    for (std::size_t row = 0; row < table.rowCount(); ++row) {
        for (std::size_t column = 0; column < table.columnCount(); ++column) {
            if (column > 0) text.push_back('\t');
            text.append(table.cell(row, column));
        }
        text.push_back('\n');
    }
    return text;
}

// Writes the five work tables as DIR/<name>.tsv; returns the first failure.
std::optional<std::string> WriteTables(const WorkTables& tables, const std::string& folder, FileSeam& files) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return "Could not create the folder " + folder + ": " + error.message();
    const std::pair<const char*, const WorkTable*> named[] = {
        {"grdPoint", &tables.grdPoint},       {"grdPointTri", &tables.grdPointTri}, {"grdHoles", &tables.grdHoles},
        {"grdCompInst", &tables.grdCompInst}, {"grdCompDef", &tables.grdCompDef},
    };
    for (const auto& [name, table] : named) {
        const std::string path = (std::filesystem::path(folder) / (std::string(name) + ".tsv")).string();
        if (auto failure = CommitFile(files, path, TableText(*table))) {
            return "Could not write " + path + ": " + *failure;
        }
    }
    return std::nullopt;
}

// The run itself, once connected: the options into the window, Start, the status lines and
// the tables.
ExitStatus RunConnected(Dialogue& dialogue, const CliView& view, const CliOptions& options, CliEnvironment& environment,
                        Reporter& reporter) {
    dialogue.setUnits(options.units);
    dialogue.setOrigin(options.origin);
    if (options.thickness) dialogue.setThicknessText(*options.thickness);
    dialogue.setPin1(options.pin1);
    dialogue.setDiameterText(options.minHole);
    dialogue.DiameterValidate();
    if (!IsDiameterTextAccepted(options.minHole)) return ExitStatus::usage;

    dialogue.StartClick();
    if (dialogue.state().ended) return ExitStatus::endedWithoutWriting;

    // Only the "saved as" lines of the files written: the other status lines are progress.
    const IdfWriteResult& written = dialogue.lastWrite();
    const auto& status = dialogue.state().status;
    if (written.boardWritten) environment.out << status[0] << '\n';
    if (written.libraryWritten) environment.out << status[1] << '\n';
    if (options.tablesFolder) {
        if (auto failure = WriteTables(dialogue.tables(), *options.tablesFolder, environment.files)) {
            reporter.Report(Severity::error, *failure);
            return ExitStatus::writeFailed;
        }
    }
    if (!written.boardWritten || !written.libraryWritten) return ExitStatus::writeFailed;
    const ExitStatus checked = CheckWrittenFiles(options, dialogue.designPath(), environment);
    if (checked == ExitStatus::writeFailed) return checked;
    return view.dbxErrorShown() ? ExitStatus::editorErrors : checked;
}

// The heights report of a KiCad board, written before the conversion: a report that cannot be
// written ends the run before any IDF file is touched. Returns false when it could not be written.
bool WriteHeightsReport(const CliOptions& options, const StartedProgram& started, Reporter& reporter) {
    const bool heightOptions = options.heightsReport || options.heightsTable || !options.modelPaths.empty();
    if (options.designPath.empty() && heightOptions) {
        reporter.Report(Severity::info,
                        "--model-path, --heights and --heights-report apply to KiCad boards only and are passed over");
        return true;
    }
    if (!options.heightsReport) return true;
    if (started.heightReport.empty()) {
        reporter.Report(Severity::info,
                        options.designPath + ": --heights-report applies to KiCad boards only; no report is written");
        return true;
    }
    if (auto failure = CommitFile(*started.files, *options.heightsReport, started.heightReport)) {
        reporter.Report(Severity::error,
                        "Could not write the heights report " + *options.heightsReport + ": " + *failure);
        return false;
    }
    return true;
}

extern "C" void EndOnSignal(int signal) {
    RemoveTemporaryFiles();
    _exit(128 + signal);
}

}  // namespace

void EndOnInterruptSignals() {
#ifdef _WIN32
    std::signal(SIGINT, EndOnSignal);
    std::signal(SIGTERM, EndOnSignal);
#else
    struct sigaction action {};
    action.sa_handler = EndOnSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, signal);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

ExitStatus RunCli(const CliOptions& options, CliEnvironment& environment, const EditorLibraryLoader& editorLibrary) {
    StreamReporter reporter(environment.err);
    if (options.designPath.empty() && editorLibrary && !options.select.empty()) {
        reporter.Report(Severity::error, "--select needs a design; the editor's own selection is used");
        return ExitStatus::usage;
    }
    StartRequest request;
    request.designPath = options.designPath;
    request.editorLibrary = editorLibrary;
    request.selected = options.select;
    request.heights.modelPaths = options.modelPaths;
    request.heights.heightsTablePath = options.heightsTable.value_or("");
    request.heights.outlinesFromModels = options.outlinesFromModels;
    request.files = &environment.files;
    request.clock = environment.clock;
    CliStartReporter startReporter(environment.err);
    StartOutcome outcome = StartProgram(request, startReporter);
    if (const auto* failed = std::get_if<ExitStatus>(&outcome)) {
        startReporter.ShowFailure(*failed);
        return *failed;
    }
    const StartedProgram& started = std::get<StartedProgram>(outcome);

    if (!WriteHeightsReport(options, started, reporter)) return ExitStatus::writeFailed;

    CliView view(environment.err, options.answerYes);
    Dialogue dialogue(started.Environment(), view);
    dialogue.Load();
    dialogue.Activate();
    if (dialogue.endedAtFirstActivation()) return ExitStatus::endedWithoutWriting;

    const ExitStatus exitCode = RunConnected(dialogue, view, options, environment, reporter);
    // As the window's Exit button does: the connection to the editor is closed before the end.
    dialogue.QuitterClick();
    return exitCode;
}

ExitStatus CliMain(const std::vector<std::string>& arguments, CliEnvironment& environment,
                   const EditorLibraryLoader& editorLibrary) {
    const bool editorLibraryAvailable = static_cast<bool>(editorLibrary);
    auto parsed = ParseCliOptions(arguments, editorLibraryAvailable);
    if (auto* usage = std::get_if<CliUsageError>(&parsed)) {
        environment.err << "error: " << usage->message << "\n(corvane-cli --help lists the options)\n";
        return ExitStatus::usage;
    }
    const CliOptions& options = std::get<CliOptions>(parsed);
    ExitStatus exitCode = ExitStatus::done;
    if (options.help) {
        environment.out << CliHelpText(editorLibraryAvailable);
    } else if (options.version) {
        const VersionRecord& version = ProgramVersion();
        environment.out << version.productName << ' ' << VersionText(version) << '\n';
    } else {
        exitCode = RunCli(options, environment, editorLibrary);
    }
    // Lines that could not be shown leave the person without the run's outcome.
    environment.out.flush();
    environment.err.flush();
    if ((!environment.out || !environment.err) &&
        (exitCode == ExitStatus::done || exitCode == ExitStatus::editorErrors)) {
        return ExitStatus::writeFailed;
    }
    return exitCode;
}

}  // namespace corvane
