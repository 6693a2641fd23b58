#include "ui/qt/desktop_program.h"

#include <QApplication>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "base/file_commit.h"
#include "base/message_port.h"
#include "idf/idf_date.h"
#include "standin/load_design.h"
#include "standin/standin_library.h"
#include "startup/exit_status.h"
#include "startup/model_measurer.h"
#include "startup/open_editor.h"
#include "ui/qt/artwork.h"
#include "ui/qt/dialogue_window.h"
#include "ui/qt/message_box.h"
#include "ui/qt/qt_system_port.h"
#include "ui/qt/switchable_library.h"

namespace corvane {

namespace {

// A design that cannot be opened: on stderr and in a message box over `parent`.
void ShowDesignError(QWidget* parent, const std::exception& error) {
    std::cerr << "error: " << error.what() << '\n';
    MessageBoxRequest box;
    box.text = error.what();
    box.icon = MessageIcon::Critical;
    ShowMessageBox(parent, box);
}

}  // namespace

bool OpenDesignInEditor(SwitchableLibrary& editor, const QString& path, QWidget* parent, std::string* heightSummary) {
    try {
        Design design = LoadDesign(path.toStdString(), ProgramHeightOptions());
        EnterWorkingFolder(design);
        if (heightSummary) *heightSummary = design.heightSummary;
        editor.replace(std::make_unique<StandinLibrary>(std::move(design)));
        return true;
    } catch (const std::exception& error) {
        ShowDesignError(parent, error);
        return false;
    }
}

int RunDesktopProgram(QApplication& application, const QStringList& arguments, const DesignChooser& chooseDesign) {
    QApplication::setWindowIcon(ProgramIcon());
    // Where the open dialog keeps the folder of the design opened last.
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("corvane"));
    std::unique_ptr<SwitchableLibrary> library;
    std::string designSource;
    std::string heightSummary;
    try {
        // The window opens designs itself: without one there is no editor to connect to.
        std::vector<std::string> designArguments;
        for (qsizetype i = 1; i < arguments.size(); ++i) designArguments.push_back(arguments[i].toStdString());
        OpenedEditor editor = OpenEditor(WindowDesignArgument(designArguments), {});
        designSource = std::move(editor.designSource);
        heightSummary = std::move(editor.heightSummary);
        library = std::make_unique<SwitchableLibrary>(std::move(editor.library));
    } catch (const std::exception& error) {
        ShowDesignError(nullptr, error);
        return ExitCode(ExitStatus::usage);
    }

    DiskFileSeam files;
    const std::optional<std::int64_t> epoch = SourceDateEpochSetting();
    DialogueWindow::Options options;
    options.quit = [] {
        QMetaObject::invokeMethod(
            qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    options.makeSystemPort = [] { return std::make_unique<QtSystemPort>(); };
    DialogueWindow* shown = nullptr;
    options.openDesign = [&library, &shown](const QString& path) {
        // The absolute path before the design's folder may become the working folder.
        std::string source = std::filesystem::absolute(path.toStdString()).string();
        std::string summary;
        if (!OpenDesignInEditor(*library, path, shown, &summary)) return false;
        shown->dialogue().SetDesignSource(std::move(source));
        shown->dialogue().ShowDesignNote(summary);
        return true;
    };
    options.chooseDesign = chooseDesign;
    DialogueWindow window(
        DialogueEnvironment{*library, files, [epoch] { return IdfClockReading(epoch); }, designSource},
        std::move(options));
    shown = &window;
    if (arguments.size() < 2) {
        window.startWithOpenDialog();
    } else {
        window.start();
        window.dialogue().ShowDesignNote(heightSummary);
    }
    application.exec();
    return window.endedAtFirstActivation() ? ExitCode(ExitStatus::endedWithoutWriting) : ExitCode(ExitStatus::done);
}

}  // namespace corvane
