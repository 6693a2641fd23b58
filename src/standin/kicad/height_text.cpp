/*
 * Turns written heights into millimetres and back. LeadingDecimal takes the number off the front
 * of the text, and HeightText reads what is left as the unit and multiplies. The Height field goes
 * through HeightText, while COMPONENTHEIGHT relies on ComponentHeightMils, so the two follow
 * different rules for units.
 */
#include "standin/kicad/height_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "base/ascii_text.h"
#include "base/blank_text.h"
#include "base/number_text.h"
#include "dbx/units.h"

namespace corvane {
namespace {

// Millimetres per unit of a unit word, any letter case; nothing for another word.
std::optional<double> MillimetresPerUnit(std::string_view unit) {
    const std::string upper = UpperAsciiText(unit);
    if (upper == "MM") return 1.0;
    if (upper == "MIL" || upper == "MILS") return kMillimetresPerMil;
    if (upper == "IN" || upper == "INCH") return kMillimetresPerInch;
    return std::nullopt;
}

}  // namespace

std::optional<double> LeadingDecimal(std::string_view& text) {
    std::size_t end = 0;
    bool digits = false;
    bool point = false;
    // A second point ends the number: "1.2.3" gives 1.2 and leaves ".3". Signs and exponents stop
    // the scan too, so "-1" has no digits and gives nothing.
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    double value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + end, value);
    if (error != std::errc() || stop != text.data() + end) return std::nullopt;
    text.remove_prefix(end);
    return value;
}

std::optional<double> HeightText(std::string_view text, std::optional<double> defaultUnit) {
    text = TrimmedBlanks(text);
    const std::optional<double> number = LeadingDecimal(text);
    if (!number) return std::nullopt;
    text = TrimmedBlanks(text);
    // Only a bare number falls back to the default unit; an unknown word is refused, not ignored.
    // "70 mil" gives 70 * 0.0254 = 1.778.
    const std::optional<double> perUnit = text.empty() ? defaultUnit : MillimetresPerUnit(text);
    if (!perUnit) return std::nullopt;
    const double millimetres = *number * *perUnit;
    // The product can overflow to infinity even when the number itself is finite.
    if (!(millimetres > 0) || !std::isfinite(millimetres)) return std::nullopt;
    return millimetres;
}

std::optional<double> HeightFieldMillimetres(std::string_view text) { return HeightText(text, 1.0); }

double ComponentHeightFieldMillimetres(std::string_view text) { return ComponentHeightMils(text) * kMillimetresPerMil; }

std::string ComponentHeightText(double millimetres) { return FormatCellNumber(RoundHalfEvenTo(millimetres, 6)) + "mm"; }

}  // namespace corvane
