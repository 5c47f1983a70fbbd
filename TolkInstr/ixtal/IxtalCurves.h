// The gradient curves an Ixtal pump runs: 1 to 11; any other curve of a
// method goes out as 6 (linear).
#pragma once

#include <cstdint>

inline uint8_t SentCurve(int curve) {
    return curve < 1 || curve > 11 ? 6 : static_cast<uint8_t>(curve);
}
