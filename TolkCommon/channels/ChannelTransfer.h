// What the instruments that buffer data channels in files share: the time
// stamp in the files' names, closing a file under its channel's lock, and
// handing a channel to the host in blocks (its header first, then its data).
#pragma once

#include <cstdint>
#include <string>

#include "TolkCommon/channels/InstrumentChannelData.h"
#include "TolkCommon/packets/PeriodicDataChannel.h"

// How long a reader or writer waits for a channel's lock.
inline constexpr uint32_t kChannelLockWaitMs = 5000;

// The local time of day on the suite's clock as "%H%M%S", which tells the
// files of one session from those of another.
std::string ChannelFileTime();

// Closes the channel's file under its lock; false (logged at level 1 under
// "Timeout" with `operation`) when the lock is not obtained in time.
bool CloseChannelFile(CInstrumentChannelData& channel, const char* operation);

// Writes the channel's header into the caller's buffer of `size` bytes, marks
// it sent and answers its length (0 for a channel that sends no header).
// -1 when the buffer cannot hold the header: nothing is written and the
// header stays unsent.
int SendChannelHeader(PeriodicDataChannel& description, unsigned int size, unsigned char* buffer);

// Reads the channel's bytes beyond its read position, at most `size`, under
// its lock: the count, or -1 when the lock is not obtained in time. File
// errors raise CFileException.
int ReadChannelBytes(CInstrumentChannelData& channel, unsigned int size, unsigned char* buffer);
