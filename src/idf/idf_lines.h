// What the two IDF writers share: the line end and the name of the writing system in the header.
#pragma once

namespace corvane {

inline constexpr const char* kIdfLineEnd = "\r\n";
// Follows the file kind and "2.0" on the second header line, quotes included.
inline constexpr const char* kIdfSourceSystem = "\"DAVO CAD rel. 5.0\"";

}  // namespace corvane
