// Timed and immediate events of the Pexin module: the event command text
// and the event table.
#include <cstdio>
#include <cstring>

#include "PexinProtocol/PexinCommands.h"
#include "PexinProtocol/TrovProtocol.h"

namespace pexin {

int TrovProtocol::EvtSpec(char* buffer, int target, int action, float parameter) {
    // ",R1" and ",R2" for the switches, ",T" and target + 46 for the rest
    // (",T1" to ",T4" for the event outputs 3 to 6), then the action with no
    // separator before it.
    int length = 0;
    buffer[length++] = ',';
    if (target == 1 || target == 2) {
        buffer[length++] = 'R';
        buffer[length++] = static_cast<char>('0' + target);
    } else {
        buffer[length++] = 'T';
        buffer[length++] = static_cast<char>(target + 46);
    }
    const char* letter = nullptr;
    if (action == kActionPulse) letter = "P";
    if (action == kActionRepeat) letter = "R";
    if (action == kActionOff) {
        std::memcpy(buffer + length, "O,", 2);
        length += 2;
    } else if (action == kActionOn) {
        std::memcpy(buffer + length, "C,", 2);
        length += 2;
    } else if (letter) {
        // The parameter is a time in minutes, held to what four digits carry
        // (the setup chain refuses one outside them before this).
        char text[16];
        std::snprintf(text, sizeof text, "%s,#H%04X,", letter, Hundredths(parameter, nullptr));
        std::memcpy(buffer + length, text, 9);
        length += 9;
    }
    return length;
}

std::string TrovProtocol::EventCommand(const trovEvent* events, int count) const {
    std::string command = "Q";
    for (int i = 0; i < count; ++i) {
        const trovEvent& event = events[i];
        char spec[kEventSpecMax];
        command.append(
            spec, static_cast<size_t>(EvtSpec(spec, event.target, event.action, event.parameter)));
        command += HexCommand("#H", Hundredths(event.time, m_variant.logCategory));
    }
    return command;
}

void TrovProtocol::TrovEvtSetup(const trovSetup* setup) {
    Send(kSaEvents, "GE,1");
    Send(kSaEvents, "QE,0");
    Send(kSaRun, "X,0");
    Send(kSaEvents, "QC");
    Send(kSaEvents, EventCommand(setup->events, setup->eventCount));
    Send(kSaEvents, "QE,1");
}

}  // namespace pexin
