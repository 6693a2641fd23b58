/*
 * Turns lengths, the board thickness and whole mils into the number text of the IDF files, and
 * tells finite thickness texts and skipped component types from the rest. Lengths go through
 * single precision and a fixed order of roundings, while thickness and whole mils take a single
 * division in double.
 */
#include "idf/idf_numbers.h"

#include <cmath>

#include "base/ascii_text.h"
#include "base/number_text.h"
#include "dbx/units.h"

namespace corvane {

std::string IdfLength(std::string_view cell, float offsetMils, int unitDivisor) {
    return IdfLength(std::int64_t{NearestInt32(LeadingNumber(cell))}, offsetMils, unitDivisor);
}

std::string IdfLength(std::int64_t lengthDbx, float offsetMils, int unitDivisor) {
    // As DbxToMils: the quotient in double, rounded to the nearest float.
    const float mils = static_cast<float>(static_cast<double>(lengthDbx) / kDbxPerMil) - offsetMils;
    // Ties go to the even neighbour at the third decimal.
    const float rounded = ToFloat32(RoundHalfEvenTo(mils, 3));
    // Dividing after the rounding keeps three decimals of a mil in either unit: 62.5 mils with
    // divisor 1000 becomes 0.0625.
    const float scaled = rounded / static_cast<float>(unitDivisor);
    return FormatIdfNumber(scaled, 7);
}

std::string IdfThickness(std::string_view thicknessText, int unitDivisor) {
    return FormatIdfNumber(LeadingNumber(thicknessText) / unitDivisor, 15);
}

bool IsFiniteThicknessText(std::string_view thicknessText) {
    if (!std::isfinite(LeadingNumber(thicknessText))) return false;
    // Blanks and minus signs are passed over so that " -inf" is tested by its word.
    const std::size_t first = thicknessText.find_first_not_of(" -");
    if (first == std::string_view::npos) return true;
    const std::string_view word = thicknessText.substr(first, 3);
    const std::string lowered = LowerAsciiText(word);
    return lowered != "inf" && lowered != "nan";
}

std::string IdfWholeMils(std::int64_t mils, int unitDivisor) {
    return FormatIdfNumber(static_cast<double>(mils) / unitDivisor, 15);
}

bool IsSkippedComponentType(std::string_view type) {
    if (type.size() < 3) return false;
    return EqualsUpperAscii(type.substr(0, 3), "VIS");
}

}  // namespace corvane
