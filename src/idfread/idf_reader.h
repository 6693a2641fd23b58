// Reads IDF 2.0 and 3.0 board and library files (any tool's) as strict readers do: the header
// first, the sections in their order and each closed, every record with its number of fields,
// numbers in number form, the keywords and units words as the format gives them. What the format
// allows is never refused (quoted names with blanks, "#" comment lines, LF or CR LF line ends,
// the sections a file does not need left out).
//
// A problem does not stop the reading: it becomes an error finding that names the file, the
// line and the record, and the reader goes on with the next record, so one run reports them all.
#pragma once

#include <string_view>
#include <vector>

#include "idfread/idf_model.h"

namespace corvane::idfread {

template <typename File>
struct ReadResult {
    File file;
    std::vector<Finding> findings;
};

// `path` names the file in the findings; the text is the file's whole content.
ReadResult<BoardFile> ReadBoardFile(std::string_view text, const std::string& path);
ReadResult<LibraryFile> ReadLibraryFile(std::string_view text, const std::string& path);

// Groups outline records into loops: a new loop begins where the label changes or after the
// record that closed the previous loop (the first point repeated, or a full circle).
std::vector<Loop> GroupLoops(const std::vector<LoopRecord>& records);

}  // namespace corvane::idfread
