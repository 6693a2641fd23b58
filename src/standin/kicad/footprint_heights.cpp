#include "standin/kicad/footprint_heights.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "base/blank_text.h"
#include "base/csv_fields.h"
#include "base/number_text.h"
#include "standin/kicad/body_outline.h"
#include "standin/kicad/height_text.h"
#include "standin/kicad/heights_table.h"
#include "standin/kicad/model_paths.h"

namespace corvane {

// --- Choosing each footprint's height -----------------------------------------------------------

namespace {

// The shown models that were measured (see MeasureShownModels), each with its answer: the
// measurer's, or why the model was not asked. The models of footprint f are the indices
// firstModel[f] up to firstModel[f + 1] (the last footprint's: up to the end).
struct BoardModels {
    std::vector<std::string> paths;       // per model, resolved
    std::vector<ModelAnswer> answers;     // per model
    std::vector<bool> unread;             // per model: no measurer answered it
    std::vector<std::size_t> firstModel;  // per footprint

    std::size_t countOf(std::size_t f) const {
        return (f + 1 < firstModel.size() ? firstModel[f + 1] : paths.size()) - firstModel[f];
    }
};

// Whether the footprint's fields give its height, which then makes its models needless.
bool HasHeightField(const FootprintHeightInput& input) {
    return input.componentHeight || (input.heightField && HeightFieldMillimetres(*input.heightField));
}

// Resolves the paths of the shown models and measures them, all in one call to the measurer: the
// models of every footprint when outlines come from models, else only of the footprints without
// a height field. Notices: each variable that nothing defines (once), the problems of KiCad's
// configuration, then the measurer's own.
BoardModels MeasureShownModels(const std::vector<FootprintHeightInput>& inputs, const KicadHeightOptions& options,
                               const std::string& boardName, const std::string& boardFolder,
                               std::vector<std::string>& notices) {
    BoardModels models;
    models.firstModel.assign(inputs.size(), 0);
    ModelPathResolver resolver(options, boardFolder);
    std::vector<ModelRequest> requests;       // the models that can be read
    std::vector<std::size_t> modelOfRequest;  // the model each request is for
    std::vector<std::string> unknownNoted;
    for (std::size_t f = 0; f < inputs.size(); ++f) {
        models.firstModel[f] = models.paths.size();
        if (!options.outlinesFromModels && HasHeightField(inputs[f])) continue;
        for (const ModelRequest& model : inputs[f].shownModels) {
            // Without a measurer the paths are not resolved: nothing is looked up for nothing.
            ModelPathResolver::Resolved resolved =
                options.measureModels ? resolver.resolve(model.path) : ModelPathResolver::Resolved{model.path, ""};
            ModelAnswer answer;
            if (!resolved.unknownVariable.empty()) {
                answer.detail = model.path + " (nothing defines " + resolved.unknownVariable + ")";
                if (std::find(unknownNoted.begin(), unknownNoted.end(), resolved.unknownVariable) ==
                    unknownNoted.end()) {
                    unknownNoted.push_back(resolved.unknownVariable);
                    notices.push_back(boardName + ": 3D models name the variable " + resolved.unknownVariable +
                                      ", which neither --model-path, the environment nor KiCad's configuration "
                                      "defines; give --model-path " +
                                      resolved.unknownVariable + "=DIR");
                }
            } else {
                ModelRequest request = model;
                request.path = resolved.path;
                modelOfRequest.push_back(models.paths.size());
                requests.push_back(std::move(request));
            }
            models.unread.push_back(resolved.unknownVariable.empty());
            models.paths.push_back(resolved.path);
            models.answers.push_back(std::move(answer));
        }
    }
    for (const std::string& problem : resolver.problems()) notices.push_back(problem);
    if (!requests.empty() && options.measureModels) {
        const auto notice = [&notices](const std::string& text) { notices.push_back(text); };
        std::vector<ModelAnswer> measured = options.measureModels(requests, notice);
        if (measured.size() == requests.size()) {
            for (std::size_t r = 0; r < requests.size(); ++r) {
                models.answers[modelOfRequest[r]] = std::move(measured[r]);
                models.unread[modelOfRequest[r]] = false;
            }
        }
    }
    for (std::size_t m = 0; m < models.answers.size(); ++m) {
        if (models.unread[m]) models.answers[m].detail = models.paths[m] + " (this program reads no 3D models)";
    }
    return models;
}

// The height that the footprint's fields give, first COMPONENTHEIGHT, then its Height field, set
// into `record`; false when they give none (a notice then names a Height field that is no height).
bool TakeFieldHeight(const FootprintHeightInput& input, ComponentHeightRecord& record, const std::string& boardName,
                     std::vector<std::string>& notices) {
    if (input.componentHeight) {
        record.source = HeightSource::field;
        record.heightMm = ComponentHeightFieldMillimetres(*input.componentHeight);
        record.detail = "COMPONENTHEIGHT=" + *input.componentHeight;
        return true;
    }
    if (!input.heightField) return false;
    if (const std::optional<double> height = HeightFieldMillimetres(*input.heightField)) {
        record.source = HeightSource::field;
        record.heightMm = height;
        record.detail = input.heightFieldName + "=" + *input.heightField;
        return true;
    }
    if (!TrimmedBlanks(*input.heightField).empty()) {
        notices.push_back(boardName + ": the field " + input.heightFieldName + " \"" + *input.heightField +
                          "\" of footprint " + input.footprint +
                          " is not a height (a number, optionally with mm, mil or in); it is passed over");
    }
    return false;
}

// What the models of one footprint gave: the highest height, else why none.
struct ModelsVerdict {
    std::optional<double> heightMm;
    std::string fileUsed;
    NoModelHeight reason = NoModelHeight::noModelNamed;
    std::string detail;
};

// Of several failures, the one a person most needs to act on: a model that is there but cannot
// be read, then one that is not there, then models not read at all, then a model within the
// board.
int Weight(NoModelHeight reason) {
    switch (reason) {
        case NoModelHeight::modelUnreadable:
            return 4;
        case NoModelHeight::modelNotFound:
            return 3;
        case NoModelHeight::modelsNotRead:
            return 2;
        case NoModelHeight::modelInsideBoard:
            return 1;
        default:
            return 0;
    }
}

// The verdict on the answers of the models first .. first + count - 1 of `models`.
ModelsVerdict JudgeModels(const BoardModels& models, std::size_t first, std::size_t count) {
    ModelsVerdict verdict;
    verdict.reason = NoModelHeight::noModelShown;
    int weight = -1;
    for (std::size_t i = first; i < first + count; ++i) {
        const ModelAnswer& answer = models.answers[i];
        if (answer.outcome == ModelOutcome::height) {
            if (!verdict.heightMm || answer.heightMm > *verdict.heightMm) {
                verdict.heightMm = answer.heightMm;
                verdict.fileUsed = answer.fileUsed.empty() ? models.paths[i] : answer.fileUsed;
            }
            continue;
        }
        NoModelHeight reason = NoModelHeight::modelInsideBoard;
        if (answer.outcome == ModelOutcome::notFound) reason = NoModelHeight::modelNotFound;
        if (answer.outcome == ModelOutcome::unreadable || answer.outcome == ModelOutcome::unsupported) {
            reason = NoModelHeight::modelUnreadable;
        }
        if (models.unread[i]) reason = NoModelHeight::modelsNotRead;
        if (Weight(reason) > weight) {
            weight = Weight(reason);
            verdict.reason = reason;
            verdict.detail = std::string(NoModelHeightText(reason)) + ": " +
                             (answer.detail.empty() ? models.paths[i] : answer.detail);
        }
    }
    return verdict;
}

// The verdict on footprint f's models: none named, none shown, or what their answers say.
ModelsVerdict JudgeFootprintModels(const FootprintHeightInput& input, const BoardModels& models, std::size_t f) {
    ModelsVerdict verdict;
    const std::size_t modelCount = models.countOf(f);
    if (input.modelsNamed == 0) {
        verdict.reason = NoModelHeight::noModelNamed;
        verdict.detail = std::string(NoModelHeightText(verdict.reason));
    } else if (modelCount == 0) {
        verdict.reason = NoModelHeight::noModelShown;
        verdict.detail = std::string(NoModelHeightText(verdict.reason));
    } else {
        verdict = JudgeModels(models, models.firstModel[f], modelCount);
    }
    return verdict;
}

// The outline of the bodies of footprint f's models that give a height, nothing when none does.
std::optional<OutlineBox> BodiesOutline(const BoardModels& models, std::size_t f) {
    std::vector<BodyReach> bodies;
    for (std::size_t i = models.firstModel[f]; i < models.firstModel[f] + models.countOf(f); ++i) {
        if (models.answers[i].outcome == ModelOutcome::height) bodies.push_back(models.answers[i].reachMm);
    }
    return OutlineOfBodies(bodies);
}

}  // namespace

std::vector<ComponentHeightRecord> ChooseFootprintHeights(const std::vector<FootprintHeightInput>& inputs,
                                                          const KicadHeightOptions& options,
                                                          const std::string& boardName, const std::string& boardFolder,
                                                          std::vector<std::string>& notices) {
    std::optional<HeightsTable> table;
    if (!options.heightsTablePath.empty()) table = HeightsTable::read(options.heightsTablePath);
    const BoardModels models = MeasureShownModels(inputs, options, boardName, boardFolder, notices);

    std::vector<ComponentHeightRecord> records(inputs.size());
    for (std::size_t f = 0; f < inputs.size(); ++f) {
        const FootprintHeightInput& input = inputs[f];
        ComponentHeightRecord& record = records[f];
        record.component = static_cast<std::uint32_t>(f);
        record.footprint = input.footprint;
        if (options.outlinesFromModels) {
            if (const std::optional<OutlineBox> outline = BodiesOutline(models, f)) {
                record.outlineSource = OutlineSource::model;
                record.outline = *outline;
            }
        }
        if (TakeFieldHeight(input, record, boardName, notices)) continue;
        const ModelsVerdict verdict = JudgeFootprintModels(input, models, f);
        if (verdict.heightMm) {
            record.source = HeightSource::model;
            record.heightMm = verdict.heightMm;
            record.detail = verdict.fileUsed;
            continue;
        }
        record.noModelHeight = verdict.reason;
        record.detail = verdict.detail;
        if (table) {
            if (const HeightsTable::Entry* entry = table->find(input.footprint, input.value)) {
                record.source = HeightSource::table;
                record.heightMm = entry->heightMm;
                record.detail = table->name() + " line " + std::to_string(entry->line) + " (" + record.detail + ")";
            }
        }
    }
    return records;
}

// --- Saying where heights came from -------------------------------------------------------------

std::string_view NoModelHeightText(NoModelHeight reason) {
    switch (reason) {
        case NoModelHeight::noModelNamed:
            return "no model named";
        case NoModelHeight::noModelShown:
            return "no model shown";
        case NoModelHeight::modelNotFound:
            return "model not found";
        case NoModelHeight::modelUnreadable:
            return "model unreadable";
        case NoModelHeight::modelInsideBoard:
            return "model within the board";
        case NoModelHeight::modelsNotRead:
            return "models not read";
    }
    return "";
}

std::string HeightSummaryLine(const std::vector<ComponentHeightRecord>& records) {
    std::size_t bySource[4] = {};
    constexpr std::array kReasons = {NoModelHeight::noModelNamed,     NoModelHeight::noModelShown,
                                     NoModelHeight::modelNotFound,    NoModelHeight::modelUnreadable,
                                     NoModelHeight::modelInsideBoard, NoModelHeight::modelsNotRead};
    std::size_t byReason[kReasons.size()] = {};
    for (const ComponentHeightRecord& record : records) {
        ++bySource[static_cast<std::size_t>(record.source)];
        if (record.source == HeightSource::none) ++byReason[static_cast<std::size_t>(record.noModelHeight)];
    }
    const auto count = [](std::size_t n) { return std::to_string(n); };
    std::string line = "heights of " + count(records.size()) +
                       (records.size() == 1 ? " footprint: " : " footprints: ") + count(bySource[0]) +
                       " from fields, " + count(bySource[1]) + " from 3D models, " + count(bySource[2]) +
                       " from the heights table, " + count(bySource[3]) + " none (the default of 1 mil)";
    std::string reasons;
    for (std::size_t i = 0; i < kReasons.size(); ++i) {
        if (byReason[i] == 0) continue;
        reasons +=
            (reasons.empty() ? ": " : ", ") + count(byReason[i]) + " " + std::string(NoModelHeightText(kReasons[i]));
    }
    const auto fromModels = std::count_if(records.begin(), records.end(), [](const ComponentHeightRecord& record) {
        return record.outlineSource == OutlineSource::model;
    });
    return line + reasons + "; outlines of " + count(static_cast<std::size_t>(fromModels)) + " from 3D models";
}

namespace {

std::string MillimetresCell(double millimetres) { return FormatCellNumber(RoundHalfEvenTo(millimetres, 6)); }

// The outline's columns: its source, its shape (a model's box or circle; the conversion decides
// for a drawing) and its size across and along the footprint.
std::string OutlineCells(const ComponentHeightRecord& record) {
    const OutlineBox& box = record.outline;
    if (record.outlineSource == OutlineSource::drawing) {
        return "drawing,," + MillimetresCell(box.width()) + ',' + MillimetresCell(box.depth());
    }
    if (box.round) return "model,circle," + MillimetresCell(box.diameter()) + ',' + MillimetresCell(box.diameter());
    return "model,box," + MillimetresCell(box.width()) + ',' + MillimetresCell(box.depth());
}

}  // namespace

std::string HeightReportCsv(const Design& design) {
    static constexpr std::string_view kSourceNames[] = {"field", "model", "table", "default"};
    std::string csv = "reference,footprint,height_mm,source,detail,outline,outline_shape,outline_x_mm,outline_y_mm\n";
    for (const ComponentHeightRecord& record : design.componentHeights) {
        const double heightMm = record.heightMm.value_or(kMillimetresPerMil);
        csv += CsvField(design.components[record.component].refDes) + ',' + CsvField(record.footprint) + ',' +
               MillimetresCell(heightMm) + ',' + std::string(kSourceNames[static_cast<std::size_t>(record.source)]) +
               ',' + CsvField(record.detail) + ',' + OutlineCells(record) + '\n';
    }
    return csv;
}

}  // namespace corvane
