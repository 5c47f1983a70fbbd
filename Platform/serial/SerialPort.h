// A serial port: a termios device opened for the suite's exclusive use, its
// line settings, and reads and writes on the suite's clock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform/clock/Clock.h"
#include "Platform/io/UniqueFd.h"
#include "Platform/thread/Wait.h"

namespace tolk {

enum class SerialParity : uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class SerialStopBits : uint8_t { One, OnePointFive, Two };
// How the DTR or RTS line is driven.
enum class LineControl : uint8_t { Off, On, Handshake, Toggle };

// The line settings of a port. Linux serial ports have no one and a half
// stop bits (two are used), no DSR flow control or sensitivity, no error
// character (a byte with a parity error is read as 0), no abort on error and
// no XON/XOFF limits; those fields are kept as set and otherwise ignored.
struct SerialSettings {
    uint32_t baudRate = 9600;
    uint8_t dataBits = 8;  // 5 to 8
    SerialParity parity = SerialParity::None;
    SerialStopBits stopBits = SerialStopBits::One;
    bool ctsOutputFlow = false;  // output waits while CTS is low
    bool dsrOutputFlow = false;
    bool dsrSensitivity = false;
    LineControl dtrControl = LineControl::On;
    LineControl rtsControl = LineControl::On;  // Handshake: RTS/CTS flow control
    bool xonXoffOutput = false;                // output stops on XOFF
    bool xonXoffInput = false;                 // XOFF and XON sent as input fills and drains
    bool txContinueOnXoff = false;
    char xonChar = 0x11;
    char xoffChar = 0x13;
    uint16_t xonLimit = 0;
    uint16_t xoffLimit = 0;
    bool errorCharEnabled = false;
    char errorChar = 0;
    char eventChar = 0;
    bool abortOnError = false;

    bool operator==(const SerialSettings&) const = default;
};

// How long a read may take: in all (from the call), and between two bytes
// once the first has come. Neither: wait for the full count.
struct SerialReadLimits {
    std::optional<Clock::Duration> total;
    std::optional<Clock::Duration> interval;
};

// Line errors (TakeLineErrors()), in the bits the suite's callers know.
constexpr unsigned kLineErrorInputOverflow = 0x01;
constexpr unsigned kLineErrorOverrun = 0x02;
constexpr unsigned kLineErrorParity = 0x04;
constexpr unsigned kLineErrorFrame = 0x08;
constexpr unsigned kLineErrorBreak = 0x10;

// Modem lines (ModemLines()).
constexpr int kModemCts = 0x10;
constexpr int kModemDsr = 0x20;
constexpr int kModemRing = 0x40;
constexpr int kModemCarrier = 0x80;

// The device of COM port `port` (1-based): the value "COM<port>" below
// "Software\Halvor\Instruments\SerialPorts" in the registry when it holds an
// absolute path, else /dev/ttyS<port-1>; empty for a port below 1.
std::string ComPortPath(int port);

class SerialPort {
public:
    SerialPort() = default;
    SerialPort(SerialPort&&) = default;
    SerialPort& operator=(SerialPort&&) = default;

    // Opens the device for reading and writing, raw, with the settings it
    // has; no other SerialPort (in any process) may hold it meanwhile.
    // 0, or the errno: ENOENT no such device, EBUSY held by someone else.
    int Open(const std::string& path);
    void Close() { m_fd.Reset(); }
    bool IsOpen() const { return m_fd.IsValid(); }

    // The settings as last applied (or read when the port was opened).
    const SerialSettings& Settings() const { return m_settings; }
    // Applies `settings`; 0, or the errno (EINVAL for a baud rate or data
    // bits the port cannot take), leaving the old settings in force.
    int Apply(const SerialSettings& settings);

    // Reads up to `count` bytes, returning once they have all come or a limit
    // has passed; the bytes read, or -1 when the read failed.
    long Read(void* buffer, size_t count, const SerialReadLimits& limits);
    // Reads what is queued, at most `count` bytes, without waiting; the bytes
    // read (0 when none), or -1 when the read failed or the line hung up.
    long ReadQueued(void* buffer, size_t count);
    // Waits until input is queued (Obtained), `deadline` passes (TimedOut)
    // or, when `wakeFd` is not -1, `wakeFd` becomes readable (Failed).
    WaitResult WaitForInput(Clock::TimePoint deadline, int wakeFd = -1) const;
    // Writes all `count` bytes unless `total` passes first; the bytes
    // written, or -1 when the write failed.
    long Write(const void* buffer, size_t count, std::optional<Clock::Duration> total = {});

    // Discards what is queued for input and/or output; 0 or the errno.
    int Purge(bool input, bool output);
    // Bytes waiting to be read / still to be sent; -1 on failure.
    long InputQueued() const;
    long OutputQueued() const;
    // Raises or drops DTR or RTS; 0 or the errno.
    int SetDtr(bool on);
    int SetRts(bool on);
    // The modem lines in kModem... bits; -1 on failure.
    int ModemLines() const;
    // The kLineError... bits of the errors the driver counted since the last
    // call (or since the port was opened); 0 for a device that counts none,
    // such as a pseudo-terminal.
    unsigned TakeLineErrors();
    // Sends XOFF or XON as if the input queue were full or drained.
    int SendXoff();
    int SendXon();
    // Holds the line in break for `length` of clock time.
    int SendBreak(Clock::Duration length);

private:
    UniqueFd m_fd;
    SerialSettings m_settings;
    // The driver's error counters as last read.
    struct ErrorCounts {
        int overflow = 0, overrun = 0, parity = 0, frame = 0, brk = 0;
    } m_errorCounts;
};

}  // namespace tolk
