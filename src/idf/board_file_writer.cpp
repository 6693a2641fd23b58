#include "idf/board_file_writer.h"

#include "dbx/units.h"
#include "idf/idf_lines.h"
#include "idf/idf_numbers.h"

namespace corvane {
namespace {

// grdPointTri
constexpr std::size_t kOutlineX = 1;
constexpr std::size_t kOutlineY = 2;
constexpr std::size_t kOutlineItemNo = 3;
constexpr std::size_t kOutlineAngle = 4;
// grdHoles
constexpr std::size_t kHoleX = 1;
constexpr std::size_t kHoleY = 2;
constexpr std::size_t kHoleDiameter = 3;
constexpr std::size_t kHoleRefDes = 4;
// grdCompInst
constexpr std::size_t kPlacementFootprint = 0;
constexpr std::size_t kPlacementType = 1;
constexpr std::size_t kPlacementRefDes = 2;
constexpr std::size_t kPlacementX = 3;
constexpr std::size_t kPlacementY = 4;
constexpr std::size_t kPlacementRotation = 5;
constexpr std::size_t kPlacementSide = 6;

class BoardText {
public:
    explicit BoardText(const IdfOptions& options) : m_options(options) {}

    void line(std::string_view text) {
        m_text += text;
        m_text += kIdfLineEnd;
    }
    // The fields joined by single blanks, as one line.
    void fields(std::initializer_list<std::string_view> parts) {
        bool first = true;
        for (std::string_view part : parts) {
            if (!first) m_text.push_back(' ');
            m_text += part;
            first = false;
        }
        m_text += kIdfLineEnd;
    }
    std::string x(std::string_view cell) const {
        return IdfLength(cell, m_options.originOffsetXMils, m_options.unitDivisor);
    }
    std::string y(std::string_view cell) const {
        return IdfLength(cell, m_options.originOffsetYMils, m_options.unitDivisor);
    }
    std::string size(std::string_view cell) const { return IdfLength(cell, 0, m_options.unitDivisor); }

    std::string take() { return std::move(m_text); }

private:
    const IdfOptions& m_options;
    std::string m_text;
};

}  // namespace

std::string BoardFileText(const WorkTables& tables, const IdfOptions& options, std::string_view dateTimeText) {
    BoardText out(options);
    out.line(".HEADER");
    out.line(std::string("board_file 2.0 ") + kIdfSourceSystem + "   " + std::string(dateTimeText) + " 1");
    out.line("test_design THOU");
    out.line(".END_HEADER");

    out.line(".BOARD_OUTLINE");
    out.line(IdfThickness(options.thicknessText, options.unitDivisor));
    const WorkTable& outline = tables.grdPointTri;
    for (std::size_t row = 1; row < outline.rowCount(); ++row) {
        out.fields({outline.cell(row, kOutlineItemNo), out.x(outline.cell(row, kOutlineX)),
                    out.y(outline.cell(row, kOutlineY)), outline.cell(row, kOutlineAngle)});
    }
    out.line(".END_BOARD_OUTLINE");

    out.line(".DRILLED_HOLES");
    const WorkTable& holes = tables.grdHoles;
    for (std::size_t row = 1; row < holes.rowCount(); ++row) {
        // The owner's blanks become "_" here as on the placement line, so the hole line keeps
        // its field count and names the same part; the table cell keeps its blanks.
        const std::string owner = SubstituteInName(holes.cell(row, kHoleRefDes));
        out.line(out.size(holes.cell(row, kHoleDiameter)) + " " + out.x(holes.cell(row, kHoleX)) + " " +
                 out.y(holes.cell(row, kHoleY)) + "  NPTH " + owner);
    }
    out.line(".END_DRILLED_HOLES");

    out.line(".PLACEMENT");
    const WorkTable& placements = tables.grdCompInst;
    for (std::size_t row = 1; row < placements.rowCount(); ++row) {
        if (IsSkippedComponentType(placements.cell(row, kPlacementType))) continue;
        // The first line ends with a blank.
        out.fields({placements.cell(row, kPlacementFootprint), placements.cell(row, kPlacementType),
                    placements.cell(row, kPlacementRefDes), ""});
        out.fields({out.x(placements.cell(row, kPlacementX)), out.y(placements.cell(row, kPlacementY)),
                    placements.cell(row, kPlacementRotation), placements.cell(row, kPlacementSide), "PLACED"});
    }
    out.line(".END_PLACEMENT");
    return out.take();
}

}  // namespace corvane
