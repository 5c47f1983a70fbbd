// The packet stream of the binary instrument protocol: one byte buffer with a
// cursor, through which a request is built and a reply is read. The same
// sequence of `+=` calls encodes a record (while the stream is encoding) or
// decodes it (while it is decoding), so a record describes its payload once.
//
// Packet layout, every multi-byte value little-endian:
//   offset 0      command word (request) or reply code (reply; 0 is success)
//   offset 2      length of the whole packet: payload + 6
//   offset 4      payload, the fields in record order, no padding
//   offset 4 + n  checksum: sum of bytes 0 .. 3 + n, modulo 65536
// A string travels as a 16-bit byte count followed by its bytes (no NUL).
//
// A received packet is not verified: neither its checksum nor its length word
// is checked against what arrived, as some instruments rely on.
//
// Bounds: nothing is ever written or read outside the buffer. The payload
// lies between offset 4 and two bytes before the end of the buffer (room for
// the checksum); a decode also stops at the bytes received. A value that does
// not fit is not moved: a decoded destination is left empty (zero, empty
// text) and the stream is marked failed. Once failed, every later field fails
// too, so that the fields after a truncation never take shifted bytes; `Reset`
// and `InterpretPacket` clear the mark. A received text longer than its
// destination is no failure: it is cut to the destination at a UTF-8
// character boundary and the rest of it skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class HStream {
public:
    // A zero-filled buffer of `size` bytes (at least the 6 of an empty packet),
    // cursor at the payload, block command, no response expected.
    HStream(bool encoding, int size);
    ~HStream();
    HStream(const HStream&) = delete;
    HStream& operator=(const HStream&) = delete;

    void SetIsEncoding(const bool& encoding) { m_encoding = encoding; }
    bool IsEncoding() const { return m_encoding; }
    // Payload bytes moved since construction, `Reset` or `InterpretPacket`;
    // for a text command the text length + 1.
    int BytesEncoded() const { return m_byteCount; }
    // True while the length word of the interpreted packet is greater than
    // the payload bytes decoded so far.
    bool HasEncodedData() const { return m_packetLength > m_byteCount; }
    bool IsBlockCommand() const { return m_blockCommand; }
    bool ResponseExpected() const { return m_responseExpected; }
    // True once a field did not fit the buffer or the bytes received.
    bool Failed() const { return m_failed; }
    // Payload bytes that can still be moved: the room left while encoding,
    // the bytes received and not yet read while decoding.
    unsigned int BytesLeft() const;

    unsigned char* GetBufferPtr() { return m_buffer.get(); }
    unsigned int Capacity() const { return m_capacity; }
    // Length of the packet built in the buffer: byte count + 6.
    int GetBufferBytes() const { return m_byteCount + kFrameBytes; }
    unsigned char* GetDataPtr() { return m_buffer.get() + kHeaderBytes; }

    // The first word of the buffer (the reply code), unsigned.
    int GetErrorCode() const;
    bool HoldsRequestType(const int& code) const { return GetErrorCode() == code; }

    // Writes the low 16 bits of `command`, the length word and the checksum
    // around the payload encoded so far.
    void CompletePacket(unsigned int command);
    // Makes the buffer a NUL-terminated text command (no header, no
    // checksum). A text that would not leave room for the 6 bytes a transport
    // sends after it is refused: the buffer holds an empty text and the stream
    // is marked failed.
    void CompletePacket(const unsigned char* text, bool responseExpected);
    // Prepares a received packet of `bytesReceived` bytes (the transport
    // wrote them from the start of the buffer) for decoding.
    void InterpretPacket(unsigned int bytesReceived);
    // The empty packet 00 00 06 00 06 00, cursor at the payload, nothing
    // received; payload bytes of an earlier packet stay in the buffer.
    void Reset();

    // Copy 4 or 2 bytes from source to destination in memory order.
    static void convert32(const void* source, void* destination);
    static void convert16(const void* source, void* destination);

    HStream& operator+=(float& value);
    HStream& operator+=(int32_t& value);
    HStream& operator+=(uint32_t& value);
    HStream& operator+=(int16_t& value);
    HStream& operator+=(uint16_t& value);
    HStream& operator+=(uint8_t& value);
    // A text field of fixed size, bounded by that size less its NUL.
    template <size_t N>
    HStream& operator+=(char (&text)[N]) {
        static_assert(N > 0);
        return EncodeDecodeString(text, N - 1);
    }

    // Encoding: the text (cut to maxLength bytes) with its 16-bit count.
    // Decoding: the text is stored with a NUL after it, a longer one cut to
    // maxLength bytes at a UTF-8 character boundary; the cursor moves over
    // the whole text. Only a text that runs past the bytes received fails the
    // stream (the destination is then empty). The destination holds
    // maxLength + 1 bytes.
    HStream& EncodeDecodeString(char* text, unsigned int maxLength);
    // `length` bytes as they are.
    HStream& SerializeRawData(unsigned char* data, unsigned int length);

private:
    static constexpr unsigned int kHeaderBytes = 4;
    static constexpr unsigned int kChecksumBytes = 2;
    static constexpr int kFrameBytes = kHeaderBytes + kChecksumBytes;

    template <typename T>
    HStream& MoveValue(T& value);
    // Reserves `length` payload bytes at the cursor; false (and the stream
    // marked failed) when they do not fit.
    bool Reserve(unsigned int length);
    void Advance(unsigned int length);
    void Fail() { m_failed = true; }
    // One past the last buffer byte the current direction may touch.
    size_t PayloadEnd() const;

    std::unique_ptr<unsigned char[]> m_buffer;
    unsigned int m_capacity;
    // The capacity as far as the 16-bit length word can describe it.
    unsigned int m_packetLimit;
    unsigned int m_cursor = kHeaderBytes;
    unsigned int m_received = 0;
    bool m_encoding;
    bool m_blockCommand = true;
    bool m_responseExpected = false;
    bool m_failed = false;
    int m_byteCount = 0;
    int m_packetLength = 0;
};
