#include "ui/qt/desktop_program.h"

#include <QApplication>
#include <cstdint>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "dbx/message_port.h"
#include "idf/file_commit.h"
#include "idf/idf_date.h"
#include "standin/load_design.h"
#include "standin/standin_library.h"
#include "ui/qt/artwork.h"
#include "ui/qt/dialogue_window.h"
#include "ui/qt/message_box.h"
#include "ui/qt/qt_system_port.h"
#include "ui/qt/switchable_library.h"
#include "ui/qt/unavailable_library.h"

namespace corvane {

std::unique_ptr<DbxLibrary> OpenEditor(const QStringList& arguments) {
    if (arguments.size() > 2) throw std::invalid_argument("usage: corvane [DESIGN.json]");
    if (arguments.size() < 2) return std::make_unique<UnavailableLibrary>();
    return std::make_unique<StandinLibrary>(LoadDesign(arguments[1].toStdString()));
}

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

bool OpenDesignInEditor(SwitchableLibrary& editor, const QString& path, QWidget* parent) {
    try {
        editor.replace(std::make_unique<StandinLibrary>(LoadDesign(path.toStdString())));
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
    try {
        library = std::make_unique<SwitchableLibrary>(OpenEditor(arguments));
    } catch (const std::exception& error) {
        ShowDesignError(nullptr, error);
        return kDesktopExitBadInput;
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
    options.openDesign = [&library, &shown](const QString& path) { return OpenDesignInEditor(*library, path, shown); };
    options.chooseDesign = chooseDesign;
    DialogueWindow window(DialogueEnvironment{*library, files, [epoch] { return IdfClockReading(epoch); }},
                          std::move(options));
    shown = &window;
    if (arguments.size() < 2) {
        window.startWithOpenDialog();
    } else {
        window.start();
    }
    application.exec();
    return window.endedAtFirstActivation() ? kDesktopExitNotConnected : kDesktopExitDone;
}

}  // namespace corvane
