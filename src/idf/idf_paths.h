// Where the IDF files go, and how their paths are reported.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The design path up to and including the first "." of its file name (the part after the last
// "\" or "/"), then the extension ("BRD" or "LIB"). A file name without "." gets "." and the
// extension appended. A "." in a folder name does not count.
std::string IdfFilePath(std::string_view designPath, std::string_view extension);

// The path as the status lines show it: ASCII letters in lower case, every other byte unchanged.
std::string StatusPathText(std::string_view path);

}  // namespace corvane
