// Heights written as text with their units: "1.8mm", "70 mil", "0.1 inch" in a footprint's
// Height field or the heights table, COMPONENTHEIGHT as the conversion reads it, and the
// COMPONENTHEIGHT text that carries a height to the conversion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The units that heights and model offsets come in.
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kMillimetresPerMil = 0.0254;

// A plain decimal number at the start of `text` (digits, at most one ".", at least one digit);
// `text` is left with what follows it. Nothing, and `text` unchanged, when there is none.
std::optional<double> LeadingDecimal(std::string_view& text);

// The millimetres of "<number>[blanks]<unit>", blanks around it allowed, the unit one of mm,
// mil, mils, in, inch (any letter case) and optional when `defaultUnit` (millimetres per unit) is
// given. Nothing for other text, or a height that is not positive and finite.
std::optional<double> HeightText(std::string_view text, std::optional<double> defaultUnit);

// The height of a "Height" field in millimetres: a positive number, optionally followed (with or
// without blanks) by a unit: mm, mil, mils, in, inch (any letter case); no unit is millimetres.
// Nothing for an empty field, text that is not such a height, or 0.
std::optional<double> HeightFieldMillimetres(std::string_view text);

// A COMPONENTHEIGHT value as the conversion reads it (its leading number; millimetres when the
// value ends in "MM", any case, else mils), in millimetres.
double ComponentHeightFieldMillimetres(std::string_view text);

// The COMPONENTHEIGHT value that carries a height to the conversion: the millimetres rounded to
// the nanometre, then "mm" ("1.8mm", "0.000254mm").
std::string ComponentHeightText(double millimetres);

}  // namespace corvane
