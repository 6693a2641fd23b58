// Number rules: reading the leading number of a text, rounding, and writing numbers as text.
// Every rule writes "." as the decimal point, whatever the locale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The leading number of a text: blanks, tabs and line feeds anywhere are dropped; then an
// optional sign, digits, at most one ".", and an optional exponent (E or e, optional sign,
// digits) are read up to the first character that cannot continue the number. No digits: 0.
double LeadingNumber(std::string_view text);

// A work-table cell that must hold a 32-bit integer: the whole cell is one number (optional
// sign, digits, at most one ".", optional exponent), rounded half to even, within 32 bits.
// Nothing for an empty cell, text, or a number beyond the range.
std::optional<std::int32_t> CellInteger(std::string_view cell);

// The number of such a cell as the cell writes it, before the rounding: what CellInteger rounds.
// Nothing where CellInteger gives nothing.
std::optional<double> CellIntegerNumber(std::string_view cell);

// The double rounded to the nearest float, ties to even.
inline float ToFloat32(double value) { return static_cast<float>(value); }

// Rounds to the nearest integer, halves to the even neighbour.
double RoundHalfEven(double value);

// Rounds to the nearest 32-bit integer, halves to even; values beyond the range saturate.
std::int32_t NearestInt32(double value);

// Rounds to n decimals, halves to even: nearbyint(x * 10^n) / 10^n in double.
double RoundHalfEvenTo(double value, int decimals);

// The IDF number rule: `digits` significant digits, exponent form below 1E-04 or at 10^digits
// and above, no trailing zeros, no leading "0" before the point. 0 and -0 give "0".
std::string FormatIdfNumber(double value, int digits);

// The number rule of the height and rotation cells: 15 significant digits as FormatIdfNumber,
// but a fixed form keeps its leading "0" ("0.1", "-0.5").
std::string FormatCellNumber(double value);

// The thickness box's format: the cell rule with one leading blank when not negative (" 62.5").
std::string FormatThicknessText(double value);

// An integer in plain decimal, optional leading "-".
std::string FormatInteger(std::int64_t value);

}  // namespace corvane
