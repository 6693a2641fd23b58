/*
 * Reads numbers out of text and writes them back, with std::from_chars and std::to_chars doing the
 * conversions so that the locale has no say. LeadingNumber tries ReadPlainInteger first, then
 * copies the usable characters into a clean number for from_chars. CellIntegerNumber checks the
 * form of the whole cell before it leaves the value to LeadingNumber, and CellInteger rounds what
 * it returns. The writers of doubles share FormatSignificant, which lays out the digits and
 * exponent that ToDecimal extracts.
 */
#include "base/number_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvane {
namespace {

// Unlike std::isdigit, this does not depend on the locale and takes a negative char.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// A carriage return is not in this set, so it ends a number.
bool IsIgnored(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The significant digits and decimal exponent of a finite, non-zero value, correctly rounded
// to `digits` digits (what printf's %e gives).
struct Decimal {
    bool negative = false;
    char digits[24] = {};  // exactly `digits` characters
    int count = 0;
    // The power of ten of the first digit: 3 for 1234, -2 for 0.05.
    int exponent = 0;
};

// Needs `digits` from 1 to 24, the size of the digit array. One digit stands before the point,
// hence the precision of digits - 1: 0.05 with 3 digits is written "5.00e-02" and gives the digits
// 500 and exponent -2.
Decimal ToDecimal(double value, int digits) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific, digits - 1);
    Decimal d;
    const char* p = buffer;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < result.ptr && *p != 'e'; ++p) {
        if (IsDigit(*p) && d.count < static_cast<int>(sizeof d.digits)) d.digits[d.count++] = *p;
    }
    // The exponent: "e", a sign, two or three digits.
    const bool negativeExponent = p + 1 < result.ptr && p[1] == '-';
    // Skips the "e" and the sign, which to_chars writes for positive exponents too.
    for (p += 2; p < result.ptr; ++p) d.exponent = d.exponent * 10 + (*p - '0');
    if (negativeExponent) d.exponent = -d.exponent;
    return d;
}

// The length of `text` without its trailing zeros.
std::size_t WithoutTrailingZeros(const char* text, std::size_t length) {
    while (length > 0 && text[length - 1] == '0') --length;
    // The result is 0 when there is nothing but zeros; FormatSignificant then leaves out the
    // decimal point as well.
    return length;
}

// Built in place: the writers format a few numbers for every row of the tables.
std::string FormatSignificant(double value, int digits, bool keepLeadingZero) {
    // Negative zero compares equal to 0, so its sign is dropped here.
    if (value == 0) return "0";
    // Infinities and NaN have no digits for ToDecimal to extract, so they must leave before it.
    if (!std::isfinite(value)) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        return buffer;
    }
    // The form is chosen from the exponent after rounding: 9999.6 to 4 digits becomes 1000 with
    // exponent 4, so it is written "1E+04".
    const Decimal d = ToDecimal(value, digits);
    std::string out;
    out.reserve(32);
    if (d.negative) out.push_back('-');
    if (d.exponent < -4 || d.exponent >= digits) {
        const std::size_t rest = WithoutTrailingZeros(d.digits + 1, static_cast<std::size_t>(d.count - 1));
        out.push_back(d.digits[0]);
        if (rest > 0) {
            out.push_back('.');
            out.append(d.digits + 1, rest);
        }
        out += d.exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(d.exponent);
        // The exponent has at least two digits, as in "E-05".
        if (magnitude < 10) out.push_back('0');
        char buffer[8];
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr);
        return out;
    }
    if (d.exponent >= 0) {
        const auto integerDigits = static_cast<std::size_t>(d.exponent) + 1;
        // The exponent is below `digits` here, so the integer part lies within the stored digits.
        // Its zeros stay and only the fraction is trimmed: 120.5 to 5 digits is 12050, written
        // "120.5".
        out.append(d.digits, integerDigits);
        const std::size_t fraction =
            WithoutTrailingZeros(d.digits + integerDigits, static_cast<std::size_t>(d.count) - integerDigits);
        if (fraction > 0) {
            out.push_back('.');
            out.append(d.digits + integerDigits, fraction);
        }
        return out;
    }
    if (keepLeadingZero) out.push_back('0');
    out.push_back('.');
    // The exponent is -1 to -4 here; 0.05 has -2 and needs one zero after the point.
    out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
    out.append(d.digits, WithoutTrailingZeros(d.digits, static_cast<std::size_t>(d.count)));
    return out;
}

// The power of ten of the first non-zero digit of a number text as LeadingNumber keeps it
// (sign, digits, ".", digits, "e", sign, digits), with at least one non-zero digit: 2 for
// "123.4", -3 for "0.0012", 397 for "1e397". Saturates far beyond any double.
long long DecimalOrder(std::string_view number) {
    std::size_t i = number.empty() || IsDigit(number[0]) || number[0] == '.' ? 0 : 1;
    // The starting value fits a first non-zero digit right after the point; each zero in between
    // lowers it by one.
    long long order = -1;
    bool seenNonZero = false;
    bool afterPoint = false;
    for (; i < number.size() && number[i] != 'e'; ++i) {
        if (number[i] == '.') {
            afterPoint = true;
        } else if (!seenNonZero && number[i] == '0') {
            if (afterPoint) --order;
        } else if (!seenNonZero) {
            seenNonZero = true;
            if (afterPoint) break;
            // A non-zero digit before the point starts again from 0, and each further integer
            // digit adds one, which makes 2 for "123.4".
            order = 0;
        } else if (!afterPoint) {
            ++order;
        }
    }
    while (i < number.size() && number[i] != 'e') ++i;
    if (i < number.size()) {
        ++i;
        const bool negativeExponent = i < number.size() && number[i] == '-';
        if (i < number.size() && (number[i] == '-' || number[i] == '+')) ++i;
        long long exponent = 0;
        // The cap keeps a very long exponent from overflowing: ten times 2^40 still fits in 64
        // bits.
        for (; i < number.size(); ++i) exponent = std::min(exponent * 10 + (number[i] - '0'), 1LL << 40);
        order += negativeExponent ? -exponent : exponent;
    }
    return order;
}

// Plain integers (an optional "-" and up to 18 digits), by far the most common cell text.
bool ReadPlainInteger(std::string_view text, double& value) {
    std::size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
    const std::size_t digits = text.size() - i;
    // Eighteen digits stay below 10^18 and cannot overflow the 64-bit magnitude; longer numbers
    // take the general path in LeadingNumber.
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

double LeadingNumber(std::string_view text) {
    double plain = 0;
    if (ReadPlainInteger(text, plain)) return plain;
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        // Blanks inside the number go too, so "1 234" reads as 1234.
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
        // Looks ahead with j, because an "e" belongs to the number only when a digit follows it,
        // after an optional sign: "5 euro" reads as 5.
        std::size_t j = i + 1;
        if (j < kept.size() && (kept[j] == '+' || kept[j] == '-')) ++j;
        if (j < kept.size() && IsDigit(kept[j])) {
            number.push_back('e');
            number.append(kept, i + 1, j - i - 1);
            while (j < kept.size() && IsDigit(kept[j])) number.push_back(kept[j++]);
        }
    }
    const char* first = number.c_str();
    // from_chars accepts a leading "-" but not a "+".
    if (*first == '+') ++first;
    double value = 0;
    const auto result = std::from_chars(first, number.c_str() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond the double range: the nearest representable end, or zero for a tiny value.
        const bool negative = number[0] == '-';
        // from_chars reports overflow and underflow with the same code, so the order of magnitude
        // decides: "1e-400" has order -400 and gives 0, "-1e400" gives -HUGE_VAL.
        return DecimalOrder(number) < 0 ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
    }
    return value;
}

std::optional<std::int32_t> CellInteger(std::string_view cell) {
    const std::optional<double> number = CellIntegerNumber(cell);
    if (!number) return std::nullopt;
    // The cast cannot overflow, since CellIntegerNumber has checked the same rounded value against
    // the 32-bit range.
    return static_cast<std::int32_t>(std::nearbyint(*number));
}

std::optional<double> CellIntegerNumber(std::string_view cell) {
    std::size_t i = 0;
    // Moves i past a run of digits and returns its length.
    auto digits = [&] {
        const std::size_t from = i;
        while (i < cell.size() && IsDigit(cell[i])) ++i;
        return i - from;
    };
    if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
    std::size_t mantissaDigits = digits();
    if (i < cell.size() && cell[i] == '.') {
        ++i;
        mantissaDigits += digits();
    }
    // "5." and ".5" pass, a lone "." does not.
    if (mantissaDigits == 0) return std::nullopt;
    if (i < cell.size() && (cell[i] == 'e' || cell[i] == 'E')) {
        ++i;
        if (i < cell.size() && (cell[i] == '+' || cell[i] == '-')) ++i;
        if (digits() == 0) return std::nullopt;
    }
    // LeadingNumber would read "12 mm" as 12, so anything left over, even a blank, must be refused
    // before calling it.
    if (i != cell.size()) return std::nullopt;
    const double number = LeadingNumber(cell);
    const double rounded = std::nearbyint(number);
    // The range applies to the rounded value: 2147483647.4 passes, while 2147483647.5 rounds to
    // 2147483648 and is refused.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::nullopt;
    return number;
}

// nearbyint follows the current rounding mode; in the default one 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value) { return std::nearbyint(value); }

std::int32_t NearestInt32(double value) {
    // The limits are compared as doubles before the cast, because casting a double beyond the
    // integer's range is undefined.
    const double rounded = std::nearbyint(value);
    if (!(rounded > -2147483648.0)) return INT32_MIN;  // also NaN
    if (rounded > 2147483647.0) return INT32_MAX;
    return static_cast<std::int32_t>(rounded);
}

double RoundHalfEvenTo(double value, int decimals) {
    // The powers of ten that a double holds exactly, as std::pow gives them, without its cost.
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const double scale = decimals >= 0 && decimals <= 22 ? kPowers[decimals] : std::pow(10.0, decimals);
    // With 2 decimals, 0.125 becomes 12.5, then 12, then 0.12.
    return std::nearbyint(value * scale) / scale;
}

std::string FormatIdfNumber(double value, int digits) { return FormatSignificant(value, digits, false); }

// A decimal of up to 15 significant digits survives the way through a double, so 0.1 comes back as
// "0.1" without stray digits.
std::string FormatCellNumber(double value) { return FormatSignificant(value, 15, true); }

std::string FormatThicknessText(double value) {
    std::string text = FormatCellNumber(value);
    // The blank takes the place of the minus sign.
    return (value < 0 ? "" : " ") + text;
}

std::string FormatInteger(std::int64_t value) { return std::to_string(value); }

}  // namespace corvane
