// The generic exchanges' replies (diagnostics, test results, instrument
// parameters) as their decoders read them from a received packet: whole
// replies of either layout, one item piece by piece, or a text.
//
// Input: one byte that picks the decoder, then the packet as received.

#include "TolkCommon/packets/GenericItems.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/PacketInput.h"

namespace {

using tolk::fuzz::Check;
using tolk::fuzz::FuzzInput;

size_t Values(const GenericCommand& item) {
    Check(item.m_Ints.size() == item.m_Strings.size(), "an integer without its text");
    size_t bytes = 4 * item.m_Floats.size() + 2 * item.m_Ints.size();
    for (const std::string& text : item.m_Strings) bytes += 2 + text.size();
    return bytes;
}

// The bytes of payload the decoded values stand for at the least.
size_t Decode(HStream& stream, size_t decoder) {
    size_t bytes = 0;
    switch (decoder) {
        case 0:
        case 1: {
            const generic::Header header = generic::DecodeHeader(stream);
            for (unsigned n = 0; n < header.itemCount; ++n) {
                bytes += Values(decoder == 0 ? generic::DecodeItemV0(stream)
                                             : generic::DecodeItemV2(stream));
            }
            break;
        }
        case 2: {
            const generic::ItemHead head = generic::DecodeItemHead(stream);
            uint32_t floats = head.byte1, pairs = head.byte2;
            if (head.version >= generic::kVersion2) generic::DecodeCounts32(stream, floats, pairs);
            GenericCommand item;
            generic::DecodeValues(stream, floats, pairs, item);
            bytes += Values(item);
            break;
        }
        default:
            bytes += 2 + generic::DecodeText(stream).size();
            generic::ThrowIfTruncated(stream);
            break;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const size_t decoder = input.Choice(4);
    CInstrMsg reply;
    HStream& stream = reply.GetStream();
    ReceivePacket(input, stream);
    const unsigned int payload = stream.BytesLeft();
    try {
        Check(Decode(stream, decoder) <= payload, "values decoded from bytes never received");
    } catch (const generic::GenericReplyError&) {
        // A reply that contradicts itself: refused, as it must be.
    }
    return 0;
}
