// The STEP reader of a build with OpenCASCADE: the module that reads STEP models is loaded when
// the first one is measured (step_module.h says why), and stays loaded for the run.
#include <dlfcn.h>

#include <system_error>

#include "models/step_module.h"
#include "models/step_reader.h"

namespace corvane {
namespace {

// The module of this program, or why it could not be loaded: looked for once per run.
struct LoadedModule {
    StepMeasureEntry* measure = nullptr;
    std::string error;
};

LoadedModule LoadStepModule() {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return {nullptr, "the program's own place is unknown (" + failed.message() + ")"};
    const std::filesystem::path module =
        StepModulePath(program, CORVANE_BUILD_TREE, CORVANE_STEP_MODULE_BUILT, CORVANE_STEP_MODULE_FROM_PROGRAM);
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return {nullptr, dlerror()};
    auto* measure = reinterpret_cast<StepMeasureEntry*>(dlsym(handle, kStepMeasureEntryName));
    if (!measure) return {nullptr, module.string() + ": " + kStepMeasureEntryName + " is missing"};
    return {measure, {}};
}

}  // namespace

std::filesystem::path StepModulePath(const std::filesystem::path& program, const std::filesystem::path& buildTree,
                                     const std::filesystem::path& builtModule,
                                     const std::filesystem::path& fromProgram) {
    const std::filesystem::path where = program.lexically_normal();
    const std::filesystem::path inTree = where.lexically_relative(buildTree.lexically_normal());
    if (!inTree.empty() && inTree != "." && *inTree.begin() != "..") return builtModule;
    return (where.parent_path() / fromProgram).lexically_normal();
}

bool StepModelsSupported() { return true; }

StepMaxima MeasureStepModel(const std::string& path, const std::vector<std::array<double, 3>>& directions) {
    static const LoadedModule module = LoadStepModule();
    if (!module.measure) {
        return StepMaxima{
            {}, path + ": STEP models cannot be read, the module that reads them did not load (" + module.error + ")"};
    }
    StepMaxima result;
    module.measure(path, directions, result);
    return result;
}

}  // namespace corvane
