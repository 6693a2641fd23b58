// Names in plain ASCII, as MCAD readers take them: the UTF-8 characters of a name replaced by
// ASCII text.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

// The text in plain ASCII: µ (U+00B5, U+03BC) as "u", Ω (U+2126, U+03A9) as "Ohm", ± as "+-",
// ° as "deg", every other character beyond ASCII as one "_" (a byte that is not part of a UTF-8
// character as one "_" too). ASCII text comes back as it is.
std::string PlainAsciiName(std::string_view text);

}  // namespace corvane
