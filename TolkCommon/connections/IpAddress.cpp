/*
 * Checks a dotted address in two ways that walk alike from dot to dot: one judges the value of
 * four numbers, the other the first character of four parts.
 */
#include "TolkCommon/connections/IpAddress.h"

#include <cctype>
#include <climits>
#include <cstdlib>

bool IsValidIPAddress(const std::string& address, unsigned int* part1, unsigned int* part2,
                      unsigned int* part3, unsigned int* part4) {
    long parts[4] = {0, 0, 0, 0};
    bool valid = false;
    size_t start = 0;  // where the current part begins
    for (int i = 0; i < 4; ++i) {
        valid = false;
        // strtol reads as atoi does, but saturates instead of overflowing.
        long number = std::strtol(address.c_str() + start, nullptr, 10);
        // Stored before the range check, so a refused number still reaches its out-parameter:
        // "1.1000.2.3" answers false with 1, 1000, 0, 0.
        parts[i] = number;
        if (number < 0 || number > 999) break;
        if (i < 3) {
            size_t dot = address.find('.', start);
            if (dot == std::string::npos || dot == 0) break;
            start = dot + 1;
        }
        valid = true;
    }
    unsigned int* out[4] = {part1, part2, part3, part4};
    for (int i = 0; i < 4; ++i) {
        if (out[i] != nullptr) *out[i] = static_cast<unsigned int>(parts[i] & UINT_MAX);
    }
    return valid;
}

bool IsConnectableAddress(const std::string& address) {
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        // An address ending in a dot, such as "1.2.3.", has `start` at its size here and is
        // refused.
        if (start >= address.size() || !std::isdigit(static_cast<unsigned char>(address[start]))) {
            return false;
        }
        if (i == 3) break;
        size_t dot = address.find('.', start);
        if (dot == std::string::npos) return false;
        start = dot + 1;
    }
    return true;
}
