// What arrives on a serial line up to a frame end, as the serial transport
// decodes it; and every packet, framed and decoded again, comes back whole.
//
// Input: the received frame bytes.
#include <vector>

#include "TolkRemote/serial/SerialFrame.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tolk::fuzz::Check;
    const std::span<const uint8_t> bytes(data, size);
    Check(DecodeSerialFrame(bytes).size() <= kMaxDecodedFrame, "a decoded frame past its limit");

    if (size >= kMaxDecodedFrame) return 0;
    const std::vector<uint8_t> frame = EncodeSerialFrame(bytes);
    Check(frame.size() <= 2 * size + 1, "a frame longer than its bound");
    Check(!frame.empty() && frame.back() == kFrameEnd, "a frame without its end");
    for (size_t i = 0; i + 1 < frame.size(); ++i) {
        Check(frame[i] != kFrameEnd, "a frame end inside a frame");
    }
    std::vector<uint8_t> packet = DecodeSerialFrame(frame);
    Check(!packet.empty() && packet.back() == 0, "the frame end did not decode to a zero");
    packet.pop_back();
    Check(packet == std::vector<uint8_t>(bytes.begin(), bytes.end()),
          "a packet changed in transit");
    return 0;
}
