// The open dialog of the desktop program: the platform's file dialog for a KiCad board or a
// design description, which starts in the folder of the design opened last.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QSettings;
class QWidget;

namespace corvane {

// Asks for a design file, modal over `parent`; nothing when the person cancels.
using DesignChooser = std::function<std::optional<QString>(QWidget* parent)>;

// The filters of the dialog, the first one chosen: both kinds, KiCad boards, design
// descriptions, every file.
QStringList DesignFileFilters();

// The settings key of the folder of the design opened last.
inline constexpr const char* kLastDesignFolderKey = "openDesign/lastFolder";

// Shows the dialog, starting in the folder that `settings` remembers (the home folder the first
// time), and remembers the folder of the chosen file there.
std::optional<QString> ChooseDesignFile(QWidget* parent, QSettings& settings);

// The program's chooser: ChooseDesignFile with the program's own settings.
std::optional<QString> ChooseDesignFileWithProgramSettings(QWidget* parent);

}  // namespace corvane
