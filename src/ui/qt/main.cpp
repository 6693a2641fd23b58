// corvane: the desktop program. `corvane DESIGN.json` opens the design in the stand-in editor
// and shows the window over it; without a design there is no editor to connect to.
#include <QApplication>

#include "ui/qt/desktop_program.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return corvane::RunDesktopProgram(application, QApplication::arguments());
}
