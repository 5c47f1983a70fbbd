// A reply as the remote library's transports hand it over: a decoding Stream
// over the bytes received, assigned to a payload object that decodes its
// fields (the flash header, a raw data block, an empty reply, the serial
// number), or read field by field with the text operator at odd sizes and
// written again.
//
// Input: one byte that picks the payload, two bytes that give the raw block's
// count, the text destination's size and the longest text kept, then the
// packet as received.
#include <cstring>
#include <vector>

#include "TolkRemote/FlashHeader.h"
#include "TolkRemote/Packets.h"
#include "fuzz/FuzzInput.h"

namespace {

using tolk::fuzz::Check;
using tolk::fuzz::FuzzInput;

void CheckText(const char* text, size_t size) {
    Check(strnlen(text, size) < size, "a decoded text ends inside its field");
}
template <size_t N>
void CheckText(const char (&text)[N]) {
    CheckText(text, N);
}

void DecodeInto(Streamable& payload, const Stream& received) {
    payload.Assign(received);
    payload.EncodeDecode();
}

// Texts and words in turn, as a caller's own payload reads them; each is
// written into a request again, as by a caller that passes on what it read.
void DecodeFields(Stream& stream, uint16_t setting) {
    const size_t size = setting % 300;
    stream.SetMaxStringSize(setting >> 9);
    std::vector<char> text(size + 1, '#');  // one guard byte after the field
    char* field = size > 0 ? text.data() : nullptr;
    std::vector<uint8_t> out(Stream::kDefaultCapacity);
    Stream request(1, out.data(), out.size(), 0);
    for (int i = 0; i < 8 && stream.OvfStatus() == 0; ++i) {
        stream.StrOperator(field, size);
        // A text that does not fit leaves its destination as it was.
        if (field && stream.OvfStatus() == 0) CheckText(field, size);
        Check(text[size] == '#', "a text decode wrote past its destination");
        request.StrOperator(field, size);
        uint16_t word = 0;
        stream += word;
        request += word;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const size_t payload = input.Choice(5);
    const uint16_t setting = input.Word();
    std::vector<uint8_t> reply = input.RestAsBytes();
    Stream received(0, reply.data(), reply.size(), static_cast<unsigned int>(reply.size()));
    switch (payload) {
        case 0: {
            FlashHeaderPacket header(1);
            DecodeInto(header, received);
            CheckText(header.Header().name);
            CheckText(header.Header().version);
            CheckText(header.Header().serialNumber);
            header.IsValid();
            break;
        }
        case 1: {
            RawDataPacket raw(1);
            raw.SetCount(setting);
            DecodeInto(raw, received);
            break;
        }
        case 2: {
            EmptyPacket empty(1);
            DecodeInto(empty, received);
            break;
        }
        case 3: {
            SerialNumberPacket serial(nullptr);
            serial.SetDecoding(1);
            DecodeInto(serial, received);
            CheckText(serial.SerialNumber(), SerialNumberPacket::kTextSize);
            break;
        }
        default:
            DecodeFields(received, setting);
            break;
    }
    return 0;
}
