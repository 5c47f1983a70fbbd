/*
 * Compares two names character by character, folding only A to Z, so a prefix never equals a
 * longer name.
 */
#include "Platform/com/DispatchTable.h"

namespace {

char16_t Lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

}  // namespace

bool tolk::DispatchNamesEqual(const char16_t* a, const char16_t* b) {
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    return *a == *b;
}
