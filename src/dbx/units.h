// Text and unit helpers shared by every reader of DBX data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

inline constexpr double kDbxPerMil = 2540.0;

// A "COMPONENTHEIGHT" value in mils: its leading number (LeadingNumber), in millimetres when the
// value, up to its first NUL and without blanks at either end, ends in "MM" (any case), in mils
// otherwise.
double ComponentHeightMils(std::string_view attrValue);

// A DBX length in mils: the quotient by 2540 in double, rounded to the nearest float.
float DbxToMils(std::int32_t lengthDbx);

// Degrees to radians with pi taken as 3.14159265358979, in double, left to right.
double DegToRad(double degrees);

// Every blank and every control character (codes 0 to 31, and 127) of the name becomes "_", so
// that a name never breaks a line of the files or shifts their fields.
std::string SubstituteInName(std::string_view name);

// Every control character (codes 0 to 31, and 127) of the name becomes a blank; blanks stay.
std::string ControlCharactersAsBlanks(std::string_view name);

}  // namespace corvane
