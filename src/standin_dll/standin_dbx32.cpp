// The stand-in editor as a dbx32.dll: the 21 operations under their plain names, answered by a
// StandinLibrary, so a program loads and calls it exactly as it does the editor's library.
//
// A test double. It serves the design (description or board file) that the environment variable
// CORVANE_STANDIN_DESIGN names, read at the first call; the program itself never reads that
// variable. Without a readable design every operation answers 32001 ("Connection Error") and
// leaves its record as it was, as a library that cannot reach the editor would; the reason
// goes once to stderr. No exception leaves the library.
#define DBX32_BUILDING_LIBRARY
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <type_traits>

#include "base/reporter.h"
#include "dbx/dbx_library.h"
#include "dbx/records.h"
#include "dbx/status_text.h"
#include "standin/load_design.h"
#include "standin/standin_library.h"
#include "win/dbx32_abi.h"

namespace corvane {
namespace {

constexpr const char* kDesignVariable = "CORVANE_STANDIN_DESIGN";

// The served design, loaded once; nothing when there is none.
StandinLibrary* Served() noexcept {
    static std::once_flag once;
    static std::unique_ptr<StandinLibrary> library;
    try {
        std::call_once(once, [] {
            const char* path = std::getenv(kDesignVariable);
            if (path == nullptr || *path == '\0') {
                std::fprintf(stderr, "stand-in dbx32.dll: %s names no design\n", kDesignVariable);
                return;
            }
            try {
                // The design's notes (names changed, a board without an outline) go to stderr,
                // as the command line prints them.
                StreamReporter notices(std::cerr);
                library = std::make_unique<StandinLibrary>(LoadDesign(path, {}, &notices));
            } catch (const std::exception& error) {
                std::fprintf(stderr, "stand-in dbx32.dll: %s\n", error.what());
            }
        });
    } catch (...) {
        return nullptr;
    }
    return library.get();
}

// An argument as the stand-in takes it: a record's block as its wire image, anything else as
// it is.
template <typename Argument>
auto AsWire(Argument argument) {
    if constexpr (std::is_pointer_v<Argument> && std::is_class_v<std::remove_pointer_t<Argument>>) {
        return reinterpret_cast<WireByte*>(argument);
    } else {
        return argument;
    }
}

// One operation of the served design, or 32001 when there is none.
template <typename Operation, typename... Arguments>
Dbx32Status Serve(Operation operation, Arguments... arguments) noexcept {
    StandinLibrary* library = Served();
    return library != nullptr ? (library->*operation)(AsWire(arguments)...) : kDbxConnectionError;
}

}  // namespace
}  // namespace corvane

// Each export passes its arguments on to the same operation of the stand-in.
#define CORVANE_STANDIN_EXPORT(name, stackBytes, ...)                                          \
    Dbx32Status DBX32_CALL name(CORVANE_DBX32_PARAMETERS(__VA_ARGS__)) {                       \
        return corvane::Serve(&corvane::DbxLibrary::name, CORVANE_DBX_ARGUMENTS(__VA_ARGS__)); \
    }

extern "C" {
CORVANE_DBX_OPERATIONS(CORVANE_STANDIN_EXPORT)
}  // extern "C"
