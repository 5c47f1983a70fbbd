/*
 * Runs request and reply exchanges with one instrument over interchangeable transports. An
 * exchange encodes the payload into a framed packet, hands the bytes to the transport of the
 * current type, pauses, then checks the reply's size and command word before decoding it. The type
 * must be set before the address, since SetAddress acts on the type it finds. Results are integers
 * with 0 for failure, while an instrument's error code waits in m_lastErrorCode until it is
 * fetched.
 */
#include "TolkRemote/Remote.h"

#include <exception>
#include <optional>
#include <utility>

#include "Platform/clock/Clock.h"
#include "Platform/ipc/NamedMutex.h"
#include "TolkCommon/bus/BusPort.h"
#include "TolkCommon/connections/Connection.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkRemote/Packets.h"
#include "TolkRemote/dhcp/DhcpSocket.h"
#include "TolkRemote/serial/SerialPort.h"

namespace {

constexpr unsigned int kCommandPauseMs = 25;

}  // namespace

Remote::Remote() : m_useWinHttp(CConnection::OsSupportsWinHttp()) {
    // Both ways go through the suite's one HTTP client.
    m_winHttp.Initialize();
    SetDefaults();
}

Remote::Remote(CommunicationType type, int address) : Remote() {
    SetCommunicationType(type);
    SetAddress(address);
}

Remote::Remote(CommunicationType type, const std::string& address) : Remote() {
    SetCommunicationType(type);
    SetAddress(address);
}

// Left to automatic destruction, the socket would go only after the members declared behind it,
// while its thread could still be using them.
Remote::~Remote() {
    // The responder's thread uses this object: it ends first.
    m_dhcpSocket.reset();
}

void Remote::SetDefaults() {
    m_type = CommunicationType::Ethernet;
    m_address.clear();
    m_gpibAddress = 0;
    m_baudRate = kDefaultBaudRate;
    m_lastErrorCode = 0;
    // The connection is released before its session, the order that Close and the members' reverse
    // destruction follow too.
    m_httpConnection.reset();
    m_httpSession.reset();
    m_serialPort.reset();
    m_gpibOpened = false;
    m_ethernetMutexName.clear();
    m_ethernetMutex.reset();
    m_selection = -1;
    m_userAction = UserActionNone;
    m_autoClose = 0;
    m_wantUserSelection = 1;
    m_showMortekOnly = 1;
}

int Remote::SetAddress(const std::string& address) {
    m_address = address;
    // The text is kept for every type, but 0 comes back for all except Ethernet, so 0 does not
    // mean the address was refused.
    if (m_type != CommunicationType::Ethernet) return 0;
    m_ethernetMutexName = ethernet::EthernetMutexName(address);
    return m_useWinHttp ? OpenWinHttpSession() : OpenInternetSession();
}

int Remote::SetAddress(int address) {
    m_gpibAddress = address;
    switch (m_type) {
        case CommunicationType::Gpib:
            return OpenGpib(address);
        case CommunicationType::Serial:
            return OpenSerial(address);
        default:
            return 1;
    }
}

void Remote::LockEthernet() {
    if (!m_ethernetMutex) m_ethernetMutex = ethernet::OpenEthernetMutex(m_address);
}

// Goes by the current type, so it must run before SetCommunicationType changes that. A bus Remote
// has nothing to release here.
void Remote::Close() {
    if (m_type == CommunicationType::Ethernet) {
        m_httpConnection.reset();
        m_httpSession.reset();
    }
    if (m_type == CommunicationType::Serial && m_serialPort) {
        m_serialPort->ClosePort();
        m_serialPort.reset();
    }
}

int Remote::Send(int command, Streamable* payload) {
    try {
        return OnBus([&] {
            // Built only for a null payload, and declared outside the condition so that it
            // outlives the packet bytes viewed below.
            std::optional<EmptyPacket> empty;
            Streamable& request = payload != nullptr ? *payload : empty.emplace();
            request.EncodeDecode();
            request.CompletePacket(command);
            Stream& stream = request.GetStream();
            // A field that did not fit was skipped during encoding, so the packet would go out
            // without it; the flag is the only sign of that.
            if (stream.OvfStatus() != 0) {
                DiagnosticLog(DiagError, "Remote", "Command %d does not fit its packet; not sent",
                              command);
                return 0;
            }
            std::span<const uint8_t> packet(stream.GetBufferPtr(),
                                            static_cast<size_t>(stream.GetBufferBytes()));
            return SendPacket(packet);
        });
    } catch (const std::exception& e) {
        DiagnosticLog(DiagError, "Remote", "Exception in Send: %s", e.what());
        return 0;
    }
}

int Remote::Receive(Streamable* payload) {
    try {
        return OnBus([&] {
            std::optional<std::vector<uint8_t>> reply = ReceivePacket();
            if (!reply) return 0;
            // Must precede any look at the header. Exactly 6 bytes pass: command, length and
            // checksum around an empty payload.
            if (reply->size() < static_cast<size_t>(Stream::kFrameOverhead)) {
                DiagnosticLog(DiagError, "Remote", "Reply of %zu bytes is too short",
                              reply->size());
                return 0;
            }
            std::optional<EmptyPacket> empty;
            Streamable& target = payload != nullptr ? *payload : empty.emplace();
            Stream received(0, reply->data(), reply->size(),
                            static_cast<unsigned int>(reply->size()));
            target.Assign(received);
            // Tested before decoding, so a reply with an error code leaves the payload's members
            // as they were.
            if (CheckReturnCode(&target) == 0) return 0;
            target.EncodeDecode();
            return target.GetStream().BytesEncoded();
        });
    } catch (const std::exception& e) {
        DiagnosticLog(DiagError, "Remote", "Exception in Receive: %s", e.what());
        return 0;
    }
}

int Remote::SendPacket(std::span<const uint8_t> packet) {
    switch (m_type) {
        case CommunicationType::Ethernet:
            return m_useWinHttp ? SendWinHTTP(packet) : SendHTTP(packet);
        case CommunicationType::Serial:
            return SendSerial(packet) ? 1 : 0;
        case CommunicationType::Gpib:
            return SendGPIB(packet) ? 1 : 0;
    }
    // Reached when the type holds a value without an enumerator, such as 1; each enumerator
    // returns above.
    return 0;
}

std::optional<std::vector<uint8_t>> Remote::ReceivePacket() {
    switch (m_type) {
        case CommunicationType::Ethernet:
            return m_useWinHttp ? ReceiveWinHTTP() : ReceiveHTTP();
        case CommunicationType::Serial:
            return ReceiveSerial();
        case CommunicationType::Gpib:
            return ReceiveGPIB();
    }
    return std::nullopt;
}

void Remote::Pause(unsigned int ms) {
    if (ms != 0) tolk::GetClock().SleepMs(ms);
}

int Remote::SendData(int command, Streamable* payload, unsigned int ms) {
    // Send and Receive enter OnBus themselves; this outer call makes them one turn on the bus, so
    // no other bus user can come between the request and its reply. The bus stays held during the
    // pause as well, so a long `ms` delays the others.
    return OnBus([&] {
        if (Send(command, payload) == 0) return 0;
        Pause(ms);
        return Receive(nullptr);
    });
}

int Remote::ReceiveData(int command, Streamable* payload, unsigned int ms) {
    return OnBus([&] {
        if (Send(command, nullptr) == 0) return 0;
        Pause(ms);
        return Receive(payload);
    });
}

int Remote::SendAndReceiveData(int command, Streamable* request, Streamable* reply,
                               unsigned int ms) {
    return OnBus([&] {
        if (Send(command, request) == 0) return 0;
        Pause(ms);
        return Receive(reply);
    });
}

int Remote::SendCommand(int command) {
    EmptyPacket packet;
    return SendData(command, &packet, kCommandPauseMs);
}

// A good reply does not clear an earlier code: after a reply with 5 and then one with 0,
// GetLastErrorCode still answers 5, and 0 on the next call. Exchanges that fail without a full
// reply leave the code alone, so a result of 0 with no code means the instrument reported nothing.
int Remote::CheckReturnCode(Streamable* payload) {
    uint16_t code = payload->GetStream().GetCommand();
    if (code == 0) return 1;
    m_lastErrorCode = code;
    return 0;
}

int Remote::GetLastErrorCode() {
    return std::exchange(m_lastErrorCode, 0);
}

int Remote::SendASCII(const char* text, int length) {
    // A length of 0 is let through to the transport; only a missing text or a negative length ends
    // here.
    if (text == nullptr || length < 0) return 0;
    switch (m_type) {
        case CommunicationType::Serial:
            return SendSerialASCII(text, length);
        case CommunicationType::Gpib:
            return SendGpibASCII(text, length);
        default:
            return 0;
    }
}

int Remote::ReceiveASCII(char* buffer, int length) {
    // The transports put a NUL behind the bytes read, so even a length of 0 needs a buffer of one
    // byte, and 80 needs 81.
    if (buffer == nullptr || length < 0) return 0;
    switch (m_type) {
        case CommunicationType::Serial:
            return ReceiveSerialASCII(buffer, length);
        case CommunicationType::Gpib:
            return ReceiveGpibASCII(buffer, length);
        default:
            return 0;
    }
}
