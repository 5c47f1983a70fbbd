/*
 * Checks the binary packets exchanged with the instrument, from single fields up to complete
 * payload objects. A Stream carries a 4-byte header, the payload and a 2-byte checksum, and the
 * same field operators write or read depending on its direction. Sending encodes the fields first
 * and then completes the packet; receiving assigns the reply first and then decodes it. Much of
 * the rest concerns limits: fields that do not fit, texts that must be cut and replies shorter
 * than the fields asked for.
 */
#include <cstring>
#include <vector>

#include "Platform/testsupport/TolkTest.h"
#include "TolkRemote/FlashHeader.h"
#include "TolkRemote/Packets.h"
#include "TolkRemote/Stream.h"

namespace {

using Bytes = std::vector<uint8_t>;
using StreamTest = tolk::testing::TolkTest;

// Copies the bytes out, so the result stays valid after the stream is gone.
Bytes PacketBytes(Stream& stream) {
    const unsigned char* start = stream.GetBufferPtr();
    return Bytes(start, start + stream.GetBufferBytes());
}

// The fields go in before CompletePacket, since the length word and the checksum depend on them.
Bytes Completed(Streamable& payload, int command) {
    payload.EncodeDecode();
    payload.CompletePacket(command);
    return PacketBytes(payload.GetStream());
}

TEST_F(StreamTest, PacketsOfTheLibraryAreByteExact) {
    EmptyPacket empty;
    // Command, length and checksum are 16-bit words, low byte first. The length counts the whole
    // packet, and the checksum adds up the bytes before it: 0x15 + 0x06 = 0x1B.
    EXPECT_EQ(Completed(empty, 21), (Bytes{0x15, 0x00, 0x06, 0x00, 0x1B, 0x00}));

    EmptyPacket highCommand;
    // The checksum adds bytes, not words: 0x34 + 0x12 + 0x06 = 0x4C.
    EXPECT_EQ(Completed(highCommand, 0x1234), (Bytes{0x34, 0x12, 0x06, 0x00, 0x4C, 0x00}));

    SerialNumberPacket serial("AB");
    // The text's length word is 3 because it counts the NUL after "AB". The total is 4 header
    // bytes, 2 + 3 for the text and 2 for the checksum, 11 or 0x0B.
    EXPECT_EQ(Completed(serial, 2),
              (Bytes{0x02, 0x00, 0x0B, 0x00, 0x03, 0x00, 0x41, 0x42, 0x00, 0x93, 0x00}));

    VisualIdentifyPacket flash(true, 30);
    EXPECT_EQ(Completed(flash, 40),
              (Bytes{0x28, 0x00, 0x0A, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x50, 0x00}));

    // Switching off sends no payload: the 30 given here is left out and the length stays 6.
    VisualIdentifyPacket stop(false, 30);
    EXPECT_EQ(Completed(stop, 41), (Bytes{0x29, 0x00, 0x06, 0x00, 0x2F, 0x00}));
}

TEST_F(StreamTest, EmptyStringIsCountedWithItsNul) {
    SerialNumberPacket serial("");
    Bytes packet = Completed(serial, 2);
    // Strips the 4 header bytes and the 2 checksum bytes, leaving the length word 1 and the NUL it
    // counts.
    EXPECT_EQ(Bytes(packet.begin() + 4, packet.end() - 2), (Bytes{0x01, 0x00, 0x00}));
    EXPECT_EQ(packet[2], packet.size());  // the length word is the whole packet
}

TEST_F(StreamTest, SerialNumberKeepsEightyThreeCharacters) {
    SerialNumberPacket serial(std::string(90, 'S').c_str());
    EXPECT_EQ(std::strlen(serial.SerialNumber()), 83u);
    // A character that would end past the 83rd byte stays out whole.
    SerialNumberPacket accented((std::string(82, 'S') + "\xC3\xA9").c_str());
    EXPECT_EQ(std::string(accented.SerialNumber()), std::string(82, 'S'));
}

TEST_F(StreamTest, ChecksumWrapsAtSixteenBits) {
    // Payload objects take 0 to build a packet and 1 to read one, the reverse of Stream, whose
    // first argument is 1 for writing and 0 for reading.
    RawDataPacket raw(0);
    Bytes data(300, 0xFF);
    raw.SetData(data.data(), data.size());
    Bytes packet = Completed(raw, 0x0101);
    // 0x01 + 0x01 + 0x32 + 0x01 (length 306) + 300 * 0xFF = 0x12B09, kept as 0x2B09.
    EXPECT_EQ(packet[packet.size() - 2], 0x09);
    EXPECT_EQ(packet[packet.size() - 1], 0x2B);
}

TEST_F(StreamTest, FieldThatDoesNotFitLeavesThePacketAlone) {
    unsigned char buffer[32] = {};
    Stream stream(1, buffer, sizeof buffer, 0);
    // The capacity counts payload bytes without the header. The 32-bit word leaves 4 of the 8
    // free, too few for the text but enough for the single byte further down.
    stream.SetCapacity(8);
    uint32_t word = 0x11223344;
    stream += word;
    char text[] = "four";  // 2 + 5 bytes: one too many for the capacity
    stream.StrOperator(text, sizeof text);
    EXPECT_EQ(stream.OvfStatus(), 1);
    EXPECT_EQ(stream.BytesEncoded(), 4);
    // Byte 8 is the next free place, after 4 header bytes and 4 payload bytes. A field is refused
    // as a whole, so not even its length word may appear there.
    EXPECT_EQ(buffer[8], 0);  // no length word written

    unsigned char value = 7;
    stream += value;  // still fits: the flag stays, the field goes in
    EXPECT_EQ(stream.BytesEncoded(), 5);
    EXPECT_EQ(stream.OvfStatus(), 1);
}

TEST_F(StreamTest, StreamWithoutBufferRefusesEveryPayloadField) {
    unsigned char byte = 1;
    int16_t s16 = 1;
    uint16_t u16 = 1;
    int32_t s32 = 1;
    uint32_t u32 = 1;
    float f = 1;
    char text[4] = "";
    // The order matters: the check below singles out index 8, the <= operator.
    std::vector<std::function<void(Stream&)>> fields = {
        [&](Stream& s) { s += byte; }, [&](Stream& s) { s += s16; },
        [&](Stream& s) { s += u16; },  [&](Stream& s) { s += s32; },
        [&](Stream& s) { s += u32; },  [&](Stream& s) { s += f; },
        [&](Stream& s) { s += text; }, [&](Stream& s) { s.StrNOperator(text, 1); },
        [&](Stream& s) { s <= "x"; },
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        for (int direction : {1, 0}) {
            Stream stream(direction, nullptr, 0, 0);
            fields[i](stream);
            // When reading, <= does nothing, so it raises no overflow flag. The other fields must
            // raise it in both directions.
            EXPECT_EQ(stream.OvfStatus(), direction == 1 || i != 8 ? 1 : 0)
                << "field " << i << " direction " << direction;
            EXPECT_EQ(stream.BytesEncoded(), 0);
        }
    }
    // A default-constructed stream still has room for header and checksum, so a command without
    // payload can be completed.
    Stream bare;
    bare.CompletePacket(21);
    EXPECT_EQ(PacketBytes(bare), (Bytes{0x15, 0x00, 0x06, 0x00, 0x1B, 0x00}));
}

// A reply: header, a string field with the given length word and text, then
// a 16-bit marker 0xBEEF.
Bytes ReplyWithString(uint16_t lengthWord, const std::string& text) {
    Bytes reply = {0x00, 0x00, 0x00, 0x00};
    // The length word is the caller's and may disagree with the text, which is how the refusal
    // test below builds its bad replies.
    reply.push_back(lengthWord & 0xFF);
    reply.push_back(lengthWord >> 8);
    reply.insert(reply.end(), text.begin(), text.end());
    reply.push_back(0);
    reply.push_back(0xEF);
    reply.push_back(0xBE);
    // These two zeros fill the checksum's place; the decodes below succeed without a matching sum.
    reply.push_back(0);
    reply.push_back(0);
    return reply;
}

// A received text longer than its destination or the maximum string size
// arrives cut, never inside a character, and the next field is still read.
TEST_F(StreamTest, StringDecodesAreCutAndKeepTheFollowingField) {
    std::string accents;
    for (int i = 0; i < 50; ++i) accents += "\xC3\xA9";  // 100 bytes of é
    struct Case {
        const char* what;
        int maxStringSize;
        std::string text;
        std::string kept;
    };
    // A maximum of 0 sets no limit of its own, so the 84-byte destination decides: 83 bytes and
    // the NUL. Of the accents, 41 letters make 82 bytes, and the 83rd would be half a letter. With
    // a maximum of 5, two letters or 4 bytes remain.
    const Case cases[] = {
        {"fits", 0, std::string(10, 'x'), std::string(10, 'x')},
        {"cut by maximum size", 20, std::string(40, 'x'), std::string(20, 'x')},
        {"cut by the destination", 0, std::string(300, 'x'), std::string(83, 'x')},
        {"destination below maximum size", 200, std::string(300, 'x'), std::string(83, 'x')},
        {"cut by the destination between letters", 0, accents, accents.substr(0, 82)},
        {"cut by maximum size between letters", 5, accents, accents.substr(0, 4)},
    };
    for (const Case& c : cases) {
        // The length word counts the NUL, hence the + 1.
        Bytes reply = ReplyWithString(static_cast<uint16_t>(c.text.size() + 1), c.text);
        Stream stream(0, reply.data(), reply.size(), static_cast<unsigned>(reply.size()));
        stream.SetMaxStringSize(c.maxStringSize);
        char destination[84];
        // The fill leaves no stray zero behind, so a missing NUL after a cut text would show in
        // the comparison.
        std::memset(destination, '#', sizeof destination);
        uint16_t marker = 0;
        stream += destination;
        stream += marker;
        EXPECT_EQ(std::string(destination), c.kept) << c.what;
        // The marker is found only if the stream moves on by the length sent, not by the length
        // kept.
        EXPECT_EQ(marker, 0xBEEF) << c.what;
        EXPECT_EQ(stream.OvfStatus(), 0) << c.what;
    }
}

// Only a text whose length word runs past the bytes received fails: nothing
// of it is kept, and nothing after it is read from outside the reply.
TEST_F(StreamTest, TextRunningPastTheReceivedBytesIsRefused) {
    // The reply is 14 bytes long and the text starts at byte 6. A length of 12 would end at byte
    // 18, just past the reply, while 0xFFFF is the largest the word can hold.
    for (uint16_t lengthWord : {uint16_t{0xFFFF}, uint16_t{12}}) {
        Bytes reply = ReplyWithString(lengthWord, "abc");
        Stream stream(0, reply.data(), reply.size(), static_cast<unsigned>(reply.size()));
        char destination[8];
        // The old content shows that a refused text empties its destination instead of leaving it
        // untouched.
        std::strcpy(destination, "old");
        uint32_t next = 0x55;
        stream += destination;
        stream += next;
        EXPECT_STREQ(destination, "") << lengthWord;
        EXPECT_EQ(stream.OvfStatus(), 1) << lengthWord;
        EXPECT_EQ(next, 0x55u) << lengthWord;  // past the reply: not read
    }
}

// Found by fuzzing: an empty text or raw block may come without a pointer;
// nothing is copied then, so no null pointer reaches memcpy or memset.
TEST_F(StreamTest, EmptyFieldsWithoutAPointerMoveNothing) {
    unsigned char buffer[16] = {};
    Stream encoding(1, buffer, sizeof buffer, 0);
    encoding.StrOperator(nullptr, 0);
    encoding.StrNOperator(nullptr, 0);
    EXPECT_EQ(encoding.OvfStatus(), 0);
    // The empty text takes 3 bytes, a length word of 1 and the NUL; the empty raw block adds
    // nothing.
    EXPECT_EQ(encoding.BytesEncoded(), 3);
    EXPECT_EQ(Bytes(buffer + 4, buffer + 7), (Bytes{0x01, 0x00, 0x00}));

    // A length of 0, which does not count even a NUL, is accepted when reading, although writing
    // produces 1.
    Bytes reply = {0, 0, 9, 0, 0x00, 0x00, 0x00, 0x00, 0x00};  // an empty text, L = 0
    Stream decoding(0, reply.data(), reply.size(), static_cast<unsigned>(reply.size()));
    decoding.StrOperator(nullptr, 0);
    decoding.StrNOperator(nullptr, 0);
    EXPECT_EQ(decoding.OvfStatus(), 0);
}

TEST_F(StreamTest, AssignedReplyIsAPrivateCopy) {
    FlashHeader sent;
    sent.word1 = 7;
    std::strcpy(sent.name, "Pump");
    std::strcpy(sent.version, "1.2");
    std::strcpy(sent.serialNumber, "SN1");
    sent.modelId = 0x1234;
    sent.word9 = 5;
    sent.flag = 1;
    FlashHeaderPacket request(0);
    // Fill comes before EncodeDecode, which writes the header's fields into the stream.
    request.Fill(sent);
    request.EncodeDecode();
    request.CompletePacket(0);
    Bytes wire = PacketBytes(request.GetStream());

    FlashHeaderPacket reply(1);
    {
        Bytes received = wire;
        Stream stream(0, received.data(), received.size(), static_cast<unsigned>(received.size()));
        reply.Assign(stream);
        // Overwrites the source and then lets it go before anything is decoded. If Assign kept a
        // pointer into it, the fields below would read 0xAA or freed memory.
        std::fill(received.begin(), received.end(), 0xAA);
    }
    reply.EncodeDecode();
    EXPECT_EQ(reply.Header().word1, 7u);
    EXPECT_STREQ(reply.Header().name, "Pump");
    EXPECT_STREQ(reply.Header().serialNumber, "SN1");
    EXPECT_EQ(reply.Header().modelId, 0x1234u);
    EXPECT_EQ(reply.Header().flag, 1u);
    EXPECT_TRUE(reply.IsValid());
}

TEST_F(StreamTest, AssignmentCopiesNoMoreThanTheDestinationHolds) {
    // With the same value in every byte, the command reads 0x4242, and a field taken from beyond
    // the small area would show up as nonzero.
    Bytes big(Stream::kDefaultCapacity, 0x42);
    Stream source(0, big.data(), big.size(), static_cast<unsigned>(big.size()));
    Stream bare;  // its own 6-byte area
    bare = source;
    EXPECT_EQ(bare.GetCommand(), 0x4242);
    uint32_t field = 0;
    bare += field;  // refused: past the 6-byte area
    EXPECT_EQ(field, 0u);
}

TEST_F(StreamTest, FieldsPastTheReceivedBytesReadZeros) {
    RawDataPacket longReply(1);
    Bytes first = {0, 0, 12, 0, 1, 2, 3, 4, 5, 6, 0, 0};
    Stream stream(0, first.data(), first.size(), static_cast<unsigned>(first.size()));
    longReply.Assign(stream);

    // The same payload object takes a shorter reply: no byte of the first
    // one may show through.
    Bytes second = {0, 0, 8, 0, 9, 9, 0, 0};
    Stream shorter(0, second.data(), second.size(), static_cast<unsigned>(second.size()));
    longReply.Assign(shorter);
    // Asks for 6 bytes where the second reply carries 2 before its checksum. Without clearing, the
    // 5 and 6 of the first reply would reappear in the last two places.
    longReply.SetCount(6);
    longReply.EncodeDecode();
    EXPECT_EQ(Bytes(longReply.Data(), longReply.Data() + 6), (Bytes{9, 9, 0, 0, 0, 0}));
}

TEST_F(StreamTest, FlashHeaderValidity) {
    // Builds a header that passes, so that each case below fails because of the one thing it
    // spoils.
    auto valid = [] {
        FlashHeader h;
        std::strcpy(h.name, "n");
        std::strcpy(h.version, "v");
        std::strcpy(h.serialNumber, "s");
        return h;
    };
    struct Case {
        const char* what;
        void (*spoil)(FlashHeader&);
        bool expected;
    };
    // The numeric limits are tested just past their edge: 65536 is one more than 16 bits hold. A
    // serial number that fills its array without a NUL is still valid, so code reading it must not
    // rely on a terminator.
    const Case cases[] = {
        {"valid", [](FlashHeader&) {}, true},
        {"empty name", [](FlashHeader& h) { h.name[0] = 0; }, false},
        {"version begins above 0x7F", [](FlashHeader& h) { h.version[0] = '\xC3'; }, false},
        {"84 characters without NUL",
         [](FlashHeader& h) { std::memset(h.serialNumber, 'x', sizeof h.serialNumber); }, true},
        {"model identifier 65536", [](FlashHeader& h) { h.modelId = 65536; }, false},
        {"word 7 65536", [](FlashHeader& h) { h.word7 = 65536; }, false},
        {"word 9 below word 8", [](FlashHeader& h) { h.word8 = 2, h.word9 = 1; }, false},
        {"flag 2", [](FlashHeader& h) { h.flag = 2; }, false},
    };
    for (const Case& c : cases) {
        FlashHeader h = valid();
        c.spoil(h);
        // A fresh packet per case keeps one spoiled header from affecting the next. IsValid judges
        // the filled header directly, with no encoding needed first.
        FlashHeaderPacket packet(0);
        packet.Fill(h);
        EXPECT_EQ(packet.IsValid(), c.expected) << c.what;
    }
}

}  // namespace
