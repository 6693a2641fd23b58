#include "collect/work_table.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>
#include <numeric>

#include "base/huge_pages.h"
#include "base/number_text.h"

namespace corvane {
namespace {

// The [begin, end) range of a cell inside a row text; begin == end == npos when absent. Rows
// are short, so one pass over the bytes is quicker than a search call per cell.
std::pair<std::size_t, std::size_t> CellRange(std::string_view row, std::size_t column) {
    std::size_t begin = 0;
    std::size_t at = 0;
    for (std::size_t c = 0; c < column; ++c) {
        while (at < row.size() && row[at] != '\t') ++at;
        if (at == row.size()) return {std::string_view::npos, std::string_view::npos};
        begin = ++at;
    }
    while (at < row.size() && row[at] != '\t') ++at;
    return {begin, at};
}

// The length of a row text without every cell after the first `cells` cells: the text ends
// before the TAB that ends the last cell kept.
std::size_t KeptLength(std::string_view row, std::size_t cells) {
    if (cells == 0) return 0;
    std::size_t tab = row.find('\t');
    for (std::size_t c = 1; c < cells && tab != std::string_view::npos; ++c) tab = row.find('\t', tab + 1);
    return tab == std::string_view::npos ? row.size() : tab;
}

// The first blocks are small, so that the many small tables stay small; a table past 2 MiB of
// text goes on in blocks of huge pages.
constexpr std::size_t kBlockSize = std::size_t{1} << 16;
constexpr std::size_t kSmallBlocks = 32;
constexpr std::size_t kLargeBlockSize = std::size_t{8} << 20;

}  // namespace

WorkTable::WorkTable(std::vector<std::string> headers) : m_columnCount(headers.size()) {
    std::string row;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (i > 0) row.push_back('\t');
        row += headers[i];
    }
    m_rows.push_back(store(row));
}

WorkTable::RowSpan WorkTable::store(std::string_view text) {
    if (m_blocks.empty() || m_blocks.back().size() + text.size() > m_blocks.back().capacity()) {
        std::string& block = m_blocks.emplace_back();
        block.reserve(std::max(m_blocks.size() <= kSmallBlocks ? kBlockSize : kLargeBlockSize, text.size()));
        if (block.capacity() >= kLargeBlockSize) AdviseHugePages(block.data(), block.capacity());
    }
    std::string& block = m_blocks.back();
    const RowSpan span{static_cast<std::uint32_t>(m_blocks.size() - 1), static_cast<std::uint32_t>(block.size()),
                       static_cast<std::uint32_t>(text.size())};
    block.append(text);
    return span;
}

// Fewer columns drop the cells beyond them, so a later widening shows empty cells there.
void WorkTable::setColumnCount(std::size_t columns) {
    if (columns < m_columnCount) {
        for (RowSpan& row : m_rows) row.length = static_cast<std::uint32_t>(KeptLength(text(row), columns));
    }
    m_columnCount = columns;
}

std::string_view WorkTable::cell(std::size_t row, std::size_t column) const {
    if (row >= m_rows.size() || column >= m_columnCount) return {};
    const std::string_view rowText = text(m_rows[row]);
    const auto [begin, end] = CellRange(rowText, column);
    if (begin == std::string_view::npos) return {};
    return rowText.substr(begin, end - begin);
}

void WorkTable::cells(std::size_t row, std::span<std::string_view> out) const {
    const std::string_view rowText = row < m_rows.size() ? text(m_rows[row]) : std::string_view();
    std::size_t at = 0;
    bool ended = row >= m_rows.size();
    for (std::size_t column = 0; column < out.size(); ++column) {
        if (ended || column >= m_columnCount) {
            out[column] = {};
            continue;
        }
        const std::size_t begin = at;
        while (at < rowText.size() && rowText[at] != '\t') ++at;
        out[column] = rowText.substr(begin, at - begin);
        if (at == rowText.size()) ended = true;
        ++at;
    }
}

void WorkTable::setCell(std::size_t row, std::size_t column, std::string_view cellText) {
    assert(column < m_columnCount && "a cell beyond the table's columns");
    if (overwriteCell(m_rows.at(row), column, cellText)) return;
    m_scratch.assign(text(m_rows[row]));
    auto [begin, end] = CellRange(m_scratch, column);
    if (begin == std::string::npos) {
        const std::size_t tabs = static_cast<std::size_t>(std::count(m_scratch.begin(), m_scratch.end(), '\t'));
        m_scratch.append(column - tabs, '\t');
        begin = end = m_scratch.size();
    }
    m_scratch.replace(begin, end - begin, cellText);
    m_rows[row] = store(m_scratch);
}

// A new text no longer than the cell's own takes its place in the row's bytes and the rest of
// the row moves up: no new copy of the row (a whole column of flags set costs no memory). Not
// when the text lies inside the table's own bytes, which the move could overwrite.
bool WorkTable::overwriteCell(RowSpan& row, std::size_t column, std::string_view cellText) {
    std::string& block = m_blocks[row.block];
    const std::less<const char*> before;
    if (!before(cellText.data(), block.data()) && before(cellText.data(), block.data() + block.size())) return false;
    char* const rowBytes = block.data() + row.offset;
    const auto [begin, end] = CellRange(std::string_view(rowBytes, row.length), column);
    if (begin == std::string_view::npos || cellText.size() > end - begin) return false;
    if (!cellText.empty()) std::memcpy(rowBytes + begin, cellText.data(), cellText.size());
    std::memmove(rowBytes + begin + cellText.size(), rowBytes + end, row.length - end);
    row.length -= static_cast<std::uint32_t>(end - begin - cellText.size());
    return true;
}

// Cells beyond the column count are not kept.
void WorkTable::appendRow(std::string_view tabJoinedCells) {
    m_rows.push_back(store(tabJoinedCells.substr(0, KeptLength(tabJoinedCells, m_columnCount))));
}

void WorkTable::appendRows(std::string&& texts, std::span<const std::uint32_t> lengths, std::size_t maxCells) {
    if (maxCells > m_columnCount) {
        std::size_t at = 0;
        for (const std::uint32_t length : lengths) {
            appendRow(std::string_view(texts).substr(at, length));
            at += length;
        }
        return;
    }
    if (lengths.empty()) return;
    const auto block = static_cast<std::uint32_t>(m_blocks.size());
    m_blocks.push_back(std::move(texts));
    m_rows.reserve(m_rows.size() + lengths.size());
    std::uint32_t at = 0;
    for (const std::uint32_t length : lengths) {
        m_rows.push_back({block, at, length});
        at += length;
    }
}

void WorkTable::sortRows(std::size_t first, std::size_t last, std::size_t firstKey, std::size_t lastKey,
                         bool ascending) {
    if (first >= m_rows.size() || last < first || lastKey < firstKey) return;
    last = std::min(last, m_rows.size() - 1);
    const std::size_t count = last - first + 1;
    const std::size_t keyCount = lastKey - firstKey + 1;
    std::vector<double> keys(count * keyCount);
    for (std::size_t r = 0; r < count; ++r) {
        for (std::size_t k = 0; k < keyCount; ++k) {
            keys[r * keyCount + k] = LeadingNumber(cell(first + r, firstKey + k));
        }
    }
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < keyCount; ++k) {
            const double ka = keys[a * keyCount + k];
            const double kb = keys[b * keyCount + k];
            if (ka != kb) return ascending ? ka < kb : ka > kb;
        }
        return false;
    });
    std::vector<RowSpan> sorted;
    sorted.reserve(count);
    for (std::size_t index : order) sorted.push_back(m_rows[first + index]);
    std::copy(sorted.begin(), sorted.end(), m_rows.begin() + static_cast<std::ptrdiff_t>(first));
}

void WorkTable::reorderRows(std::size_t first, std::span<const std::size_t> order) {
    assert(first + order.size() <= m_rows.size() && "rows beyond the table");
    std::vector<RowSpan> moved;
    moved.reserve(order.size());
    for (std::size_t index : order) moved.push_back(m_rows[first + index]);
    std::copy(moved.begin(), moved.end(), m_rows.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace corvane
