// An instrument's reply as the connections hand it to the records: the bytes
// received are placed at the start of the message buffer and interpreted,
// then decoded into one record.
//
// Input: one byte that picks the record (the instrument information of both
// dialects, the exclusive-access reply, or a plan of single fields), two
// bytes of buffer size (6 bytes up to a message's 8192), for a plan its
// length and field kinds, then the packet as received.

#include "TolkCommon/packets/CommandRecords.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/PacketInput.h"

namespace {

using tolk::fuzz::Check;
using tolk::fuzz::FuzzInput;

template <size_t N>
void CheckText(const char (&text)[N]) {
    Check(strnlen(text, N) < N, "a decoded text ends inside its field");
}

void DecodeMortek(HStream& stream) {
    CMortekSystemInfo info;
    info.EncodeDecode(stream);
    CheckText(info.m_szText1);
    CheckText(info.m_szSoftwareVersion);
    CheckText(info.m_szSerialNumber);
}

void DecodeComRmt(HStream& stream) {
    CComRmtSystemInfo info;
    info.EncodeDecode(stream);
    CheckText(info.m_szText1);
    CheckText(info.m_szText2);
    CheckText(info.m_szText3);
}

void DecodeExclusive(HStream& stream) {
    RequestExclusiveData reply;
    reply.EncodeDecode(stream);
    CheckText(reply.m_szText);
}

// Fields one by one, in the order the plan gives, as a derived record of a
// driver reads them.
void DecodePlan(HStream& stream, std::span<const uint8_t> plan) {
    for (uint8_t kind : plan) {
        switch (kind % 9) {
            case 0: {
                uint8_t value;
                stream += value;
                break;
            }
            case 1: {
                uint16_t value;
                stream += value;
                break;
            }
            case 2: {
                int16_t value;
                stream += value;
                break;
            }
            case 3: {
                uint32_t value;
                stream += value;
                break;
            }
            case 4: {
                int32_t value;
                stream += value;
                break;
            }
            case 5: {
                float value;
                stream += value;
                break;
            }
            case 6: {
                char text[1];
                stream += text;
                CheckText(text);
                break;
            }
            case 7: {
                char text[41];
                stream += text;
                CheckText(text);
                break;
            }
            default: {
                unsigned char raw[16];
                stream.SerializeRawData(raw, kind / 9 % sizeof raw);
                break;
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const size_t record = input.Choice(4);
    const int capacity = 6 + input.Word() % (CInstrMsg::kBufferBytes - 5);
    const std::span<const uint8_t> plan =
        record == 3 ? input.Take(input.Choice(32)) : std::span<const uint8_t>{};
    HStream stream(false, capacity);
    const size_t received = ReceivePacket(input, stream);
    const unsigned int payload = stream.BytesLeft();
    Check(payload + 4 <= std::max<size_t>(received, 4), "more payload than was received");
    switch (record) {
        case 0:
            DecodeMortek(stream);
            break;
        case 1:
            DecodeComRmt(stream);
            break;
        case 2:
            DecodeExclusive(stream);
            break;
        default:
            DecodePlan(stream, plan);
            break;
    }
    Check(stream.BytesEncoded() >= 0 && static_cast<unsigned int>(stream.BytesEncoded()) <= payload,
          "more payload decoded than was received");
    return 0;
}
