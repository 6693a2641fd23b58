/*
 * Builds the complete text of the IDF board file in memory, section by section in a fixed order,
 * from three work tables and the options. Each table is read from row 1, and its integer cells go
 * through one IntegerCells reader, whose failure is checked before anything of that row is
 * written. BoardText collects the lines and converts the lengths. Both a failure and the finished
 * text leave through take(), with the reason as its argument on failure.
 */
#include "idf/board_file_writer.h"

#include <vector>

#include "dbx/units.h"
#include "idf/idf_lines.h"
#include "idf/idf_numbers.h"
#include "idf/outline_loops.h"

namespace corvane {
namespace {

// The board file's text, and its lengths from the cells with the origin and the units.
class BoardText : public IdfTextBuilder {
public:
    explicit BoardText(const IdfOptions& options) : m_options(options) {}

    // These overloads read a cell and convert it at once, so the caller must check cells.failure()
    // before using the text.
    std::string x(IntegerCells& cells, std::size_t row, std::size_t column) const { return x(cells.read(row, column)); }
    std::string y(IntegerCells& cells, std::size_t row, std::size_t column) const { return y(cells.read(row, column)); }
    std::string x(std::int32_t lengthDbx) const {
        return IdfLength(lengthDbx, m_options.originOffsetXMils, m_options.unitDivisor);
    }
    std::string y(std::int32_t lengthDbx) const {
        return IdfLength(lengthDbx, m_options.originOffsetYMils, m_options.unitDivisor);
    }
    // A size has no position, so its origin offset is 0; with the board's offset, a hole's
    // diameter would change when the origin moves.
    std::string size(IntegerCells& cells, std::size_t row, std::size_t column) const {
        return IdfLength(cells.read(row, column), 0, m_options.unitDivisor);
    }

private:
    // Held by reference: the options must outlive the builder.
    const IdfOptions& m_options;
};

}  // namespace

IdfFileText BoardFileText(const WorkTables& tables, const IdfOptions& options, std::string_view dateTimeText) {
    BoardText out(options);
    out.line(".HEADER");
    out.line(std::string("board_file 2.0 ") + kIdfSourceSystem + "   " + std::string(dateTimeText) + " 1");
    out.line("test_design THOU");
    out.line(".END_HEADER");

    out.line(".BOARD_OUTLINE");
    // Checked before the conversion, so a text without a finite number ends the file with a reason
    // that quotes it.
    if (!IsFiniteThicknessText(options.thicknessText)) {
        return out.take("txtPCBThickness: \"" + options.thicknessText + "\" is not a finite number");
    }
    out.line(IdfThickness(options.thicknessText, options.unitDivisor));
    const WorkTable& outline = tables.grdPointTri;
    IntegerCells outlineCells(outline, "grdPointTri");
    std::vector<OutlineRow> outlineRows;
    outlineRows.reserve(outline.rowCount());
    // The rows are gathered first because WrittenOutline works on the whole outline. Table row 1
    // lands at index 0 of outlineRows.
    for (std::size_t row = 1; row < outline.rowCount(); ++row) {
        const std::int32_t x = outlineCells.read(row, grdPointTriColumn::X);
        const std::int32_t y = outlineCells.read(row, grdPointTriColumn::Y);
        if (outlineCells.failure()) return out.take(outlineCells.failure());
        outlineRows.push_back(
            {x, y, outline.cell(row, grdPointTriColumn::ItemNo), outline.cell(row, grdPointTriColumn::Angle)});
    }
    for (const OutlineRecord& record : WrittenOutline(outlineRows)) {
        // record.row is an index into outlineRows, not a table row, which would be one higher.
        const OutlineRow& row = outlineRows[record.row];
        out.fields({record.label, out.x(row.x), out.y(row.y), record.angle});
    }
    out.line(".END_BOARD_OUTLINE");

    out.line(".DRILLED_HOLES");
    const WorkTable& holes = tables.grdHoles;
    IntegerCells holeCells(holes, "grdHoles");
    for (std::size_t row = 1; row < holes.rowCount(); ++row) {
        const std::string diameter = out.size(holeCells, row, grdHolesColumn::Diametre);
        const std::string x = out.x(holeCells, row, grdHolesColumn::X);
        const std::string y = out.y(holeCells, row, grdHolesColumn::Y);
        // One check covers the three reads above; the texts already made from them are dropped
        // with the row.
        if (holeCells.failure()) return out.take(holeCells.failure());
        // The owner's blanks become "_" here as on the placement line, so the hole line keeps
        // its field count and names the same part; the table cell keeps its blanks.
        const std::string owner = IdfRefDes(SubstituteInName(holes.cell(row, grdHolesColumn::RefDes)));
        // Two blanks before NPTH: the empty field.
        out.fields({diameter, x, y, "", "NPTH", owner});
    }
    out.line(".END_DRILLED_HOLES");

    out.line(".PLACEMENT");
    const WorkTable& placements = tables.grdCompInst;
    IntegerCells placementCells(placements, "grdCompInst");
    for (std::size_t row = 1; row < placements.rowCount(); ++row) {
        // Skipped before its position is read, so a bad position cell in such a row does not stop
        // the file.
        if (IsSkippedComponentType(placements.cell(row, grdCompInstColumn::Type))) continue;
        const std::string x = out.x(placementCells, row, grdCompInstColumn::OrgX);
        const std::string y = out.y(placementCells, row, grdCompInstColumn::OrgY);
        // Checked before the first of the two lines, so a component is never written without its
        // position line.
        if (placementCells.failure()) return out.take(placementCells.failure());
        // The first line ends with a blank.
        out.fields({IdfName(placements.cell(row, grdCompInstColumn::FP)),
                    IdfName(placements.cell(row, grdCompInstColumn::Type)),
                    IdfRefDes(placements.cell(row, grdCompInstColumn::RefDes)), ""});
        // Rotation and side go out exactly as their cells hold them; only the position is
        // converted.
        out.fields({x, y, placements.cell(row, grdCompInstColumn::Rotation),
                    placements.cell(row, grdCompInstColumn::Side), "PLACED"});
    }
    out.line(".END_PLACEMENT");
    return out.take();
}

}  // namespace corvane
