/*
 * Derives an output path from the design path by changing the extension, and lowers a path's case
 * for display.
 */
#include "idf/idf_paths.h"

#include "base/ascii_text.h"

namespace corvane {

std::string IdfFilePath(std::string_view designPath, std::string_view extension) {
    const std::size_t lastSeparator = designPath.find_last_of("\\/");
    const std::size_t nameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    // Searching from the name onwards, "a.b/card.v2.pcb" is cut at the name's first dot and gives
    // "a.b/card.BRD".
    const std::size_t dot = designPath.find('.', nameStart);
    std::string path(designPath.substr(0, dot == std::string_view::npos ? designPath.size() : dot));
    path.push_back('.');
    path += extension;
    return path;
}

std::string StatusPathText(std::string_view path) { return LowerAsciiText(path); }

}  // namespace corvane
