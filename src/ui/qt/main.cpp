// corvane: the desktop program. `corvane DESIGN` opens the design (a description or a KiCad board)
// in the stand-in editor and shows the window over it; without one the window asks for a design.
#include <QApplication>
#include <iostream>

#include "ui/qt/desktop_program.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return corvane::ExitCode(corvane::RunDesktopProgram(application, QApplication::arguments(), std::cerr));
}
