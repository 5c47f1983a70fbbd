// UTF-8 <-> UTF-16 conversion. Invalid input never fails and never reads out
// of bounds: every ill-formed sequence (stray or truncated UTF-8 bytes,
// overlong forms, encoded surrogates, values above U+10FFFF, lone UTF-16
// surrogates) becomes one U+FFFD and conversion goes on after it.
// Embedded NULs are kept.
#pragma once

#include <string>
#include <string_view>

namespace tolk {

std::u16string Utf8ToUtf16(std::string_view text);
// A null pointer converts to the empty string.
std::u16string Utf8ToUtf16(const char* text);

std::string Utf16ToUtf8(std::u16string_view text);
// A null pointer converts to the empty string.
std::string Utf16ToUtf8(const char16_t* text);

}  // namespace tolk
