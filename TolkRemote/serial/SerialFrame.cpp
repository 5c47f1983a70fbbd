/*
 * Packs a packet into a frame by escaping the escape byte and shortening runs of zeros, and
 * unpacks it again. The encoder adds the end mark, but the decoder has no case for it and would
 * treat it as data.
 */
#include "TolkRemote/serial/SerialFrame.h"

#include <algorithm>

namespace {
constexpr uint8_t kEscapedEscape = 0xFF;
// A run's length fills the byte after the escape, and 0xFF there already means a literal escape,
// so 254 is the limit. 300 zeros become two runs, 254 and 46.
constexpr size_t kLongestZeroRun = 254;
}  // namespace

std::vector<uint8_t> EncodeSerialFrame(std::span<const uint8_t> packet) {
    std::vector<uint8_t> frame;
    frame.reserve(2 * packet.size() + 1);
    for (size_t i = 0; i < packet.size();) {
        uint8_t byte = packet[i];
        if (byte == kFrameEscape) {
            frame.push_back(kFrameEscape);
            frame.push_back(kEscapedEscape);
            ++i;
        } else if (byte != 0) {
            frame.push_back(byte);
            ++i;
        } else {
            size_t run = 0;
            while (i < packet.size() && packet[i] == 0 && run < kLongestZeroRun) {
                ++run;
                ++i;
            }
            frame.push_back(kFrameEscape);
            frame.push_back(static_cast<uint8_t>(run));
        }
    }
    frame.push_back(kFrameEnd);
    return frame;
}

std::vector<uint8_t> DecodeSerialFrame(std::span<const uint8_t> frame) {
    std::vector<uint8_t> packet;
    auto append = [&packet](size_t count, uint8_t byte) {
        // Output beyond kMaxDecodedFrame is dropped without an error.
        count = std::min(count, kMaxDecodedFrame - packet.size());
        packet.insert(packet.end(), count, byte);
    };
    for (size_t i = 0; i < frame.size(); ++i) {
        if (frame[i] != kFrameEscape) {
            append(1, frame[i]);
            continue;
        }
        // An escape with no code after it is dropped.
        if (i + 1 == frame.size()) break;
        uint8_t code = frame[++i];
        if (code == kEscapedEscape) {
            append(1, kFrameEscape);
        } else {
            append(code, 0);
        }
    }
    return packet;
}
