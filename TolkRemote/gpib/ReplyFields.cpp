/*
 * Picks typed values out of instrument replies by character position. Each reader first gets its
 * text from Tail, which applies the position, cuts at the first NUL and skips leading blanks, and
 * then parses from the start of that copy. Failure is an empty optional, except in WordInto, which
 * leaves the field alone. No state is kept between calls, so fields may be read in any order.
 */
#include "TolkRemote/gpib/ReplyFields.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ascii_reply {

namespace {

// The reply from `position` to its end or first NUL, leading blanks skipped;
// none when the reply is shorter than the position.
std::optional<std::string> Tail(std::string_view reply, int position) {
    // Position 5 of a five-character reply is its last character; position 6, like position 0,
    // gives none.
    if (position < 1 || static_cast<size_t>(position) > reply.size()) return std::nullopt;
    std::string_view tail = reply.substr(static_cast<size_t>(position) - 1);
    tail = tail.substr(0, tail.find('\0'));
    size_t start = 0;
    while (start < tail.size() && std::isspace(static_cast<unsigned char>(tail[start]))) ++start;
    return std::string(tail.substr(start));
}

// "%d" at the start of `text`; `end` is where it stopped.
std::optional<int> LeadingInt(const std::string& text, size_t& end) {
    const char* begin = text.c_str();
    char* stop = nullptr;
    long value = std::strtol(begin, &stop, 10);
    // No digits were consumed, which is how a missing number is told apart from a real 0.
    if (stop == begin) return std::nullopt;
    end = static_cast<size_t>(stop - begin);
    // Where long is wider than int, a value outside the int range becomes the nearest limit
    // instead of being cut to its low bits.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

std::optional<int> Int(std::string_view reply, int position) {
    auto text = Tail(reply, position);
    size_t end = 0;
    return text ? LeadingInt(*text, end) : std::nullopt;
}

std::optional<float> Float(std::string_view reply, int position) {
    auto text = Tail(reply, position);
    if (!text) return std::nullopt;
    char* stop = nullptr;
    float value = std::strtof(text->c_str(), &stop);
    if (stop == text->c_str() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<unsigned> Hex4(std::string_view reply, int position) {
    auto text = Tail(reply, position);
    if (!text) return std::nullopt;
    unsigned value = 0;
    size_t digits = 0;
    // Stops after four digits or at the first other character: "1A2F7" gives 0x1A2F (6703) and
    // "3G" gives 3.
    for (; digits < 4 && digits < text->size(); ++digits) {
        const char c = (*text)[digits];
        if (!std::isxdigit(static_cast<unsigned char>(c))) break;
        value = value * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                                       ? c - '0'
                                                       : std::toupper(c) - 'A' + 10);
    }
    if (digits == 0) return std::nullopt;
    return value;
}

std::optional<std::string> Word(std::string_view reply, int position, size_t maxLength) {
    auto text = Tail(reply, position);
    if (!text || text->empty()) return std::nullopt;
    size_t length = 0;
    while (length < text->size() && length < maxLength &&
           !std::isspace(static_cast<unsigned char>((*text)[length]))) {
        ++length;
    }
    return text->substr(0, length);
}

void WordInto(std::string_view reply, int position, char* field, size_t size) {
    if (size == 0) return;
    auto word = Word(reply, position, size - 1);
    // Word was limited to size - 1 characters, so the copy with its NUL fits: a field of 4 bytes
    // takes three characters.
    if (word) std::memcpy(field, word->c_str(), word->size() + 1);
}

std::optional<IntAndFlags> IntAndFourFlags(std::string_view reply, int position) {
    auto text = Tail(reply, position);
    if (!text) return std::nullopt;
    size_t at = 0;
    auto value = LeadingInt(*text, at);
    if (!value) return std::nullopt;
    IntAndFlags result{*value, {}};
    for (char& flag : result.flags) {
        // In "12,A,B,C,D" the number ends at index 2, and each round takes a comma and the
        // character after it, moving on by 2. Blanks are not skipped here: in "12, A" the first
        // flag is the blank, and the next round fails because it finds no comma.
        if (at + 1 >= text->size() || (*text)[at] != ',') return std::nullopt;
        flag = (*text)[at + 1];
        at += 2;
    }
    return result;
}

}  // namespace ascii_reply
