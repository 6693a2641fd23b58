#include "robustness/fault_run.h"

#include <tuple>

#include "app/headless_view.h"
#include "dbx/status_text.h"
#include "standin/standin_library.h"
#include "support/dialogue_harness.h"
#include "support/memory_files.h"

namespace corvane::testing {
namespace {

using Op = DbxOperation;

// Passes every call on and writes it, with its status, into the timeline.
class TimelineLibrary final : public DbxDispatchLibrary<TimelineLibrary> {
public:
    TimelineLibrary(DbxLibrary& inner, std::vector<TimelineEvent>& timeline) : m_inner(inner), m_timeline(timeline) {}

    std::array<std::uint64_t, kDbxOperationCount> calls{};

private:
    friend DbxDispatchLibrary<TimelineLibrary>;

    // The text of a layer look-up goes into the timeline with the call.
    template <Op operation, typename Operation, typename... Arguments>
    DbxStatus Call(Operation passOn, Arguments... arguments) noexcept {
        const DbxStatus status = (m_inner.*passOn)(arguments...);
        // std::tie makes a tuple of references to the arguments, and index 1 picks the second one,
        // the layer name. The constexpr test keeps this from being compiled for operations with
        // fewer arguments.
        if constexpr (operation == Op::TGetLayerByName) {
            return Note(operation, status, std::get<1>(std::tie(arguments...)));
        } else {
            return Note(operation, status);
        }
    }

    DbxStatus Note(Op operation, DbxStatus status, const char* text = nullptr) noexcept {
        ++calls[static_cast<std::size_t>(operation)];
        TimelineEvent event;
        event.operation = operation;
        event.status = status;
        // Without a text the event keeps its empty string, since a std::string must not be
        // assigned from a null pointer.
        if (text) event.text = text;
        m_timeline.push_back(std::move(event));
        return status;
    }

    DbxLibrary& m_inner;
    std::vector<TimelineEvent>& m_timeline;
};

// A window view that writes status lines and message boxes into the timeline and answers Yes.
class TimelineView final : public HeadlessView {
public:
    explicit TimelineView(std::vector<TimelineEvent>& timeline) : m_timeline(timeline) {}

    // The dialogue takes the view in its constructor, so the view can learn of the dialogue only
    // afterwards. This must be called before the first status change, because StatusChanged
    // dereferences the pointer.
    void watch(const Dialogue& dialogue) { m_dialogue = &dialogue; }

    MessageAnswer ShowMessage(const MessageBoxRequest& request) override {
        TimelineEvent event;
        event.kind = TimelineEvent::Kind::Box;
        event.text = request.text;
        m_timeline.push_back(std::move(event));
        return answer(request);
    }
    void StatusChanged(int line) override {
        TimelineEvent event;
        event.kind = TimelineEvent::Kind::Status;
        event.line = line;
        event.text = m_dialogue->state().status[static_cast<std::size_t>(line)];
        m_timeline.push_back(std::move(event));
    }

private:
    std::vector<TimelineEvent>& m_timeline;
    const Dialogue* m_dialogue = nullptr;
};

constexpr const char* kSelectionQuestion =
    "Some objets are selected on PCB!\r\nContinue with only these selected components?";

}  // namespace

FaultRunResult RunWithFault(const Design& design, const std::optional<Fault>& fault) {
    Design faulty = design;
    if (fault) faulty.statuses.push_back({fault->operation, fault->call, fault->status});
    StandinLibrary standin(std::move(faulty));

    FaultRunResult result;
    // Library and view hold references to result.timeline, so result is declared before them and
    // outlives both.
    TimelineLibrary library(standin, result.timeline);
    TimelineView view(result.timeline);
    MemoryFiles files;
    Dialogue dialogue(DialogueEnvironment{library, files, FixedClock}, view);
    view.watch(dialogue);

    dialogue.Load();
    dialogue.Activate();
    dialogue.StartClick();

    result.state = dialogue.state();
    result.written = dialogue.lastWrite();
    result.designPath = dialogue.designPath();
    result.files = files.files;
    result.calls = library.calls;
    return result;
}

namespace {

// The status that decides the first activation: its open's, or after "Server Terminated" the
// retry's.
DbxStatus FirstOpenStatus(const std::vector<TimelineEvent>& timeline) {
    // Only one "Server Terminated" is passed over. When a terminated open is followed by status 0
    // the answer is 0; when two are terminated it is the second one, a failure.
    bool retried = false;
    for (const TimelineEvent& event : timeline) {
        // The kind must be tested too: status lines and boxes leave operation at its default,
        // TOpenDesign, and status at 0, so they would pass for a successful open.
        if (event.kind != TimelineEvent::Kind::Call || event.operation != Op::TOpenDesign) continue;
        if (event.status == kDbxServerTerminated && !retried) {
            retried = true;
            continue;
        }
        return event.status;
    }
    // Reached when the timeline has no open at all, or one terminated open without a retry; both
    // count as failed.
    return kDbxServerTerminated;
}

}  // namespace

bool FirstOpenFailed(const std::vector<TimelineEvent>& timeline) { return FirstOpenStatus(timeline) != kDbxOk; }

std::vector<std::string> PrescribedBoxes(const std::vector<TimelineEvent>& timeline) {
    enum class Phase { Activation, Outline, BoardHoles, Components, Writers };
    std::vector<std::string> boxes;
    auto box = [&](DbxStatus status) { boxes.push_back("DBX - " + DbxStatusText(status)); };

    if (FirstOpenFailed(timeline)) {
        box(FirstOpenStatus(timeline));
        return boxes;
    }

    Phase phase = Phase::Activation;
    bool inExtentScan = false;  // the component's extent scan has begun
    bool selectionChecked = false;
    for (const TimelineEvent& event : timeline) {
        if (event.kind == TimelineEvent::Kind::Status) {
            if (event.line == 0) {
                if (event.text == "Getting board outline and cutouts...") phase = Phase::Outline;
                if (event.text == "Getting drilled holes...") phase = Phase::BoardHoles;
                if (event.text == "Getting more drilled holes and components...") phase = Phase::Components;
                if (event.text.rfind("Board file saved as ", 0) == 0) phase = Phase::Writers;
            } else if (event.text.rfind("Scanning component ", 0) == 0) {
                inExtentScan = false;
            }
            continue;
        }
        // Recorded boxes are skipped, so the prediction does not lean on what the program really
        // showed.
        if (event.kind != TimelineEvent::Kind::Call) continue;
        const DbxStatus s = event.status;
        switch (event.operation) {
            case Op::TGetFirstSelectedItem:
                // Start's selection check asks its question when something is selected.
                if (!selectionChecked && s == kDbxOk) boxes.push_back(kSelectionQuestion);
                // Set whatever the status was, so only the first such call can bring the question.
                selectionChecked = true;
                break;
            case Op::TGetLayerByName:
                // Any status but kDbxOk gives a box here; IsReportedStatus is not asked, unlike in
                // the walks below.
                if (phase == Phase::Outline && event.text == "BOARD" && s != kDbxOk) box(s);
                break;
            case Op::TGetFirstLayerItem:
            case Op::TGetNextLayerItem:
                if ((phase == Phase::Outline || phase == Phase::BoardHoles) && IsReportedStatus(s)) box(s);
                break;
            case Op::TGetPadStyle:
                if (phase == Phase::BoardHoles && IsReportedStatus(s)) box(s);
                break;
            case Op::TGetFirstComponent:
            case Op::TGetNextComponent:
            case Op::TGetFirstCompAttribute:
            case Op::TGetNextCompAttribute:
                if (phase == Phase::Components && IsReportedStatus(s)) box(s);
                break;
            case Op::TGetFirstCompItem:
                // From this call on the component is in its extent scan: a failing
                // TGetFirstCompPad before it gives a box, the same failure after it gives none,
                // until the next "Scanning component " line.
                inExtentScan = true;
                break;
            case Op::TGetFirstCompPad:
            case Op::TGetNextCompPad:
                if (phase == Phase::Components && !inExtentScan && IsReportedStatus(s)) box(s);
                break;
            default:
                break;
        }
    }
    return boxes;
}

}  // namespace corvane::testing
