// The composition of a Tamber gradient row: solvent A takes what B, C and D
// leave of 100 percent.
#pragma once

#include <algorithm>
#include <cstdint>

// 100 - B - C - D in whole percent, kept within 0 to 100: compositions that
// add up to more than 100 leave A nothing, and A never takes more than the
// whole. Defined for any values (the sum is taken in 64 bits); for
// compositions of 0 to 100 that add up to at most 100 it is the plain
// difference.
constexpr int TamberPercentA(int percentB, int percentC, int percentD) {
    const int64_t rest = int64_t{100} - percentB - percentC - percentD;
    return static_cast<int>(std::clamp<int64_t>(rest, 0, 100));
}
