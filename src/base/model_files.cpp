/*
 * Derives the paths to try for a model from the text of its path alone, without looking at the
 * disk.
 */
#include "base/model_files.h"

#include <filesystem>

namespace corvane {

std::string LowerModelExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    for (char& c : extension) {
        // Changes ASCII letters only, whatever the locale.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

std::vector<std::string> ModelFileCandidates(const std::string& path) {
    const std::string extension = LowerModelExtension(path);
    // The given path keeps its spelling, while its twins get lower-case extensions: "part.WRL"
    // gives "part.WRL", "part.step" and "part.stp".
    const std::string stem = std::filesystem::path(path).replace_extension().string();
    std::vector<std::string> candidates{path};
    if (extension == ".wrl") {
        candidates.push_back(stem + ".step");
        candidates.push_back(stem + ".stp");
    } else if (extension == ".step" || extension == ".stp") {
        candidates.push_back(stem + ".wrl");
    }
    return candidates;
}

}  // namespace corvane
