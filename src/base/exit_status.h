// The exit statuses of Corvane's programs: corvane-cli, corvane-check, the Qt window and the
// Windows window. The windows end with the first three only; corvane-check with done, usage,
// writeFailed (its picture) and checkErrors, and with --compare changesFound.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace corvane {

enum class ExitStatus : int {
    // The run ended as asked: both files written (the command line), the check found no error
    // (corvane-check), or the window closed.
    done = 0,
    // Ended without writing: the first connection failed (the editor's library could not be
    // loaded, or the first activation reached no design), or the person answered no.
    endedWithoutWriting = 1,
    // corvane-check --compare: the returned pair differs from the pair sent (as diff says so).
    changesFound = 1,
    // The arguments were not understood, an option's text was rejected, or the design (or the
    // IDF file to check) could not be read.
    usage = 2,
    // A file could not be written (both are left as they were), the picture could not be
    // written, or stdout or stderr failed.
    writeFailed = 3,
    // The files were written, but the editor reported errors: they may be incomplete.
    editorErrors = 4,
    // The check found errors in the files (after writing them, or in the files given).
    checkErrors = 5,
};

constexpr int ExitCode(ExitStatus status) { return static_cast<int>(status); }

// A failure that ends a program with a status of its own rather than `usage`.
class ExitStatusError : public std::runtime_error {
public:
    ExitStatusError(const std::string& message, ExitStatus status) : std::runtime_error(message), m_status(status) {}
    ExitStatus status() const { return m_status; }

private:
    ExitStatus m_status;
};

// The status a program ends with when `error` stops it: the status an ExitStatusError carries;
// for every other exception (a design or an argument that could not be read), usage.
inline ExitStatus ExitStatusOf(const std::exception& error) {
    if (const auto* ending = dynamic_cast<const ExitStatusError*>(&error)) return ending->status();
    return ExitStatus::usage;
}

}  // namespace corvane
