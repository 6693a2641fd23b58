// corvane, the desktop program: the stand-in editor with a design open (or no editor at all)
// and the window over it, which connects through DBX as it would to the real editor.
#pragma once

#include <QStringList>
#include <memory>

#include "dbx/dbx_library.h"

class QApplication;

namespace corvane {

enum DesktopExitCode {
    kDesktopExitDone = 0,
    // The first activation found no editor: the DBX error box was shown and the program ended.
    kDesktopExitNotConnected = 1,
    // The design could not be read, or the arguments were not understood.
    kDesktopExitBadInput = 2,
};

// What the window connects to: the stand-in editor serving the design named by the one
// argument, or without an argument a library that reaches no editor. Throws DesignError when
// the design cannot be read and std::invalid_argument for more than one argument.
std::unique_ptr<DbxLibrary> OpenEditor(const QStringList& arguments);

// The whole program, from its arguments (the program's name first) to the exit code. A design
// that cannot be read is shown in a message box.
int RunDesktopProgram(QApplication& application, const QStringList& arguments);

}  // namespace corvane
