// The exit statuses of the three programs that run the window's logic: corvane-cli, the Qt
// window and the Windows window. The windows end with the first three only.
#pragma once

namespace corvane {

enum class ExitStatus : int {
    // The run ended as asked: both files written (the command line), or the window closed.
    done = 0,
    // Ended without writing: the first connection failed (the editor's library could not be
    // loaded, or the first activation reached no design), or the person answered no.
    endedWithoutWriting = 1,
    // The arguments were not understood, an option's text was rejected, or the design could not
    // be read.
    usage = 2,
    // A file could not be written (both are left as they were), or stdout or stderr failed.
    writeFailed = 3,
    // The files were written, but the editor reported errors: they may be incomplete.
    editorErrors = 4,
    // Both files written, and the check of them found errors.
    checkErrors = 5,
};

constexpr int ExitCode(ExitStatus status) { return static_cast<int>(status); }

}  // namespace corvane
