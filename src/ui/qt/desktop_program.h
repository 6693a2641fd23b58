// corvane, the desktop program: the stand-in editor with a design open (or no editor at all)
// and the window over it, which connects through DBX as it would to the real editor.
#pragma once

#include <QStringList>
#include <memory>
#include <string>

#include "dbx/dbx_library.h"
#include "ui/qt/design_file_dialog.h"

class QApplication;
class QWidget;

namespace corvane {

class SwitchableLibrary;

// A design opened in the window: the stand-in editor serving the design file at `path` takes the
// place of the library in `editor`. A design that cannot be read is shown in a message box over
// `parent` and on stderr, `editor` stays as it was, and the answer is false. A KiCad board's
// footprints are measured by the program's model reader, and `heightSummary`, when given, gets
// where their heights came from.
bool OpenDesignInEditor(SwitchableLibrary& editor, const QString& path, QWidget* parent,
                        std::string* heightSummary = nullptr);

// The whole program, from its arguments (the program's name first) to the exit code
// (ExitStatus: done, endedWithoutWriting when the first activation found no editor, usage when
// the design could not be read or the arguments were not understood). A design
// that cannot be read is shown in a message box. There is no editor's library here, so the
// window opens designs itself: without a design argument it asks with `chooseDesign` (the
// open dialog), and a design chosen from its File menu or dropped on it replaces the one open.
int RunDesktopProgram(QApplication& application, const QStringList& arguments,
                      const DesignChooser& chooseDesign = ChooseDesignFileWithProgramSettings);

}  // namespace corvane
