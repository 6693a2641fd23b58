// What the user and the program give the KiCad reader about heights: the model paths, the
// heights table, the function that measures models and the environment.
//
// The models are measured by a function given to the reader (ModelMeasurer), so that the
// stand-in editor reads boards without the model reader itself: the programs give it theirs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/environment_lookup.h"
#include "base/model_question.h"

namespace corvane {

// Answers every request (answers[i] for requests[i]) in one call for the whole board; a problem
// that a person should know of goes to `notice`, once per model file.
using ModelMeasurer = std::function<std::vector<ModelAnswer>(const std::vector<ModelRequest>& requests,
                                                             const std::function<void(const std::string&)>& notice)>;

// What the user gives the KiCad reader about heights.
struct KicadHeightOptions {
    // --model-path NAME=DIR, in the order given; of two with one name, the later counts.
    std::vector<std::pair<std::string, std::string>> modelPaths;
    // --heights FILE: the heights table; empty for none.
    std::string heightsTablePath;
    // Measures the models; without one, models give no heights (the reason says so).
    ModelMeasurer measureModels;
    // Where variables and KiCad's configuration folder are looked up; empty: the process's.
    EnvironmentLookup environment;
    // KiCad's own 3D library: where its variables point by default and where a relative path
    // that the board's folder lacks is looked up. Nothing: the system's (SystemKicadModelFolder).
    std::optional<std::string> systemModelFolder;
    // --outlines: each footprint's library outline from the bodies of the models that give it a
    // height (true), or from its own drawing (false).
    bool outlinesFromModels = true;
};

}  // namespace corvane
