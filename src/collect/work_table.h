// A work table: an in-memory table of text cells. Row 0 holds the column headers; data rows
// follow in the order appended. Rows are never removed and the table is never cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/huge_pages.h"

namespace corvane {

class WorkTable {
public:
    // A table whose row 0 holds these headers; the column count is the number of headers.
    explicit WorkTable(std::vector<std::string> headers);

    // Rows, header row included.
    std::size_t rowCount() const { return m_rows.size(); }
    std::size_t columnCount() const { return m_columnCount; }
    // Fewer columns drop the cells beyond them in every row.
    void setColumnCount(std::size_t columns);

    // The cell's text; a cell never written is empty, and so is one outside the table.
    std::string_view cell(std::size_t row, std::size_t column) const;
    // The first out.size() cells of the row in one pass over its text, as cell() gives them.
    void cells(std::size_t row, std::span<std::string_view> out) const;
    // The row must exist and the column lie within the column count.
    void setCell(std::size_t row, std::size_t column, std::string_view text);

    // Appends one row given as cells separated by TAB; cells not given stay empty, cells beyond
    // the column count are not kept.
    void appendRow(std::string_view tabJoinedCells);
    // Appends rows whose texts lie one after another in `texts`, row i being the next
    // lengths[i] bytes, each as appendRow would take it. When no row has more than `maxCells`
    // cells and the table has that many columns, the table keeps `texts` itself as their storage:
    // no copy of a large batch of rows.
    void appendRows(std::string&& texts, std::span<const std::uint32_t> lengths, std::size_t maxCells);

    // Sorts rows first..last (inclusive) as whole rows on the key columns firstKey..lastKey,
    // leftmost key first, comparing the leading numbers of the key texts (a text without one
    // counts as 0). Stable in both directions: rows with equal keys keep their relative order.
    // An empty range of rows or keys sorts nothing.
    void sortRows(std::size_t first, std::size_t last, std::size_t firstKey, std::size_t lastKey, bool ascending);

    // Puts rows first.. in the given order: row first + i becomes the row that was at
    // first + order[i]. `order` must be a permutation of 0..order.size() - 1 within the table.
    void reorderRows(std::size_t first, std::span<const std::size_t> order);

    // The whole row as cells joined by TAB (trailing empty cells may be left out).
    std::string_view rowText(std::size_t row) const { return text(m_rows[row]); }

private:
    // Where a row's text lies: its block, its first byte there and its length.
    struct RowSpan {
        std::uint32_t block = 0;
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };

    std::string_view text(const RowSpan& row) const {
        return std::string_view(m_blocks[row.block]).substr(row.offset, row.length);
    }
    // Puts the text in place of the cell when it fits there; false when it does not.
    bool overwriteCell(RowSpan& row, std::size_t column, std::string_view cellText);
    // Copies the text to the end of the last block (or of a new one) and tells where it went.
    RowSpan store(std::string_view text);

    std::size_t m_columnCount;
    // Each row is kept as its cells joined by TAB, the rows packed one after another into
    // blocks (64 KiB, then 8 MiB of huge pages): no allocation per row, and sorting moves only
    // the spans. A cell's new text takes the old one's place when it is no longer; otherwise the
    // row is stored anew and the old text stays unused in its block.
    std::vector<std::string> m_blocks;
    HugePageVector<RowSpan> m_rows;
    std::string m_scratch;  // setCell builds the new row text here: no allocation per call
};

}  // namespace corvane
