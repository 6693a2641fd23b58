#include "dbx/units.h"

namespace corvane {

float DbxToMils(std::int32_t lengthDbx) { return static_cast<float>(lengthDbx / kDbxPerMil); }

double DegToRad(double degrees) {
    constexpr double kPi15 = 3.14159265358979;
    return degrees * kPi15 / 180;
}

namespace {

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
