// The last step of a conversion run: the board file and the library file, committed to disk
// as one pair and reported on the status lines.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/file_commit.h"
#include "base/message_port.h"
#include "base/status_lines.h"
#include "collect/conversion.h"
#include "collect/work_tables.h"
#include "idf/idf_options.h"

namespace corvane {

struct IdfWriteResult {
    bool boardWritten = false;
    bool libraryWritten = false;
};

// Writes the board file and the library file as one pair: both are written whole to temporary
// files before either replaces the file of its name, so the folder holds either the old pair
// or the new one. `clock` is read once for each file's header (the library's only when the
// board's temporary file was written).
//
// On success Status(0) shows the board file's path in lower case, then Status(1) the library
// file's. When a file cannot be written (its writer stopped at a cell, it would replace the
// design's own file, or the disk refused it), a message box names the file and the reason and
// both files stay as they were; a failing library file is told after Status(0) is set, as the
// window always told it. `sourcePath` is the file the design was read from, when there is one
// besides `designPath`: neither is ever written over. `unwritableHeights` are the components
// whose height the library file cannot hold: the library file then fails with a message that
// names them and says which heights are accepted.
IdfWriteResult WriteIdfFiles(const WorkTables& tables, const std::vector<UnwritableHeight>& unwritableHeights,
                             const IdfOptions& options, std::string_view designPath, std::string_view sourcePath,
                             const std::function<std::tm()>& clock, FileSeam& files, MessagePort& messages,
                             StatusLines& status);

// Why the library file cannot be written with these heights, in a board designer's words; empty
// when every height is one that the file can hold (a skipped type's height is never written).
std::string UnwritableHeightsText(const std::vector<UnwritableHeight>& unwritableHeights);

}  // namespace corvane
