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
#include "base/file_commit.h"
#include "cli/cli_check.h"
#include "startup/exit_status.h"
#include "startup/open_editor.h"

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
        return Answer(request);
    }

    // A DBX error box was shown.
    bool dbxErrorShown() const { return m_dbxErrorShown; }

private:
    std::ostream& m_err;
    bool m_dbxErrorShown = false;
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
int RunConnected(Dialogue& dialogue, const CliView& view, const CliOptions& options, CliEnvironment& environment) {
    dialogue.SetUnits(options.units);
    dialogue.SetOrigin(options.origin);
    if (options.thickness) dialogue.SetThicknessText(*options.thickness);
    dialogue.SetPin1(options.pin1);
    dialogue.SetDiameterText(options.minHole);
    dialogue.DiameterValidate();
    if (!IsDiameterTextAccepted(options.minHole)) return ExitCode(ExitStatus::usage);

    dialogue.StartClick();
    if (dialogue.state().ended) return ExitCode(ExitStatus::endedWithoutWriting);

    // Only the "saved as" lines of the files written: the other status lines are progress.
    const IdfWriteResult& written = dialogue.lastWrite();
    const auto& status = dialogue.state().status;
    if (written.boardWritten) environment.out << status[0] << '\n';
    if (written.libraryWritten) environment.out << status[1] << '\n';
    if (options.tablesFolder) {
        if (auto failure = WriteTables(dialogue.tables(), *options.tablesFolder, environment.files)) {
            environment.err << "error: " << *failure << '\n';
            return ExitCode(ExitStatus::writeFailed);
        }
    }
    if (!written.boardWritten || !written.libraryWritten) return ExitCode(ExitStatus::writeFailed);
    const int checked = CheckWrittenFiles(options, dialogue.designPath(), environment);
    if (checked == ExitCode(ExitStatus::writeFailed)) return checked;
    return view.dbxErrorShown() ? ExitCode(ExitStatus::editorErrors) : checked;
}

// The heights report of a KiCad board, written before the conversion: a report that cannot be
// written ends the run before any IDF file is touched. Returns 0, or the exit status.
int WriteHeightsReport(const CliOptions& options, const OpenedEditor& editor, CliEnvironment& environment) {
    const bool heightOptions = options.heightsReport || options.heightsTable || !options.modelPaths.empty();
    if (options.designPath.empty() && heightOptions) {
        environment.err << "note: --model-path, --heights and --heights-report apply to KiCad boards only and are "
                           "passed over\n";
        return 0;
    }
    if (!options.heightsReport) return 0;
    if (editor.heightReport.empty()) {
        environment.err << "note: " << options.designPath
                        << ": --heights-report applies to KiCad boards only; no report is written\n";
        return 0;
    }
    if (auto failure = CommitFile(environment.files, *options.heightsReport, editor.heightReport)) {
        environment.err << "error: Could not write the heights report " << *options.heightsReport << ": " << *failure
                        << '\n';
        return ExitCode(ExitStatus::writeFailed);
    }
    return 0;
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

int RunCli(const CliOptions& options, CliEnvironment& environment, const EditorLibraryLoader& editorLibrary) {
    if (options.designPath.empty() && editorLibrary && !options.select.empty()) {
        environment.err << "error: --select needs a design; the editor's own selection is used\n";
        return ExitCode(ExitStatus::usage);
    }
    OpenedEditor editor;
    KicadHeightOptions heights;
    heights.modelPaths = options.modelPaths;
    heights.heightsTablePath = options.heightsTable.value_or("");
    try {
        editor = OpenEditor(options.designPath, editorLibrary, options.select, heights);
    } catch (const EditorLibraryError& error) {
        // The editor's library: one that cannot be loaded is shown as the window shows it, in a
        // message box, and the program ends as after a failed first connection.
        environment.err << error.what() << '\n';
        return ExitCode(ExitStatus::endedWithoutWriting);
    } catch (const std::exception& error) {
        environment.err << "error: " << error.what() << '\n';
        return ExitCode(ExitStatus::usage);
    }

    if (const int reported = WriteHeightsReport(options, editor, environment); reported != 0) return reported;

    CliView view(environment.err, options.answerYes);
    Dialogue dialogue(DialogueEnvironment{*editor.library, environment.files, environment.clock, editor.designSource},
                      view);
    dialogue.Load();
    dialogue.Activate();
    if (dialogue.endedAtFirstActivation()) return ExitCode(ExitStatus::endedWithoutWriting);

    const int exitCode = RunConnected(dialogue, view, options, environment);
    // As the window's Exit button does: the connection to the editor is closed before the end.
    dialogue.QuitterClick();
    return exitCode;
}

int CliMain(const std::vector<std::string>& arguments, CliEnvironment& environment,
            const EditorLibraryLoader& editorLibrary) {
    const bool editorLibraryAvailable = static_cast<bool>(editorLibrary);
    auto parsed = ParseCliOptions(arguments, editorLibraryAvailable);
    if (auto* usage = std::get_if<CliUsageError>(&parsed)) {
        environment.err << "error: " << usage->message << "\n(corvane-cli --help lists the options)\n";
        return ExitCode(ExitStatus::usage);
    }
    const CliOptions& options = std::get<CliOptions>(parsed);
    int exitCode = ExitCode(ExitStatus::done);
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
        (exitCode == ExitCode(ExitStatus::done) || exitCode == ExitCode(ExitStatus::editorErrors))) {
        return ExitCode(ExitStatus::writeFailed);
    }
    return exitCode;
}

}  // namespace corvane
