// Things at points (holes, loops' centres), found by their neighbourhood in a grid, each taken
// once: what pairs the holes and cutouts of two boards in time that grows with the files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "idfread/idf_geometry.h"

namespace corvane::idfread {

// Things are looked for in neighbouring cells of a grid this fine, or as coarse as the tolerance
// when it is coarser, so a match is never in a cell beyond.
inline constexpr double kCellMm = 1.0;
// How many things near a place are tried before none is taken: identical cutouts or holes piled
// on one place are not a board, and trying them all would make the time grow with their square.
inline constexpr int kCandidatesTried = 16;

// Cells of the grid that finds things near a point.
struct Cell {
    std::int64_t x = 0;
    std::int64_t y = 0;
    bool operator==(const Cell&) const = default;
};
struct CellHash {
    std::size_t operator()(const Cell& cell) const {
        return std::hash<std::int64_t>()(cell.x) * 1000003u ^ std::hash<std::int64_t>()(cell.y);
    }
};

// Things at points, found by their neighbourhood: with cells at least as large as the
// tolerance, a point within the tolerance of a thing lies in the thing's cell or one of its eight
// neighbours. A thing is taken once, and leaves the index when it is.
class NearIndex {
public:
    explicit NearIndex(double toleranceMm) : m_cellMm(std::max(kCellMm, toleranceMm)) {}

    void add(Point mm, std::size_t item) { m_cells[cellOf(mm)].push_back(item); }

    // The first thing near `mm` that `matches` accepts, taken out of the index; nothing when none
    // of the first kCandidatesTried looked at is accepted.
    std::optional<std::size_t> take(Point mm, const std::function<bool(std::size_t)>& matches);

private:
    Cell cellOf(Point mm) const;

    double m_cellMm;
    std::unordered_map<Cell, std::vector<std::size_t>, CellHash> m_cells;
};

}  // namespace corvane::idfread
