#include "startup/model_measurer.h"

#include <utility>

#ifdef CORVANE_HAVE_MODEL_READER
#include "models/model_heights.h"
#endif

namespace corvane {

#ifdef CORVANE_HAVE_MODEL_READER
namespace {

KicadModelOutcome OutcomeOf(ModelOutcome outcome) {
    switch (outcome) {
        case ModelOutcome::height:
            return KicadModelOutcome::height;
        case ModelOutcome::insideBoard:
            return KicadModelOutcome::insideBoard;
        case ModelOutcome::notFound:
            return KicadModelOutcome::notFound;
        case ModelOutcome::unreadable:
            return KicadModelOutcome::unreadable;
        case ModelOutcome::unsupported:
            return KicadModelOutcome::unsupported;
    }
    return KicadModelOutcome::unreadable;
}

std::vector<KicadModelAnswer> MeasureWithModelReader(const std::vector<KicadModelRequest>& requests,
                                                     const std::function<void(const std::string&)>& notice) {
    std::vector<ModelRequest> asked;
    asked.reserve(requests.size());
    for (const KicadModelRequest& request : requests) {
        ModelRequest model;
        model.path = request.path;
        for (int axis = 0; axis < 3; ++axis) {
            model.placement.offsetMm[axis] = request.offsetMm[axis];
            model.placement.scale[axis] = request.scale[axis];
            model.placement.rotateDegrees[axis] = request.rotateDegrees[axis];
        }
        asked.push_back(std::move(model));
    }
    ModelOptions options;
    options.cacheFolder = DefaultModelCacheFolder();
    options.notice = notice;
    std::vector<KicadModelAnswer> answers;
    answers.reserve(requests.size());
    for (ModelAnswer& answer : MeasureModels(asked, options)) {
        answers.push_back(
            {OutcomeOf(answer.outcome), answer.heightMm, std::move(answer.fileUsed), std::move(answer.detail)});
    }
    return answers;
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
