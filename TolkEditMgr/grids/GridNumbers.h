// Number texts of the grid cells, read and written with '.' whatever the
// process's or the user's locale.
#pragma once

#include <string>
#include <string_view>

// Reads a decimal number at the start of the text as C's strtod does in the
// "C" locale: leading blanks, one sign, digits with an optional '.'
// fraction and an optional exponent; what follows is ignored. Hexadecimal,
// "inf" and "nan" are not read. `found` (when given) tells whether the text
// began with a number; without one the value is 0.
double ReadLeadingDecimal(std::string_view text, bool* found = nullptr);

// Whether the whole text (blanks around it allowed) is such a decimal
// number; its value in `value`.
bool ReadWholeDecimal(std::string_view text, double& value);

// The number with '.' and the fewest digits that read back the same value.
std::string DecimalText(double value);
