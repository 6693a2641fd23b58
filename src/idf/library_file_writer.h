// The IDF library file: one electrical block per footprint, its outline a rectangle or a circle.
#pragma once

#include <string>
#include <string_view>

#include "collect/work_table.h"
#include "idf/idf_lines.h"
#include "idf/idf_options.h"

namespace corvane {

// The whole library file from grdCompDef, every line ending in CR LF. Only the unit divisor
// of the options applies: footprint coordinates are never moved by the origin. A height, box
// or diameter cell that does not hold a 32-bit integer stops the writer there.
IdfFileText LibraryFileText(const WorkTable& grdCompDef, const IdfOptions& options, std::string_view dateTimeText);

}  // namespace corvane
