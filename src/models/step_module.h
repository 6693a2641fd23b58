// The module that reads STEP models through OpenCASCADE. OpenCASCADE's libraries take about
// 18 MiB of every process that loads them, before anything is read, so they sit in a module of
// their own that a run loads when it first meets a STEP model, not in the programs.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "models/step_reader.h"

namespace corvane {

// The module's one entry: reads the STEP file at `path` and measures its shape along each
// direction into `result` (an error naming the file when it cannot). Never throws.
using StepMeasureEntry = void(const std::string& path, const std::vector<std::array<double, 3>>& directions,
                              StepMaxima& result);
inline constexpr char kStepMeasureEntryName[] = "corvane_measure_step_model";

// Where the module of a program lies: a program in the build tree `buildTree` takes the module
// built there (`builtModule`); any other, an installed one, the module at `fromProgram` relative
// to the program's own folder, so that an installed program never loads a file from a build tree.
std::filesystem::path StepModulePath(const std::filesystem::path& program, const std::filesystem::path& buildTree,
                                     const std::filesystem::path& builtModule,
                                     const std::filesystem::path& fromProgram);

}  // namespace corvane
