// The serial transport of Remote: each packet travels as one frame in which
// 0x00 only ends the frame (serial/SerialFrame.h).
#include <algorithm>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/serial/SerialFrame.h"
#include "TolkRemote/serial/SerialPort.h"

namespace {

// ReceiveSerial grants this time to each byte, not to the frame as a whole.
constexpr int kFrameTimeoutMs = 10000;
constexpr int kAsciiTimeoutMs = 250;
constexpr int kClearTimeoutMs = 100;

}  // namespace

int Remote::OpenSerial(int comPort) {
    // The old port is let go before the new one is opened, as both may be the same COM port. If
    // opening fails, m_serialPort stays null and the send and receive methods report failure.
    m_serialPort.reset();
    // OpenSerialPort counts from zero: COM3 is passed as 2.
    std::unique_ptr<SerialPort> port = OpenSerialPort(comPort - 1, m_baudRate, 'N', 8, 1);
    if (port->Status() != kSerialSuccess) {
        DiagnosticLog(DiagError, "Remote", "COM%d cannot be opened: %s", comPort,
                      SerialErrorText(port->Status()));
        tolk::ShowMessageBox("Error Opening COM Port.", "", tolk::MessageBoxIcon::Default);
        return 0;
    }
    port->UseDtrDsr(false);
    port->UseRtsCts(false);
    port->UseXonXoff(false);
    m_serialPort = std::move(port);
    return 1;
}

bool Remote::SendSerial(std::span<const uint8_t> packet) {
    if (!m_serialPort) return false;
    std::vector<uint8_t> frame = EncodeSerialFrame(packet);
    int result =
        WriteTimed(*m_serialPort, frame.data(), static_cast<int>(frame.size()), kFrameTimeoutMs);
    if (result != kSerialSuccess) {
        DiagnosticLog(DiagError, "Remote", "Frame not written: %s", SerialErrorText(result));
    }
    return result == kSerialSuccess;
}

std::optional<std::vector<uint8_t>> Remote::ReceiveSerial() {
    if (!m_serialPort) return std::nullopt;
    std::vector<uint8_t> frame;
    // The length is not known beforehand, so bytes are taken singly until the frame end. A failed
    // read or a frame reaching kMaxDecodedFrame also ends the loop; the check below tells these
    // apart by the last byte.
    while (frame.size() < kMaxDecodedFrame) {
        uint8_t byte = 0;
        if (ReadTimed(*m_serialPort, &byte, 1, kFrameTimeoutMs) != kSerialSuccess) break;
        frame.push_back(byte);
        if (byte == kFrameEnd) break;
    }
    if (frame.empty() || frame.back() != kFrameEnd) {
        // A reply cut off before its frame end is not decoded as if whole.
        DiagnosticLog(DiagError, "Remote", "Frame incomplete after %zu bytes", frame.size());
        return std::nullopt;
    }
    // The decoder gets the frame without its end byte: of 4 bytes read, 3 are decoded.
    frame.pop_back();
    return DecodeSerialFrame(frame);
}

int Remote::SendSerialASCII(const char* text, int length) {
    if (!m_serialPort) return 0;
    return WriteTimed(*m_serialPort, text, length, kAsciiTimeoutMs) == kSerialSuccess ? 1 : 0;
}

int Remote::ReceiveSerialASCII(char* buffer, int length) {
    if (!m_serialPort) return 0;
    int result = ReadTimed(*m_serialPort, buffer, length, kAsciiTimeoutMs);
    // Done whatever the result, so a partial reply is still a terminated string although 0 is
    // returned. The buffer needs length + 1 bytes.
    buffer[std::clamp(m_serialPort->ByteCount(), 0, length)] = '\0';
    return result == kSerialSuccess ? 1 : 0;
}

void Remote::ClearTheRxBuffer() {
    if (m_type != CommunicationType::Serial || !m_serialPort) return;
    uint8_t byte = 0;
    // Discards input until a read fails, normally after 100 ms of silence; while bytes keep
    // coming, it keeps reading.
    while (ReadTimed(*m_serialPort, &byte, 1, kClearTimeoutMs) == kSerialSuccess) {
    }
}

// The size of frame is not passed in, so the caller must leave room for the encoded form. A null
// packet is accepted with length 0; a return of 0 marks refused arguments.
int Remote::Encode(unsigned char* packet, unsigned char* frame, int length) {
    if (frame == nullptr || length < 0 || (packet == nullptr && length > 0)) return 0;
    std::vector<uint8_t> encoded =
        EncodeSerialFrame(std::span<const uint8_t>(packet, static_cast<size_t>(length)));
    std::copy(encoded.begin(), encoded.end(), frame);
    return static_cast<int>(encoded.size());
}

int Remote::Decode(unsigned char* frame, unsigned char* packet, int length) {
    if (packet == nullptr || length < 0 || (frame == nullptr && length > 0)) return 0;
    std::vector<uint8_t> decoded =
        DecodeSerialFrame(std::span<const uint8_t>(frame, static_cast<size_t>(length)));
    // The decoded bytes are complete in their own vector before this copy, so packet may be the
    // same buffer as frame if it has the room.
    std::copy(decoded.begin(), decoded.end(), packet);
    return static_cast<int>(decoded.size());
}
