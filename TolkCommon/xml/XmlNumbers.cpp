/*
 * Reads numbers from text in two manners. ParseLeadingInt and ParseDecimalText are lenient: they
 * take the leading digits through LeadingDigits and ignore what follows. TextToInt32 and
 * WholeDecimalText are strict and return nothing when the text does not convert.
 */
#include "TolkCommon/xml/XmlNumbers.h"

#include <cctype>
#include <cfloat>
#include <charconv>
#include <climits>
#include <string>

#include "Platform/com/CComVariant.h"

namespace {

// The most characters read of the integer part and of the fraction part.
constexpr size_t kMaxPartLength = 59;

// The signed value of the leading digits after blanks and one sign, as atoi
// takes them, without its overflow.
double LeadingDigits(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    double value = 0.0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos) {
        // Summing in a double avoids integer overflow on long digit runs, and whole numbers in the
        // range of int stay exact.
        value = value * 10.0 + (text[pos] - '0');
    }
    return negative ? -value : value;
}

}  // namespace

int ParseLeadingInt(std::string_view text) {
    double value = LeadingDigits(text);
    // The limits are tested before the cast, which would be undefined for a value out of range.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

float ParseDecimalText(std::string_view text, char separator) {
    // Only a text of length 0 gets the mark; one made of blanks goes on and gives 0.
    if (text.empty()) return FLT_MIN;
    size_t pos = text.find_first_not_of(' ');
    text.remove_prefix(pos == std::string_view::npos ? text.size() : pos);
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);

    size_t split = text.find(separator);
    std::string_view integer = text.substr(0, split).substr(0, kMaxPartLength);
    std::string_view fraction =
        split == std::string_view::npos ? "" : text.substr(split + 1).substr(0, kMaxPartLength);
    double divisor = 1.0;
    // The divisor grows with the whole length of the fraction, not just its digits: "2.5e3" has
    // the fraction "5e3", read as 5 and divided by 1000. The length limit keeps it at 1e59 or
    // less.
    for (size_t i = 0; i < fraction.size(); ++i) divisor *= 10.0;
    double value = LeadingDigits(integer) + LeadingDigits(fraction) / divisor;
    // The sign is applied to the sum, so the fraction follows it: "-1.5" is -(1 + 0.5).
    return static_cast<float>(negative ? -value : value);
}

std::optional<int> TextToInt32(std::string_view text) {
    CComVariant value{std::string(text)};
    if (FAILED(value.ChangeType(VT_I4))) return std::nullopt;
    return value.lVal;
}

std::optional<float> WholeDecimalText(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\r\f\v";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
    // `number` serves the check alone; `text` keeps its sign for the conversion.
    std::string_view number = text;
    if (number.front() == '+' || number.front() == '-') number.remove_prefix(1);
    size_t digits = 0;
    size_t points = 0;
    for (char c : number) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0 || points > 1) return std::nullopt;
    // from_chars accepts a leading '-' but not a '+'.
    if (text.front() == '+') text.remove_prefix(1);
    float value = 0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The scan above has settled the form of the text, leaving the range as the remaining reason
    // to fail.
    if (error == std::errc::result_out_of_range) return std::nullopt;
    return value;
}
