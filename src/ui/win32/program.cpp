/*
 * Runs the desktop program from its command line to its exit status. RunWin32Program passes the
 * arguments to StartWindowProgram; an ExitStatus in the outcome ends the run before a window
 * exists. Otherwise the started program's environment goes into a DialogueWindow, and the message
 * loop runs until the program is told to quit. The reporter spans both phases, so a note it took
 * during the start can be shown once the window has started.
 */
#include "ui/win32/program.h"

#include <shellapi.h>

#include <utility>
#include <variant>

#include "base/message_port.h"
#include "startup/start_program.h"
#include "startup/window_reporter.h"
#include "ui/win32/dialogue_window.h"
#include "ui/win32/message_box.h"
#include "ui/win32/system_port.h"
#include "ui/win32/text.h"
#include "ui/win32/version_resource.h"

namespace corvane {
namespace {

// A failure that ends the program before the window opens, shown to the person in a box.
void ShowStartFailure(const std::string& text) {
    MessageBoxRequest box;
    box.text = text;
    box.icon = MessageIcon::Critical;
    ShowMessageBox(nullptr, box);
}

}  // namespace

std::vector<std::string> ProgramArguments() {
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(SystemFromWide(words[i]));
    // The pointers and the words share one block, so a single call frees them, after the words
    // have been copied.
    if (words != nullptr) ::LocalFree(words);
    return arguments;
}

ExitStatus RunWin32Program(HINSTANCE instance, const std::vector<std::string>& arguments, std::ostream& err) {
    // Reports on stderr too, for a console that started the program.
    WindowReporter reporter(err, ShowStartFailure);
    // Without a design, the editor's own dbx32.dll.
    StartOutcome outcome = StartWindowProgram(arguments, SystemEditorLibrary(), reporter);
    if (const auto* failed = std::get_if<ExitStatus>(&outcome)) return *failed;
    // Refers into `outcome`, which is declared before the window and so is destroyed after it.
    const StartedProgram& started = std::get<StartedProgram>(outcome);

    DialogueWindow::Options options;
    options.version = ProgramVersionFromResource();
    options.makeSystemPort = [](HWND owner) { return std::make_unique<Win32SystemPort>(owner); };
    DialogueWindow window(instance, started.Environment(), std::move(options));
    window.start();
    window.dialogue().showDesignNote(reporter.takeNote());

    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; comparing with 0 ends the loop on
    // both.
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (window.translateDialogMessage(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return window.endedAtFirstActivation() ? ExitStatus::endedWithoutWriting : ExitStatus::done;
}

}  // namespace corvane
