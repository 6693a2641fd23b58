#include "ui/win32/program.h"

#include <shellapi.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>

#include "base/file_commit.h"
#include "idf/idf_date.h"
#include "startup/exit_status.h"
#include "startup/open_editor.h"
#include "ui/win32/dialogue_window.h"
#include "ui/win32/message_box.h"
#include "ui/win32/system_port.h"
#include "ui/win32/text.h"
#include "ui/win32/version_resource.h"

namespace corvane {
namespace {

// A message that ends the program before the window opens: on stderr for a console that
// started it, and in a box for the person.
void ShowStartFailure(const std::string& text) {
    std::cerr << "error: " << text << '\n';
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
    if (words != nullptr) ::LocalFree(words);
    return arguments;
}

int RunWin32Program(HINSTANCE instance, const std::vector<std::string>& arguments) {
    OpenedEditor editor;
    try {
        // Without a design, the editor's own dbx32.dll.
        editor = OpenEditor(WindowDesignArgument(arguments), SystemEditorLibrary());
    } catch (const EditorLibraryError& error) {
        ShowStartFailure(error.what());
        return ExitCode(ExitStatus::endedWithoutWriting);
    } catch (const std::exception& error) {
        ShowStartFailure(error.what());
        return ExitCode(ExitStatus::usage);
    }

    DiskFileSeam files;
    const std::optional<std::int64_t> epoch = SourceDateEpochSetting();
    DialogueWindow::Options options;
    options.version = ProgramVersionFromResource();
    options.makeSystemPort = [](HWND owner) { return std::make_unique<Win32SystemPort>(owner); };
    DialogueWindow window(
        instance,
        DialogueEnvironment{*editor.library, files, [epoch] { return IdfClockReading(epoch); }, editor.designSource},
        std::move(options));
    window.start();
    window.dialogue().ShowDesignNote(editor.heightSummary);

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (window.TranslateDialogMessage(message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return window.endedAtFirstActivation() ? ExitCode(ExitStatus::endedWithoutWriting) : ExitCode(ExitStatus::done);
}

}  // namespace corvane
