#include "startup/model_measurer.h"

#ifdef CORVANE_HAVE_MODEL_READER
#include "models/model_heights.h"
#endif

namespace corvane {

#ifdef CORVANE_HAVE_MODEL_READER
namespace {

// The model reader with the programs' options: the user's cache folder, and its notices to the
// KiCad reader's.
std::vector<ModelAnswer> MeasureWithModelReader(const std::vector<ModelRequest>& requests,
                                                const std::function<void(const std::string&)>& notice) {
    ModelOptions options;
    options.cacheFolder = DefaultModelCacheFolder();
    options.notice = notice;
    return MeasureModels(requests, options);
}

}  // namespace
#endif

// The one place where the model reader is plugged into the programs: the startup layer links
// corvane_models where the build has it (src/startup/CMakeLists.txt defines
// CORVANE_HAVE_MODEL_READER then).
ModelMeasurer ProgramModelMeasurer() {
#ifdef CORVANE_HAVE_MODEL_READER
    return MeasureWithModelReader;
#else
    return {};
#endif
}

KicadHeightOptions ProgramHeightOptions(KicadHeightOptions given) {
    if (!given.measureModels) given.measureModels = ProgramModelMeasurer();
    return given;
}

}  // namespace corvane
