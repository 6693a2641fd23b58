/*
 * Looks a point up in the grid: its own cell and the eight around it are searched, and the first
 * thing the caller's test accepts is removed and returned.
 */
#include "idfread/near_index.h"

#include <algorithm>
#include <cmath>

namespace corvane::idfread {

std::optional<std::size_t> NearIndex::take(Point mm, const std::function<bool(std::size_t)>& matches) {
    const Cell centre = cellOf(mm);
    int tried = 0;
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            const auto found = m_cells.find(Cell{centre.x + dx, centre.y + dy});
            if (found == m_cells.end()) continue;
            std::vector<std::size_t>& items = found->second;
            for (std::size_t i = 0; i < items.size(); ++i) {
                // The count runs over the nine cells together, so a seventeenth candidate ends the
                // search untested.
                if (tried++ >= kCandidatesTried) return std::nullopt;
                if (!matches(items[i])) continue;
                const std::size_t item = items[i];
                items[i] = items.back();
                items.pop_back();
                return item;
            }
        }
    }
    return std::nullopt;
}

Cell NearIndex::cellOf(Point mm) const {
    const auto step = [&](double v) {
        const double cell = std::floor(v / m_cellMm);
        // NaN goes to cell 0 and huge values are clamped, as casting either to an integer is
        // undefined.
        return std::isnan(cell) ? std::int64_t{0} : static_cast<std::int64_t>(std::clamp(cell, -9e15, 9e15));
    };
    return Cell{step(mm.x), step(mm.y)};
}

}  // namespace corvane::idfread
