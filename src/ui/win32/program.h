// corvane.exe, the desktop program for Windows: the window over the editor's dbx32.dll, or over
// the stand-in editor serving a design named on the command line.
#pragma once

#include <windows.h>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "base/exit_status.h"

namespace corvane {

// The program's arguments after its name, in the system code page.
std::vector<std::string> ProgramArguments();

// The whole program, from its arguments to the exit status (done, endedWithoutWriting when
// dbx32.dll could not be loaded or the first activation found no design, usage when the design
// could not be read or the arguments were not understood). Reports go to `err` as the command
// line prints them; a failed start is shown in a message box too, and the last note of the
// design on the window's status line.
ExitStatus RunWin32Program(HINSTANCE instance, const std::vector<std::string>& arguments, std::ostream& err);

}  // namespace corvane
