// corvane, the desktop program: the stand-in editor with a design open (or no editor at all)
// and the window over it, which connects through DBX as it would to the real editor.
#pragma once

#include <QStringList>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "base/exit_status.h"
#include "base/reporter.h"
#include "startup/window_reporter.h"
#include "ui/qt/design_file_dialog.h"

class QApplication;
class QWidget;

namespace corvane {

class SwitchableLibrary;

// The window reporter's error box in Qt: a critical message box over the widget that `parent`
// gives when the error comes (none before the window is there).
WindowReporter::ErrorBox CriticalBoxOver(std::function<QWidget*()> parent);

// A design opened in the window, started as the program starts one: the stand-in editor serving
// the design file at `path` takes the place of the library in `editor`, and the answer is the
// design's file made absolute. A design that cannot be read is reported as an error, `editor`
// stays as it was, and the answer is nothing. The design's notes (a KiCad board's heights
// summary last) go to `reporter`.
std::optional<std::string> OpenDesignInEditor(SwitchableLibrary& editor, const QString& path, Reporter& reporter);

// The whole program, from its arguments (the program's name first) to the exit status (done,
// endedWithoutWriting when the first activation found no editor, usage when the design could
// not be read or the arguments were not understood). Reports go to `err` as the command line
// prints them; errors are shown in a message box too, and the last note of a design on the
// window's status line. There is no editor's library here, so the window opens designs itself:
// without a design argument it asks with `chooseDesign` (the open dialog), and a design chosen
// from its File menu or dropped on it replaces the one open.
ExitStatus RunDesktopProgram(QApplication& application, const QStringList& arguments, std::ostream& err,
                             const DesignChooser& chooseDesign = ChooseDesignFileWithProgramSettings);

}  // namespace corvane
