/*
 * Drives a serial port for an instrument connection, in a plain and an overlapped mode chosen by
 * m_bOverlapped. Line settings come from Setup or the registry and wait in members until open()
 * opens the port and ConfigurePort applies them; later changes go through ChangeSettings or
 * SetParameters. Time-outs are kept in m_timeouts and turned into limits per call. Overlapped
 * reads pass through m_input, which can hold bytes already taken from the port, so emptying the
 * input means discarding there as well. Result codes differ: the ReadPort, purge and time-out
 * calls answer 1 for success, the write and settings calls 0.
 */
#include "TolkCommon/connections/Serial.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "Platform/com/ComError.h"
#include "Platform/serial/SerialModeText.h"
#include "TolkCommon/connections/ConfigurationKey.h"
#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

using namespace std::chrono;

constexpr unsigned long kSuccess = 1;
constexpr unsigned long kInvalidHandle = 6;
constexpr unsigned long kLineFeed = 10;
// Applies to each byte of a plain read, not to the whole: 20 bytes may take close to 2 s.
constexpr uint32_t kPlainReadTimeoutMs = 100;
// One limit for the whole overlapped write, whatever its size and whatever m_timeouts holds.
constexpr uint32_t kOverlappedWriteMs = 10000;
constexpr size_t kValueBytes = 20;

// Constructing this object during static initialisation registers the creator of serial
// connections. The commands pointer is not used, as CSerial hands its base a null one.
const TransportRegistration kSerialRegistration(TransportKind::Serial,
                                                [](InstrumentCommands*,
                                                   const std::string& configuration) {
                                                    return std::make_unique<CSerial>(configuration);
                                                });

// The value as a number, read from a DWORD or a decimal text; false when it
// is missing or of another kind. A missing one is written back as `fallback`.
bool ReadNumber(const tolk::RegistryKey& key, const char* name, unsigned long fallback,
                unsigned long& number) {
    tolk::RegistryValue value;
    tolk::RegistryStatus status = key.QueryValue(name, value, kValueBytes);
    if (status == tolk::RegistryStatus::NotFound) {
        // The fallback goes to the registry only. `number` stays as it was, so on this run the
        // caller's member keeps its current value.
        key.SetValue(name, tolk::RegistryValue::FromDword(static_cast<uint32_t>(fallback)));
        return false;
    }
    if (status != tolk::RegistryStatus::Ok) return false;
    if (value.Dword()) {
        number = *value.Dword();
        return true;
    }
    if (value.type == tolk::RegistryType::String) {
        // Text without leading digits reads as 0 and still counts as found; "9600 baud" gives
        // 9600.
        number = std::strtoul(value.Text().c_str(), nullptr, 10);
        return true;
    }
    return false;
}

tolk::SerialStopBits StopBits(unsigned long setting) {
    switch (setting) {
        case 1:
            return tolk::SerialStopBits::One;
        case 2:
            return tolk::SerialStopBits::Two;
        default:
            return tolk::SerialStopBits::OnePointFive;
    }
}

}  // namespace

CSerial::CSerial(const std::string& configuration)
    : CConnection(nullptr, CommSerial, configuration) {}

CSerial::~CSerial() = default;

bool CSerial::Setup(int port, unsigned long baud, unsigned char dataBits, unsigned char parity,
                    unsigned char stopBits, bool overlapped) {
    // Nothing reaches the port here: the line settings wait for the next open(). m_bOverlapped
    // counts at once, from the next read or write. A later SetIdentification replaces each line
    // setting it finds in the registry.
    m_nPort = port;
    m_dwBaudRate = baud;
    m_nDataBits = dataBits;
    m_dwParity = parity;
    m_dwStopBits = stopBits;
    m_bOverlapped = overlapped;
    return true;
}

void CSerial::SetIdentification(const std::string& configuration, const std::string& typeName,
                                int flags) {
    DiagnosticLog(DiagDebug, "DEBUG", "Serial SetIdentification - Config Name: %s, Type Name: %s",
                  configuration.c_str(), typeName.c_str());
    // Must come before ReadSettings, which opens the key by m_strTypeName and m_strConfigName.
    CConnection::SetIdentification(configuration, typeName, flags);
    try {
        ReadSettings();
    } catch (const std::exception&) {
        DiagnosticLog(DiagError, "Exception",
                      "General exception thrown in CSerial::SetIdentification()");
        throw ComError(E_FAIL,
                       "The connection to the instrument failed to obtain URL address from the "
                       "registry.");
    }
}

void CSerial::ReadSettings() {
    tolk::RegistryKey key;
    if (!OpenConfigurationKey(m_strTypeName, m_strConfigName, key)) return;
    unsigned long number = 0;
    // This value and DataBits go through `number` because the members are int; the others are
    // filled in place and stay unchanged when ReadNumber answers false.
    if (ReadNumber(key, "ComPort", 1, number)) m_nPort = static_cast<int>(number);
    ReadNumber(key, "BaudRate", 38400, m_dwBaudRate);
    if (ReadNumber(key, "DataBits", 8, number)) m_nDataBits = static_cast<int>(number);
    ReadNumber(key, "Parity", 0, m_dwParity);
    ReadNumber(key, "StopBits", 0, m_dwStopBits);
}

int CSerial::open() {
    // Bytes held from an earlier session must not be read as answers of the new one.
    m_input.Discard();
    int error = m_port.Open(tolk::ComPortPath(m_nPort));
    // Overlapped callers get the one code 6 for whatever made the open fail; plain callers get the
    // port's own error.
    if (error != 0) return m_bOverlapped ? static_cast<int>(kInvalidHandle) : error;
    m_State = Idle;
    return ConfigurePort();
}

int CSerial::ConfigurePort() {
    // Starting from the port's present settings keeps the fields not set below, such as flow
    // control, as they are.
    tolk::SerialSettings settings = m_port.Settings();
    settings.baudRate = static_cast<uint32_t>(m_dwBaudRate);
    settings.dataBits = static_cast<uint8_t>(m_nDataBits);
    settings.parity = static_cast<tolk::SerialParity>(m_dwParity);
    settings.stopBits = StopBits(m_dwStopBits);
    if (settings.stopBits == tolk::SerialStopBits::OnePointFive) {
        // Linux ports cannot send one and a half stop bits.
        settings.stopBits = tolk::SerialStopBits::Two;
        if (!m_bStopBitsNoted) {
            DiagnosticLog(DiagEvent, "Serial",
                          "%s: one and a half stop bits are not available, using two",
                          m_strConfigName.c_str());
            m_bStopBitsNoted = true;
        }
    }
    if (m_dwParity > 4 || m_port.Apply(settings) != 0) return E_FAIL;
    // Time-outs set before open() are dropped here, so callers set them after it.
    m_timeouts = Timeouts{};
    return 0;
}

int CSerial::close() {
    m_input.Discard();
    m_port.Close();
    m_State = Disconnected;
    return 0;
}

int CSerial::Reset() {
    m_dwErrors = 0;
    m_port.TakeLineErrors();  // clears them
    m_input.Discard();
    int error = m_port.IsOpen() ? m_port.Purge(true, true) : 0;
    m_State = Disconnected;
    return error;
}

int CSerial::read(int /*unused*/, void* buffer, int size) {
    // read and write share this lock, so a write from another thread waits until a running read
    // has ended.
    std::lock_guard lock(m_lock);
    unsigned long count = 0;
    if (size <= 0) return 0;
    if (m_bOverlapped) {
        char* bytes = static_cast<char*>(buffer);
        unsigned long result =
            ReadPortOverlapped(bytes, static_cast<unsigned long>(size), &count, 0);
        if (result == kIoPending && GetReadResult(&count) != 0) {
            // The read must not go on past this call, which owns `buffer`.
            m_input.Cancel();
            return 0;
        }
        // Here the result is 1, or kIoPending with a read that has since finished; 0 means that
        // the read failed.
        return result == 0 ? 0 : static_cast<int>(count);
    }
    // Ends at a line feed, which stays in the buffer, or when `size` bytes are in. "OK" and a line
    // feed into 8 bytes answers 3 and leaves five zeros behind; a full buffer has no closing zero.
    if (!ReadPort(static_cast<char*>(buffer), static_cast<unsigned long>(size), &count,
                  kPlainReadTimeoutMs, static_cast<char>(kLineFeed))) {
        return 0;
    }
    return static_cast<int>(count);
}

int CSerial::write(int /*unused*/, void* buffer, int size) {
    std::lock_guard lock(m_lock);
    if (size <= 0) return 0;
    unsigned long written = 0;
    if (m_bOverlapped) {
        WritePortOverlapped(static_cast<const char*>(buffer), static_cast<unsigned long>(size),
                            &written);
        // A write cut short by the 10 s limit answers the bytes sent so far, so the caller must
        // compare with `size`.
        return static_cast<int>(written);
    }
    WritePort(static_cast<const char*>(buffer), static_cast<unsigned long>(size), &written);
    return static_cast<int>(written);
}

unsigned long CSerial::PurgeRcvBuffer() {
    m_input.Discard();
    return m_port.Purge(true, false) == 0 ? kSuccess : 0;
}

unsigned long CSerial::CancelPendingIO() {
    m_input.Cancel();
    return m_port.IsOpen() ? kSuccess : 0;
}

tolk::SerialReadLimits CSerial::ReadLimits(unsigned long count) const {
    tolk::SerialReadLimits limits;
    // Both parts 0 mean no total limit. Otherwise the limit is multiplier times bytes plus
    // constant: with 2 and 50, a read of 10 bytes gets 70 ms.
    if (m_timeouts.readMultiplier != 0 || m_timeouts.readConstant != 0) {
        limits.total = milliseconds(m_timeouts.readMultiplier * count + m_timeouts.readConstant);
    }
    if (m_timeouts.readInterval != 0) limits.interval = milliseconds(m_timeouts.readInterval);
    return limits;
}

unsigned long CSerial::ReadPort(char* buffer, unsigned long count, unsigned long* read,
                                unsigned long /*unused*/) {
    long got = m_port.Read(buffer, count, ReadLimits(count));
    if (got < 0) return 0;
    *read = static_cast<unsigned long>(got);
    return kSuccess;
}

unsigned long CSerial::WritePort(const char* buffer, unsigned long count, unsigned long* written) {
    *written = 0;
    if (!m_port.IsOpen()) return 0;
    std::optional<tolk::Clock::Duration> limit;
    if (m_timeouts.writeMultiplier != 0 || m_timeouts.writeConstant != 0) {
        limit = milliseconds(m_timeouts.writeMultiplier * count + m_timeouts.writeConstant);
    }
    long sent = m_port.Write(buffer, count, limit);
    // errno must be taken before another call can change it.
    if (sent < 0) return static_cast<unsigned long>(errno);
    *written = static_cast<unsigned long>(sent);
    return 0;
}

unsigned long CSerial::ReadPort(char* buffer, unsigned long count, unsigned long* read,
                                unsigned long timeout, char terminator) {
    if (!m_port.IsOpen()) return 0;
    std::memset(buffer, 0, count);
    // The multiplier is 0 and bytes are read singly, so each gets the full `timeout`. The limit
    // stays in m_timeouts after the call, while the write limits are untouched.
    SetReadTimeOut(0, 0, static_cast<uint32_t>(timeout));
    unsigned long got = 0;
    while (got < count) {
        // A byte that does not come in time fails the whole read: the answer is 0 and `*read` is
        // left as the caller set it, even with earlier bytes in the buffer.
        if (m_port.Read(buffer + got, 1, ReadLimits(1)) != 1) return 0;
        if (buffer[got++] == terminator) break;
    }
    *read = got;
    return kSuccess;
}

unsigned long CSerial::ReadPortOverlapped(char* buffer, unsigned long count, unsigned long* read,
                                          unsigned long /*unused*/) {
    *read = 0;
    SerialOverlappedInput::Request request{count, ReadLimits(count), std::nullopt};
    switch (m_input.Start(buffer, request, read)) {
        case SerialOverlappedInput::State::Complete:
            return kSuccess;
        case SerialOverlappedInput::State::Pending:
            return kIoPending;
        case SerialOverlappedInput::State::Failed:
            break;
    }
    return 0;
}

unsigned long CSerial::ReadPortOverlapped(char* buffer, unsigned long count, unsigned long* read,
                                          unsigned long timeout, char eventChar) {
    *read = 0;
    // The port must know the event character before the wait begins. A refused setting ends the
    // call with the time-outs untouched.
    if (ChangeSettings([&](tolk::SerialSettings& s) { s.eventChar = eventChar; }) != 0) return 0;
    SetReadTimeOut(0, 0, static_cast<uint32_t>(timeout));
    // Built before the time-outs are cleared below, so the wait keeps `timeout` as its limit. The
    // read limits from before the call are not restored; they end at 0.
    SerialOverlappedInput::Request request{count, ReadLimits(count), eventChar};
    bool complete = m_input.Wait(buffer, request, read) == SerialOverlappedInput::State::Complete;
    // The bytes that came with the character were taken with no time-out.
    SetReadTimeOut(0, 0, 0);
    return complete ? kSuccess : 0;
}

// Answers 0 for a finished read, unlike ReadPortOverlapped, whose 0 is a failure.
unsigned long CSerial::GetReadResult(unsigned long* transferred) {
    *transferred = 0;
    switch (m_input.Result(transferred)) {
        case SerialOverlappedInput::State::Complete:
            return 0;
        case SerialOverlappedInput::State::Pending:
            return kIoIncomplete;
        case SerialOverlappedInput::State::Failed:
            break;
    }
    return EIO;
}

unsigned long CSerial::WritePortOverlapped(const char* buffer, unsigned long count,
                                           unsigned long* written) {
    *written = 0;
    if (!m_port.IsOpen()) return EBADF;
    long sent = m_port.Write(buffer, count, milliseconds(kOverlappedWriteMs));
    if (sent < 0) return static_cast<unsigned long>(errno);
    *written = static_cast<unsigned long>(sent);
    // 200 of 500 bytes sent gives `*written` 200 and ETIMEDOUT.
    return *written == count ? 0 : ETIMEDOUT;
}

unsigned long CSerial::SetParameters(const char* mode) {
    if (!m_port.IsOpen()) return EBADF;
    tolk::SerialSettings settings = m_port.Settings();
    // The text is parsed into a copy, so a refused one leaves the port as it was.
    if (mode == nullptr || !tolk::ParseSerialMode(mode, settings)) return EINVAL;
    return static_cast<unsigned long>(m_port.Apply(settings));
}

unsigned long CSerial::StoreTimeouts(const Timeouts& timeouts) {
    // Stored whether or not the port is open; a result of 0 only says that it is closed.
    m_timeouts = timeouts;
    return m_port.IsOpen() ? kSuccess : 0;
}

unsigned long CSerial::SetTimeOut(uint32_t interval, uint32_t readMultiplier, uint32_t readConstant,
                                  uint32_t writeMultiplier, uint32_t writeConstant) {
    return StoreTimeouts({interval, readMultiplier, readConstant, writeMultiplier, writeConstant});
}

unsigned long CSerial::SetReadTimeOut(uint32_t interval, uint32_t multiplier, uint32_t constant) {
    return StoreTimeouts(
        {interval, multiplier, constant, m_timeouts.writeMultiplier, m_timeouts.writeConstant});
}

unsigned long CSerial::SetWriteTimeOut(uint32_t multiplier, uint32_t constant) {
    return StoreTimeouts({m_timeouts.readInterval, m_timeouts.readMultiplier,
                          m_timeouts.readConstant, multiplier, constant});
}

unsigned long CSerial::ClearTimeOut() {
    return StoreTimeouts({});
}

unsigned long CSerial::ChangeSettings(const std::function<void(tolk::SerialSettings&)>& change) {
    if (!m_port.IsOpen()) return EBADF;
    // The change works on a copy and one Apply sends it, so several fields switch together and
    // untouched ones keep their value.
    tolk::SerialSettings settings = m_port.Settings();
    change(settings);
    return static_cast<unsigned long>(m_port.Apply(settings));
}

unsigned long CSerial::EnableXonXoff(char xon, char xoff, unsigned short xonLimit,
                                     unsigned short xoffLimit) {
    return ChangeSettings([&](tolk::SerialSettings& s) {
        s.xonXoffOutput = s.xonXoffInput = true;
        s.txContinueOnXoff = false;
        s.xonChar = xon;
        s.xoffChar = xoff;
        s.xonLimit = xonLimit;
        s.xoffLimit = xoffLimit;
    });
}

unsigned long CSerial::DisableXonXoff() {
    return ChangeSettings([](tolk::SerialSettings& s) {
        s.xonXoffOutput = s.xonXoffInput = false;
        s.xonChar = s.xoffChar = 0;
        s.xonLimit = s.xoffLimit = 0;
    });
}

unsigned long CSerial::EnableCtsRts() {
    return ChangeSettings([](tolk::SerialSettings& s) {
        s.ctsOutputFlow = true;
        s.rtsControl = tolk::LineControl::Handshake;
    });
}

unsigned long CSerial::DisableCtsRts() {
    return ChangeSettings([](tolk::SerialSettings& s) {
        s.ctsOutputFlow = false;
        // Off rather than On: the RTS line is dropped, not just released from handshaking.
        s.rtsControl = tolk::LineControl::Off;
    });
}

unsigned long CSerial::EnableDtrDsr() {
    return ChangeSettings([](tolk::SerialSettings& s) {
        s.dtrControl = tolk::LineControl::Handshake;
        s.dsrOutputFlow = s.dsrSensitivity = false;
    });
}

unsigned long CSerial::DisableDtrDsr() {
    return ChangeSettings([](tolk::SerialSettings& s) {
        s.dtrControl = tolk::LineControl::Off;
        s.dsrOutputFlow = s.dsrSensitivity = false;
    });
}

unsigned long CSerial::EnableErrorChar(char errorChar) {
    return ChangeSettings([&](tolk::SerialSettings& s) {
        s.errorCharEnabled = true;
        s.errorChar = errorChar;
    });
}

unsigned long CSerial::DisableErrorChar() {
    return ChangeSettings([](tolk::SerialSettings& s) { s.errorCharEnabled = false; });
}

unsigned long CSerial::ErrorAbort(unsigned long flags) {
    // Only the lowest bit counts: 3 turns it on, 2 turns it off.
    return ChangeSettings([&](tolk::SerialSettings& s) { s.abortOnError = (flags & 1) != 0; });
}

unsigned long CSerial::SetBufferSize(unsigned long /*input*/, unsigned long /*output*/) {
    // The sizes are ignored; the answer only tells whether the port is open.
    return m_port.IsOpen() ? 0 : EBADF;
}

unsigned long CSerial::SetDTR() {
    return static_cast<unsigned long>(m_port.SetDtr(true));
}

unsigned long CSerial::ClrDTR() {
    return static_cast<unsigned long>(m_port.SetDtr(false));
}

unsigned long CSerial::SetRTS() {
    return static_cast<unsigned long>(m_port.SetRts(true));
}

unsigned long CSerial::ClrRTS() {
    return static_cast<unsigned long>(m_port.SetRts(false));
}

unsigned long CSerial::Xon() {
    return static_cast<unsigned long>(m_port.SendXon());
}

unsigned long CSerial::Xoff() {
    return static_cast<unsigned long>(m_port.SendXoff());
}

unsigned long CSerial::Status(unsigned long* errors, unsigned long* inQueue,
                              unsigned long* outQueue) {
    long in = m_port.InputQueued();
    long out = m_port.OutputQueued();
    // Checked before TakeLineErrors, which clears what it reports, so a failed call does not lose
    // pending line errors.
    if (in < 0 || out < 0) return EBADF;
    m_dwErrors = m_port.TakeLineErrors();
    *errors = m_dwErrors;
    *inQueue = static_cast<unsigned long>(in) + m_input.Held();
    *outQueue = static_cast<unsigned long>(out);
    return 0;
}

unsigned long CSerial::Status(unsigned long* errors, _COMSTAT* status) {
    unsigned long in = 0;
    unsigned long out = 0;
    if (unsigned long error = Status(errors, &in, &out)) return error;
    const tolk::SerialSettings& settings = m_port.Settings();
    int lines = m_port.ModemLines();  // none on a device without modem lines
    *status = _COMSTAT{};
    // Output is held when CTS flow control is on and the line is low: `lines` 0 with ctsOutputFlow
    // set gives true. With flow control off the line's state does not matter.
    status->fCtsHold = settings.ctsOutputFlow && lines >= 0 && (lines & tolk::kModemCts) == 0;
    status->fDsrHold = settings.dsrOutputFlow && lines >= 0 && (lines & tolk::kModemDsr) == 0;
    status->cbInQue = static_cast<uint32_t>(in);
    status->cbOutQue = static_cast<uint32_t>(out);
    return 0;
}

unsigned long CSerial::EnableAgilentProtocol() {
    // RTS alone does the handshaking; CTS and DSR are ignored and DTR stays on.
    return ChangeSettings([](tolk::SerialSettings& s) {
        s.ctsOutputFlow = s.dsrOutputFlow = s.dsrSensitivity = false;
        s.dtrControl = tolk::LineControl::On;
        s.rtsControl = tolk::LineControl::Handshake;
        s.abortOnError = false;
    });
}

unsigned long CSerial::EnableAgilentTimeouts() {
    // A read gets 50 ms whatever its size and 2 ms between bytes; a plain write of 10 bytes gets
    // 100 * 10 + 1 = 1001 ms.
    return SetTimeOut(2, 0, 50, 100, 1);
}
