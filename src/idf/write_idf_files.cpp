/*
 * Writes the board and library files as a pair: it derives both paths, refuses either one that is
 * the design itself, stages the two texts in a file group and replaces the real files only at the
 * end. A failure before that step shows one message box and returns with both result flags false.
 * On success the status lines are set last, but a library failure sets the board's line before its
 * message.
 */
#include "idf/write_idf_files.h"

#include <algorithm>
#include <utility>

#include "idf/board_file_writer.h"
#include "idf/idf_date.h"
#include "idf/idf_lines.h"
#include "idf/idf_numbers.h"
#include "idf/idf_paths.h"
#include "idf/library_file_writer.h"

namespace corvane {
namespace {

void ReportFailure(MessagePort& messages, std::string_view fileKind, const std::string& path,
                   const std::string& reason) {
    MessageBoxRequest request;
    request.text = "Could not write the " + std::string(fileKind) + " " + path + ": " + reason;
    request.buttons = MessageButtons::Ok;
    request.icon = MessageIcon::Exclamation;
    messages.ShowMessage(request);
}

// Why the file at `path` must not be written: it is the design's own file (the same file,
// under whichever name).
FileFailure DesignFileAt(FileSeam& files, const std::string& path, std::string_view designPath,
                         std::string_view sourcePath) {
    for (const std::string_view design : {designPath, sourcePath}) {
        // An empty name stands for no file, so it is passed over without asking the file system.
        if (!design.empty() && files.isSameFile(path, std::string(design))) {
            return "it is the file the design was read from, " + std::string(design);
        }
    }
    return std::nullopt;
}

// The components a message names one by one; the rest are counted.
constexpr std::size_t kNamedHeights = 5;

}  // namespace

std::string UnwritableHeightsText(const std::vector<UnwritableHeight>& unwritableHeights) {
    // These pointers refer into the caller's vector and are used only during this call.
    std::vector<const UnwritableHeight*> written;
    for (const UnwritableHeight& height : unwritableHeights) {
        // Skipped types are left out first, so the counts and the wording below cover only
        // components that the library file would write.
        if (!IsSkippedComponentType(height.typeName)) written.push_back(&height);
    }
    if (written.empty()) return {};
    std::string text = written.size() == 1 ? "the height of " : "the heights of ";
    const std::size_t named = std::min(written.size(), kNamedHeights);
    for (std::size_t i = 0; i < named; ++i) {
        // The word "and" joins the last name only when no count follows: two components read "A
        // and B", while seven read as five names with commas, then " and 2 more components".
        if (i > 0) text += i + 1 == named && written.size() == named ? " and " : ", ";
        const UnwritableHeight& height = *written[i];
        text += IdfRefDes(height.refDes) + " (" + height.attributeName + " \"" + height.attributeValue + "\")";
    }
    if (written.size() > named) text += " and " + std::to_string(written.size() - named) + " more components";
    text += written.size() == 1 ? " is" : " are";
    text +=
        " out of range: heights of up to 845466 mils (21474 mm) are accepted, as a number of mils or a number "
        "followed by \"mm\"";
    return text;
}

IdfWriteResult WriteIdfFiles(const WorkTables& tables, const std::vector<UnwritableHeight>& unwritableHeights,
                             const IdfOptions& options, std::string_view designPath, std::string_view sourcePath,
                             const std::function<std::tm()>& clock, FileSeam& files, MessagePort& messages,
                             StatusLines& status) {
    IdfWriteResult result;
    const std::string boardPath = IdfFilePath(designPath, "BRD");
    const std::string libraryPath = IdfFilePath(designPath, "LIB");
    const std::string boardStatus = "Board file saved as " + StatusPathText(boardPath);
    // Nothing is written when either file would replace the design.
    for (const auto& [kind, path] : {std::pair{"board file", &boardPath}, std::pair{"library file", &libraryPath}}) {
        if (FileFailure failure = DesignFileAt(files, *path, designPath, sourcePath)) {
            ReportFailure(messages, kind, *path, *failure);
            return result;
        }
    }

    FileGroup group(files);
    const IdfFileText boardText = BoardFileText(tables, options, IdfDateTimeText(clock()));
    // The text is handed to the group only if the writer finished; otherwise the writer's own
    // reason becomes the failure and the incomplete text is not staged.
    if (FileFailure failure = boardText.stoppedAt ? boardText.stoppedAt : group.stage(boardPath, boardText.text)) {
        ReportFailure(messages, "board file", boardPath, *failure);
        return result;
    }
    auto libraryFailed = [&](const std::string& reason) {
        status.SetStatus(0, boardStatus);
        ReportFailure(messages, "library file", libraryPath, reason);
    };
    // This test comes after the board's staging, so a board failure is reported ahead of bad
    // heights. With a bad height the library text is not built and the clock is not read again.
    if (const std::string heights = UnwritableHeightsText(unwritableHeights); !heights.empty()) {
        libraryFailed(heights);
        return result;
    }
    const IdfFileText libraryText = LibraryFileText(tables.grdCompDef, options, IdfDateTimeText(clock()));
    if (FileFailure failure =
            libraryText.stoppedAt ? libraryText.stoppedAt : group.stage(libraryPath, libraryText.text)) {
        libraryFailed(*failure);
        return result;
    }

    if (const auto failure = group.replace()) {
        // The index follows the order of staging, so 0 is the board file and any other value the
        // library file. Staging them in another order would blame the wrong file.
        if (failure->file == 0) {
            ReportFailure(messages, "board file", boardPath, failure->reason);
        } else {
            // The board file is back as it was, unless putting it back failed.
            result.boardWritten = !failure->notRestored.empty();
            libraryFailed(failure->reason);
        }
        return result;
    }
    // Reached only when the group reported no failure for either file, so both flags are set
    // together.
    result.boardWritten = true;
    result.libraryWritten = true;
    status.SetStatus(0, boardStatus);
    status.SetStatus(1, "Library file saved as " + StatusPathText(libraryPath));
    return result;
}

}  // namespace corvane
