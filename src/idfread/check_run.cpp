/*
 * Reads a board file and its library file whole, runs the checks on them and turns the outcome
 * into a status. ReadAndCheckFiles does the reading and checking, and RunIdfCheck adds the output:
 * the findings go out first and the picture is written after them, so a picture that fails still
 * leaves a full report. The readers' findings are gathered board first, then library, and handed
 * to CheckIdfFiles, which adds its own to the same list.
 */
#include "idfread/check_run.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include "base/file_commit.h"
#include "idfread/findings_report.h"
#include "idfread/idf_reader.h"
#include "idfread/svg_preview.h"

namespace corvane::idfread {
namespace {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // Binary mode keeps the byte count from tellg equal to what read delivers; opening at the end
    // makes tellg the file's size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // tellg gives -1 on failure, which the max turns into 0 instead of a huge size. An empty file
    // gives an empty string, not nothing.
    std::string text(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    if (!in.read(text.data(), static_cast<std::streamsize>(text.size()))) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> LibraryBesideBoard(const std::string& boardPath) {
    const std::filesystem::path board(boardPath);
    const std::string extension = board.extension().string();
    std::vector<std::string> candidates;
    if (extension == ".emn" || extension == ".EMN")
        candidates = {".emp", ".EMP"};
    else if (extension == ".bdf" || extension == ".BDF")
        candidates = {".ldf", ".LDF"};
    else
        candidates = {".lib", ".LIB"};
    // An upper-case last letter puts the upper-case candidate first: BOARD.EMN tries BOARD.EMP,
    // then BOARD.emp. The order matters where file names are case-sensitive.
    if (!extension.empty() && std::isupper(static_cast<unsigned char>(extension.back()))) {
        std::swap(candidates[0], candidates[1]);
    }
    for (const std::string& candidate : candidates) {
        std::filesystem::path library = board;
        library.replace_extension(candidate);
        // With an error code the test does not throw: a path that cannot be examined counts as no
        // library.
        std::error_code error;
        if (std::filesystem::is_regular_file(library, error)) return library.string();
    }
    return std::nullopt;
}

std::optional<CheckedFiles> ReadAndCheckFiles(const std::string& boardPath, std::optional<std::string> libraryPath,
                                              std::ostream& err) {
    const std::optional<std::string> boardText = ReadWholeFile(boardPath);
    if (!boardText) {
        err << "error: cannot read the board file " << boardPath << "\n";
        return std::nullopt;
    }
    // A library that is named, or found here, must be readable; only finding none is let through,
    // as a warning below.
    if (!libraryPath) libraryPath = LibraryBesideBoard(boardPath);
    std::optional<std::string> libraryText;
    if (libraryPath) {
        libraryText = ReadWholeFile(*libraryPath);
        if (!libraryText) {
            err << "error: cannot read the library file " << *libraryPath << "\n";
            return std::nullopt;
        }
    }

    CheckedFiles checked;
    ReadResult<BoardFile> board = ReadBoardFile(*boardText, boardPath);
    checked.board = std::move(board.file);
    std::vector<Finding> findings = std::move(board.findings);
    if (libraryText) {
        ReadResult<LibraryFile> library = ReadLibraryFile(*libraryText, *libraryPath);
        checked.library = std::move(library.file);
        findings.insert(findings.end(), library.findings.begin(), library.findings.end());
    } else {
        findings.push_back(Finding{Severity::warning, boardPath, 1, "library",
                                   "No library file was found beside the board, so the parts' outlines were not "
                                   "checked.",
                                   std::nullopt});
    }
    checked.result = CheckIdfFiles(checked.board, checked.libraryFile(), std::move(findings));
    return checked;
}

CheckStatus RunIdfCheck(const CheckRequest& request, std::ostream& out, std::ostream& err, FileSeam& files) {
    const std::optional<CheckedFiles> checked = ReadAndCheckFiles(request.boardPath, request.libraryPath, err);
    if (!checked) return CheckStatus::unreadable;
    const CheckResult& result = checked->result;
    if (request.printFindings) {
        if (request.json) {
            WriteFindingsJson(result, checked->board, checked->libraryFile(), out);
        } else {
            WriteFindingsText(result, out);
        }
    }
    if (request.previewPath) {
        if (auto failure =
                CommitFile(files, *request.previewPath, PreviewSvg(checked->board, checked->libraryFile(), result))) {
            err << "error: cannot write the picture " << *request.previewPath << ": " << *failure << "\n";
            return CheckStatus::previewFailed;
        }
    }
    // Warnings alone still count as clean. A failed picture has already returned above, so it
    // hides any errors from the status.
    return result.errors > 0 ? CheckStatus::errorsFound : CheckStatus::clean;
}

}  // namespace corvane::idfread
