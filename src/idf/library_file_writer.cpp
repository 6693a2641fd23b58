#include "idf/library_file_writer.h"

#include <cmath>
#include <cstdint>

#include "base/number_text.h"
#include "collect/work_tables.h"
#include "dbx/units.h"
#include "idf/idf_lines.h"
#include "idf/idf_numbers.h"

namespace corvane {
namespace {

// How far the arc's diameter may lie from the box's larger side for the circle form: 40 mils.
constexpr double kCircleToleranceDbx = 101600;

// One row of grdCompDef as its block needs it, each cell read once. The box keeps the numbers
// as the cells write them: the larger side is measured before any rounding.
struct DefinitionRow {
    std::int32_t heightDbx = 0;
    double lowX = 0;
    double highX = 0;
    double lowY = 0;
    double highY = 0;
    std::int32_t diameterDbx = 0;
    bool isCircle = false;
};

// The height, the box and the circle's diameter must be 32-bit integers, read in this order,
// so that a failure names the first one the block reads.
DefinitionRow ReadDefinition(const WorkTable& table, IntegerCells& cells, std::size_t row) {
    DefinitionRow definition;
    definition.heightDbx = cells.read(row, grdCompDefColumn::Hauteur);
    definition.lowX = cells.readNumber(row, grdCompDefColumn::LLX);
    definition.highX = cells.readNumber(row, grdCompDefColumn::URX);
    definition.lowY = cells.readNumber(row, grdCompDefColumn::LLY);
    definition.highY = cells.readNumber(row, grdCompDefColumn::URY);
    definition.diameterDbx = cells.read(row, grdCompDefColumn::NbCircle);
    definition.isCircle = table.cell(row, grdCompDefColumn::IfCircle) == "True";
    return definition;
}

// The larger side of the extent box in DBX units, each side rounded to a whole unit (halves
// to even); the height counts only when it is greater than the rounded width.
double LargerSideDbx(const DefinitionRow& row) {
    const double width = RoundHalfEven(std::fabs(row.highX - row.lowX));
    const double height = std::fabs(row.highY - row.lowY);
    return height > width ? RoundHalfEven(height) : width;
}

bool IsWrittenAsCircle(const DefinitionRow& row) {
    const double side = LargerSideDbx(row);
    const double diameter = row.diameterDbx;
    return diameter <= side + kCircleToleranceDbx && diameter >= side - kCircleToleranceDbx && row.isCircle;
}

// The middle of two box edges, in whole mils (halves to even), computed in single precision.
std::int64_t CentreMils(double low, double high) {
    const float lowMils = DbxToMils(NearestInt32(low));
    const float highMils = DbxToMils(NearestInt32(high));
    const float halfSpan = std::fabs(highMils - lowMils) / 2.0f;
    return NearestInt32(halfSpan + lowMils);
}

void CircleLines(IdfTextBuilder& out, const DefinitionRow& row, int divisor) {
    const std::int64_t centreX = CentreMils(row.lowX, row.highX);
    const std::int64_t centreY = CentreMils(row.lowY, row.highY);
    const std::int32_t radiusDbx = NearestInt32(row.diameterDbx / 2.0);
    const std::int64_t radius = NearestInt32(DbxToMils(radiusDbx));
    const std::string y = IdfWholeMils(centreY, divisor);
    const std::string right = IdfWholeMils(centreX + radius, divisor);
    const std::string left = IdfWholeMils(centreX - radius, divisor);
    // From the rightmost point, half a turn to the leftmost point and half a turn back.
    out.fields({"0", right, y, "0"});
    out.fields({"0", left, y, "180"});
    out.fields({"0", right, y, "180"});
}

// A side of no length is widened by one mil on each side, so the outline encloses an area and
// stays a closed loop; the table keeps its values.
constexpr std::int64_t kZeroSideWideningDbx = 2540;

void WidenZeroSide(std::int64_t& low, std::int64_t& high) {
    if (low != high) return;
    low -= kZeroSideWideningDbx;
    high += kZeroSideWideningDbx;
}

void RectangleLines(IdfTextBuilder& out, const DefinitionRow& row, int divisor) {
    std::int64_t lowX = NearestInt32(row.lowX);
    std::int64_t lowY = NearestInt32(row.lowY);
    std::int64_t highX = NearestInt32(row.highX);
    std::int64_t highY = NearestInt32(row.highY);
    WidenZeroSide(lowX, highX);
    WidenZeroSide(lowY, highY);
    const std::string llx = IdfLength(lowX, 0, divisor);
    const std::string lly = IdfLength(lowY, 0, divisor);
    const std::string urx = IdfLength(highX, 0, divisor);
    const std::string ury = IdfLength(highY, 0, divisor);
    // Corner order as given, whichever corner is really the lower left.
    out.fields({"0", llx, lly, "0"});
    out.fields({"0", urx, lly, "0"});
    out.fields({"0", urx, ury, "0"});
    out.fields({"0", llx, ury, "0"});
    out.fields({"0", llx, lly, "0"});
}

}  // namespace

IdfFileText LibraryFileText(const WorkTable& grdCompDef, const IdfOptions& options, std::string_view dateTimeText) {
    const int divisor = options.unitDivisor;
    IdfTextBuilder out;
    out.line(".HEADER");
    out.line(std::string("library_file 2.0 ") + kIdfSourceSystem + "   " + std::string(dateTimeText) + " 1");
    out.line(".END_HEADER");
    IntegerCells cells(grdCompDef, "grdCompDef");
    for (std::size_t row = 1; row < grdCompDef.rowCount(); ++row) {
        const std::string_view type = grdCompDef.cell(row, grdCompDefColumn::Type);
        if (IsSkippedComponentType(type)) continue;
        const DefinitionRow definition = ReadDefinition(grdCompDef, cells, row);
        if (cells.failure()) return out.take(cells.failure());
        out.line(".ELECTRICAL");
        out.fields({IdfName(grdCompDef.cell(row, grdCompDefColumn::FP)), IdfName(type), "THOU",
                    IdfLength(definition.heightDbx, 0, divisor)});
        if (IsWrittenAsCircle(definition)) {
            CircleLines(out, definition, divisor);
        } else {
            RectangleLines(out, definition, divisor);
        }
        out.line(".END_ELECTRICAL");
    }
    return out.take();
}

}  // namespace corvane
