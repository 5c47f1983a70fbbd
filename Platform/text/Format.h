// printf-style formatting into std::string, the suite's counted 8-bit string.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace tolk {

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Case-insensitive comparison of ASCII letters (registry and file names).
bool EqualsNoCase(std::string_view a, std::string_view b);
int CompareNoCase(const std::string& a, const std::string& b);
// Whether `text` begins with `prefix`, ASCII letters compared without case.
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

}  // namespace tolk
