/*
 * Decides from the text alone whether an Inline's url may be followed, and then builds the path it
 * names; neither function looks at the file system. RefusalOf has to come first, because
 * PathBeside drops only empty and "." steps and would copy a ".." into its result.
 */
#include "models/vrml_inline.h"

#include <cctype>

namespace corvane::vrml {

std::string RefusalOf(const std::string& name) {
    if (name.empty()) return "is no file name";
    for (const char c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and names
        // in UTF-8 would be refused.
        if (static_cast<unsigned char>(c) < 0x20) return "is no file name";
    }
    std::size_t schemeEnd = 0;
    while (schemeEnd < name.size() && (std::isalnum(static_cast<unsigned char>(name[schemeEnd])) ||
                                       name[schemeEnd] == '+' || name[schemeEnd] == '-' || name[schemeEnd] == '.')) {
        ++schemeEnd;
    }
    // A drive letter counts as a scheme too: "C:/a.wrl" stops at the colon with schemeEnd 1.
    if (schemeEnd > 0 && schemeEnd < name.size() && name[schemeEnd] == ':' &&
        std::isalpha(static_cast<unsigned char>(name[0]))) {
        return "is a URL, not a file beside the model";
    }
    if (name[0] == '/' || name[0] == '\\') return "is an absolute path";
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("/\\", start);
        // Whole steps are compared, so "a..b.wrl" passes, while "sub/../b.wrl" is refused although
        // it would stay in the folder.
        if (name.substr(start, end == std::string::npos ? std::string::npos : end - start) == "..") {
            return "climbs out of its folder with '..'";
        }
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

namespace {

// What separates the steps of a path: Windows takes either slash.
#ifdef _WIN32
constexpr const char* kSeparators = "/\\";
#else
constexpr const char* kSeparators = "/";
#endif

}  // namespace

std::string PathBeside(const std::string& holderPath, const std::string& name) {
    const std::size_t folderEnd = holderPath.find_last_of(kSeparators);
    std::string path = folderEnd == std::string::npos ? std::string() : holderPath.substr(0, folderEnd + 1);
    const std::size_t folderLength = path.size();
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of(kSeparators, start);
        const std::string step = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!step.empty() && step != ".") {
            // The folder already ends in its separator or is empty, so only later steps need one:
            // "lib/a.wrl" with "./sub//b.wrl" gives "lib/sub/b.wrl".
            if (path.size() > folderLength) path += '/';
            path += step;
        }
        if (end == std::string::npos) return path;
        start = end + 1;
    }
}

}  // namespace corvane::vrml
