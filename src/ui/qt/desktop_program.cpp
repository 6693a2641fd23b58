#include "ui/qt/desktop_program.h"

#include <QApplication>
#include <cstdint>
#include <filesystem>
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
#include "ui/qt/unavailable_library.h"

namespace corvane {

std::unique_ptr<DbxLibrary> OpenEditor(const QStringList& arguments) {
    if (arguments.size() > 2) throw std::invalid_argument("usage: corvane [DESIGN.json]");
    if (arguments.size() < 2) return std::make_unique<UnavailableLibrary>();
    Design design = LoadDesign(arguments[1].toStdString());
    EnterWorkingFolder(design);
    return std::make_unique<StandinLibrary>(std::move(design));
}

int RunDesktopProgram(QApplication& application, const QStringList& arguments) {
    QApplication::setWindowIcon(ProgramIcon());
    std::unique_ptr<DbxLibrary> library;
    std::string designSource;
    try {
        if (arguments.size() == 2) designSource = std::filesystem::absolute(arguments[1].toStdString()).string();
        library = OpenEditor(arguments);
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
        MessageBoxRequest box;
        box.text = error.what();
        box.icon = MessageIcon::Critical;
        ShowMessageBox(nullptr, box);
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
    DialogueWindow window(
        DialogueEnvironment{*library, files, [epoch] { return IdfClockReading(epoch); }, designSource},
        std::move(options));
    window.start();
    application.exec();
    return window.endedAtFirstActivation() ? kDesktopExitNotConnected : kDesktopExitDone;
}

}  // namespace corvane
