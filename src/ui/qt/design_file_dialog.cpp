/*
 * Runs a modal open dialog and carries the folder of the accepted file over to the next call
 * through QSettings. That stored folder is the one thing kept between calls.
 */
#include "ui/qt/design_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace corvane {

QStringList DesignFileFilters() {
    return {QStringLiteral("Designs (*.kicad_pcb *.json)"), QStringLiteral("KiCad boards (*.kicad_pcb)"),
            QStringLiteral("Design descriptions (*.json)"), QStringLiteral("All files (*)")};
}

std::optional<QString> ChooseDesignFile(QWidget* parent, QSettings& settings) {
    const QString folder = settings.value(QLatin1String(kLastDesignFolderKey), QDir::homePath()).toString();
    QFileDialog dialog(parent, QStringLiteral("Open Design"), folder);
    dialog.setObjectName(QStringLiteral("openDesignDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(DesignFileFilters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = dialog.selectedFiles().constFirst();
    // Reached only after a file was accepted, so cancelling leaves the stored folder alone. For
    // /home/u/boards/a.kicad_pcb the value becomes /home/u/boards.
    settings.setValue(QLatin1String(kLastDesignFolderKey), QFileInfo(path).absolutePath());
    return path;
}

std::optional<QString> ChooseDesignFileWithProgramSettings(QWidget* parent) {
    // Without arguments QSettings finds its store by the application's organization and name, so
    // both must be set before this runs.
    QSettings settings;
    return ChooseDesignFile(parent, settings);
}

}  // namespace corvane
