// One whole conversion of a design (start-up, Start, the writers) against the stand-in editor
// with one DBX operation made to fail, written down as one timeline of DBX calls, status lines
// and message boxes; and the message boxes that the program must have shown for that
// timeline.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogue.h"
#include "standin/design.h"

namespace corvane::testing {

// One thing that happened, in order.
struct TimelineEvent {
    enum class Kind { Call, Status, Box };
    Kind kind = Kind::Call;
    DbxOperation operation = DbxOperation::TOpenDesign;  // Call
    std::string text;      // Call: the layer name of TGetLayerByName; Status, Box: the text
    int line = 0;          // Status: the status line
    DbxStatus status = 0;  // Call: what the call answered
};

// The operation fails at one call (1-based), or at every call (0), with this status.
struct Fault {
    DbxOperation operation = DbxOperation::TOpenDesign;
    std::uint32_t call = 0;
    DbxStatus status = 0;
};

struct FaultRunResult {
    std::vector<TimelineEvent> timeline;
    DialogueState state;
    IdfWriteResult written;
    std::string designPath;
    std::map<std::string, std::string> files;               // what is on the (memory) disk afterwards
    std::array<std::uint64_t, kDbxOperationCount> calls{};  // calls made, by operation
};

// Starts the program on the design, answers a selection question with Yes, presses Start and
// returns what happened. Without a fault the design's own scripted statuses apply alone.
FaultRunResult RunWithFault(const Design& design, const std::optional<Fault>& fault);

// The message boxes the program must show for this timeline, in call order: the selection
// question when Start's selection check finds a selection, and "DBX - " and the status text
// for every call whose failure its caller reports:
//   - the open of the first activation (after a retry under the other name, the retry's);
//   - the look-up of the layer "BOARD" on any status but 0;
//   - in the outline scan, the walk of the layer "BOARD"; in the drilled-hole pass, the walk of
//     layer 0 and each pad-style look-up; in the component phase, the walk over all
//     components and each component's walks of its pads (of the hole step, not of the extent
//     scan) and its attributes: their First and Next calls, on any status but 0 and 32163.
// The other walks and look-ups and every call of the extent scan end or pass silently.
std::vector<std::string> PrescribedBoxes(const std::vector<TimelineEvent>& timeline);

// True when the first activation's open failed, so the program must have ended at once.
bool FirstOpenFailed(const std::vector<TimelineEvent>& timeline);

}  // namespace corvane::testing
