/*
 * Converts between UTF-8 and UTF-16 and cuts UTF-8 to a byte limit. Both conversions alternate two
 * steps: a run of ASCII is copied unit by unit, then one other character is decoded to a code
 * point and encoded in the other form, with U+FFFD in place of ill-formed input. CopyText bounds
 * its source by the field size and leaves it to TruncateUtf8 to drop a character that does not fit
 * whole.
 */
#include "Platform/text/Utf.h"

#include <cstdint>
#include <cstring>

namespace tolk {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return byte >= low && byte <= high;
}

// Decodes one code point at text[pos] and advances pos past it, or past the
// longest start of a valid sequence when the input is ill-formed.
char32_t DecodeUtf8(std::string_view text, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // Needs pos < text.size(); at least this one byte is consumed, so the calling loop always
    // moves on.
    unsigned char lead = byte(pos++);
    if (lead < 0x80) return lead;

    int continuations;
    char32_t value;
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    // C0 and C1 could only begin overlong forms of ASCII, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) secondLow = 0xA0;   // no overlong forms
        if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        value = lead & 0x07;
        if (lead == 0xF0) secondLow = 0x90;   // no overlong forms
        if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
    } else {
        return kReplacement;
    }
    for (int i = 0; i < continuations; ++i) {
        bool ok = pos < text.size() && (i == 0 ? IsContinuation(byte(pos), secondLow, secondHigh)
                                               : IsContinuation(byte(pos)));
        // The byte that does not fit is not consumed and is decoded afresh: E2 82 41 gives U+FFFD
        // and then "A".
        if (!ok) return kReplacement;
        // Each continuation adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (byte(pos++) & 0x3F);
    }
    return value;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The 20 bits left are split in two halves: U+1F600 becomes 0xF600, giving D83D and DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The end of the run of ASCII units that starts at text[pos].
template <class Unit>
size_t AsciiRunEnd(std::basic_string_view<Unit> text, size_t pos) {
    while (pos < text.size() && static_cast<uint32_t>(text[pos]) < 0x80) ++pos;
    return pos;
}

// Appends text[from, to), ASCII units all, each as the one unit it is in the
// other form.
template <class Out, class Unit>
void AppendAscii(Out& out, std::basic_string_view<Unit> text, size_t from, size_t to) {
    const size_t at = out.size();
    out.resize(at + (to - from));
    for (size_t i = from; i < to; ++i)
        out[at + (i - from)] = static_cast<typename Out::value_type>(text[i]);
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Enough for any input, as no sequence gives more UTF-16 units than it has bytes: four bytes
    // make two units.
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const size_t asciiEnd = AsciiRunEnd(text, pos);
        AppendAscii(out, text, pos, asciiEnd);
        pos = asciiEnd;
        if (pos < text.size()) AppendUtf16(out, DecodeUtf8(text, pos));
    }
    return out;
}

std::u16string Utf8ToUtf16(const char* text) {
    return text ? Utf8ToUtf16(std::string_view(text)) : std::u16string();
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size(); ++pos) {
        const size_t asciiEnd = AsciiRunEnd(text, pos);
        AppendAscii(out, text, pos, asciiEnd);
        pos = asciiEnd;
        // The text may end with the ASCII run, and text[pos] would then lie past its end.
        if (pos == text.size()) break;
        char16_t unit = text[pos];
        char32_t cp = unit;
        if (IsHighSurrogate(unit) && pos + 1 < text.size() && IsLowSurrogate(text[pos + 1])) {
            // The inner ++pos steps onto the low surrogate and the loop's own step then leaves the
            // pair. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[++pos]) - 0xDC00);
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            cp = kReplacement;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* text) {
    return text ? Utf16ToUtf8(std::u16string_view(text)) : std::string();
}

std::string_view TruncateUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // text[length] is the first byte left out; while it is a continuation, the cut lies inside a
    // character. With "a" E2 82 AC and a limit of 3, length goes from 3 to 1 and only "a" is kept.
    size_t length = maxBytes;
    while (length > 0 && IsContinuation(static_cast<unsigned char>(text[length]))) --length;
    return text.substr(0, length);
}

size_t CopyText(char* destination, size_t size, const char* source) {
    if (size == 0) return 0;
    // At most `size` bytes of the source are looked at. That is one more than can be kept, which
    // lets TruncateUtf8 see whether the cut would split a character.
    std::string_view text = source ? std::string_view(source, strnlen(source, size)) : "";
    std::string_view kept = TruncateUtf8(text, size - 1);
    if (!kept.empty()) std::memcpy(destination, kept.data(), kept.size());
    destination[kept.size()] = '\0';
    return kept.size();
}

}  // namespace tolk
