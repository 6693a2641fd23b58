#include "standin/load_design.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "standin/design_loader.h"
#include "standin/kicad/kicad_board_reader.h"

namespace corvane {
namespace {

// A 32-bit program has 2 GB of address space (on Windows, where it runs for the editor). Reading
// a design holds the file's text and the design made from it at once: a description's peak is
// about 1.5 times the file, a KiCad board's up to 4.5 times. These sizes keep the peak near
// 1.1 GB, well inside the 2 GB, where a larger file would fail in the middle of its reading.
constexpr std::uintmax_t kMiB = 1024 * 1024;
constexpr std::uintmax_t kLargestDescription32 = 768 * kMiB;
constexpr std::uintmax_t kLargestKicadBoard32 = 256 * kMiB;

// On a 32-bit build, a file too large to read within the address space is refused before it is
// read, with a message that says so. The kind is told by the first characters, as LoadDesign
// tells it.
void CheckSizeFor32BitBuild(const std::string& path) {
    if constexpr (sizeof(void*) > 4) return;
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    if (error || bytes <= kLargestKicadBoard32) return;  // unreadable files get their message when read
    std::string start(4096, '\0');
    std::ifstream file(path, std::ios::binary);
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    start.resize(static_cast<std::size_t>(file.gcount()));
    const bool kicad = IsSexprText(start);
    const std::uintmax_t largest = kicad ? kLargestKicadBoard32 : kLargestDescription32;
    if (bytes <= largest) return;
    throw DesignError(path + ": too large for the 32-bit build: " + std::to_string(bytes / kMiB) + " MiB, where " +
                      (kicad ? "a KiCad board" : "a design description") + " of up to " +
                      std::to_string(largest / kMiB) + " MiB fits in its 2 GB of memory");
}

}  // namespace

bool IsSexprText(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '(';
}

Design LoadDesign(const std::string& path) {
    CheckSizeFor32BitBuild(path);
    const DesignFileText file(path);
    const std::string_view text = file.text();
    if (IsSexprText(text)) return ParseKicadBoard(text, path);
    return ParseDesignDescription(text, path);
}

}  // namespace corvane
