/*
 * Carries out the instrument menu's work without any window: one part sends a packet to an
 * instrument, the other reads, checks and stores the flashing time. The stored time and the typed
 * time are held to the same limits, but a stored value out of range silently becomes the default
 * while a typed one yields a message.
 */
#include "TolkRemoteDialogs/InstrumentCommands.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "Platform/text/Format.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkRemote/Remote.h"

namespace {
const char* const kSecondsValue = "VisualIDSecs";
}  // namespace

int SendToInstrument(const InstrumentInfo& instrument, int command, Streamable& payload) {
    Remote remote;
    remote.Connect(instrument);
    return remote.SendData(command, &payload, 25);
}

unsigned StoredVisualIdentifySeconds() {
    const int stored =
        GetRegistryInt(kInstrumentsRegistryKey, kSecondsValue, kDefaultVisualIdentifySeconds, 0);
    // Compared while still signed: a negative value converted first would turn into a huge
    // unsigned one.
    if (stored < static_cast<int>(kMinVisualIdentifySeconds) ||
        stored > static_cast<int>(kMaxVisualIdentifySeconds)) {
        return kDefaultVisualIdentifySeconds;
    }
    return static_cast<unsigned>(stored);
}

void StoreVisualIdentifySeconds(unsigned seconds) {
    SetRegistryInt(kInstrumentsRegistryKey, kSecondsValue, static_cast<int>(seconds));
}

SecondsEntry ReadSecondsEntry(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    size_t end = text.find_last_not_of(" \t");
    // Text that is empty or all blanks gives empty digits, which the next check refuses.
    const std::string digits =
        begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
    bool number = !digits.empty();
    // The cast keeps bytes above 127 from reaching isdigit as negative values, which it does not
    // accept.
    for (char c : digits) number = number && std::isdigit(static_cast<unsigned char>(c));
    unsigned long value = 0;
    if (number) {
        errno = 0;
        value = std::strtoul(digits.c_str(), nullptr, 10);
        // Where unsigned long has 64 bits, 4294967296 raises no errno, so the second test refuses
        // it; 601 passes here and gets the range message below.
        number = errno == 0 && value <= 0xFFFFFFFFul;
    }
    if (!number) return {std::nullopt, "Please enter a positive integer."};
    if (value < kMinVisualIdentifySeconds || value > kMaxVisualIdentifySeconds) {
        return {std::nullopt, tolk::Format("Please enter an integer between %u and %u.",
                                           kMinVisualIdentifySeconds, kMaxVisualIdentifySeconds)};
    }
    return {static_cast<unsigned>(value), {}};
}
