// Readers of the Pexin module's replies. Each reply begins with the echo of
// its command, and every position below counts from the reply's first byte:
//   "I"   40 bytes: the version at 35-36 and 38-39
//   "V"   15 bytes: status word, four hex digits at 9-12; the run state is
//         the digit at 10 ('2' running, '4' gradient complete), so status bit
//         0x100 (an autosampler message waits) is that digit's low bit
//   "K"   13 bytes: error code, four hex digits at 9-12
//   "PV"  13 bytes: '1' at 10 when the pump is present
//   "PP"  14 bytes: pressure, two hex digits at 10-11, 23.5294 psi each
//   "PU"  flows of A, B, C, big-endian 16-bit counts at 15-16, 17-18, 19-20
//   "GR"  14 bytes: outputs and switches, two hex digits at 10-11
//   "WR"  an autosampler message after the echo
// Every reader looks only at the bytes received: a field beyond them, or
// without digits, reads as 0 (an empty reply is a pump not present, zero
// pressure and flow, status word 0).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pexin {

// Status word bit: an autosampler message is waiting.
constexpr uint16_t kAutosamplerMessage = 0x100;
// "GR" bits.
constexpr uint8_t kOutputBits[4] = {0x01, 0x02, 0x04, 0x08};
constexpr uint8_t kStopIntLine = 0x20;
constexpr uint8_t kSwitch1 = 0x40;
constexpr uint8_t kSwitch2 = 0x80;
// Run states at position 10 of "V".
constexpr char kRunning = '2';
constexpr char kGradientComplete = '4';

uint16_t StatusWord(std::string_view reply);
// The run-state character, 0 when the reply is too short.
char RunState(std::string_view reply);
int ErrorCode(std::string_view reply);
bool PumpPresent(std::string_view reply);
double PressurePsi(std::string_view reply);
// Flow counts of pumps A, B, C.
std::array<uint16_t, 3> ReadFlowCounts(std::string_view reply);
uint8_t OutputBits(std::string_view reply);
std::string_view AutosamplerMessage(std::string_view reply);
// "nn.nn" from the identification, cut at the first character not received.
std::string VersionText(std::string_view reply);
// The identification rule of the Lusk driver: in the reply up to its first
// NUL, the character after the first 'P', less '0' as a signed byte, is at
// least 1.
bool IdentifiesAsPexin(std::string_view reply);
// The identification rule of the Pexin server: 'I' at 0, ',' at 3 and 6.
bool AnswersIdentification(std::string_view reply);

// Whether an error code counts as an error; code 4 (pump segment error)
// only while segments are loaded.
bool ErrorCounts(int code, bool segmentsLoaded);

}  // namespace pexin
