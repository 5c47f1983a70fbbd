// Framing of packets on a serial line: inside a frame no 0x00 byte occurs
// except the frame end.
//
//   0x1B                      -> 1B FF
//   k zero bytes, 1 <= k <= 254 -> 1B k   (longer runs: 1B FE ... then the rest)
//   any other byte            -> the byte
//   after the last byte       -> 00
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

constexpr uint8_t kFrameEscape = 0x1B;
constexpr uint8_t kFrameEnd = 0x00;
// A decoded frame never exceeds a packet buffer.
constexpr size_t kMaxDecodedFrame = 10000;

// The frame of `packet`, the final 00 included (at most 2 x size + 1 bytes).
std::vector<uint8_t> EncodeSerialFrame(std::span<const uint8_t> packet);

// The bytes of `frame`, the frame end decoding to a trailing zero; output
// beyond 10000 bytes is dropped, and an escape that is the frame's last byte
// ends the decoding.
std::vector<uint8_t> DecodeSerialFrame(std::span<const uint8_t> frame);
