// A pair of IDF files sent to mechanical CAD and the pair it sent back, compared: parts matched
// by reference designator, the board's outline, thickness and holes, every difference beyond the
// files' rounding one change. Both pairs are read strictly first (check_run.h); the comparison
// works in millimetres whatever each file's version and units.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "idfread/check_run.h"

namespace corvane::idfread {

enum class ChangeKind {
    // parts
    moved,
    turned,
    side,
    removed,
    added,
    status,
    package,
    height,
    outline,
    offset,  // an IDF 3.0 mounting offset
    // the board
    boardOutline,
    thickness,
    holeAdded,
    holeRemoved,
    holeMoved,
    // a section of the returned pair that the comparison does not read
    notCompared,
};

// The kind's word in the reports: "moved", "board-outline", "hole-added", "not-compared"...
const char* ChangeKindName(ChangeKind kind);

// What counts as the same: distances in millimetres, angles in degrees.
struct CompareTolerance {
    double mm = 0.005;
    double degrees = 0.01;
};

// One change. Its file and line are those of the returned pair, or of the sent pair for what the
// returned pair no longer has (a removed part, hole or loop).
struct Change {
    ChangeKind kind = ChangeKind::moved;
    std::string ref;      // the part's reference designator; empty for the board's changes
    std::string subject;  // "part U7", "board", "loop 2", "hole of BOARD", ".PLACE_KEEPOUT"
    std::string file;
    int line = 0;
    std::string text;  // one sentence: from where to where, by how much, in mm and the sent file's units
    // The values for the JSON document, each a name and a JSON value ("from": {"x": 1, "y": 2}).
    std::vector<std::pair<std::string, std::string>> values;
    // What the change concerns, for the picture: indices in the sent and the returned board's
    // placements (part kinds), holes (hole kinds) or outline loops (board-outline).
    std::optional<std::size_t> sentIndex;
    std::optional<std::size_t> returnedIndex;
    // Where the picture marks it, in the returned board file's units (the sent place, converted,
    // for what the returned pair no longer has).
    std::optional<Mark> mark;
};

struct PairComparison {
    std::vector<Change> changes;
    // What the reader should know about how the files were taken ("the sent board's values are
    // inches under THOU ..."), one sentence each.
    std::vector<std::string> notes;
    CompareTolerance tolerance;
};

// Compares the pair MCAD returned with the pair sent. Time grows with the files' sizes.
PairComparison ComparePairs(const CheckedFiles& sent, const CheckedFiles& returned, const CompareTolerance& tolerance);

}  // namespace corvane::idfread
