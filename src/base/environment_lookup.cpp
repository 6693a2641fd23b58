/*
 * Copies the text getenv points to, since a later environment change may overwrite it.
 */
#include "base/environment_lookup.h"

#include <cstdlib>

namespace corvane {

std::optional<std::string> ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace corvane
