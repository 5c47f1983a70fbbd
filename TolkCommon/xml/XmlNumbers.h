// Reading numbers from the texts of the suite's documents, which always use
// '.' as the decimal point, and from what a user typed, which uses the
// user's separator. Nothing here depends on the process's locale.
#pragma once

#include <optional>
#include <string_view>

// The value of the text's leading integer as C's atoi reads it (blanks
// skipped, an optional sign, then digits; 0 when there are none), kept
// within the range of int.
int ParseLeadingInt(std::string_view text);

// A decimal number: leading blanks and one '-' then one '+' skipped, the
// integer part up to `separator`, the fraction part after it (each read for
// its leading digits, at most 59 characters each). So "2.5e3" gives 2.005,
// ".5" 0.5 and "abc" 0. An empty text gives FLT_MIN, the mark of a value
// that is not set.
float ParseDecimalText(std::string_view text, char separator);

// The text as a 32-bit integer by the OLE variant conversion (blanks around
// it allowed, a real rounded); nothing when it is no number or out of range.
std::optional<int> TextToInt32(std::string_view text);

// The number a document text holds when the whole text, blanks around it
// aside, is a decimal number as documents write numbers: an optional sign,
// digits with at most one '.' among or around them (at least one digit), no
// exponent. Nothing for any other text, the empty one included.
std::optional<float> WholeDecimalText(std::string_view text);
