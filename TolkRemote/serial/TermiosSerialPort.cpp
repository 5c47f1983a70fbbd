// The serial-port library's driver for the platform's termios ports.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>

#include "Platform/serial/SerialPort.h"
#include "TolkRemote/serial/SerialLibrarySettings.h"
#include "TolkRemote/serial/SerialPort.h"

namespace {

constexpr long kHighestBaudRate = 115200;

// The library's code for an error of the operating system.
int MapSystemError(int error) {
    // Errors outside these two groups, EIO for example, become kSerialGeneralError.
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return kSerialNotPresent;
        case EACCES:
        case EPERM:
        case EBUSY:
            return kSerialInUse;
        default:
            return kSerialGeneralError;
    }
}

std::optional<tolk::SerialParity> ParityFromLetter(char letter) {
    // The cast matters because toupper is undefined for negative char values. Thus 'e' becomes 'E'
    // and gives Even, while 'X' gives nullopt, which SetSettings reports as kSerialIllegalParity.
    switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'E':
            return tolk::SerialParity::Even;
        case 'M':
            return tolk::SerialParity::Mark;
        case 'N':
            return tolk::SerialParity::None;
        case 'O':
            return tolk::SerialParity::Odd;
        case 'S':
            return tolk::SerialParity::Space;
        default:
            return std::nullopt;
    }
}

// Drives one tolk::SerialPort, the platform's line, behind the library's operations. Line settings
// are changed as a whole: a copy of m_prepared is edited, applied to the line, and kept only if
// that worked. PeekChar, DumpPort, LineStatus and ClearLineStatus are not overridden and still
// answer kSerialNotSupported.
class TermiosSerialPort final : public SerialPort {
public:
    explicit TermiosSerialPort(int index) : SerialPort(index) {}

    // 0, or the library's code for why the device did not open.
    int Open(const std::string& path) {
        if (int error = m_line.Open(path)) return Fail(MapSystemError(error));
        const SerialLibrarySettings& library = GetSerialLibrarySettings();
        // Starting from the line's own settings keeps the values of fields not assigned below.
        tolk::SerialSettings settings = m_line.Settings();
        settings.errorCharEnabled = false;
        settings.xonChar = 0x11;
        settings.xoffChar = 0x13;
        // With the default queue size of 1050 both limits are 262. They are worked out at the
        // open, so a later change of rxQueueSize does not move them.
        settings.xonLimit = static_cast<uint16_t>(library.rxQueueSize / 4);
        settings.xoffLimit = static_cast<uint16_t>(library.rxQueueSize / 4);
        settings.eventChar = 0;
        settings.dtrControl = tolk::LineControl::On;
        settings.rtsControl = tolk::LineControl::On;
        settings.ctsOutputFlow = false;
        settings.dsrOutputFlow = false;
        // Nothing reaches the line yet; the first successful Apply, normally from SetSettings,
        // sends these values together with the baud rate and format.
        m_prepared = settings;
        return 0;
    }

    int ReadChar() override {
        unsigned char byte = 0;
        int result = ReadBuffer(&byte, 1);
        // The byte is unsigned, so 0xFF returns 255 and cannot be mistaken for a negative code.
        return result < 0 ? result : byte;
    }

    int WriteChar(unsigned char c) override { return WriteBuffer(&c, 1); }

    int ClosePort() override {
        // Both lines are dropped while the device is still open. This bypasses Change, so
        // m_prepared keeps its previous line states.
        m_line.SetDtr(false);
        m_line.SetRts(false);
        m_line.Close();
        return kSerialSuccess;
    }

    int SetSettings(long baudRate, char parityLetter, int dataBits, int stopBits) override {
        // The baud rate, parity and stop bits are checked before anything is applied, so a
        // rejected value leaves the line and m_prepared as they were.
        if (baudRate > kHighestBaudRate) return Fail(kSerialIllegalBaudRate);
        std::optional<tolk::SerialParity> parity = ParityFromLetter(parityLetter);
        if (!parity) return Fail(kSerialIllegalParity);
        if (stopBits != 1 && stopBits != 2) return Fail(kSerialIllegalStopBits);
        tolk::SerialSettings settings = m_prepared;
        // A negative rate is raised to 0, since the cast to unsigned would turn -1 into
        // 4294967295.
        settings.baudRate = static_cast<uint32_t>(std::max(baudRate, 0L));
        settings.parity = *parity;
        settings.dataBits = static_cast<uint8_t>(dataBits);
        settings.stopBits = stopBits == 1 ? tolk::SerialStopBits::One : tolk::SerialStopBits::Two;
        return Apply(settings);
    }

    int UseXonXoff(bool on) override {
        return Change([on](tolk::SerialSettings& s) { s.xonXoffOutput = s.xonXoffInput = on; });
    }

    // Turning the handshake off also drops RTS instead of restoring it to On; a caller that needs
    // it raised must call SetRts(true) afterwards. UseDtrDsr treats DTR the same way.
    int UseRtsCts(bool on) override {
        return Change([on](tolk::SerialSettings& s) {
            s.ctsOutputFlow = on;
            s.rtsControl = on ? tolk::LineControl::Handshake : tolk::LineControl::Off;
        });
    }

    int UseDtrDsr(bool on) override {
        return Change([on](tolk::SerialSettings& s) {
            s.dsrOutputFlow = on;
            s.dtrControl = on ? tolk::LineControl::Handshake : tolk::LineControl::Off;
        });
    }

    // The return value does not carry the outcome of Change; an error shows in Status().
    int SetDtr(bool on) override {
        Change([on](tolk::SerialSettings& s) {
            s.dtrControl = on ? tolk::LineControl::On : tolk::LineControl::Off;
        });
        return kSerialSuccess;
    }

    int SetRts(bool on) override {
        Change([on](tolk::SerialSettings& s) {
            s.rtsControl = on ? tolk::LineControl::On : tolk::LineControl::Off;
        });
        return kSerialSuccess;
    }

    int TxUsed() override { return Queued(m_line.OutputQueued()); }
    int RxUsed() override { return Queued(m_line.InputQueued()); }
    // Room is the configured queue size less what the line still holds: 1050 with 1000 queued
    // gives 50. The size is read at each call, so changing the setting affects open ports.
    int TxFree() override { return Free(TxUsed(), GetSerialLibrarySettings().txQueueSize); }
    int RxFree() override { return Free(RxUsed(), GetSerialLibrarySettings().rxQueueSize); }

    int ClearTx() override {
        int error = m_line.Purge(false, true);
        return error == 0 ? kSerialSuccess : Fail(MapSystemError(error));
    }

    int WriteBuffer(const void* data, int n) override {
        // WriteTimed adds ByteCount() after every attempt, failed ones included. Without this
        // reset an early return would count the previous attempt's bytes twice.
        SetByteCount(0);
        if (n <= 0) return kSerialSuccess;
        int room = TxFree();
        if (room < 0) return room;
        // The zero time-out keeps this a single attempt, and waiting is left to WriteTimed. With n
        // = 2000 and an empty queue at most 1050 bytes are offered, so the result is
        // kSerialBufferFull and ByteCount() tells where to resume.
        long written = m_line.Write(data, static_cast<size_t>(std::min(n, room)),
                                    tolk::Clock::Duration::zero());
        if (written < 0) return Fail(kSerialGeneralError);
        SetByteCount(static_cast<int>(written));
        return written == n ? kSerialSuccess : Fail(kSerialBufferFull);
    }

    int ReadBuffer(void* data, int n) override {
        SetByteCount(0);
        if (n <= 0) return kSerialSuccess;
        int queued = RxUsed();
        if (queued < 0) return queued;
        if (queued == 0) return Fail(kSerialBufferEmpty);
        // Asking for no more than is queued avoids waiting. With n = 10 and 4 bytes queued at most
        // 4 are read, and unlike a partial write this counts as success; ByteCount() holds the
        // real number.
        long read = m_line.Read(data, static_cast<size_t>(std::min(n, queued)),
                                {.total = tolk::Clock::Duration::zero()});
        if (read < 0) return Fail(kSerialGeneralError);
        SetByteCount(static_cast<int>(read));
        return kSerialSuccess;
    }

    int SendBreak(int ms) override {
        m_line.SendBreak(std::chrono::milliseconds(std::max(ms, 0)));
        return kSerialSuccess;
    }

    int ModemStatus() override {
        int lines = m_line.ModemLines();
        return lines < 0 ? Fail(kSerialGeneralError) : lines;
    }

private:
    // Applies `settings`: 0, or the mapped error as the status.
    int Apply(const tolk::SerialSettings& settings) {
        int error = m_line.Apply(settings);
        if (error != 0) return Fail(MapSystemError(error));
        // Stored only after the line accepted it, so a refused change is not carried into the next
        // one.
        m_prepared = settings;
        return kSerialSuccess;
    }

    // Edits a copy of the current settings, so switching one flag keeps the baud rate, format and
    // other flow control.
    template <typename Edit>
    int Change(Edit edit) {
        tolk::SerialSettings settings = m_prepared;
        edit(settings);
        return Apply(settings);
    }

    int Queued(long count) {
        return count < 0 ? Fail(kSerialGeneralError) : static_cast<int>(count);
    }
    // A negative `used` is an error code and passes through; subtracting it would yield a size
    // that looks like free room. The floor of 0 covers a line holding more than the configured
    // size.
    static int Free(int used, int size) { return used < 0 ? used : std::max(size - used, 0); }

    tolk::SerialPort m_line;
    // The settings applied last, or prepared at the open.
    tolk::SerialSettings m_prepared;
};

}  // namespace

std::unique_ptr<SerialPort> OpenSerialPort(int index, long baudRate, char parity, int dataBits,
                                           int stopBits) {
    auto port = std::make_unique<TermiosSerialPort>(index);
    // The driver object is discarded on failure and a plain base port carries the reason. Ports
    // are named from 1, hence index + 1.
    if (int status = port->Open(tolk::ComPortPath(index + 1))) {
        return std::make_unique<SerialPort>(index, status);
    }
    // The result is not checked here: a refused setting leaves its code in Status(), while the
    // returned port keeps its driver and open line.
    port->SetSettings(baudRate, parity, dataBits, stopBits);
    return port;
}
