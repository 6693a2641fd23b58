/*
 * Runs a modal file dialog that accepts one existing file and hands back its path, or nothing when
 * it is cancelled.
 */
#include "ui/qt/returned_board_dialog.h"

#include <QFileDialog>

namespace corvane {

QStringList ReturnedBoardFilters() {
    return {QStringLiteral("IDF board files (*.emn *.EMN *.brd *.BRD *.bdf *.BDF)"), QStringLiteral("All files (*)")};
}

std::optional<QString> ChooseReturnedBoardFile(QWidget* parent, const QString& folder) {
    QFileDialog dialog(parent, QStringLiteral("Compare with a Returned Pair"), folder);
    // A fixed object name lets the dialog be looked up among Qt's objects whatever its title.
    dialog.setObjectName(QStringLiteral("returnedBoardDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(ReturnedBoardFilters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace corvane
