#include "standin/load_design.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "base/huge_pages.h"
#include "standin/design_loader.h"
#include "standin/kicad/kicad_board_reader.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

// A selection of the description that names one thing twice is refused, as the editor
// never reports that.
void CheckSelection(const Design& design) {
    const auto repeated = FindRepeatedSelection(design.selection);
    if (!repeated) return;
    const DesignSelection& entry = design.selection[repeated->repeat];
    const std::string what = entry.kind == DesignSelection::Kind::Component
                                 ? "component \"" + design.components[entry.index].refDes + "\""
                                 : "item " + std::to_string(entry.index);
    throw DesignError(design.sourceName + ": selection[" + std::to_string(repeated->repeat) + "]: " + what +
                      " is already selected by selection[" + std::to_string(repeated->first) + "]");
}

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

std::string ReadDesignFile(const std::string& path) {
    const auto cannotRead = [&path](int error) { return DesignError(path + ": cannot read: " + std::strerror(error)); };
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) throw cannotRead(errno);
    // One read into a buffer of the file's size; a file that grows meanwhile is read on.
    std::string text;
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeError);
    if (!sizeError) {
        text.reserve(static_cast<std::size_t>(size));
        AdviseHugePages(text.data(), text.capacity());
        text.resize(static_cast<std::size_t>(size));
    }
    std::size_t length = std::fread(text.data(), 1, text.size(), file.get());
    // Grown only when more follows: growing copies the whole text.
    char more[1 << 16];
    while (length == text.size() && !std::ferror(file.get())) {
        const std::size_t extra = std::fread(more, 1, sizeof more, file.get());
        if (extra == 0) break;
        text.append(more, extra);
        length += extra;
    }
    if (std::ferror(file.get())) throw cannotRead(errno);
    text.resize(length);
    return text;
}

// Read, not mapped: a file cut short while it is read gives what was read (and then its
// message), where a mapped file would end the program.
DesignFileText::DesignFileText(const std::string& path) : m_read(ReadDesignFile(path)) {}

Design LoadDesignDescription(const std::string& path) {
    const DesignFileText file(path);
    return ParseDesignDescription(file.text(), path);
}

bool IsSexprText(std::string_view text) {
    // A UTF-8 byte-order mark may stand before either kind of text.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '(';
}

Design LoadDesign(const std::string& path, const KicadHeightOptions& heights, Reporter* reporter) {
    CheckSizeFor32BitBuild(path);
    Design design = [&] {
        try {
            const DesignFileText file(path);
            const std::string_view text = file.text();
            if (IsSexprText(text)) return ParseKicadBoard(text, path, heights);
            Design description = ParseDesignDescription(text, path);
            if (!heights.modelPaths.empty() || !heights.heightsTablePath.empty()) {
                description.notices.push_back(
                    path +
                    ": a design description gives its heights in COMPONENTHEIGHT attributes; "
                    "--model-path and --heights apply to KiCad boards only and are passed over");
            }
            return description;
        } catch (const std::bad_alloc&) {
            throw DesignError(path + ": the file is too large to load (out of memory)");
        }
    }();
    if (reporter) {
        for (const std::string& notice : design.notices) reporter->Report(Severity::info, notice);
        if (!design.heightSummary.empty()) reporter->Report(Severity::info, design.heightSummary);
    }
    CheckSelection(design);
    FitDesignFile(design, path);
    return design;
}

void FitDesignFile(Design& design, const std::string& path) {
    if (design.designFile != path || path.size() < wire::kShortText) return;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error).lexically_normal();
    if (error) return;
    std::vector<fs::path> forms = {absolute};
    if (const fs::path resolved = fs::canonical(path, error); !error) forms.push_back(resolved);
    if (const fs::path relative = fs::relative(path, error); !error && !relative.empty()) forms.push_back(relative);
    if (const fs::path here = fs::current_path(error); !error) forms.push_back(absolute.lexically_relative(here));
    const std::string* shortest = nullptr;
    std::vector<std::string> texts;
    texts.reserve(forms.size());
    for (const fs::path& form : forms) texts.push_back(form.string());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::error_code sameError;
        if (texts[i].empty() || texts[i].size() >= wire::kShortText) continue;
        if (!fs::equivalent(forms[i], path, sameError) || sameError) continue;
        if (!shortest || texts[i].size() < shortest->size()) shortest = &texts[i];
    }
    if (shortest) {
        design.designFile = *shortest;
        return;
    }
    const fs::path file = fs::canonical(path, error);
    if (error || file.filename().string().size() >= wire::kShortText) return;
    design.designFile = file.filename().string();
    design.workingFolder = file.parent_path().string();
}

void EnterWorkingFolder(const Design& design) {
    if (design.workingFolder.empty()) return;
    std::error_code error;
    fs::current_path(design.workingFolder, error);
    if (error) throw DesignError(design.workingFolder + ": cannot work from this folder: " + error.message());
}

}  // namespace corvane
