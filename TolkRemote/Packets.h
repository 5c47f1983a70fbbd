// The payload classes the remote library ships: the empty command, a raw data
// block, the new serial number (command 2) and visual identify (commands 40
// and 41). Each owns a 10000-byte packet buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "TolkRemote/Streamable.h"

// Commands without data, and replies whose payload is dropped.
class EmptyPacket : public Streamable {
public:
    explicit EmptyPacket(int decoding = 0);
    void EncodeDecode() override {}
};

// An opaque block of bytes; a decode reads Count() bytes.
class RawDataPacket : public Streamable {
public:
    static constexpr size_t kDataSize = 10000;

    explicit RawDataPacket(int decoding);
    void EncodeDecode() override;

    // Copies at most kDataSize bytes and sets the count.
    void SetData(const void* data, size_t count);
    void SetCount(unsigned short count);
    const unsigned char* Data() const { return m_data; }
    unsigned short Count() const { return m_count; }

private:
    unsigned char m_data[kDataSize] = {};
    unsigned short m_count = 0;
};

// Gives an instrument a new serial number.
class SerialNumberPacket : public Streamable {
public:
    static constexpr size_t kTextSize = 84;  // 83 characters and the NUL

    // Keeps the first 83 bytes of `serialNumber` (UTF-8), never the first
    // part of a character.
    explicit SerialNumberPacket(const char* serialNumber);
    void EncodeDecode() override;
    const char* SerialNumber() const { return m_serialNumber; }

private:
    char m_serialNumber[kTextSize] = {};
};

// Makes an instrument's display flash: with `enable` for `seconds` seconds
// (sent with command 40), otherwise no payload (command 41).
class VisualIdentifyPacket : public Streamable {
public:
    VisualIdentifyPacket(bool enable, uint32_t seconds);
    void EncodeDecode() override;

private:
    bool m_enable;
    uint32_t m_seconds;
};
