#include "collect/board_outline.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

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
// the table for every step, the free rows are kept in a grid of window-sized cells, each cell
// listing its rows in table order; a query looks at the 3 x 3 cells around the end point and
// takes the smallest matching position. The result is the same row the scan would find.
//
// Each row's text is read once, into SegmentRow: its numbers, and the cells that the loop rows
// repeat, copied side by side into one buffer. The loop itself reads no text cell and allocates
// nothing per row: the grid and the rows of each segment are flat lists, found through tables of
// 64-bit keys whose hash mixes all the bits (key_hash.h).

struct SegmentRow {
    double x = 0;
    double y = 0;
    std::int64_t itemNo = 0;
    std::int64_t angle = 0;    // the Angle cell's leading number, as a whole number
    std::size_t vertexAt = 0;  // "Type TAB X TAB Y" of the row, in OutlineOrdering::m_vertexTexts
    std::size_t vertexLength = 0;
    bool flipsSign = false;  // the type ends in "2" and is no circle half
    bool used = false;
    bool flagged = false;  // the Flag cell says "True"
};

// A row whose type ends in "2" was entered by the segment's second end; circle halves do not
// count.
bool FlipsSign(std::string_view type) { return !type.empty() && type.back() == '2' && type.substr(0, 6) != "Circle"; }

class OutlineOrdering {
public:
    OutlineOrdering(WorkTable& grdPoint, WorkTable& grdPointTri) : m_grdPoint(grdPoint), m_grdPointTri(grdPointTri) {}

    void run();

private:
    using Position = std::size_t;  // table row of a segment row; 0: none

    void loadRows();
    // Sorts the segment rows of the table and of m_rows alike: by X, then Y, ascending or
    // descending, rows with equal keys in their order. The descending order is taken from the
    // ascending one, which the rows then hold.
    void sortAscending();
    void sortDescendingFromAscending();
    void applyOrder();
    void storeFlags();
    static std::int64_t cellOf(double v) { return static_cast<std::int64_t>(std::floor(v / kOutlineMatchWindowDbx)); }
    static std::uint64_t cellKey(std::int64_t cx, std::int64_t cy) {
        return (static_cast<std::uint64_t>(cx) << 32) ^ (static_cast<std::uint64_t>(cy) & 0xffffffffu);
    }
    void buildIndex();
    Position firstFreeRow();
    Position firstFreeRowNear(double ex, double ey);
    Position freeRowWithItemNo(const SegmentRow& of) const;
    std::span<const Position> rowsOfSegment(const SegmentRow& of) const {
        const std::uint32_t segment = m_segments.find(static_cast<std::uint64_t>(of.itemNo));
        return std::span<const Position>(m_segmentRows)
            .subspan(m_segmentStart[segment], m_segmentStart[segment + 1] - m_segmentStart[segment]);
    }
    void use(Position p) { m_rows[p - 1].used = true; }
    const SegmentRow& row(Position p) const { return m_rows[p - 1]; }

    void appendLoopRow(const SegmentRow& vertex, std::int64_t loop, std::int64_t angle);
    void finishSegment(Position entered);
    void applySignRule();
    void commitPendingVertex();
    void closeLoop(Position start, std::int64_t loop);

    WorkTable& m_grdPoint;
    WorkTable& m_grdPointTri;
    Position m_count = 0;
    std::vector<SegmentRow> m_rows;  // by table position - 1
    std::string m_vertexTexts;
    std::vector<Position> m_order;     // a sort's order of the positions - 1
    std::vector<SegmentRow> m_sorted;  // m_rows in that order
    std::string m_line;                // the loop row being written
    // The rows of each segment (same ItemNo), in table order: segment s holds
    // m_segmentRows[m_segmentStart[s] .. m_segmentStart[s + 1]).
    KeyNumbers64 m_segments;
    std::vector<std::size_t> m_segmentStart;
    std::vector<Position> m_segmentRows;
    // The free rows of each grid cell, in table order, the same way; m_cellHead[c]: the rows of
    // cell c before it are all used.
    KeyNumbers64 m_cells;
    std::vector<std::size_t> m_cellStart;
    std::vector<std::size_t> m_cellHead;
    std::vector<Position> m_cellRows;
    std::vector<std::uint32_t> m_numberOf;  // by position - 1: the row's segment, then its cell
    std::vector<std::size_t> m_fill;        // where the next row of each list goes
    Position m_firstFreeCandidate = 1;

    // The vertex row waiting for its angle, and the carried angle.
    Position m_pending = 0;
    std::int64_t m_pendingLoop = 0;
    bool m_lastCommittedFlips = false;  // for the type of the last row appended to grdPointTri
    std::int64_t m_carried = 0;
    double m_ex = 0;
    double m_ey = 0;
};

void OutlineOrdering::loadRows() {
    m_rows.assign(m_count, SegmentRow{});
    m_vertexTexts.clear();
    std::array<std::string_view, 6> cells;
    for (Position p = 1; p <= m_count; ++p) {
        SegmentRow& r = m_rows[p - 1];
        m_grdPoint.cells(p, cells);
        r.x = LeadingNumber(cells[1]);
        r.y = LeadingNumber(cells[2]);
        r.itemNo = static_cast<std::int64_t>(LeadingNumber(cells[3]));
        r.angle = static_cast<std::int64_t>(LeadingNumber(cells[4]));
        r.flagged = cells[5] == kTrue;
        r.used = r.flagged;
        r.flipsSign = FlipsSign(cells[0]);
        r.vertexAt = m_vertexTexts.size();
        m_vertexTexts.append(cells[0]).append(1, '\t').append(cells[1]).append(1, '\t').append(cells[2]);
        r.vertexLength = m_vertexTexts.size() - r.vertexAt;
    }
    m_firstFreeCandidate = 1;
}

// As WorkTable::sortRows would sort them on the X and Y columns: their leading numbers, the
// rows of equal keys kept in their order.
void OutlineOrdering::sortAscending() {
    m_order.resize(m_count);
    for (std::size_t i = 0; i < m_count; ++i) m_order[i] = i;
    std::sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
        const SegmentRow& ra = m_rows[a];
        const SegmentRow& rb = m_rows[b];
        if (ra.x != rb.x) return ra.x < rb.x;
        if (ra.y != rb.y) return ra.y < rb.y;
        return a < b;
    });
    applyOrder();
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
}

void OutlineOrdering::applyOrder() {
    m_grdPoint.reorderRows(1, m_order);
    m_sorted.resize(m_count);
    for (std::size_t i = 0; i < m_count; ++i) m_sorted[i] = m_rows[m_order[i]];
    m_rows.swap(m_sorted);
    m_firstFreeCandidate = 1;
}

void OutlineOrdering::storeFlags() {
    for (Position p = 1; p <= m_count; ++p) {
        SegmentRow& r = m_rows[p - 1];
        if (r.used && !r.flagged) {
            m_grdPoint.setCell(p, 5, kTrue);
            r.flagged = true;
        }
    }
}

// Counting sorts into flat lists: the numbers of the keys, how many rows each has, where each
// list starts, then the rows in table order.
void OutlineOrdering::buildIndex() {
    m_numberOf.resize(m_count);

    m_segments.reset(m_count);
    for (Position p = 1; p <= m_count; ++p)
        m_numberOf[p - 1] = m_segments.add(static_cast<std::uint64_t>(row(p).itemNo));
    m_segmentStart.assign(std::size_t{m_segments.size()} + 1, 0);
    for (Position p = 1; p <= m_count; ++p) ++m_segmentStart[m_numberOf[p - 1] + 1];
    for (std::size_t s = 0; s < m_segments.size(); ++s) m_segmentStart[s + 1] += m_segmentStart[s];
    m_segmentRows.resize(m_count);
    m_fill.assign(m_segmentStart.begin(), m_segmentStart.end() - 1);
    for (Position p = 1; p <= m_count; ++p) m_segmentRows[m_fill[m_numberOf[p - 1]]++] = p;

    m_cells.reset(m_count);
    std::size_t freeRows = 0;
    for (Position p = 1; p <= m_count; ++p) {
        if (row(p).used) continue;
        m_numberOf[p - 1] = m_cells.add(cellKey(cellOf(row(p).x), cellOf(row(p).y)));
        ++freeRows;
    }
    m_cellStart.assign(std::size_t{m_cells.size()} + 1, 0);
    for (Position p = 1; p <= m_count; ++p) {
        if (!row(p).used) ++m_cellStart[m_numberOf[p - 1] + 1];
    }
    for (std::size_t c = 0; c < m_cells.size(); ++c) m_cellStart[c + 1] += m_cellStart[c];
    m_cellRows.resize(freeRows);
    m_fill.assign(m_cellStart.begin(), m_cellStart.end() - 1);
    for (Position p = 1; p <= m_count; ++p) {
        if (!row(p).used) m_cellRows[m_fill[m_numberOf[p - 1]]++] = p;
    }
    m_cellHead.assign(m_cellStart.begin(), m_cellStart.end() - 1);
}

OutlineOrdering::Position OutlineOrdering::firstFreeRow() {
    while (m_firstFreeCandidate <= m_count && row(m_firstFreeCandidate).used) ++m_firstFreeCandidate;
    return m_firstFreeCandidate <= m_count ? m_firstFreeCandidate : 0;
}

OutlineOrdering::Position OutlineOrdering::firstFreeRowNear(double ex, double ey) {
    Position best = 0;
    const std::int64_t cx = cellOf(ex);
    const std::int64_t cy = cellOf(ey);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            const std::uint32_t cell = m_cells.find(cellKey(cx + dx, cy + dy));
            if (cell == KeyNumbers64::kNone) continue;
            std::size_t& head = m_cellHead[cell];
            const std::size_t end = m_cellStart[cell + 1];
            while (head < end && row(m_cellRows[head]).used) ++head;
            for (std::size_t i = head; i < end; ++i) {
                const Position p = m_cellRows[i];
                if (best != 0 && p >= best) break;
                const SegmentRow& r = row(p);
                if (r.used) continue;
                if (ex - kOutlineMatchWindowDbx < r.x && r.x < ex + kOutlineMatchWindowDbx &&
                    ey - kOutlineMatchWindowDbx < r.y && r.y < ey + kOutlineMatchWindowDbx) {
                    best = p;
                    break;
                }
            }
        }
    }
    return best;
}

OutlineOrdering::Position OutlineOrdering::freeRowWithItemNo(const SegmentRow& of) const {
    for (Position p : rowsOfSegment(of)) {
        if (!row(p).used) return p;
    }
    return 0;
}

void OutlineOrdering::appendLoopRow(const SegmentRow& vertex, std::int64_t loop, std::int64_t angle) {
    m_line.assign(m_vertexTexts, vertex.vertexAt, vertex.vertexLength);
    char digits[24];
    m_line.push_back('\t');
    m_line.append(digits, std::to_chars(digits, digits + sizeof digits, loop).ptr);
    m_line.push_back('\t');
    m_line.append(digits, std::to_chars(digits, digits + sizeof digits, angle).ptr);
    m_grdPointTri.appendRow(m_line);
    m_lastCommittedFlips = vertex.flipsSign;
}

void OutlineOrdering::commitPendingVertex() {
    if (m_pending == 0) return;
    appendLoopRow(row(m_pending), m_pendingLoop, m_carried);
    m_pending = 0;
}

// The angle of a segment is negated when the segment was entered by its second end, that is
// when the vertex row before the one being written came from a "...2" row; circle halves keep
// their sign.
void OutlineOrdering::applySignRule() {
    if (m_lastCommittedFlips) m_carried = -m_carried;
}

void OutlineOrdering::finishSegment(Position entered) {
    const Position partner = freeRowWithItemNo(row(entered));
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
    appendLoopRow(row(start), loop, m_carried);
    m_carried = 0;
}

void OutlineOrdering::run() {
    const std::size_t rows = m_grdPoint.rowCount();
    m_count = rows >= 2 ? rows - 2 : 0;  // without the header and the "Fin" row
    if (m_count == 0) return;
    loadRows();
    sortAscending();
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
            storeFlags();
            sortDescendingFromAscending();
            buildIndex();
        }
    }
    storeFlags();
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
