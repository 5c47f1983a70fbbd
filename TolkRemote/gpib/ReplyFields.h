// The values of the ASCII replies of the bus controllers. A value starts at a
// fixed character of the reply, counted from 1, and is read as the C
// library's scanf reads it: leading blanks skipped, then "%d", "%f", up to
// four hexadecimal digits ("%4X") or one word ("%s"). A reply shorter than
// the position, or a value that does not parse, gives none. Nothing is read
// past the reply's end or its first NUL, and a float that is not finite
// counts as not parsed.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ascii_reply {

std::optional<int> Int(std::string_view reply, int position);
std::optional<float> Float(std::string_view reply, int position);
std::optional<unsigned> Hex4(std::string_view reply, int position);
// The word up to the next blank, at most `maxLength` characters.
std::optional<std::string> Word(std::string_view reply, int position, size_t maxLength);
// The word into a text field of `size` bytes: at most size - 1 characters
// and a NUL. The field stays as it was when there is no word.
void WordInto(std::string_view reply, int position, char* field, size_t size);
// "%d" and then, each after a comma, four characters.
struct IntAndFlags {
    int value;
    char flags[4];
};
std::optional<IntAndFlags> IntAndFourFlags(std::string_view reply, int position);

}  // namespace ascii_reply
