// UTF-8 <-> UTF-16 conversion. Invalid input never fails and never reads out
// of bounds: every ill-formed sequence (stray or truncated UTF-8 bytes,
// overlong forms, encoded surrogates, values above U+10FFFF, lone UTF-16
// surrogates) becomes one U+FFFD and conversion goes on after it.
// Embedded NULs are kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolk {

std::u16string Utf8ToUtf16(std::string_view text);
// A null pointer converts to the empty string.
std::u16string Utf8ToUtf16(const char* text);

std::string Utf16ToUtf8(std::u16string_view text);
// A null pointer converts to the empty string.
std::string Utf16ToUtf8(const char16_t* text);

// Copies UTF-8 `source` into a field of `size` bytes (NUL included), cut so
// that no character is split; a null source gives an empty text. Returns the
// number of bytes copied before the NUL.
size_t CopyText(char* destination, size_t size, const char* source);

template <size_t N>
size_t CopyText(char (&destination)[N], const char* source) {
    return CopyText(destination, N, source);
}

// The longest start of the text that holds at most `maxBytes` bytes and
// does not end inside a character: a cut never leaves the first bytes of a
// character behind.
std::string_view TruncateUtf8(std::string_view text, size_t maxBytes);

}  // namespace tolk
