/*
 * Converts between cell text and doubles and does the rounding that goes with it. Reading tries a
 * fast path for plain integers and otherwise collects the longest leading number into a clean
 * string for std::from_chars. Writing goes through one formatter that splits the value into digits
 * and a decimal exponent, then chooses plain or scientific notation; the public formatters differ
 * in digit count, leading zero and leading space. Nothing is kept between calls, but the rounding
 * functions follow the current floating-point rounding mode, and the results given below assume
 * the default one.
 */
#include "dbx/number_text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvane {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A carriage return is not in this set, so it ends a number like a letter does.
bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The significant digits and decimal exponent of a finite, non-zero value, correctly rounded
// to `digits` digits (what printf's %e gives).
struct Decimal {
    bool negative = false;
    std::string digits;  // exactly `digits` characters
    int exponent = 0;
};

// Needs at least one digit, since the precision passed on is digits - 1. For 1234567 and 6 digits
// the buffer holds 1.23457e+06, which gives the digits 123457 and the exponent 6.
Decimal ToDecimal(double value, int digits) {
    char buffer[64];
    // std::to_chars writes no terminator, so one byte is held back for the NUL that the loop and
    // atoi below rely on.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific,
                                      digits - 1);
    *result.ptr = '\0';
    Decimal d;
    const char* p = buffer;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p) {
        if (IsDigit(*p)) d.digits.push_back(*p);
    }
    d.exponent = std::atoi(p + 1);
    return d;
}

void TrimTrailingZeros(std::string& fraction) {
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
}

std::string FormatSignificant(double value, int digits, bool keepLeadingZero) {
    // Negative zero compares equal too, so it loses its sign here. Zero also has no leading digit
    // for the code below to work from.
    if (value == 0) return "0";
    if (!std::isfinite(value)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return buffer;
    }
    const Decimal d = ToDecimal(value, digits);
    std::string out = d.negative ? "-" : "";
    // The same limits as printf's %g. With 6 digits, 1234567 has exponent 6 and becomes
    // 1.23457E+06, while 123456 has exponent 5 and stays plain.
    if (d.exponent < -4 || d.exponent >= digits) {
        std::string rest = d.digits.substr(1);
        TrimTrailingZeros(rest);
        out += d.digits[0];
        if (!rest.empty()) out += "." + rest;
        out += d.exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(d.exponent);
        // The exponent gets at least two digits, as in E+06; three-digit ones such as E+100 are
        // left as they are.
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
        return out;
    }
    std::string integerPart;
    std::string fraction;
    if (d.exponent >= 0) {
        integerPart = d.digits.substr(0, static_cast<std::size_t>(d.exponent) + 1);
        fraction = d.digits.substr(static_cast<std::size_t>(d.exponent) + 1);
    } else {
        integerPart = keepLeadingZero ? "0" : "";
        // The exponent -2 of 0.05 puts one zero before the digits 5000..., which trims to 05 and
        // gives 0.05, or .05 without the leading zero.
        fraction = std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    }
    // Only the fraction is trimmed; zeros of the integer part count, so 100 stays 100.
    TrimTrailingZeros(fraction);
    out += integerPart;
    if (!fraction.empty()) out += "." + fraction;
    return out;
}

// Plain integers (an optional "-" and up to 18 digits), by far the most common cell text.
bool ReadPlainInteger(std::string_view text, double& value) {
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const std::size_t digits = text.size() - i;
    // Eighteen digits stay below 10^18, so the 64-bit sum can't overflow. An empty text and a lone
    // minus sign are refused here, and value is written only on success.
    if (digits == 0 || digits > 18) return false;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return false;
        magnitude = magnitude * 10 + (text[i] - '0');
    }
    value = static_cast<double>(text[0] == '-' ? -magnitude : magnitude);
    return true;
}

}  // namespace

// Reads as much of the front as forms a number and drops the rest: 12abc gives 12, .5 gives 0.5,
// and text without a leading number gives 0. Ignored characters are removed everywhere, not just
// at the ends, so "1 2" reads as 12.
double LeadingNumber(std::string_view text) {
    double plain = 0;
    if (ReadPlainInteger(text, plain)) return plain;
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (!IsIgnored(c)) kept.push_back(c);
    }
    std::size_t i = 0;
    std::string number;
    if (i < kept.size() && (kept[i] == '+' || kept[i] == '-')) number.push_back(kept[i++]);
    bool anyDigit = false;
    while (i < kept.size() && IsDigit(kept[i])) {
        number.push_back(kept[i++]);
        anyDigit = true;
    }
    if (i < kept.size() && kept[i] == '.') {
        number.push_back(kept[i++]);
        while (i < kept.size() && IsDigit(kept[i])) {
            number.push_back(kept[i++]);
            anyDigit = true;
        }
    }
    if (!anyDigit) return 0;
    if (i < kept.size() && (kept[i] == 'e' || kept[i] == 'E')) {
        // The exponent is taken only when a digit follows it, so 1e+ reads as 1. The mark is
        // stored as a small e, which the range check below searches for.
        std::size_t j = i + 1;
        if (j < kept.size() && (kept[j] == '+' || kept[j] == '-')) ++j;
        if (j < kept.size() && IsDigit(kept[j])) {
            number.push_back('e');
            number.append(kept, i + 1, j - i - 1);
            while (j < kept.size() && IsDigit(kept[j])) number.push_back(kept[j++]);
        }
    }
    const char* first = number.c_str();
    // std::from_chars accepts a leading minus but no plus.
    if (*first == '+') ++first;
    double value = 0;
    const auto result = std::from_chars(first, number.c_str() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the double range: the nearest representable end, or zero for a tiny value.
        const bool tiny = number.find("e-") != std::string::npos;
        // So 1e400 gives HUGE_VAL, -1e400 its negative and 1e-400 gives 0.
        const bool negative = number[0] == '-';
        return tiny ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    return value;
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }

std::int32_t NearestInt32(double value) {
    const double rounded = std::nearbyint(value);
    // Written as a negated comparison because every comparison with NaN is false. Both limits are
    // tested before the cast, which is undefined for values outside the target range.
    if (!(rounded > -2147483648.0)) return INT32_MIN;  // also NaN
    if (rounded > 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(rounded);
}

// Scales, rounds and scales back: 0.125 to 2 decimals becomes 12.5, then 12, then 0.12. The tie is
// judged on the binary product, so a decimal that only looks like a tie may go either way.
double RoundHalfEvenTo(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::nearbyint(value * scale) / scale;
}

std::string FormatIdfNumber(double value, int digits) { return FormatSignificant(value, digits, false); }

// Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as 0.3.
std::string FormatCellNumber(double value) { return FormatSignificant(value, 15, true); }

// A space stands where a minus sign would be, so 1.6 gives " 1.6" and -1.6 gives "-1.6"; zero gets
// the space as well.
std::string FormatThicknessText(double value) {
    std::string text = FormatCellNumber(value);
    return (value < 0 ? "" : " ") + text;
}

std::string FormatInteger(std::int64_t value) { return std::to_string(value); }

}  // namespace corvane
