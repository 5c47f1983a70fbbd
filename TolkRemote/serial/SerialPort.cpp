/*
 * Supplies what a port does before a driver is installed, plus timed transfers that work through
 * the virtual block operations and so fit any driver. WriteTimed and ReadTimed repeat short
 * attempts, add up the bytes each one moved and publish the running total as the port's byte
 * count. Between attempts they run the shared idle hook and rest on the suite's clock, which also
 * measures the deadline.
 */
#include "TolkRemote/serial/SerialPort.h"

#include <chrono>
#include <optional>

#include "Platform/clock/Clock.h"
#include "TolkRemote/serial/SerialLibrarySettings.h"

// A failed open passes its code as `status`. Read it before calling an operation, because each
// base operation overwrites it with kSerialNotSupported.
SerialPort::SerialPort(int index, int status) : m_index(index), m_status(status) {}

SerialPort::~SerialPort() = default;

int SerialPort::ClearError() {
    m_status = kSerialSuccess;
    return kSerialSuccess;
}

// clang-format off
int SerialPort::ReadChar() { return Unsupported(); }
int SerialPort::PeekChar() { return Unsupported(); }
int SerialPort::WriteChar(unsigned char) { return Unsupported(); }
int SerialPort::ClosePort() { return Unsupported(); }
int SerialPort::SetSettings(long, char, int, int) { return Unsupported(); }
int SerialPort::UseXonXoff(bool) { return Unsupported(); }
int SerialPort::UseRtsCts(bool) { return Unsupported(); }
int SerialPort::UseDtrDsr(bool) { return Unsupported(); }
int SerialPort::SetDtr(bool) { return Unsupported(); }
int SerialPort::SetRts(bool) { return Unsupported(); }
int SerialPort::TxFree() { return Unsupported(); }
int SerialPort::TxUsed() { return Unsupported(); }
int SerialPort::RxFree() { return Unsupported(); }
int SerialPort::RxUsed() { return Unsupported(); }
int SerialPort::ClearTx() { return Unsupported(); }
int SerialPort::WriteBuffer(const void*, int) { return Unsupported(); }
int SerialPort::ReadBuffer(void*, int) { return Unsupported(); }
int SerialPort::SendBreak(int) { return Unsupported(); }
int SerialPort::ModemStatus() { return Unsupported(); }
int SerialPort::LineStatus() { return Unsupported(); }
int SerialPort::ClearLineStatus() { return Unsupported(); }
// clang-format on

int SerialPort::DumpPort(const PrintFunction& print) {
    print("Port dump not supported for this driver");
    print("");
    return Unsupported();
}

namespace {

// The end of a timed operation; none for a limit of -1.
class Deadline {
public:
    // A limit of 0 has passed at the first check, so the caller gets exactly one attempt. Any
    // negative limit leaves m_at empty and never passes.
    explicit Deadline(int ms) {
        if (ms >= 0) m_at = tolk::GetClock().Now() + std::chrono::milliseconds(ms);
    }
    bool Passed() const { return m_at && tolk::GetClock().Now() >= *m_at; }

private:
    std::optional<tolk::Clock::TimePoint> m_at;
};

// Between two attempts: the idle function, then a millisecond's rest.
void IdleBetweenAttempts() {
    // The hook may be unset, and calling an empty std::function would throw.
    if (const auto& idle = GetSerialLibrarySettings().idle) idle();
    tolk::GetClock().SleepMs(1);
}

}  // namespace

int WriteTimed(SerialPort& port, const void* data, int length, int ms) {
    // An attempt that fills the queue stores kSerialBufferFull as the status. Putting the old
    // status back on success keeps those interim codes from looking like a failure.
    const int rememberedStatus = port.Status();
    Deadline deadline(ms);
    const auto* bytes = static_cast<const unsigned char*>(data);
    int written = 0;
    while (true) {
        int result = port.WriteBuffer(bytes + written, length - written);
        written += port.ByteCount();
        port.SetByteCount(written);
        if (result == kSerialSuccess || written >= length) {
            port.m_status = rememberedStatus;
            return kSerialSuccess;
        }
        // Only a full queue or a handshake stop can clear by waiting; other codes end the write at
        // once.
        if (result != kSerialBufferFull && result != kSerialBlockedByHandshake) return result;
        if (deadline.Passed()) return result;
        IdleBetweenAttempts();
    }
}

int ReadTimed(SerialPort& port, void* data, int length, int ms) {
    Deadline deadline(ms);
    auto* bytes = static_cast<unsigned char*>(data);
    int read = 0;
    while (read < length) {
        while (true) {
            // The deadline is checked only while nothing is queued, so bytes already waiting are
            // still taken after time has run out.
            int queued = port.RxUsed();
            if (queued < 0) return queued;
            if (queued > 0) break;
            if (deadline.Passed()) {
                port.SetByteCount(read);
                return port.Fail(kSerialBufferEmpty);
            }
            IdleBetweenAttempts();
        }
        int result = port.ReadBuffer(bytes + read, length - read);
        read += port.ByteCount();
        port.SetByteCount(read);
        // An empty queue here just sends the loop back to waiting.
        if (result < 0 && result != kSerialBufferEmpty) return result;
    }
    return kSerialSuccess;
}
