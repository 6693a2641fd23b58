// The IDF board file: header, board outline and cutouts, drilled holes, component placement.
#pragma once

#include <string>
#include <string_view>

#include "collect/work_tables.h"
#include "idf/idf_lines.h"
#include "idf/idf_options.h"

namespace corvane {

// The whole board file from grdPointTri, grdHoles and grdCompInst, every line ending in CR LF.
// `dateTimeText` goes into the header as given. A position or diameter cell that does not hold
// a 32-bit integer stops the writer there.
IdfFileText BoardFileText(const WorkTables& tables, const IdfOptions& options, std::string_view dateTimeText);

}  // namespace corvane
