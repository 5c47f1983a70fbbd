/*
 * Checks the byte stuffing that lets a packet containing zeros travel in a frame ended by a single
 * 0x00. A run of zeros becomes 0x1B and its count, and a literal 0x1B becomes 0x1B 0xFF. Packets
 * are encoded and decoded again, first through the vector functions and then through Remote's
 * calls on caller-owned areas, and both ways must agree.
 */
#include <vector>

#include "Platform/testsupport/TolkTest.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/serial/SerialFrame.h"

namespace {

using Bytes = std::vector<uint8_t>;
using SerialFrameTest = tolk::testing::TolkTest;

Bytes Zeros(size_t n) {
    return Bytes(n, 0);
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(SerialFrameTest, PacketsTravelAsFramesAndComeBackWithTheFrameEnd) {
    struct Case {
        const char* what;
        Bytes packet;
        Bytes frame;
    };
    // A count stops at 254 because 0xFF after 0x1B already means a literal escape byte. So 300
    // zeros become 0x1B 0xFE for 254 and 0x1B 0x2E for the other 46.
    const Case cases[] = {
        {"no zero, no escape", {0x01, 0x41, 0xFE}, {0x01, 0x41, 0xFE, 0x00}},
        {"serial-number packet",
         {0x02, 0x00, 0x0B, 0x00, 0x03, 0x00, 0x41, 0x42, 0x00, 0x93, 0x00},
         {0x02, 0x1B, 0x01, 0x0B, 0x1B, 0x01, 0x03, 0x1B, 0x01, 0x41, 0x42, 0x1B, 0x01, 0x93, 0x1B,
          0x01, 0x00}},
        {"escape byte in the checksum",
         {0x15, 0x00, 0x06, 0x00, 0x1B, 0x00},
         {0x15, 0x1B, 0x01, 0x06, 0x1B, 0x01, 0x1B, 0xFF, 0x1B, 0x01, 0x00}},
        {"zero run of 254", Zeros(254), {0x1B, 0xFE, 0x00}},
        {"zero run of 255", Zeros(255), {0x1B, 0xFE, 0x1B, 0x01, 0x00}},
        {"300 zeros", Zeros(300), {0x1B, 0xFE, 0x1B, 0x2E, 0x00}},
        {"0xFF after a zero run", {0x00, 0xFF}, {0x1B, 0x01, 0xFF, 0x00}},
        {"empty packet", {}, {0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeSerialFrame(c.packet), c.frame) << c.what;
        // Decoding keeps the frame end as a zero byte, so the result is one byte longer than the
        // packet.
        EXPECT_EQ(DecodeSerialFrame(c.frame), Concat({c.packet, {0x00}})) << c.what;

        // The same on the caller's areas.
        Bytes packet = c.packet;
        // In the worst case, isolated zeros or escape bytes, each packet byte becomes two, and the
        // frame end adds one. The 0xEE fill makes a byte that was counted but not written show up.
        Bytes frame(2 * packet.size() + 1, 0xEE);
        int framed = Remote::Encode(packet.data(), frame.data(), static_cast<int>(packet.size()));
        EXPECT_EQ(Bytes(frame.begin(), frame.begin() + framed), c.frame) << c.what;
        Bytes decoded(kMaxDecodedFrame, 0xEE);
        int length = Remote::Decode(frame.data(), decoded.data(), framed);
        EXPECT_EQ(Bytes(decoded.begin(), decoded.begin() + length), Concat({c.packet, {0x00}}))
            << c.what;
    }
    unsigned char byte = 0x41;
    // A null area or a negative count yields length 0.
    EXPECT_EQ(Remote::Encode(nullptr, &byte, 1), 0);
    EXPECT_EQ(Remote::Decode(&byte, nullptr, 1), 0);
    EXPECT_EQ(Remote::Encode(&byte, &byte, -1), 0);
}

TEST_F(SerialFrameTest, DecodingOddFrames) {
    struct Case {
        const char* what;
        Bytes frame;
        Bytes packet;
    };
    // In the first case the 0x00 is taken as the count, so no frame-end zero comes out. An escape
    // with nothing after it is dropped.
    const Case cases[] = {
        {"escape with count 0", {0x1B, 0x00}, {}},
        {"escape as the last byte", {0x41, 0x1B}, {0x41}},
        {"escaped escape", {0x1B, 0xFF}, {0x1B}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeSerialFrame(c.frame), c.packet) << c.what;
}

TEST_F(SerialFrameTest, DecodedFrameIsCutAtTenThousandBytes) {
    Bytes frame;
    for (int i = 0; i < 50; ++i) frame.insert(frame.end(), {0x1B, 0xFE});  // 12700 zeros
    // The cut falls inside a run: 39 runs make 9906 zeros and the 40th gives 94 more. The 0x41 and
    // the frame end after the limit are lost.
    frame.insert(frame.end(), {0x41, 0x00});
    Bytes packet = DecodeSerialFrame(frame);
    EXPECT_EQ(packet, Zeros(10000));
}

}  // namespace
