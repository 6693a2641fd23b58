/*
 * Starts the program from its arguments, wraps the resulting library in a switchable one and runs
 * the Qt event loop with a single dialogue window over it. The window calls back through its
 * options: a chosen path goes to OpenDesignInEditor, which swaps the library inside the wrapper,
 * and the design source that comes back is handed to the dialogue. Reporter, library and window
 * are locals of one function and the callbacks refer to them, so those callbacks hold good only
 * while that function runs.
 */
#include "ui/qt/desktop_program.h"

#include <QApplication>
#include <utility>
#include <variant>
#include <vector>

#include "base/message_port.h"
#include "startup/start_program.h"
#include "ui/qt/artwork.h"
#include "ui/qt/dialogue_window.h"
#include "ui/qt/message_box.h"
#include "ui/qt/qt_system_port.h"
#include "ui/qt/switchable_library.h"

namespace corvane {

WindowReporter::ErrorBox CriticalBoxOver(std::function<QWidget*()> parent) {
    return [parent = std::move(parent)](const std::string& text) {
        MessageBoxRequest box;
        box.text = text;
        box.icon = MessageIcon::Critical;
        ShowMessageBox(parent(), box);
    };
}

std::optional<std::string> OpenDesignInEditor(SwitchableLibrary& editor, const QString& path, Reporter& reporter) {
    StartRequest request;
    request.designPath = path.toStdString();
    StartOutcome outcome = StartProgram(request, reporter);
    auto* started = std::get_if<StartedProgram>(&outcome);
    if (started == nullptr) return std::nullopt;
    editor.replace(std::move(started->library));
    return std::move(started->designSource);
}

ExitStatus RunDesktopProgram(QApplication& application, const QStringList& arguments, std::ostream& err,
                             const DesignChooser& chooseDesign) {
    QApplication::setWindowIcon(ProgramIcon());
    // Where the open dialog keeps the folder of the design opened last.
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    // Null until the window is constructed, so an error during start-up gets a box without a
    // parent. The lambdas capture the variable by reference and so see the later value.
    DialogueWindow* shown = nullptr;
    WindowReporter reporter(err, CriticalBoxOver([&shown]() -> QWidget* { return shown; }));
    std::vector<std::string> designArguments;
    for (qsizetype i = 1; i < arguments.size(); ++i) designArguments.push_back(arguments[i].toStdString());
    // The window opens designs itself: without one there is no editor to connect to.
    StartOutcome outcome = StartWindowProgram(designArguments, {}, reporter);
    if (const auto* failed = std::get_if<ExitStatus>(&outcome)) return *failed;
    StartedProgram& started = std::get<StartedProgram>(outcome);
    SwitchableLibrary library(std::move(started.library));

    DialogueWindow::Options options;
    options.quit = [] {
        // Queued, so the exit runs from the event loop once the current handler has returned. It
        // also works when asked for before exec() begins, where a direct exit would have no
        // effect.
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    options.makeSystemPort = [] { return std::make_unique<QtSystemPort>(); };
    options.openDesign = [&library, &shown, &reporter](const QString& path) {
        std::optional<std::string> source = OpenDesignInEditor(library, path, reporter);
        if (!source) return false;
        shown->dialogue().setDesignSource(std::move(*source));
        shown->dialogue().showDesignNote(reporter.takeNote());
        return true;
    };
    options.chooseDesign = chooseDesign;
    // Declared after the library and the reporter, and so destroyed before them, since its
    // callbacks refer to both.
    DialogueWindow window(DialogueEnvironment{library, *started.files, started.clock, started.designSource},
                          std::move(options));
    shown = &window;
    // One argument is the program's name alone, which means that no design was given.
    if (arguments.size() < 2) {
        window.startWithOpenDialog();
    } else {
        window.start();
        window.dialogue().showDesignNote(reporter.takeNote());
    }
    application.exec();
    return window.endedAtFirstActivation() ? ExitStatus::endedWithoutWriting : ExitStatus::done;
}

}  // namespace corvane
