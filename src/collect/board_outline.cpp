#include "collect/board_outline.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "collect/table_rows.h"
#include "dbx/number_text.h"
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

struct SegmentRow {
    double x = 0;
    double y = 0;
    std::int64_t itemNo = 0;
    bool used = false;
};

class OutlineOrdering {
public:
    OutlineOrdering(WorkTable& grdPoint, WorkTable& grdPointTri) : m_grdPoint(grdPoint), m_grdPointTri(grdPointTri) {}

    void run();

private:
    using Position = std::int64_t;  // table row of a segment row

    void loadRows();
    void storeFlags();
    std::uint64_t cellKey(double x, double y) const;
    std::int64_t cellOf(double v) const { return static_cast<std::int64_t>(std::floor(v / kOutlineMatchWindowDbx)); }
    void buildIndex();
    Position firstFreeRow();
    Position firstFreeRowNear(double ex, double ey);
    Position freeRowWithItemNo(std::int64_t itemNo) const;
    void use(Position row) { m_rows[static_cast<std::size_t>(row - 1)].used = true; }
    const SegmentRow& row(Position p) const { return m_rows[static_cast<std::size_t>(p - 1)]; }

    void appendVertex(Position row, std::int64_t loop);
    void finishSegment(Position entered);
    void applySignRule();
    void commitPendingVertex();
    void closeLoop(Position start, std::int64_t loop);

    WorkTable& m_grdPoint;
    WorkTable& m_grdPointTri;
    Position m_count = 0;
    std::vector<SegmentRow> m_rows;                                      // by table position - 1
    std::unordered_map<std::int64_t, std::vector<Position>> m_byItemNo;  // rows of one segment
    struct Cell {
        std::vector<Position> rows;  // table order
        std::size_t head = 0;        // rows before it are all used
    };
    std::unordered_map<std::uint64_t, Cell> m_cells;
    Position m_firstFreeCandidate = 1;

    // The vertex row waiting for its angle, and the carried angle.
    bool m_hasPending = false;
    std::string m_pendingType;
    std::string m_pendingX;
    std::string m_pendingY;
    std::int64_t m_pendingLoop = 0;
    std::string m_lastCommittedType;  // Type of the last row appended to grdPointTri
    std::int64_t m_carried = 0;
    double m_ex = 0;
    double m_ey = 0;
};

void OutlineOrdering::loadRows() {
    m_rows.assign(static_cast<std::size_t>(m_count), SegmentRow{});
    m_byItemNo.clear();
    for (Position p = 1; p <= m_count; ++p) {
        SegmentRow& r = m_rows[static_cast<std::size_t>(p - 1)];
        const auto table = static_cast<std::size_t>(p);
        r.x = LeadingNumber(m_grdPoint.cell(table, 1));
        r.y = LeadingNumber(m_grdPoint.cell(table, 2));
        r.itemNo = static_cast<std::int64_t>(LeadingNumber(m_grdPoint.cell(table, 3)));
        r.used = m_grdPoint.cell(table, 5) == kTrue;
        m_byItemNo[r.itemNo].push_back(p);
    }
    m_firstFreeCandidate = 1;
}

void OutlineOrdering::storeFlags() {
    for (Position p = 1; p <= m_count; ++p) {
        const auto table = static_cast<std::size_t>(p);
        if (row(p).used && m_grdPoint.cell(table, 5) != kTrue) m_grdPoint.setCell(table, 5, kTrue);
    }
}

std::uint64_t OutlineOrdering::cellKey(double x, double y) const {
    const auto cx = static_cast<std::uint64_t>(cellOf(x));
    const auto cy = static_cast<std::uint64_t>(cellOf(y));
    return (cx << 32) ^ (cy & 0xffffffffu);
}

void OutlineOrdering::buildIndex() {
    m_cells.clear();
    for (Position p = 1; p <= m_count; ++p) {
        if (!row(p).used) m_cells[cellKey(row(p).x, row(p).y)].rows.push_back(p);
    }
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
            const auto key =
                (static_cast<std::uint64_t>(cx + dx) << 32) ^ (static_cast<std::uint64_t>(cy + dy) & 0xffffffffu);
            const auto found = m_cells.find(key);
            if (found == m_cells.end()) continue;
            Cell& cell = found->second;
            while (cell.head < cell.rows.size() && row(cell.rows[cell.head]).used) ++cell.head;
            for (std::size_t i = cell.head; i < cell.rows.size(); ++i) {
                const Position p = cell.rows[i];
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

OutlineOrdering::Position OutlineOrdering::freeRowWithItemNo(std::int64_t itemNo) const {
    Position best = 0;
    const auto found = m_byItemNo.find(itemNo);
    if (found == m_byItemNo.end()) return 0;
    for (Position p : found->second) {
        if (!row(p).used && (best == 0 || p < best)) best = p;
    }
    return best;
}

void OutlineOrdering::commitPendingVertex() {
    if (!m_hasPending) return;
    m_grdPointTri.appendRow(
        JoinCells({m_pendingType, m_pendingX, m_pendingY, FormatInteger(m_pendingLoop), FormatInteger(m_carried)}));
    m_lastCommittedType = m_pendingType;
    m_hasPending = false;
}

void OutlineOrdering::appendVertex(Position p, std::int64_t loop) {
    const auto table = static_cast<std::size_t>(p);
    m_pendingType.assign(m_grdPoint.cell(table, 0));
    m_pendingX.assign(m_grdPoint.cell(table, 1));
    m_pendingY.assign(m_grdPoint.cell(table, 2));
    m_pendingLoop = loop;
    m_hasPending = true;
}

// The angle of a segment is negated when the segment was entered by its second end, that is
// when the vertex row before the one being written came from a "...2" row; circle halves keep
// their sign.
void OutlineOrdering::applySignRule() {
    const std::string& type = m_lastCommittedType;
    const bool endsIn2 = !type.empty() && type.back() == '2';
    const bool circle = type.rfind("Circle", 0) == 0;
    if (endsIn2 && !circle) m_carried = -m_carried;
}

void OutlineOrdering::finishSegment(Position entered) {
    const Position partner = freeRowWithItemNo(row(entered).itemNo);
    std::int64_t partnerAngle = 0;
    if (partner != 0) {
        use(partner);
        m_ex = row(partner).x;
        m_ey = row(partner).y;
        partnerAngle = static_cast<std::int64_t>(LeadingNumber(m_grdPoint.cell(static_cast<std::size_t>(partner), 4)));
    }
    applySignRule();
    commitPendingVertex();  // the row appended for `entered` receives the carried angle
    m_carried = partnerAngle;
}

void OutlineOrdering::closeLoop(Position start, std::int64_t loop) {
    applySignRule();
    const auto table = static_cast<std::size_t>(start);
    m_grdPointTri.appendRow(JoinCells({m_grdPoint.cell(table, 0), m_grdPoint.cell(table, 1), m_grdPoint.cell(table, 2),
                                       FormatInteger(loop), FormatInteger(m_carried)}));
    m_lastCommittedType.assign(m_grdPoint.cell(table, 0));
    m_carried = 0;
}

void OutlineOrdering::run() {
    const std::size_t rows = m_grdPoint.rowCount();
    m_count = rows >= 2 ? static_cast<Position>(rows - 2) : 0;  // without the header and the "Fin" row
    if (m_count <= 0) return;
    m_grdPoint.sortRows(1, static_cast<std::size_t>(m_count), 1, 2, true);
    loadRows();
    buildIndex();
    m_lastCommittedType.assign(m_grdPointTri.cell(m_grdPointTri.rowCount() - 1, 0));
    std::int64_t loop = 0;
    m_carried = 0;
    for (;;) {
        const Position k = firstFreeRow();
        if (k == 0) break;
        // The loop's direction comes from its first segment.
        Position start = k;
        for (Position p : m_byItemNo[row(k).itemNo]) {
            if (p != k && !row(p).used && p > k) {
                if (row(p).x <= row(k).x && row(p).y >= row(k).y) start = p;
                break;
            }
        }
        use(start);
        appendVertex(start, loop);
        finishSegment(start);
        for (;;) {
            const Position next = firstFreeRowNear(m_ex, m_ey);
            if (next == 0) break;
            use(next);
            appendVertex(next, loop);
            finishSegment(next);
        }
        closeLoop(start, loop);
        ++loop;
        if (loop == 1) {
            storeFlags();
            m_grdPoint.sortRows(1, static_cast<std::size_t>(m_count), 1, 2, false);
            loadRows();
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
