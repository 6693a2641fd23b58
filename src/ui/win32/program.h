// corvane.exe, the desktop program for Windows: the window over the editor's dbx32.dll, or over
// the stand-in editor serving a design named on the command line.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "dbx/dbx_library.h"

namespace corvane {

enum Win32ExitCode {
    kWin32ExitDone = 0,
    // No editor: dbx32.dll could not be loaded, or the first activation found no design; the
    // message box was shown and the program ended.
    kWin32ExitNotConnected = 1,
    // The design could not be read, or the arguments were not understood.
    kWin32ExitBadInput = 2,
};

// What the window connects to: without an argument the editor's dbx32.dll (Dbx32LoadError
// when it cannot be loaded); with one, the stand-in editor serving that design (DesignError
// when it cannot be read). std::invalid_argument for more than one argument.
std::unique_ptr<DbxLibrary> OpenWin32Editor(const std::vector<std::string>& arguments);

// The program's arguments after its name, in the system code page.
std::vector<std::string> ProgramArguments();

// The whole program, from its arguments to the exit code.
int RunWin32Program(HINSTANCE instance, const std::vector<std::string>& arguments);

}  // namespace corvane
