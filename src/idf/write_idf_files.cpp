#include "idf/write_idf_files.h"

#include "idf/board_file_writer.h"
#include "idf/idf_date.h"
#include "idf/idf_paths.h"
#include "idf/library_file_writer.h"

namespace corvane {
namespace {

// Commits one file whose writer came through; on failure tells the user which file and why,
// and returns false. A writer that stopped at a cell leaves the file on disk as it was.
bool CommitReported(FileSeam& files, MessagePort& messages, std::string_view fileKind, const std::string& path,
                    const IdfFileText& file) {
    const FileFailure failure = file.stoppedAt ? file.stoppedAt : CommitFile(files, path, file.text);
    if (!failure) return true;
    MessageBoxRequest request;
    request.text = "Could not write the " + std::string(fileKind) + " " + path + ": " + *failure;
    request.buttons = MessageButtons::Ok;
    request.icon = MessageIcon::Exclamation;
    messages.ShowMessage(request);
    return false;
}

}  // namespace

IdfWriteResult WriteIdfFiles(const WorkTables& tables, const IdfOptions& options, std::string_view designPath,
                             const std::function<std::tm()>& clock, FileSeam& files, MessagePort& messages,
                             StatusLines& status) {
    IdfWriteResult result;

    const std::string boardPath = IdfFilePath(designPath, "BRD");
    const IdfFileText boardText = BoardFileText(tables, options, IdfDateTimeText(clock()));
    if (!CommitReported(files, messages, "board file", boardPath, boardText)) return result;
    result.boardWritten = true;
    status.SetStatus(0, "Board file saved as " + StatusPathText(boardPath));

    const std::string libraryPath = IdfFilePath(designPath, "LIB");
    const IdfFileText libraryText = LibraryFileText(tables.grdCompDef, options, IdfDateTimeText(clock()));
    if (!CommitReported(files, messages, "library file", libraryPath, libraryText)) return result;
    result.libraryWritten = true;
    status.SetStatus(1, "Library file saved as " + StatusPathText(libraryPath));
    return result;
}

}  // namespace corvane
