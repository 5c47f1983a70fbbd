// The Pexin module's addressing and the encoding of numbers in its ASCII
// commands. The module's processor answers on one primary address and
// splits its functions over secondary addresses; every command is ASCII
// without a terminator.
#pragma once

#include <cstdint>
#include <string>

namespace pexin {

// Secondary addresses.
constexpr int kSaIdentify = 0;       // "I"
constexpr int kSaRun = 1;            // run control, status and the error word
constexpr int kSaEvents = 2;         // timed-event table, outputs and switches
constexpr int kSaFirstDetector = 4;  // detector channels 4..7
constexpr int kSaLastDetector = 7;
constexpr int kSaAllPumps = 9;
constexpr int kSaPumpA = 10;  // pumps A, B, C at 10, 11, 12
constexpr int kSaAutosampler = 13;

constexpr int kPumps = 3;
inline int PumpSecondary(int pump) {
    return kSaPumpA + pump;
}
// "A", "B", "C".
const char* PumpLetter(int pump);

// Fixed reply lengths.
constexpr int kIdentifyReplyLength = 40;
constexpr int kStatusReplyLength = 15;
constexpr int kErrorReplyLength = 13;
constexpr int kPresentReplyLength = 13;
constexpr int kPressureReplyLength = 14;
constexpr int kOutputsReplyLength = 14;

// Flows travel as counts, mL/min x 2000; times as hundredths of a minute.
// A value goes out as the nearest unit of its field: a method's 1.15 min is
// 115 hundredths, although 1.15 x 100 falls just short of 115 in binary.
constexpr double kCountsPerMlMin = 2000.0;
constexpr double kLongestMinutes = 655.35;  // 0xFFFF hundredths

// `prefix` followed by four hexadecimal digits, as "PF,#H0FA0".
std::string HexCommand(const char* prefix, uint16_t value);

// A flow in counts: mL/min x 2000 to the nearest count, held to 0..0xFFFF;
// a value held there is logged under `category` (not when null).
uint16_t FlowCounts(double mlMin, const char* category);
// A flow in mL/min held to what the counts carry (0 to 32.7675); a value
// held there is logged under `category`.
float HeldFlow(double mlMin, const char* category);
// A time in hundredths of a minute, to the nearest hundredth, held to
// 0..0xFFFF; a value held there is logged under `category` (not when null).
uint16_t Hundredths(double minutes, const char* category);
// Whether a time in minutes fits the commands (0 to 655.35).
bool FitsHundredths(double minutes);

}  // namespace pexin
