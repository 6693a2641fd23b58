// How the IDF files write numbers: lengths from work-table cells, the board thickness, whole
// mils of a library circle, and which component types the files leave out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// A length cell (DBX units) as IDF text. The cell is read as a number (a text that does not
// begin with one, the empty cell included, reads as 0) and rounded to a 32-bit integer, halves
// to even. In single precision: converted to mils, the offset subtracted, rounded to three
// decimals (halves to even), divided by the unit divisor. Written with 7 significant digits.
std::string IdfLength(std::string_view cell, float offsetMils, int unitDivisor);
// The same for a length already read as an integer (a 32-bit integer, or one a little beyond
// when a library box side is widened).
std::string IdfLength(std::int64_t lengthDbx, float offsetMils, int unitDivisor);

// The board thickness line: the leading number of the text (0 when it has none) divided by
// the unit divisor in double precision, 15 significant digits, not rounded to decimals.
std::string IdfThickness(std::string_view thicknessText, int unitDivisor);

// False when the thickness text stands for no finite number: its leading number is beyond the
// double range ("1e999"), or it is the thickness box's form of such a value (" inf", " nan"),
// which an attribute beyond the range leaves there. The board writer stops on such a text.
bool IsFiniteThicknessText(std::string_view thicknessText);

// A whole number of mils divided by the unit divisor in double precision, 15 significant digits.
std::string IdfWholeMils(std::int64_t mils, int unitDivisor);

// True for a component type whose first three characters, upper-cased, read "VIS": such
// components get neither a placement nor a library block. Shorter types are always written.
bool IsSkippedComponentType(std::string_view type);

}  // namespace corvane
