/*
 * Guards file operations on a channel with a lock wait of at most 5 seconds, so that a busy
 * channel fails the call instead of blocking it for good. A transfer sends the header through
 * SendChannelHeader, then the data through repeated ReadChannelBytes calls, each continuing where
 * the one before stopped. The header step works on the description object and takes no channel
 * lock.
 */
#include "TolkCommon/channels/ChannelTransfer.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <limits>
#include <mutex>

#include "Platform/clock/Clock.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

// Holds a channel's lock for one operation, when it could be obtained.
class ChannelHold {
public:
    explicit ChannelHold(CInstrumentChannelData& channel)
        : m_lock(channel.GetLock()),
          m_held(m_lock.Wait(kChannelLockWaitMs) == tolk::WaitResult::Obtained) {}
    ~ChannelHold() {
        if (m_held) m_lock.Release();
    }
    ChannelHold(const ChannelHold&) = delete;
    ChannelHold& operator=(const ChannelHold&) = delete;
    bool Held() const { return m_held; }

private:
    tolk::RecursiveMutex& m_lock;
    bool m_held;
};

}  // namespace

std::string ChannelFileTime() {
    std::time_t now = std::chrono::system_clock::to_time_t(tolk::GetClock().WallNow());
    std::tm local{};
    // localtime_r fills the caller's own struct, where localtime would share one buffer between
    // threads; 14:05:09 gives "140509".
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H%M%S", &local);
    return text;
}

bool CloseChannelFile(CInstrumentChannelData& channel, const char* operation) {
    ChannelHold hold(channel);
    if (!hold.Held()) {
        DiagnosticLog(DiagError, "Timeout", "%s", operation);
        return false;
    }
    channel.CloseFile();
    return true;
}

int SendChannelHeader(PeriodicDataChannel& description, unsigned int size, unsigned char* buffer) {
    const unsigned int length = description.CopyHeaderToBuffer(buffer, size);
    // A length of 0 has two meanings: no header to send, which is still marked as sent, or a
    // buffer too small, which is an error.
    const bool sendsHeader = description.UseHeader() && description.IsValidType();
    if (length == 0 && sendsHeader) {
        DiagnosticLog(DiagError, "Error", "Buffer of %u bytes cannot hold the channel header",
                      size);
        return -1;
    }
    description.HeaderWasSent(true);
    return static_cast<int>(length);
}

int ReadChannelBytes(CInstrumentChannelData& channel, unsigned int size, unsigned char* buffer) {
    ChannelHold hold(channel);
    if (!hold.Held()) return -1;
    // Clamped before the cast: 3000000000 would turn negative as an int and then be read as size
    // 0.
    const auto limit = std::min<unsigned int>(size, std::numeric_limits<int>::max());
    return channel.ReadAvailableBytes(buffer, static_cast<int>(limit));
}
