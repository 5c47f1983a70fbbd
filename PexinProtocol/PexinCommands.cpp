/*
 * Builds command text and turns flows and times into the 16-bit fields that commands carry. The
 * converters scale, round to the nearest unit and then pass through one clamp, so the narrowing
 * cast gets a value it can hold; HeldFlow applies the same ceiling while staying in mL/min.
 */
#include "PexinProtocol/PexinCommands.h"

#include <cmath>
#include <cstdio>

#include "TolkCommon/services/DiagnosticLog.h"

namespace pexin {

namespace {

constexpr double kMostCounts = 0xFFFF;
constexpr double kHundredthsPerMinute = 100.0;

// `value` held to 0..`most` (NaN to 0), logged under `category` unless null
// when it had to be held.
double Within(double value, double most, const char* what, const char* category) {
    // NaN fails both comparisons here and the one below, so it ends as 0 and does not reach an
    // integer cast.
    if (value >= 0 && value <= most) return value;
    const double held = value > most ? most : 0;
    if (category != nullptr) {
        DiagnosticLog(DiagEvent, category, "%s %g is out of range, sent as %g", what, value, held);
    }
    return held;
}

}  // namespace

const char* PumpLetter(int pump) {
    static const char* const letters[kPumps] = {"A", "B", "C"};
    return pump >= 0 && pump < kPumps ? letters[pump] : "?";
}

std::string HexCommand(const char* prefix, uint16_t value) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", value);
    return std::string(prefix) + digits;
}

uint16_t FlowCounts(double mlMin, const char* category) {
    const double counts = std::round(mlMin * kCountsPerMlMin);
    return static_cast<uint16_t>(Within(counts, kMostCounts, "Flow (counts)", category));
}

float HeldFlow(double mlMin, const char* category) {
    return static_cast<float>(
        Within(mlMin, kMostCounts / kCountsPerMlMin, "Flow (mL/min)", category));
}

uint16_t Hundredths(double minutes, const char* category) {
    const double hundredths = std::round(minutes * kHundredthsPerMinute);
    return static_cast<uint16_t>(Within(hundredths, kMostCounts, "Time (1/100 min)", category));
}

bool FitsHundredths(double minutes) {
    // Zero is tested before rounding and the ceiling after it: -0.001 is refused, though
    // Hundredths would send it as 0, and 655.354 passes as 65535.
    return minutes >= 0 && std::round(minutes * kHundredthsPerMinute) <= kMostCounts;
}

}  // namespace pexin
