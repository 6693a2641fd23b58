// The environment variables a reader looks up, as a function: the process's own in the
// programs, a table of the test's own in tests.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace corvane {

// The value of an environment variable, nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment.
std::optional<std::string> ProcessEnvironment(const std::string& name);

}  // namespace corvane
