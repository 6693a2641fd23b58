// corvane-bench-gen: writes a large design description for measuring Corvane.
//
//   corvane-bench-gen [--components N] [--pads-per-part P] [--outline-segments S]
//                     [--definitions D] [--seed K] OUT.json
#include <charconv>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "design_generator.h"

namespace {

// The defaults quoted here are plain text: main sets the first four itself and takes the seed from
// a default-constructed GeneratorOptions, so a changed default has to be changed here as well.
constexpr std::string_view kUsage =
    "usage: corvane-bench-gen [--components N] [--pads-per-part P] [--outline-segments S]\n"
    "                         [--definitions D] [--seed K] OUT.json\n"
    "Defaults: 10000 components, 10 pads per part, 1000 outline segments, 2000 definitions, seed 1.\n";

// Accepts text only if the number uses all of it: "12x" parses as 12 but stops before the x and is
// refused, as are an empty text and a value too large for 64 bits. A minus sign passes, a plus
// sign does not.
bool ParseNumber(std::string_view text, std::int64_t& out) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
    corvane::bench::GeneratorOptions options;
    options.components = 10000;
    options.padsPerPart = 10;
    options.outlineSegments = 1000;
    options.definitions = 2000;
    std::string outPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        std::int64_t* target = nullptr;
        if (argument == "--components") target = &options.components;
        if (argument == "--pads-per-part") target = &options.padsPerPart;
        if (argument == "--outline-segments") target = &options.outlineSegments;
        if (argument == "--definitions") target = &options.definitions;
        // Parsed as signed because ParseNumber knows only that type; the cast further down wraps a
        // negative seed, so -1 becomes the largest 64-bit value.
        std::int64_t seed = 0;
        if (argument == "--seed") target = &seed;
        if (argument == "--help" || argument == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (target) {
            // Ranges are not checked here: 0 components parses, and GenerateDesignDescription then
            // throws, which also ends in exit code 2.
            if (i + 1 >= argc || !ParseNumber(argv[i + 1], *target)) {
                std::cerr << "error: " << argument << " needs a whole number\n" << kUsage;
                return 2;
            }
            ++i;
            if (argument == "--seed") options.seed = static_cast<std::uint64_t>(seed);
        } else if (!argument.empty() && argument[0] != '-' && outPath.empty()) {
            outPath = argument;
        } else {
            std::cerr << "error: unexpected argument '" << argument << "'\n" << kUsage;
            return 2;
        }
    }
    if (outPath.empty()) {
        std::cerr << "error: no output file\n" << kUsage;
        return 2;
    }

    corvane::bench::GeneratedCounts counts;
    std::string text;
    try {
        // The whole text is built before the file is opened, so refused options leave an existing
        // file as it was.
        text = corvane::bench::GenerateDesignDescription(options, &counts);
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
        return 2;
    }
    std::FILE* file = std::fopen(outPath.c_str(), "wb");
    // fclose is tested because buffered bytes may fail to reach the disk only at that point.
    if (!file || std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fclose(file) != 0) {
        std::cerr << "error: cannot write " << outPath << '\n';
        return 3;
    }
    std::cout << outPath << ": " << text.size() << " bytes, " << counts.components << " components, " << counts.pads
              << " pads, " << counts.componentItems << " component items, " << counts.freeItems << " free items ("
              << counts.outlineSegments << " outline segments), " << counts.definitions << " definitions\n";
    return 0;
}
