// The open dialog of File > "Compare with a returned pair...": the platform's file dialog for the
// board file mechanical CAD returned, which starts in the design's folder, where the pair sent
// lies.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace corvane {

// Asks for the returned board file, modal over `parent`, starting in `folder`; nothing when the
// person cancels.
using ReturnedBoardChooser = std::function<std::optional<QString>(QWidget* parent, const QString& folder)>;

// The filters of the dialog, the first one chosen: the board files' extensions in both letter
// cases, every file.
QStringList ReturnedBoardFilters();

std::optional<QString> ChooseReturnedBoardFile(QWidget* parent, const QString& folder);

}  // namespace corvane
