#include "collect/board_outline.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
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
// Each row's text is read once, into SegmentRow. The loop itself reads no text cell but the
// vertex cells of the rows it writes, and allocates nothing per row: the grid and the rows of
// each segment are flat lists.

struct SegmentRow {
    double x = 0;
    double y = 0;
    std::int64_t angle = 0;     // the Angle cell's leading number, as a whole number
    std::uint32_t segment = 0;  // the rows of one ItemNo share a number
    std::uint32_t scanned = 0;  // the row's place in the table before the ordering
    bool flipsSign = false;     // the type ends in "2" and is no circle half
    bool used = false;          // taken into a loop, or the Flag cell said "True" already
};

// A row whose type ends in "2" was entered by the segment's second end; circle halves do not
// count.
bool FlipsSign(std::string_view type) { return !type.empty() && type.back() == '2' && type.substr(0, 6) != "Circle"; }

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

// A free row and its cell, while the grid is built.
struct GridEntry {
    std::int64_t cx = 0;
    std::int64_t cy = 0;
    std::uint32_t position = 0;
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

    // Reads the rows; gives their ItemNo cells' numbers, in the rows' scanned order.
    HugePageVector<std::int64_t> loadRows();
    void numberSegments(const HugePageVector<std::int64_t>& itemNos);
    // Sorts the segment rows of the table and of m_rows alike: by X, then Y, ascending or
    // descending, rows with equal keys in their order. The descending order is taken from the
    // ascending one, which the rows then hold.
    void sortAscending();
    void sortDescendingFromAscending();
    void applyOrder();
    static std::int64_t cellOf(double v) { return static_cast<std::int64_t>(std::floor(v / kCellSize)); }
    void buildIndex();
    void buildSegmentLists();
    void buildGrid();
    const GridColumn* columnOf(std::int64_t cx) const;
    Position firstFreeRow();
    Position firstFreeRowNear(double ex, double ey);
    Position firstFreeRowInCell(GridCell& cell, double ex, double ey, Position best);
    Position freeRowOfSegment(const SegmentRow& of) const;
    std::span<const Position> rowsOfSegment(const SegmentRow& of) const {
        return std::span<const Position>(m_segmentRows)
            .subspan(m_segmentStart[of.segment], m_segmentStart[of.segment + 1] - m_segmentStart[of.segment]);
    }
    // Takes a free row into a loop and sets its Flag cell at once: the row's text is being read
    // for the loop row anyway, or lies next to the one that is.
    void use(Position p) {
        m_rows[p - 1].used = true;
        m_grdPoint.setCell(p, 5, kTrue);
    }
    const SegmentRow& row(Position p) const { return m_rows[p - 1]; }

    void appendLoopRow(Position vertex, std::int64_t loop, std::int64_t angle);
    void finishSegment(Position entered);
    void applySignRule();
    void commitPendingVertex();
    void closeLoop(Position start, std::int64_t loop);

    WorkTable& m_grdPoint;
    WorkTable& m_grdPointTri;
    Position m_count = 0;
    bool m_descending = false;            // the table's order: by X and Y, ascending until the first loop is closed
    HugePageVector<SegmentRow> m_rows;    // by table position - 1
    HugePageVector<Position> m_order;     // a sort's order of the positions - 1
    HugePageVector<SegmentRow> m_sorted;  // m_rows in that order
    std::string m_line;                   // the loop row being written
    // The rows of each segment, in table order: segment s holds
    // m_segmentRows[m_segmentStart[s] .. m_segmentStart[s + 1]).
    std::uint32_t m_segmentCount = 0;
    HugePageVector<std::size_t> m_segmentStart;
    HugePageVector<Position> m_segmentRows;
    // The grid: its columns by cx, their cells, the cells' rows.
    HugePageVector<GridEntry> m_entries;
    HugePageVector<GridColumn> m_columns;
    HugePageVector<GridCell> m_cells;
    HugePageVector<Position> m_cellRows;
    HugePageVector<std::size_t> m_fill;  // where the next row of each segment's list goes
    Position m_firstFreeCandidate = 1;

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
    std::array<std::string_view, 6> cells;
    for (Position p = 1; p <= m_count; ++p) {
        SegmentRow& r = m_rows[p - 1];
        m_grdPoint.cells(p, cells);
        r.x = LeadingNumber(cells[1]);
        r.y = LeadingNumber(cells[2]);
        itemNos[p - 1] = static_cast<std::int64_t>(LeadingNumber(cells[3]));
        r.angle = static_cast<std::int64_t>(LeadingNumber(cells[4]));
        r.scanned = static_cast<std::uint32_t>(p - 1);
        r.used = cells[5] == kTrue;
        r.flipsSign = FlipsSign(cells[0]);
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

// As WorkTable::sortRows would sort them on the X and Y columns: their leading numbers, the
// rows of equal keys kept in their order. The rows, still in the scanned order, are sorted
// themselves; the table follows.
void OutlineOrdering::sortAscending() {
    std::sort(m_rows.begin(), m_rows.end(), [](const SegmentRow& a, const SegmentRow& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.scanned < b.scanned;
    });
    m_order.resize(m_count);
    for (std::size_t i = 0; i < m_count; ++i) m_order[i] = m_rows[i].scanned;
    m_grdPoint.reorderRows(1, m_order);
    m_firstFreeCandidate = 1;
}

// The rows hold the ascending order, so the stable descending one is the runs of equal keys in
// the reverse order, each run keeping its own order.
void OutlineOrdering::sortDescendingFromAscending() {
    m_order.clear();
    std::size_t runEnd = m_count;
    while (runEnd > 0) {
        std::size_t runBegin = runEnd - 1;
        while (runBegin > 0 && m_rows[runBegin - 1].x == m_rows[runEnd - 1].x &&
               m_rows[runBegin - 1].y == m_rows[runEnd - 1].y) {
            --runBegin;
        }
        for (std::size_t i = runBegin; i < runEnd; ++i) m_order.push_back(i);
        runEnd = runBegin;
    }
    applyOrder();
    m_descending = true;
}

void OutlineOrdering::applyOrder() {
    m_grdPoint.reorderRows(1, m_order);
    m_sorted.resize(m_count);
    for (std::size_t i = 0; i < m_count; ++i) m_sorted[i] = m_rows[m_order[i]];
    m_rows.swap(m_sorted);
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
    for (Position p = 1; p <= m_count; ++p) m_segmentRows[m_fill[row(p).segment]++] = p;
}

// The free rows, grouped by cell: column by column, each column's cells by cy, and the rows of a
// cell in table order. They are taken in the order of X (from the last row when the table is in
// descending order), so those of one column come together; each such run is sorted on its own.
// Only when a column would come back after another is everything sorted at once.
void OutlineOrdering::buildGrid() {
    m_entries.clear();
    m_entries.reserve(m_count);
    for (std::size_t i = 0; i < m_count; ++i) {
        const Position p = m_descending ? m_count - i : i + 1;
        const SegmentRow& r = row(p);
        if (!r.used) m_entries.push_back({cellOf(r.x), cellOf(r.y), static_cast<std::uint32_t>(p)});
    }
    const auto byCell = [](const GridEntry& a, const GridEntry& b) {
        if (a.cx != b.cx) return a.cx < b.cx;
        if (a.cy != b.cy) return a.cy < b.cy;
        return a.position < b.position;
    };
    bool inOrder = true;
    for (std::size_t begin = 0; begin < m_entries.size();) {
        std::size_t end = begin + 1;
        while (end < m_entries.size() && m_entries[end].cx == m_entries[begin].cx) ++end;
        std::sort(m_entries.begin() + static_cast<std::ptrdiff_t>(begin),
                  m_entries.begin() + static_cast<std::ptrdiff_t>(end), byCell);
        if (end < m_entries.size() && m_entries[end].cx < m_entries[begin].cx) inOrder = false;
        begin = end;
    }
    if (!inOrder) std::sort(m_entries.begin(), m_entries.end(), byCell);

    m_columns.clear();
    m_cells.clear();
    m_cells.reserve(m_entries.size());
    m_cellRows.resize(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const GridEntry& entry = m_entries[i];
        const bool newColumn = i == 0 || entry.cx != m_entries[i - 1].cx;
        if (newColumn) m_columns.push_back({entry.cx, static_cast<std::uint32_t>(m_cells.size()), 0});
        if (newColumn || entry.cy != m_entries[i - 1].cy) {
            m_cells.push_back({entry.cy, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i)});
        }
        m_cellRows[i] = entry.position;
        ++m_cells.back().end;
        m_columns.back().endCell = static_cast<std::uint32_t>(m_cells.size());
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

// The loop row repeats the vertex row's Type, X and Y cells.
void OutlineOrdering::appendLoopRow(Position vertex, std::int64_t loop, std::int64_t angle) {
    std::array<std::string_view, 3> cells;
    m_grdPoint.cells(vertex, cells);
    m_line.assign(cells[0]).append(1, '\t').append(cells[1]).append(1, '\t').append(cells[2]);
    char digits[24];
    m_line.push_back('\t');
    m_line.append(digits, std::to_chars(digits, digits + sizeof digits, loop).ptr);
    m_line.push_back('\t');
    m_line.append(digits, std::to_chars(digits, digits + sizeof digits, angle).ptr);
    m_grdPointTri.appendRow(m_line);
    m_lastCommittedFlips = row(vertex).flipsSign;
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

void OutlineOrdering::run() {
    const std::size_t rows = m_grdPoint.rowCount();
    m_count = rows >= 2 ? rows - 2 : 0;  // without the header and the "Fin" row
    if (m_count == 0) return;
    const HugePageVector<std::int64_t> itemNos = loadRows();
    sortAscending();
    numberSegments(itemNos);
    buildIndex();
    m_lastCommittedFlips = FlipsSign(m_grdPointTri.cell(m_grdPointTri.rowCount() - 1, 0));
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
