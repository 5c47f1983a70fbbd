/*
 * Checks the packets that HStream encodes and decodes: a command word, a length word, the payload
 * and a 16-bit checksum, each low byte first. The same += writes or reads a value depending on the
 * stream's direction, so the tests compare the encoded bytes and then feed packets back through
 * Receive. Payload goes in before BuildRequest, which completes the packet with command, length
 * and checksum. Once a value does not fit or has not arrived, the stream counts as failed: later
 * values are not written, or are read as zero.
 */
#include "TolkCommon/packets/HStream.h"

#include <string>

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "TolkCommon/tests/PacketBytes.h"

namespace tolk::testing {
namespace {

using HStreamTest = TolkTest;

TEST_F(HStreamTest, EmptyRequestsCarryCommandLengthAndChecksum) {
    struct Case {
        unsigned int command;
        Bytes packet;
    };
    // The length counts the whole packet, so an empty one has 6: four header bytes and two for the
    // checksum. The checksum adds up the bytes before it, as in 0x15 + 0x06 = 0x1B and 0x45 + 0x23
    // + 0x06 = 0x6E.
    const Case cases[] = {
        {21, {0x15, 0x00, 0x06, 0x00, 0x1B, 0x00}},
        {0x0115, {0x15, 0x01, 0x06, 0x00, 0x1C, 0x00}},
        {0x12345, {0x45, 0x23, 0x06, 0x00, 0x6E, 0x00}},  // only the low 16 bits travel
    };
    for (const Case& c : cases) {
        CInstrMsg request;
        request.BuildRequest(c.command);
        EXPECT_EQ(PacketOf(request.GetStream()), c.packet) << c.command;
        // The message keeps the full number: for 0x12345 the packet carries 0x2345, yet the id is
        // not cut.
        EXPECT_EQ(request.GetCommandId(), c.command);
        EXPECT_TRUE(request.GetStream().IsBlockCommand());
    }
}

// One field of every value type, moved in the stream's direction.
struct EveryType {
    uint8_t byte = 0;
    uint16_t word = 0;
    int16_t negative = 0;
    uint32_t dword = 0;
    int32_t minusOne = 0;
    float one = 0;

    // One function serves both directions, so the order of fields cannot differ between writing
    // and reading. A new field needs its line here and a member above.
    void Move(HStream& s) {
        s += byte;
        s += word;
        s += negative;
        s += dword;
        s += minusOne;
        s += one;
    }
    bool operator==(const EveryType&) const = default;
};

TEST_F(HStreamTest, ValuesAreLittleEndianAndChecksummed) {
    CInstrMsg request;
    HStream& s = request.GetStream();
    EveryType sent{0xAB, 0x1234, -2, 0x89ABCDEF, -1, 1.0f};
    sent.Move(s);
    request.BuildRequest(7);
    // The length word is 0x17, or 23: four header bytes, 1 + 2 + 2 + 4 + 4 + 4 = 17 of payload and
    // two of checksum. The -2 appears as FE FF.
    Bytes expected = {0x07, 0x00, 0x17, 0x00, 0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xEF, 0xCD,
                      0xAB, 0x89, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F};
    unsigned int sum = 0;
    for (uint8_t b : expected) sum += b;
    Append(expected, {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8)});
    EXPECT_EQ(PacketOf(s), expected);

    // Feeds the packet just built back into the same stream, which from now on decodes.
    Receive(s, expected);
    EveryType received;
    received.Move(s);
    EXPECT_TRUE(received == sent);
    EXPECT_FALSE(s.Failed());
}

TEST_F(HStreamTest, ChecksumWrapsAt65536) {
    CInstrMsg request;
    Bytes payload(300, 0xFF);
    request.GetStream().SerializeRawData(payload.data(), 300);
    // The suffix matters: a plain 0 could also convert to the pointer that the text overload
    // takes.
    request.BuildRequest(0u);
    Bytes packet = PacketOf(request.GetStream());
    ASSERT_EQ(packet.size(), 306u);
    EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 4), (Bytes{0x00, 0x00, 0x32, 0x01}));
    // The 300 payload bytes add up to 76500 and the length word 0x0132 adds 0x32 + 0x01 = 51. The
    // sum of 76551 less 65536 is 11015, or 0x2B07, stored low byte first.
    EXPECT_EQ(Bytes(packet.end() - 2, packet.end()), (Bytes{0x07, 0x2B}));
}

TEST_F(HStreamTest, ResetLeavesTheEmptyPacketAndTheOldPayload) {
    CInstrMsg message;
    uint32_t value = 0x44332211;
    message.GetStream() += value;
    message.BuildRequest(9);
    // Switched to decoding so the check below can show that Reset returns the stream to encoding.
    message.SetIsEncoding(false);
    message.Reset();
    HStream& s = message.GetStream();
    const uint8_t* buffer = s.GetBufferPtr();
    // The value had filled bytes 4 to 7 with 11 22 33 44. The empty packet puts its checksum 6
    // over the first two, and 33 44 stay behind it.
    EXPECT_EQ(Bytes(buffer, buffer + 8), (Bytes{0x00, 0x00, 0x06, 0x00, 0x06, 0x00, 0x33, 0x44}));
    EXPECT_EQ(s.BytesEncoded(), 0);
    EXPECT_TRUE(s.IsEncoding());
    uint8_t next = 0x5A;
    s += next;  // the cursor is back at the payload
    EXPECT_EQ(buffer[4], 0x5A);
}

TEST_F(HStreamTest, StringsCarryTheirCountWithoutTerminator) {
    struct Case {
        const char* text;
        unsigned int maxLength;
        Bytes payload;
    };
    // The count word gives the bytes written, not the length of the source: "ABCDEFG" with a limit
    // of 5 is stored with a count of 5.
    const Case cases[] = {
        {"", 10, {0x00, 0x00}},
        {"abc", 10, {0x03, 0x00, 'a', 'b', 'c'}},
        {"ABCDEFG", 5, {0x05, 0x00, 'A', 'B', 'C', 'D', 'E'}},
    };
    for (const Case& c : cases) {
        HStream s(true, 64);
        std::string text = c.text;
        s.EncodeDecodeString(text.data(), c.maxLength);
        EXPECT_EQ(PayloadOf(s), c.payload) << c.text;
    }
}

// A received text longer than its field arrives cut to the field, never
// split inside a character, and the fields after it are still read.
TEST_F(HStreamTest, DecodedStringsAreCutToTheirFieldAndTheStreamGoesOn) {
    struct Case {
        const char* what;
        std::string text;
        unsigned int maxLength;
        std::string kept;
    };
    // The limit counts bytes. In "A", a four-byte letter and "Z" with a limit of 3, the cut would
    // fall inside the letter, so only "A" is kept; with a limit of 4, two whole two-byte letters
    // fit exactly.
    const Case cases[] = {
        {"fits", "ABC", 5, "ABC"},
        {"exactly fills", "ABCDE", 5, "ABCDE"},
        {"longer", "ABCDEFG", 5, "ABCDE"},
        {"cut before a two-byte letter", "ABCD\xC3\xA9", 5, "ABCD"},
        {"cut before a four-byte letter", "A\xF0\x9F\x98\x80Z", 3, "A"},
        {"cut after a whole letter", "\xC3\xA9\xC3\xA9\xC3\xA9", 4, "\xC3\xA9\xC3\xA9"},
        {"empty field", "XY", 0, ""},
    };
    for (const Case& c : cases) {
        Bytes payload;
        AppendText(payload, c.text);
        // A second text and a single byte follow, so a cursor left at the cut would misread both.
        AppendText(payload, "HIJ");
        const uint8_t after = 0x77;
        payload.push_back(after);
        HStream s(false, 64);
        Receive(s, ReplyWith(payload));

        // The fill of 'x' makes a missing terminator show up in the comparison. Eight bytes hold
        // the longest kept text of five and its NUL.
        char field[8];
        std::memset(field, 'x', sizeof field);
        s.EncodeDecodeString(field, c.maxLength);
        EXPECT_EQ(std::string(field), c.kept) << c.what;
        // The cursor moved over the whole text.
        EXPECT_EQ(s.BytesEncoded(), static_cast<int>(2 + c.text.size())) << c.what;

        char next[4];
        s += next;  // bounded by the array: 3 characters and the NUL
        EXPECT_STREQ(next, "HIJ") << c.what;
        uint8_t byte = 0;
        s += byte;
        EXPECT_EQ(byte, after) << c.what;
        EXPECT_FALSE(s.Failed()) << c.what;
    }
}

TEST_F(HStreamTest, HasEncodedDataUntilTheLengthWordIsReached) {
    HStream s(false, 64);
    Receive(s, Bytes{0, 0, 10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    int decoded = 0;
    // The bound of 20 turns an endless loop into a wrong count if HasEncodedData never becomes
    // false.
    while (s.HasEncodedData() && decoded < 20) {
        uint8_t byte;
        s += byte;
        ++decoded;
    }
    EXPECT_EQ(decoded, 10);
}

TEST_F(HStreamTest, ReplyCodeComparesUnsigned) {
    HStream s(false, 16);
    Receive(s, Bytes{0xFF, 0xFF, 6, 0, 0, 0});
    EXPECT_EQ(s.GetErrorCode(), 0xFFFF);
    EXPECT_TRUE(s.HoldsRequestType(0xFFFF));
    // The code is held as the unsigned value 65535, which a -1 does not equal.
    EXPECT_FALSE(s.HoldsRequestType(-1));
}

TEST_F(HStreamTest, TextCommandHasNoFrame) {
    CInstrMsg message;
    message.BuildRequest(reinterpret_cast<const unsigned char*>("*IDN?"));
    HStream& s = message.GetStream();
    EXPECT_FALSE(s.IsBlockCommand());
    EXPECT_FALSE(s.ResponseExpected());
    // Five characters and the NUL, without header or checksum.
    EXPECT_EQ(s.BytesEncoded(), 6);
    EXPECT_STREQ(reinterpret_cast<const char*>(s.GetBufferPtr()), "*IDN?");
    EXPECT_EQ(message.GetCommandId(), 0u);
}

// Guards against writing past the buffer: the payload of an 8192-byte message
// holds 8186 bytes, and what does not fit is refused whole.
TEST_F(HStreamTest, OverlongPayloadStopsAtTheBuffer) {
    CInstrMsg request;
    HStream& s = request.GetStream();
    EXPECT_EQ(s.BytesLeft(), 8186u);
    Bytes block(8184, 0x11);
    s.SerializeRawData(block.data(), static_cast<unsigned int>(block.size()));
    // Of the 8186 bytes 8184 are used. The four-byte value below is refused although two of its
    // bytes would fit.
    EXPECT_EQ(s.BytesLeft(), 2u);
    uint32_t tooMuch = 0xFFFFFFFF;
    s += tooMuch;
    EXPECT_TRUE(s.Failed());
    // A failed stream reports no room, even with two bytes unused.
    EXPECT_EQ(s.BytesLeft(), 0u);
    uint16_t fits = 0x2222;
    s += fits;  // failure sticks: nothing more is written
    EXPECT_EQ(s.BytesEncoded(), 8184);
    std::string longText(9000, 'z');
    s.EncodeDecodeString(longText.data(), 20000);
    request.BuildRequest(1);
    // BuildRequest still completes the packet from what was accepted: 4 + 8184 + 2 = 8190, or
    // 0x1FFE.
    EXPECT_EQ(s.GetBufferBytes(), 8190);
    EXPECT_EQ(s.GetBufferPtr()[2], 0xFE);  // length word 8190
    EXPECT_EQ(s.GetBufferPtr()[3], 0x1F);

    HStream small(true, 8);
    std::string text(100, 'q');
    small.EncodeDecodeString(text.data(), 200);
    EXPECT_TRUE(small.Failed());
    // Nothing of the refused string is left behind, not even its count word.
    EXPECT_EQ(small.BytesEncoded(), 0);

    small.CompletePacket(reinterpret_cast<const unsigned char*>(text.c_str()), true);
    EXPECT_TRUE(small.Failed());
    EXPECT_LE(small.GetBufferBytes(), 8);
}

// Guards against reading past what arrived: a truncated reply empties the
// fields it cannot fill, and the fields after them, instead of taking stale
// buffer bytes.
TEST_F(HStreamTest, TruncatedReplyLeavesFieldsEmpty) {
    HStream s(false, 64);
    std::memset(s.GetBufferPtr(), 0xEE, 64);  // stale bytes of an earlier packet
    Bytes packet = {0, 0, 20, 0, 0x01, 0x02, 0x03, 0x09, 0x00};
    Receive(s, packet);
    EXPECT_EQ(s.BytesLeft(), 5u);  // what arrived after the header, whatever the length word says
    uint16_t word = 0;
    s += word;
    EXPECT_EQ(word, 0x0201);
    EXPECT_EQ(s.BytesLeft(), 3u);
    uint32_t dword = 0xDEAD;
    s += dword;  // only three bytes arrived
    EXPECT_EQ(dword, 0u);
    EXPECT_TRUE(s.Failed());
    uint8_t byte = 0xDD;
    // Three bytes are still unread, but after the failed read above they are no longer handed out.
    s += byte;
    EXPECT_EQ(byte, 0);

    char text[16];
    // Old text in the field shows that a failed read empties it and does not just leave it alone.
    std::strcpy(text, "old");
    Receive(s, ReplyWith({0x20, 0x00, 'a', 'b'}));  // says 32 bytes, two arrived
    s += text;
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(s.Failed());

    Bytes raw(8, 0xCC);
    Receive(s, ReplyWith({1, 2, 3}));
    s.SerializeRawData(raw.data(), 8);
    // The block is zeroed as a whole; the few bytes that did arrive are not passed on.
    EXPECT_EQ(raw, Bytes(8, 0));
}

TEST_F(HStreamTest, NothingDecodesBeforeAReplyArrives) {
    CInstrMsg reply;
    reply.Reset();
    // Has to follow Reset, which sets the stream back to encoding.
    reply.SetIsEncoding(false);
    uint32_t value = 5;
    reply.GetStream() += value;
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(reply.GetStream().Failed());
}

}  // namespace
}  // namespace tolk::testing
