// The base of every record exchanged with an instrument, and the item of the
// generic diagnostic, test-result and parameter exchanges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TolkCommon/packets/HStream.h"

// A record moves its fields through a packet stream in the stream's
// direction: written at the cursor while the stream encodes, read from it
// while it decodes. The packet frame around the payload is the stream's.
class CommandData {
public:
    virtual ~CommandData() = default;

    // Moves the record's fields, in wire order, in the stream's direction.
    virtual void EncodeDecode(HStream& stream) = 0;
    // Set once the record was filled from a good reply.
    bool& WasRead() { return m_bWasRead; }

    bool m_bWasRead = false;

protected:
    CommandData() = default;
    CommandData(const CommandData&) = default;
    CommandData& operator=(const CommandData&) = default;
};

// One item (a test or a parameter) of a generic exchange. In the version-1
// encodings each integer travels as a 16-bit value followed by the string of
// the same index.
struct GenericCommand {
    uint16_t m_wId = 0;
    std::vector<float> m_Floats;
    std::vector<int32_t> m_Ints;
    std::vector<std::string> m_Strings;
};
