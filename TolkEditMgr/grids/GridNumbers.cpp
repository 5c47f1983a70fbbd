/*
 * Reads and writes decimals with from_chars and to_chars, which ignore the locale. Both readers
 * share ReadDecimal, whose length tells a missing number (0) from a number that is zero.
 */
#include "TolkEditMgr/grids/GridNumbers.h"

#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    // isspace is undefined for negative values, which a plain char can hold for non-ASCII bytes.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The number at the start of the text and the length it takes; 0 for both
// without one.
double ReadDecimal(std::string_view text, std::size_t& length) {
    length = 0;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    // The sign is taken here because from_chars does not accept a plus. A second sign fails the
    // digit test below, so "+-5" is no number.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::string_view rest = text.substr(i);
    // Requiring a digit, or a point and a digit, keeps out "inf", "nan" and a lone ".", while ".5"
    // passes.
    const bool startsWithDigits =
        !rest.empty() &&
        (IsDigit(rest[0]) || (rest[0] == '.' && rest.size() > 1 && IsDigit(rest[1])));
    if (!startsWithDigits) return 0;
    double value = 0;
    auto [end, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    // from_chars leaves the value untouched here but still sets the end, so the matched text can
    // be read again: "1e999" becomes infinity.
    if (error == std::errc::result_out_of_range) {
        // Beyond a double: strtod in the "C" locale gives infinity or zero.
        static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        const std::string number(rest.data(), end);
        value = c ? strtod_l(number.c_str(), nullptr, c) : 0;
    }
    // Blanks and sign count as well: " -2.5 kg" gives 2 + 3 = 5.
    length = i + std::size_t(end - rest.data());
    return negative ? -value : value;
}

}  // namespace

double ReadLeadingDecimal(std::string_view text, bool* found) {
    std::size_t length = 0;
    const double value = ReadDecimal(text, length);
    if (found) *found = length > 0;
    return value;
}

// The value is written even when the result is false: "3 m" stores 3 and returns false, while " 3
// " returns true.
bool ReadWholeDecimal(std::string_view text, double& value) {
    std::size_t length = 0;
    value = ReadDecimal(text, length);
    if (length == 0) return false;
    for (std::size_t i = length; i < text.size(); ++i) {
        if (!IsBlank(text[i])) return false;
    }
    return true;
}

std::string DecimalText(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}
