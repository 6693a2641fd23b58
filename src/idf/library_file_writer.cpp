#include "idf/library_file_writer.h"

#include <cmath>
#include <cstdint>

#include "base/number_text.h"
#include "dbx/units.h"
#include "idf/idf_lines.h"
#include "idf/idf_numbers.h"

namespace corvane {
namespace {

// grdCompDef
constexpr std::size_t kFootprint = 0;
constexpr std::size_t kType = 1;
constexpr std::size_t kHeight = 2;
constexpr std::size_t kLowerLeftX = 3;
constexpr std::size_t kLowerLeftY = 4;
constexpr std::size_t kUpperRightX = 5;
constexpr std::size_t kUpperRightY = 6;
constexpr std::size_t kIsCircle = 7;
constexpr std::size_t kCircleDiameter = 8;

// How far the arc's diameter may lie from the box's larger side for the circle form: 40 mils.
constexpr double kCircleToleranceDbx = 101600;

std::int32_t CellDbx(std::string_view cell) { return NearestInt32(LeadingNumber(cell)); }

// The larger side of the extent box in DBX units, each side rounded to a whole unit (halves
// to even); the height counts only when it is greater than the rounded width.
double LargerSideDbx(const WorkTable& table, std::size_t row) {
    auto span = [&](std::size_t lowColumn, std::size_t highColumn) {
        return std::fabs(LeadingNumber(table.cell(row, highColumn)) - LeadingNumber(table.cell(row, lowColumn)));
    };
    const double width = RoundHalfEven(span(kLowerLeftX, kUpperRightX));
    const double height = span(kLowerLeftY, kUpperRightY);
    return height > width ? RoundHalfEven(height) : width;
}

bool IsWrittenAsCircle(const WorkTable& table, std::size_t row) {
    const double side = LargerSideDbx(table, row);
    const double diameter = CellDbx(table.cell(row, kCircleDiameter));
    return diameter <= side + kCircleToleranceDbx && diameter >= side - kCircleToleranceDbx &&
           table.cell(row, kIsCircle) == "True";
}

// The middle of two box edges, in whole mils (halves to even), computed in single precision.
std::int64_t CentreMils(std::string_view lowCell, std::string_view highCell) {
    const float low = DbxToMils(CellDbx(lowCell));
    const float high = DbxToMils(CellDbx(highCell));
    const float halfSpan = std::fabs(high - low) / 2.0f;
    return NearestInt32(halfSpan + low);
}

void Line(std::string& text, std::string_view line) {
    text += line;
    text += kIdfLineEnd;
}

void CircleLines(std::string& text, const WorkTable& table, std::size_t row, int divisor) {
    const std::int64_t centreX = CentreMils(table.cell(row, kLowerLeftX), table.cell(row, kUpperRightX));
    const std::int64_t centreY = CentreMils(table.cell(row, kLowerLeftY), table.cell(row, kUpperRightY));
    const std::int32_t radiusDbx = NearestInt32(CellDbx(table.cell(row, kCircleDiameter)) / 2.0);
    const std::int64_t radius = NearestInt32(DbxToMils(radiusDbx));
    const std::string y = IdfWholeMils(centreY, divisor);
    const std::string right = IdfWholeMils(centreX + radius, divisor);
    const std::string left = IdfWholeMils(centreX - radius, divisor);
    // From the rightmost point, half a turn to the leftmost point and half a turn back.
    Line(text, "0 " + right + " " + y + " 0");
    Line(text, "0 " + left + " " + y + " 180");
    Line(text, "0 " + right + " " + y + " 180");
}

// A side of no length is widened by one mil on each side, so the outline encloses an area and
// stays a closed loop; the table keeps its values.
constexpr std::int64_t kZeroSideWideningDbx = 2540;

void WidenZeroSide(std::int64_t& low, std::int64_t& high) {
    if (low != high) return;
    low -= kZeroSideWideningDbx;
    high += kZeroSideWideningDbx;
}

void RectangleLines(std::string& text, const WorkTable& table, std::size_t row, int divisor) {
    std::int64_t lowX = CellDbx(table.cell(row, kLowerLeftX));
    std::int64_t lowY = CellDbx(table.cell(row, kLowerLeftY));
    std::int64_t highX = CellDbx(table.cell(row, kUpperRightX));
    std::int64_t highY = CellDbx(table.cell(row, kUpperRightY));
    WidenZeroSide(lowX, highX);
    WidenZeroSide(lowY, highY);
    const std::string llx = IdfLength(lowX, 0, divisor);
    const std::string lly = IdfLength(lowY, 0, divisor);
    const std::string urx = IdfLength(highX, 0, divisor);
    const std::string ury = IdfLength(highY, 0, divisor);
    // Corner order as given, whichever corner is really the lower left.
    Line(text, "0 " + llx + " " + lly + " 0");
    Line(text, "0 " + urx + " " + lly + " 0");
    Line(text, "0 " + urx + " " + ury + " 0");
    Line(text, "0 " + llx + " " + ury + " 0");
    Line(text, "0 " + llx + " " + lly + " 0");
}

}  // namespace

IdfFileText LibraryFileText(const WorkTable& grdCompDef, const IdfOptions& options, std::string_view dateTimeText) {
    const int divisor = options.unitDivisor;
    std::string text;
    Line(text, ".HEADER");
    Line(text, std::string("library_file 2.0 ") + kIdfSourceSystem + "   " + std::string(dateTimeText) + " 1");
    Line(text, ".END_HEADER");
    IntegerCells cells(grdCompDef, "grdCompDef");
    for (std::size_t row = 1; row < grdCompDef.rowCount(); ++row) {
        const std::string_view type = grdCompDef.cell(row, kType);
        if (IsSkippedComponentType(type)) continue;
        // The height, the box and the circle's diameter must be 32-bit integers, in the order
        // the block reads them.
        const std::int32_t height = cells.read(row, kHeight);
        for (const std::size_t column : {kLowerLeftX, kUpperRightX, kLowerLeftY, kUpperRightY, kCircleDiameter}) {
            cells.read(row, column);
        }
        if (cells.failure()) return IdfFileText{std::move(text), cells.failure()};
        Line(text, ".ELECTRICAL");
        Line(text, IdfName(grdCompDef.cell(row, kFootprint)) + " " + IdfName(type) + " THOU " +
                       IdfLength(height, 0, divisor));
        if (IsWrittenAsCircle(grdCompDef, row)) {
            CircleLines(text, grdCompDef, row, divisor);
        } else {
            RectangleLines(text, grdCompDef, row, divisor);
        }
        Line(text, ".END_ELECTRICAL");
    }
    return IdfFileText{std::move(text), std::nullopt};
}

}  // namespace corvane
