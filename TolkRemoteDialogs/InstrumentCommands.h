// What the search dialog's instrument menu does to a listed instrument,
// without a window: sends it a packet through a Remote of its own, and keeps
// the flashing time of visual identify in the registry.
#pragma once

#include <optional>
#include <string>

class Streamable;
struct InstrumentInfo;

// The instrument commands of the menu.
inline constexpr int kSetSerialNumberCommand = 2;
inline constexpr int kVisualIdentifyOnCommand = 40;
inline constexpr int kVisualIdentifyOffCommand = 41;

// Reaches `instrument` through a new Remote (Remote::Connect) and sends the
// command with `payload`, pausing 25 ms before the reply is read. The
// SendData result: 0 when no good reply came.
int SendToInstrument(const InstrumentInfo& instrument, int command, Streamable& payload);

// The flashing time of visual identify, in seconds.
inline constexpr unsigned kMinVisualIdentifySeconds = 1;
inline constexpr unsigned kMaxVisualIdentifySeconds = 600;
inline constexpr unsigned kDefaultVisualIdentifySeconds = 10;
// "VisualIDSecs" below Software\Halvor\Instruments when it lies within 1 to
// 600, otherwise 10 (a missing value is not written).
unsigned StoredVisualIdentifySeconds();
void StoreVisualIdentifySeconds(unsigned seconds);

// The check of a typed flashing time: the number of seconds, or the message
// that says what to type. Blanks around the digits are allowed; anything
// else but digits is not a number.
struct SecondsEntry {
    std::optional<unsigned> seconds;
    std::string message;
};
SecondsEntry ReadSecondsEntry(const std::string& text);
