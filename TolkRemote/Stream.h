// The packet codec of the remote library. A packet is a 16-bit command word,
// a 16-bit length word (the whole packet: header, payload and checksum), the
// payload fields and a 16-bit additive checksum, all little-endian.
//
// One Stream both builds requests (encoding) and reads replies (decoding):
// every field operator writes its variable when encoding and fills it when
// decoding. An operation that does not fit sets the overflow flag and leaves
// packet, cursor and byte count as they were; nothing throws.
//
// The buffer is not owned by the Stream. Every read and write stays inside
// the buffer size given at construction, and a decoding Stream reads bytes
// beyond the ones received as zeros; only a text that runs past them is
// refused (see StrOperator).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

class Stream {
public:
    static constexpr int kDefaultCapacity = 10000;
    // Header (command and length words) and checksum around the payload.
    static constexpr int kHeaderBytes = 4;
    static constexpr int kFrameOverhead = 6;

    // An encoding Stream without a buffer: it refers to a 6-byte area of its
    // own that carries a header and checksum but no payload.
    Stream();
    // `direction` 1 encodes, 0 decodes. `byteCount` is 0 for a request and
    // the number of bytes received (the whole packet) for a reply. Without a
    // buffer the Stream uses its own 6-byte area, as the default constructor.
    Stream(int direction, void* buffer, size_t bufferSize, unsigned int byteCount);

    // Copies direction, capacity, overflow flag and byte count, copies the
    // source's first byte-count bytes into this Stream's own buffer (cut to
    // both buffers' sizes) and places the cursor at the source cursor's
    // offset. The maximum string size is not copied.
    Stream& operator=(const Stream& source);
    Stream(const Stream&) = delete;

    // Fixed-width little-endian fields (a float as 4 bytes).
    Stream& operator+=(unsigned char& value) { return Field(value); }
    Stream& operator+=(int16_t& value) { return Field(value); }
    Stream& operator+=(uint16_t& value) { return Field(value); }
    Stream& operator+=(int32_t& value) { return Field(value); }
    Stream& operator+=(uint32_t& value) { return Field(value); }
    Stream& operator+=(float& value) { return Field(value); }

    // A text field: 16-bit length L (text length + 1), the text and a NUL.
    // Encoding sends the text up to its NUL or `size` bytes. Decoding stores
    // the text and a NUL into `text`, a longer one cut to size - 1 bytes (and
    // to the maximum string size) at a UTF-8 character boundary; the cursor
    // moves over all L bytes. A text that runs past the bytes received sets
    // the overflow flag and leaves `text` empty.
    Stream& StrOperator(char* text, size_t size);
    template <size_t N>
    Stream& operator+=(char (&text)[N]) {
        return StrOperator(text, N);
    }
    // `count` raw bytes without a length, in the Stream's direction.
    Stream& StrNOperator(char* data, unsigned short count);
    // Encoding only: the text's bytes without length or NUL.
    Stream& operator<=(const char* text);

    // Writes the command word, the length word (byte count + 6) and the
    // checksum after the payload.
    void CompletePacket(int command);
    void Reset();

    uint16_t GetCommand() const;
    bool IsEncoding() const { return m_direction != 0; }
    int OvfStatus() const { return m_overflow; }
    int BytesEncoded() const { return m_byteCount; }
    unsigned char* GetBufferPtr() const { return m_buffer; }
    // The length of a completed request: byte count + 6.
    int GetBufferBytes() const { return m_byteCount + kFrameOverhead; }
    // 0: no limit; otherwise the longest text a decode copies out.
    void SetMaxStringSize(int size) { m_maxStringSize = size; }

    void SetDirection(int direction) { m_direction = direction; }
    void SetCapacity(int capacity) { m_capacity = capacity; }
    // Makes `buffer` (of `bufferSize` bytes) the packet and puts the cursor
    // at its first payload byte.
    void SetBuffer(void* buffer, size_t bufferSize);

    // Copy 2 or 4 bytes in memory order (the packet's byte order is the
    // host's, little-endian).
    static void convert16(const void* from, void* to);
    static void convert32(const void* from, void* to);

private:
    template <typename T>
    Stream& Field(T& value) {
        static_assert(sizeof(T) <= 4);
        MoveField(&value, sizeof value);
        return *this;
    }
    // Moves `n` bytes between `value` and the cursor in the Stream's
    // direction; false (overflow set, nothing moved) when they do not fit.
    bool MoveField(void* value, size_t n);
    // Encoding only: writes `n` bytes at the cursor, or sets the overflow flag.
    bool PutBytes(const void* from, size_t n);
    bool Fits(size_t n);
    // Copies `n` packet bytes from `offset`; bytes past the data end read as
    // zeros.
    void ReadBytes(size_t offset, void* to, size_t n) const;
    void WriteBytes(size_t offset, const void* from, size_t n);
    void UseOwnArea();

    int m_direction = 1;
    unsigned char* m_buffer = nullptr;
    size_t m_bufferSize = 0;
    int m_capacity = kFrameOverhead;
    int m_overflow = 0;
    int m_byteCount = 0;
    size_t m_cursor = kHeaderBytes;
    int m_maxStringSize = 0;
    // End of the packet data in the buffer: the bytes received, copied in
    // or written. Reads past it give zeros.
    size_t m_dataEnd = 0;
    std::array<unsigned char, kFrameOverhead> m_ownArea{};
};
