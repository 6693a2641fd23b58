/*
 * Converts DBX lengths, height texts and angles to the units the program works in, and cleans
 * names character by character. The functions keep no state.
 */
#include "dbx/units.h"

#include "base/ascii_text.h"
#include "base/number_text.h"
#include "dbx/records.h"

namespace corvane {

double ComponentHeightMils(std::string_view attrValue) {
    const double number = LeadingNumber(attrValue);
    const std::string trimmed = TrimAtNul(attrValue);
    // The size test comes first because size() - 2 would wrap on a shorter text. "12.7 mm" gives
    // 12.7 / 25.4 * 1000 = 500 mils.
    const bool inMm =
        trimmed.size() >= 2 && EqualsUpperAscii(std::string_view(trimmed).substr(trimmed.size() - 2), "MM");
    return inMm ? number / 25.4 * 1000 : number;
}

float DbxToMils(std::int32_t lengthDbx) { return static_cast<float>(lengthDbx / kDbxPerMil); }

double DegToRad(double degrees) {
    constexpr double kPi15 = 3.14159265358979;
    return degrees * kPi15 / 180;
}

namespace {

// Without the cast, bytes from 0x80 up would be negative where char is signed and count as control
// characters.
bool IsControlCharacter(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

std::string SubstituteInName(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (c == ' ' || IsControlCharacter(c)) c = '_';
    }
    return out;
}

std::string ControlCharactersAsBlanks(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        if (IsControlCharacter(c)) c = ' ';
    }
    return out;
}

}  // namespace corvane
