// The last step of a conversion run: the board file, then the library file, each committed to
// disk whole and reported on its status line.
#pragma once

#include <ctime>
#include <functional>
#include <string_view>

#include "collect/conversion.h"
#include "collect/work_tables.h"
#include "dbx/message_port.h"
#include "idf/file_commit.h"
#include "idf/idf_options.h"

namespace corvane {

struct IdfWriteResult {
    bool boardWritten = false;
    bool libraryWritten = false;
};

// Writes the board file and reports it on Status(0) with its path in lower case, then the
// library file on Status(1); `clock` is read once for each file's header. When a file cannot
// be written, a message box names the file and the system's reason, its status line is left
// as it was and nothing after it is written.
IdfWriteResult WriteIdfFiles(const WorkTables& tables, const IdfOptions& options, std::string_view designPath,
                             const std::function<std::tm()>& clock, FileSeam& files, MessagePort& messages,
                             StatusLines& status);

}  // namespace corvane
