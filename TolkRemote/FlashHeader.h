// An instrument's identity record, as the instrument announces it over DHCP,
// and the packet that carries it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "TolkRemote/Streamable.h"

struct FlashHeader {
    static constexpr size_t kTextSize = 84;  // 83 characters and the NUL

    uint32_t word1 = 0;  // vendor sub-option 3
    uint32_t word2 = 0;  // vendor sub-option 4
    char name[kTextSize] = {};
    char version[kTextSize] = {};
    char serialNumber[kTextSize] = {};
    uint32_t modelId = 0;  // a 16-bit value
    uint32_t word7 = 0;    // a byte value
    uint32_t word8 = 0;
    uint32_t word9 = 0;  // never below word 8
    uint32_t word10 = 0;
    uint32_t flag = 0;  // 0 or 1
};

// Moves the record's fields through `stream` in its direction, in the order
// above (the texts as counted strings, each bounded by its field).
void MoveFlashHeader(Stream& stream, FlashHeader& header);

class FlashHeaderPacket : public Streamable {
public:
    static constexpr int kCapacity = 284;

    explicit FlashHeaderPacket(int decoding);
    void EncodeDecode() override;

    void Fill(const FlashHeader& header) { m_header = header; }
    const FlashHeader& Header() const { return m_header; }
    // Each text has 1 to 84 characters and begins below 0x80; the model
    // identifier and word 7 fit 16 bits; word 9 is not below word 8; the flag
    // is 0 or 1.
    bool IsValid() const;

private:
    FlashHeader m_header;
};
