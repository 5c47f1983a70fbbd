// Numbers as text for the user: the user's decimal separator, the test of
// a typed number and printf with the user's separator. (Numbers held in
// documents are read by XmlNumbers.h.)
//
// Text held in documents always uses '.' as its decimal point. Text shown to
// the user (controls, tooltips, messages) uses the user's decimal separator,
// which comes from the locale provider (Platform/locale). The process-wide C
// locale is never switched: plain printf-style formatting keeps giving '.'.
#pragma once

#include <cstdarg>
#include <string>

namespace tolk {

// Marks the user's number format as set up; the first document variable made
// does this, and so does the first use of the user's separator. The format
// itself always comes from the locale provider in force.
void SetUpUserNumberFormat();

// The user's decimal separator (the provider's text, "." when it gives none).
std::string UserDecimalSeparator();

// The first character of the user's decimal separator, or '.' while the
// number format has not been set up.
char UserDecimalChar();

// Whether the text is an optional '+' or '-' followed by digits and the
// user's decimal separator. With `hasSeparator` given, it tells whether a
// separator was found and a second one fails; without, any number of
// separators pass. An empty text and a lone sign are numeric.
bool IsDecimalNumber(const char* text, bool* hasSeparator);

// A real number truncated towards zero and held to the range of int (NaN
// gives 0).
int TruncateToInt(double value);

// printf into a std::string, where the text of every floating-point
// conversion shows the user's decimal separator instead of '.'. Supports the
// conversions d i u o x X c s f F e E g G a A p and %%, with flags, width
// and precision (also '*') and the length modifiers hh h l ll j z t L.
std::string FormatForUser(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatForUserV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

}  // namespace tolk
