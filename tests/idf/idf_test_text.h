// Expected IDF texts for the writer tests, written line by line.
#pragma once

#include <string>
#include <vector>

namespace corvane {

inline constexpr const char* kTestDate = "2001/11/20.14:10:18";

// The lines, each followed by CR LF.
inline std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The first lines of a file of this kind ("board_file" or "library_file") dated kTestDate.
inline std::vector<std::string> HeaderLines(const std::string& fileKind) {
    return {".HEADER", fileKind + " 2.0 \"DAVO CAD rel. 5.0\"   2001/11/20.14:10:18 1"};
}

}  // namespace corvane
