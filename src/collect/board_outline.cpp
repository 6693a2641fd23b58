#include "collect/board_outline.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/huge_pages.h"
#include "base/number_text.h"
#include "collect/key_hash.h"
#include "collect/table_rows.h"
#include "dbx/status_text.h"
#include "dbx/units.h"

namespace corvane {
namespace {

constexpr std::string_view kFalse = "False";
constexpr std::string_view kTrue = "True";
// A loop row repeats its vertex's first cells (Type, X and Y) as grdPoint holds them, then gives
// its loop and angle: the two tables share those first columns.
constexpr std::size_t kVertexCells = grdPointColumn::ItemNo;
static_assert(grdPointTriColumn::Type == grdPointColumn::Type && grdPointTriColumn::X == grdPointColumn::X &&
              grdPointTriColumn::Y == grdPointColumn::Y && grdPointTriColumn::ItemNo == kVertexCells &&
              grdPointTriColumn::Angle == kVertexCells + 1);

// ---------------------------------------------------------------------------------------------
// The scan

std::string FloorText(double value) { return FormatInteger(static_cast<std::int64_t>(std::floor(value))); }

// The point of an arc at `degrees`, each coordinate rounded towards minus infinity.
std::string ArcPointX(const DbxArcBlock& arc, double degrees) {
    return FloorText(arc.radius * std::cos(DegToRad(degrees)) + arc.centerX);
}
std::string ArcPointY(const DbxArcBlock& arc, double degrees) {
    return FloorText(arc.radius * std::sin(DegToRad(degrees)) + arc.centerY);
}

void AppendSegmentRow(WorkTable& grdPoint, std::string_view type, std::string_view x, std::string_view y,
                      std::int64_t segment, std::string_view angle) {
    const std::string number = FormatInteger(segment);
    grdPoint.appendRow(JoinCells({type, x, y, number, angle, kFalse}));
}

void AddLine(Conversion& run, const DbxLineBlock& line) {
    const std::int64_t n = ++run.segmentNumber;
    WorkTable& grdPoint = run.tables.grdPoint;
    AppendSegmentRow(grdPoint, "Line1", FormatInteger(line.startX), FormatInteger(line.startY), n, "0");
    AppendSegmentRow(grdPoint, "Line2", FormatInteger(line.endX), FormatInteger(line.endY), n, "0");
}

void AddArc(Conversion& run, const DbxArcBlock& arc) {
    WorkTable& grdPoint = run.tables.grdPoint;
    std::int64_t n = ++run.segmentNumber;
    const double a1 = arc.startAngle / 10.0;
    const double a2 = arc.endAngle / 10.0;
    const double d1 = RoundHalfEven(a1);
    double d2 = RoundHalfEven(a2);
    if (d2 < d1) d2 += 360;
    if (d1 != d2) {
        const std::string sweep = FormatInteger(static_cast<std::int64_t>(std::fabs(d1 - d2)));
        AppendSegmentRow(grdPoint, "Arc1", ArcPointX(arc, a1), ArcPointY(arc, a1), n, sweep);
        AppendSegmentRow(grdPoint, "Arc2", ArcPointX(arc, a2), ArcPointY(arc, a2), n, sweep);
        return;
    }
    // A full circle: two halves, each its own segment.
    AppendSegmentRow(grdPoint, "Circle1", ArcPointX(arc, 0), ArcPointY(arc, 0), n, "180");
    AppendSegmentRow(grdPoint, "Circle2", ArcPointX(arc, 180), ArcPointY(arc, 180), n, "180");
    n = ++run.segmentNumber;
    AppendSegmentRow(grdPoint, "Circle1", ArcPointX(arc, 180), ArcPointY(arc, 180), n, "180");
    AppendSegmentRow(grdPoint, "Circle2", ArcPointX(arc, 0), ArcPointY(arc, 0), n, "180");
}

// ---------------------------------------------------------------------------------------------
// The ordering
//
// Rows 1..N of grdPoint are the segment rows. The ordering always takes the first free row in
// table order that lies inside the match window of the current end point. Instead of scanning
// the table for every step, the free rows are kept in a grid of cells as wide as the window, each
// cell listing its rows in table order; a query looks at the cells the window touches (at most
// two by two) and takes the smallest matching position. The result is the same row the scan
// would find.
//
// The grid is kept column by column (a column: the cells of one band of X), each column's cells
// by Y, side by side in memory: the cells a query reads, and those of the next queries, which
// follow the outline or come to the next cutout at about the same X, lie close together.
//
// The tables themselves are touched as little as the result allows, because on a large board the
// time goes to memory, not to the search:
// - each row's text is read once, into SegmentRow, in the order the rows lie in memory, and its
//   Flag cell is set to "True" in the same pass: the ordering ends only when every row is used,
//   so every Flag ends "True", whatever order the rows are taken in;
// - the sorts are the ordering's own, on SegmentRow: nothing reads the table's order of the rows
//   until the end, when the rows are put in their final order once;
// - the loop rows are written one after another into one text that grdPointTri keeps whole.
// The working lists are allocated once and reused by the second index.

struct SegmentRow {
    double x = 0;
    double y = 0;
    std::int64_t angle = 0;     // the Angle cell's leading number, as a whole number
    std::uint32_t segment = 0;  // the rows of one ItemNo share a number
    std::uint32_t scanned = 0;  // the row's place in the table before the ordering
    // The row's Type, X and Y cells, which its loop row repeats: vertexLength bytes of the
    // table's text and the TABs of the cells the row lacks.
    const char* vertexText = nullptr;
    std::uint32_t vertexLength = 0;
    std::uint8_t missingTabs = 0;
    bool flipsSign = false;  // the type ends in "2" and is no circle half
    bool used = false;       // taken into a loop, or the Flag cell said "True" already
};

// A loop row to be written: its vertex's cells, its loop number and angle.
struct LoopRow {
    const char* vertexText = nullptr;
    std::uint32_t vertexLength = 0;
    std::uint32_t missingTabs = 0;
    std::int64_t loop = 0;
    std::int64_t angle = 0;
};

// Asks for the memory at `address` ahead of its use, where the compiler offers it.
inline void Prefetch(const void* address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// A row whose type ends in "2" was entered by the segment's second end; circle halves do not
// count.
bool FlipsSign(std::string_view type) { return !type.empty() && type.back() == '2' && type.substr(0, 6) != "Circle"; }

// A row and its key: its X and Y, or its grid cell, as one number that sorts as they do.
struct SortItem {
    std::uint64_t key = 0;
    std::uint32_t row = 0;  // the scanned place, or the table position
};

// Sorts the items by key, keeping the order of equal keys: a byte at a time from the lowest, up
// to the highest byte a key of `bits` bits has, each byte's pass skipped when all keys share it.
void RadixSortByKey(HugePageVector<SortItem>& items, HugePageVector<SortItem>& spare, int bits) {
    if (items.empty()) return;
    const std::size_t bytes = static_cast<std::size_t>(bits + 7) / 8;
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const SortItem& item : items) {
        for (std::size_t b = 0; b < bytes; ++b) ++counts[b][(item.key >> (8 * b)) & 0xFF];
    }
    spare.resize(items.size());
    for (std::size_t b = 0; b < bytes; ++b) {
        std::array<std::uint32_t, 256>& count = counts[b];
        if (count[(items.front().key >> (8 * b)) & 0xFF] == items.size()) continue;
        std::uint32_t sum = 0;
        for (std::uint32_t& c : count) sum += std::exchange(c, sum);
        for (const SortItem& item : items) spare[count[(item.key >> (8 * b)) & 0xFF]++] = item;
        items.swap(spare);
    }
}

// The free rows of one grid cell: m_cellRows[head .. end), in table order; the rows before head
// are all used.
struct GridCell {
    std::int64_t cy = 0;
    std::uint32_t head = 0;
    std::uint32_t end = 0;
};

// The cells of one column: m_cells[firstCell .. endCell), by cy.
struct GridColumn {
    std::int64_t cx = 0;
    std::uint32_t firstCell = 0;
    std::uint32_t endCell = 0;
};

class OutlineOrdering {
public:
    OutlineOrdering(WorkTable& grdPoint, WorkTable& grdPointTri) : m_grdPoint(grdPoint), m_grdPointTri(grdPointTri) {}

    void run();

private:
    using Position = std::size_t;  // table row of a segment row; 0: none

    // The cells are twice the window's half width, so that a window touches at most two of
    // them each way.
    static constexpr double kCellSize = 2 * kOutlineMatchWindowDbx;

    // Reads the rows and sets their Flag cells; gives their ItemNo cells' numbers, in the rows'
    // scanned order.
    HugePageVector<std::int64_t> loadRows();
    void numberSegments(const HugePageVector<std::int64_t>& itemNos);
    // Puts m_rows, read in the scanned order, in the order of X, then Y, ascending, rows with
    // equal keys in their order, as WorkTable::sortRows would sort the table on those columns.
    void sortAscending();
    bool packSortKeys();
    // The rows hold the ascending order; the stable descending one follows from it.
    void sortDescendingFromAscending();
    static std::int64_t cellOf(double v) { return static_cast<std::int64_t>(std::floor(v / kCellSize)); }
    void buildIndex();
    void buildSegmentLists();
    void buildGrid();
    const GridColumn* columnOf(std::int64_t cx) const;
    Position firstFreeRow();
    Position firstFreeRowNear(double ex, double ey);
    Position firstFreeRowInCell(GridCell& cell, double ex, double ey, Position best);
    Position freeRowOfSegment(const SegmentRow& of) const;
    std::span<const std::uint32_t> rowsOfSegment(const SegmentRow& of) const {
        return std::span<const std::uint32_t>(m_segmentRows)
            .subspan(m_segmentStart[of.segment], m_segmentStart[of.segment + 1] - m_segmentStart[of.segment]);
    }
    void use(Position p) { m_rows[p - 1].used = true; }
    const SegmentRow& row(Position p) const { return m_rows[p - 1]; }

    void appendLoopRow(Position vertex, std::int64_t loop, std::int64_t angle);
    void finishSegment(Position entered);
    void applySignRule();
    void commitPendingVertex();
    void closeLoop(Position start, std::int64_t loop);
    void writeTables();

    WorkTable& m_grdPoint;
    WorkTable& m_grdPointTri;
    Position m_count = 0;
    bool m_descending = false;          // the rows' order: by X and Y, ascending until the first loop is closed
    HugePageVector<SegmentRow> m_rows;  // by table position - 1
    HugePageVector<SortItem> m_sortItems;
    HugePageVector<SortItem> m_sortSpare;
    int m_keyBits = 0;                    // of the rows' packed keys
    HugePageVector<std::size_t> m_order;  // the rows' scanned places, in the rows' order
    // The rows of each segment, in table order: segment s holds
    // m_segmentRows[m_segmentStart[s] .. m_segmentStart[s + 1]).
    std::uint32_t m_segmentCount = 0;
    HugePageVector<std::uint32_t> m_segmentStart;
    HugePageVector<std::uint32_t> m_segmentRows;
    HugePageVector<std::uint32_t> m_fill;  // where the next row of each segment's list goes
    // The grid: its columns by cx, their cells, the cells' rows.
    HugePageVector<GridColumn> m_columns;
    HugePageVector<GridCell> m_cells;
    HugePageVector<std::uint32_t> m_cellRows;
    Position m_firstFreeCandidate = 1;

    HugePageVector<LoopRow> m_loopRows;
    std::size_t m_vertexTextBytes = 0;  // of the Type, X and Y cells of all rows

    // The vertex row waiting for its angle, and the carried angle.
    Position m_pending = 0;
    std::int64_t m_pendingLoop = 0;
    bool m_lastCommittedFlips = false;  // for the type of the last row appended to grdPointTri
    std::int64_t m_carried = 0;
    double m_ex = 0;
    double m_ey = 0;
};

HugePageVector<std::int64_t> OutlineOrdering::loadRows() {
    m_rows.resize(m_count);
    HugePageVector<std::int64_t> itemNos(m_count);
    std::array<std::string_view, grdPointColumn::Count> cells;
    m_vertexTextBytes = 0;
    for (Position p = 1; p <= m_count; ++p) {
        SegmentRow& r = m_rows[p - 1];
        m_grdPoint.cells(p, cells);
        r.x = LeadingNumber(cells[grdPointColumn::X]);
        r.y = LeadingNumber(cells[grdPointColumn::Y]);
        itemNos[p - 1] = static_cast<std::int64_t>(LeadingNumber(cells[grdPointColumn::ItemNo]));
        r.angle = static_cast<std::int64_t>(LeadingNumber(cells[grdPointColumn::Angle]));
        r.scanned = static_cast<std::uint32_t>(p - 1);
        r.used = cells[grdPointColumn::Flag] == kTrue;
        r.flipsSign = FlipsSign(cells[grdPointColumn::Type]);
        const std::string_view text = m_grdPoint.rowText(p);
        std::size_t end = 0;
        std::size_t tabs = 0;
        for (; end < text.size(); ++end) {
            if (text[end] == '\t' && ++tabs == kVertexCells) break;
        }
        r.vertexText = text.data();
        r.vertexLength = static_cast<std::uint32_t>(end);
        r.missingTabs = static_cast<std::uint8_t>(tabs < kVertexCells ? kVertexCells - 1 - tabs : 0);
        m_vertexTextBytes += end;
        if (!r.used) m_grdPoint.setCell(p, grdPointColumn::Flag, kTrue);
    }
    m_firstFreeCandidate = 1;
    return itemNos;
}

// Gives the rows of each ItemNo one number, 0, 1, 2... as the segments first come in the table,
// so that the lists of rows that lie near each other lie near each other too. The scan numbers
// its segments 1, 2, 3..., so the ItemNos are usually a short range, read straight from a list;
// other numbers go through a table of keys.
void OutlineOrdering::numberSegments(const HugePageVector<std::int64_t>& itemNos) {
    const auto [low, high] = std::minmax_element(itemNos.begin(), itemNos.end());
    const std::uint64_t span = static_cast<std::uint64_t>(*high) - static_cast<std::uint64_t>(*low);
    m_segmentCount = 0;
    if (span < 2 * std::uint64_t{m_count}) {
        HugePageVector<std::uint32_t> numberOf(static_cast<std::size_t>(span) + 1, KeyNumbers64::kNone);
        for (SegmentRow& r : m_rows) {
            const std::uint64_t itemNo = static_cast<std::uint64_t>(itemNos[r.scanned]);
            std::uint32_t& number = numberOf[static_cast<std::size_t>(itemNo - static_cast<std::uint64_t>(*low))];
            if (number == KeyNumbers64::kNone) number = m_segmentCount++;
            r.segment = number;
        }
        return;
    }
    KeyNumbers64 numbers;
    numbers.reset(m_count);
    for (SegmentRow& r : m_rows) r.segment = numbers.add(static_cast<std::uint64_t>(itemNos[r.scanned]));
    m_segmentCount = numbers.size();
}

// When every X and Y is a whole number and the two ranges fit in 64 bits together, each row's
// key is its X less the smallest X, above its Y less the smallest Y: the keys sort as the
// points do. (-0 and 0 get one key, as they compare equal.)
bool OutlineOrdering::packSortKeys() {
    constexpr double kLimit = 0x1p62;
    double lowX = m_rows.front().x, highX = lowX, lowY = m_rows.front().y, highY = lowY;
    for (const SegmentRow& r : m_rows) {
        if (!(std::fabs(r.x) < kLimit && std::fabs(r.y) < kLimit) || r.x != std::floor(r.x) || r.y != std::floor(r.y)) {
            return false;
        }
        lowX = std::min(lowX, r.x);
        highX = std::max(highX, r.x);
        lowY = std::min(lowY, r.y);
        highY = std::max(highY, r.y);
    }
    const auto minX = static_cast<std::int64_t>(lowX);
    const auto minY = static_cast<std::int64_t>(lowY);
    const int bitsX = std::bit_width(static_cast<std::uint64_t>(static_cast<std::int64_t>(highX) - minX));
    const int bitsY = std::bit_width(static_cast<std::uint64_t>(static_cast<std::int64_t>(highY) - minY));
    if (bitsX + bitsY > 64) return false;
    m_keyBits = bitsX + bitsY;
    m_sortItems.resize(m_count);
    for (std::size_t i = 0; i < m_count; ++i) {
        const SegmentRow& r = m_rows[i];
        const auto kx = static_cast<std::uint64_t>(static_cast<std::int64_t>(r.x) - minX);
        const auto ky = static_cast<std::uint64_t>(static_cast<std::int64_t>(r.y) - minY);
        m_sortItems[i] = {bitsY == 64 ? ky : (kx << bitsY) | ky, r.scanned};
    }
    return true;
}

void OutlineOrdering::sortAscending() {
    m_order.resize(m_count);
    if (packSortKeys()) {
        RadixSortByKey(m_sortItems, m_sortSpare, m_keyBits);
        for (std::size_t i = 0; i < m_count; ++i) m_order[i] = m_sortItems[i].row;
    } else {
        std::iota(m_order.begin(), m_order.end(), std::size_t{0});
        std::sort(m_order.begin(), m_order.end(), [this](std::size_t a, std::size_t b) {
            const SegmentRow& ra = m_rows[a];
            const SegmentRow& rb = m_rows[b];
            if (ra.x != rb.x) return ra.x < rb.x;
            if (ra.y != rb.y) return ra.y < rb.y;
            return a < b;
        });
    }
    // The rows follow the order in place, one cycle of the permutation at a time.
    std::vector<bool> placed(m_count);
    for (std::size_t i = 0; i < m_count; ++i) {
        if (placed[i]) continue;
        const SegmentRow first = m_rows[i];
        for (std::size_t to = i;;) {
            placed[to] = true;
            const std::size_t from = m_order[to];
            if (from == i) {
                m_rows[to] = first;
                break;
            }
            m_rows[to] = m_rows[from];
            to = from;
        }
    }
    m_firstFreeCandidate = 1;
}

// The stable descending order is the runs of equal keys of the ascending one in the reverse
// order, each run keeping its own order: the rows reversed, then each run reversed back.
void OutlineOrdering::sortDescendingFromAscending() {
    std::reverse(m_rows.begin(), m_rows.end());
    for (std::size_t begin = 0; begin < m_count;) {
        std::size_t end = begin + 1;
        while (end < m_count && m_rows[end].x == m_rows[begin].x && m_rows[end].y == m_rows[begin].y) ++end;
        std::reverse(m_rows.begin() + static_cast<std::ptrdiff_t>(begin),
                     m_rows.begin() + static_cast<std::ptrdiff_t>(end));
        begin = end;
    }
    m_descending = true;
    m_firstFreeCandidate = 1;
}

void OutlineOrdering::buildIndex() {
    buildSegmentLists();
    buildGrid();
}

// A counting sort: how many rows each segment has, where each list starts, then the rows in
// table order.
void OutlineOrdering::buildSegmentLists() {
    m_segmentStart.assign(std::size_t{m_segmentCount} + 1, 0);
    for (const SegmentRow& r : m_rows) ++m_segmentStart[r.segment + 1];
    for (std::size_t s = 0; s < m_segmentCount; ++s) m_segmentStart[s + 1] += m_segmentStart[s];
    m_segmentRows.resize(m_count);
    m_fill.assign(m_segmentStart.begin(), m_segmentStart.end() - 1);
    for (Position p = 1; p <= m_count; ++p) m_segmentRows[m_fill[row(p).segment]++] = static_cast<std::uint32_t>(p);
}

// The free rows, grouped by cell: column by column, each column's cells by cy, and the rows of a
// cell in table order. They are taken in table order and sorted by cell keeping that order: by
// one key of cx above cy where the cells' range fits in 64 bits, as the rows are.
void OutlineOrdering::buildGrid() {
    std::int64_t lowX = 0, highX = 0, lowY = 0, highY = 0;
    bool any = false;
    for (const SegmentRow& r : m_rows) {
        if (r.used) continue;
        const std::int64_t cx = cellOf(r.x);
        const std::int64_t cy = cellOf(r.y);
        lowX = any ? std::min(lowX, cx) : cx;
        highX = any ? std::max(highX, cx) : cx;
        lowY = any ? std::min(lowY, cy) : cy;
        highY = any ? std::max(highY, cy) : cy;
        any = true;
    }
    const int bitsX = std::bit_width(static_cast<std::uint64_t>(highX) - static_cast<std::uint64_t>(lowX));
    const int bitsY = std::bit_width(static_cast<std::uint64_t>(highY) - static_cast<std::uint64_t>(lowY));
    const bool packed = bitsX + bitsY <= 64;
    m_sortItems.clear();
    for (Position p = 1; p <= m_count; ++p) {
        const SegmentRow& r = row(p);
        if (r.used) continue;
        const std::uint64_t kx = static_cast<std::uint64_t>(cellOf(r.x)) - static_cast<std::uint64_t>(lowX);
        const std::uint64_t ky = static_cast<std::uint64_t>(cellOf(r.y)) - static_cast<std::uint64_t>(lowY);
        m_sortItems.push_back({packed ? (bitsY == 64 ? ky : (kx << bitsY) | ky) : 0, static_cast<std::uint32_t>(p)});
    }
    const auto cellOfItem = [&](const SortItem& item) {
        if (packed) {
            const std::uint64_t mask = bitsY == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bitsY) - 1;
            return std::pair<std::int64_t, std::int64_t>(
                static_cast<std::int64_t>((bitsY == 64 ? 0 : item.key >> bitsY) + static_cast<std::uint64_t>(lowX)),
                static_cast<std::int64_t>((item.key & mask) + static_cast<std::uint64_t>(lowY)));
        }
        const SegmentRow& r = row(item.row);
        return std::pair<std::int64_t, std::int64_t>(cellOf(r.x), cellOf(r.y));
    };
    if (packed) {
        RadixSortByKey(m_sortItems, m_sortSpare, bitsX + bitsY);
    } else {
        std::stable_sort(m_sortItems.begin(), m_sortItems.end(),
                         [&](const SortItem& a, const SortItem& b) { return cellOfItem(a) < cellOfItem(b); });
    }

    m_columns.clear();
    m_cells.clear();
    m_cellRows.resize(m_sortItems.size());
    std::pair<std::int64_t, std::int64_t> previous;
    for (std::size_t i = 0; i < m_sortItems.size(); ++i) {
        const auto cell = cellOfItem(m_sortItems[i]);
        const bool newColumn = i == 0 || cell.first != previous.first;
        if (newColumn) m_columns.push_back({cell.first, static_cast<std::uint32_t>(m_cells.size()), 0});
        if (newColumn || cell.second != previous.second) {
            m_cells.push_back({cell.second, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i)});
        }
        m_cellRows[i] = m_sortItems[i].row;
        ++m_cells.back().end;
        m_columns.back().endCell = static_cast<std::uint32_t>(m_cells.size());
        previous = cell;
    }
}

const GridColumn* OutlineOrdering::columnOf(std::int64_t cx) const {
    const auto it = std::lower_bound(m_columns.begin(), m_columns.end(), cx,
                                     [](const GridColumn& column, std::int64_t x) { return column.cx < x; });
    return it != m_columns.end() && it->cx == cx ? &*it : nullptr;
}

OutlineOrdering::Position OutlineOrdering::firstFreeRow() {
    while (m_firstFreeCandidate <= m_count && row(m_firstFreeCandidate).used) ++m_firstFreeCandidate;
    return m_firstFreeCandidate <= m_count ? m_firstFreeCandidate : 0;
}

// A row inside the window lies in a cell from the one of the window's low edge to the one of its
// high edge, each way: the cell of a coordinate never decreases as the coordinate grows.
OutlineOrdering::Position OutlineOrdering::firstFreeRowNear(double ex, double ey) {
    const std::int64_t cyLow = cellOf(ey - kOutlineMatchWindowDbx);
    const std::int64_t cyHigh = cellOf(ey + kOutlineMatchWindowDbx);
    Position best = 0;
    for (std::int64_t cx = cellOf(ex - kOutlineMatchWindowDbx), cxHigh = cellOf(ex + kOutlineMatchWindowDbx);
         cx <= cxHigh; ++cx) {
        const GridColumn* column = columnOf(cx);
        if (column == nullptr) continue;
        const auto cellsEnd = m_cells.begin() + column->endCell;
        auto cell = std::lower_bound(m_cells.begin() + column->firstCell, cellsEnd, cyLow,
                                     [](const GridCell& c, std::int64_t y) { return c.cy < y; });
        for (; cell != cellsEnd && cell->cy <= cyHigh; ++cell) best = firstFreeRowInCell(*cell, ex, ey, best);
    }
    return best;
}

// The first free row of the cell inside the window when it comes before `best`; else `best`.
OutlineOrdering::Position OutlineOrdering::firstFreeRowInCell(GridCell& cell, double ex, double ey, Position best) {
    while (cell.head < cell.end && row(m_cellRows[cell.head]).used) ++cell.head;
    for (std::size_t i = cell.head; i < cell.end; ++i) {
        const Position p = m_cellRows[i];
        if (best != 0 && p >= best) break;
        const SegmentRow& r = row(p);
        if (r.used) continue;
        if (ex - kOutlineMatchWindowDbx < r.x && r.x < ex + kOutlineMatchWindowDbx &&
            ey - kOutlineMatchWindowDbx < r.y && r.y < ey + kOutlineMatchWindowDbx) {
            return p;
        }
    }
    return best;
}

OutlineOrdering::Position OutlineOrdering::freeRowOfSegment(const SegmentRow& of) const {
    for (Position p : rowsOfSegment(of)) {
        if (!row(p).used) return p;
    }
    return 0;
}

// The loop rows are written at the end, in one pass that asks for each vertex's text a few rows
// ahead: the vertices come from all over the table.
void OutlineOrdering::appendLoopRow(Position vertex, std::int64_t loop, std::int64_t angle) {
    const SegmentRow& r = row(vertex);
    m_loopRows.push_back({r.vertexText, r.vertexLength, r.missingTabs, loop, angle});
    m_lastCommittedFlips = r.flipsSign;
}

void OutlineOrdering::commitPendingVertex() {
    if (m_pending == 0) return;
    appendLoopRow(m_pending, m_pendingLoop, m_carried);
    m_pending = 0;
}

// The angle of a segment is negated when the segment was entered by its second end, that is
// when the vertex row before the one being written came from a "...2" row; circle halves keep
// their sign.
void OutlineOrdering::applySignRule() {
    if (m_lastCommittedFlips) m_carried = -m_carried;
}

void OutlineOrdering::finishSegment(Position entered) {
    const Position partner = freeRowOfSegment(row(entered));
    std::int64_t partnerAngle = 0;
    if (partner != 0) {
        use(partner);
        m_ex = row(partner).x;
        m_ey = row(partner).y;
        partnerAngle = row(partner).angle;
    }
    applySignRule();
    commitPendingVertex();  // the row appended for `entered` receives the carried angle
    m_carried = partnerAngle;
}

void OutlineOrdering::closeLoop(Position start, std::int64_t loop) {
    applySignRule();
    appendLoopRow(start, loop, m_carried);
    m_carried = 0;
}

// The rows in their final order (their Flags are set already), and the loop rows: each repeats
// its vertex's Type, X and Y cells.
void OutlineOrdering::writeTables() {
    for (std::size_t i = 0; i < m_count; ++i) m_order[i] = m_rows[i].scanned;
    m_grdPoint.reorderRows(1, m_order);

    constexpr std::size_t kAhead = 8;
    std::string text;
    // Each row is a vertex at most once and a loop's first row once more: room for all, never
    // touched where not used.
    text.reserve(2 * m_vertexTextBytes + m_loopRows.size() * (4 + 2 * 20));
    HugePageVector<std::uint32_t> lengths(m_loopRows.size());
    char digits[24];
    for (std::size_t i = 0; i < m_loopRows.size(); ++i) {
        if (i + kAhead < m_loopRows.size()) Prefetch(m_loopRows[i + kAhead].vertexText);
        const LoopRow& loopRow = m_loopRows[i];
        const std::size_t before = text.size();
        text.append(loopRow.vertexText, loopRow.vertexLength).append(loopRow.missingTabs, '\t');
        text.push_back('\t');
        text.append(digits, std::to_chars(digits, digits + sizeof digits, loopRow.loop).ptr);
        text.push_back('\t');
        text.append(digits, std::to_chars(digits, digits + sizeof digits, loopRow.angle).ptr);
        lengths[i] = static_cast<std::uint32_t>(text.size() - before);
    }
    m_grdPointTri.appendRows(std::move(text), lengths, grdPointTriColumn::Count);
}

void OutlineOrdering::run() {
    const std::size_t rows = m_grdPoint.rowCount();
    m_count = rows >= 2 ? rows - 2 : 0;  // without the header and the "Fin" row
    if (m_count == 0) return;
    const HugePageVector<std::int64_t> itemNos = loadRows();
    sortAscending();
    numberSegments(itemNos);
    buildIndex();
    // Each segment gives a loop row and each loop one more: at most one per row. (Room not
    // used is never touched.)
    m_loopRows.reserve(m_count);
    m_lastCommittedFlips = FlipsSign(m_grdPointTri.cell(m_grdPointTri.rowCount() - 1, grdPointTriColumn::Type));
    std::int64_t loop = 0;
    m_carried = 0;
    for (;;) {
        const Position k = firstFreeRow();
        if (k == 0) break;
        // The loop's direction comes from its first segment.
        Position start = k;
        for (Position p : rowsOfSegment(row(k))) {
            if (p != k && !row(p).used && p > k) {
                if (row(p).x <= row(k).x && row(p).y >= row(k).y) start = p;
                break;
            }
        }
        use(start);
        m_pending = start;
        m_pendingLoop = loop;
        finishSegment(start);
        for (;;) {
            const Position next = firstFreeRowNear(m_ex, m_ey);
            if (next == 0) break;
            use(next);
            m_pending = next;
            m_pendingLoop = loop;
            finishSegment(next);
        }
        closeLoop(start, loop);
        ++loop;
        if (loop == 1) {
            sortDescendingFromAscending();
            buildIndex();
        }
    }
    writeTables();
}

}  // namespace

void CollectBoardOutline(Conversion& run) {
    DbxConnection& dbx = run.dbx;
    SharedRecords& records = run.records;
    // A missing "BOARD" layer is reported and its walk skipped: walking whatever layer the
    // shared record last held would put foreign items into the outline. A walk that fails on
    // the way is reported too, as it leaves the outline short.
    if (dbx.TGetLayerByName("BOARD", records.layer) != kDbxOk) {
        ReportDbxError(run.messages, dbx.status());
    } else {
        ReportFailedCall(run.messages, dbx.TGetFirstLayerItem(records.layer.layerId, records.item));
        while (dbx.status() == kDbxOk) {
            if (records.item.itemType == kItemLine) {
                AddLine(run, records.item.line);
            } else if (records.item.itemType == kItemArc) {
                AddArc(run, records.item.arc);
            }
            ReportFailedCall(run.messages, dbx.TGetNextLayerItem(records.item));
        }
    }
    run.tables.grdPoint.appendRow("Fin");
}

void OrderBoardOutline(Conversion& run) { OrderOutlineRows(run.tables.grdPoint, run.tables.grdPointTri); }

void OrderOutlineRows(WorkTable& grdPoint, WorkTable& grdPointTri) { OutlineOrdering(grdPoint, grdPointTri).run(); }

}  // namespace corvane
