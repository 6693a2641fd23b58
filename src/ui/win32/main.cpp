// corvane.exe: the desktop program for Windows. Without an argument the window connects to the
// editor through its dbx32.dll; `corvane.exe DESIGN` opens the design in the stand-in editor.
#include <windows.h>

#include <iostream>

#include "ui/win32/program.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    return corvane::ExitCode(corvane::RunWin32Program(instance, corvane::ProgramArguments(), std::cerr));
}
