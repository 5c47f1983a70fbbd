/*
 * Pins the byte layout of the command records in both directions. Requests are encoded into a
 * stream and compared byte by byte; replies are built by hand, loaded into a decoding stream and
 * read back field by field. One EncodeDecode method serves both directions, and the stream's mode
 * decides which applies. Further cases cover texts at and beyond their field's size, and a reply
 * that ends too early.
 */
#include "TolkCommon/packets/CommandRecords.h"

#include <string>

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/tests/PacketBytes.h"

namespace tolk::testing {
namespace {

using CommandRecordsTest = TolkTest;

// Gives just the payload the record wrote; a record that has nothing to send yields an empty
// result.
Bytes Encoded(CommandData& record) {
    HStream stream(true, 1024);
    record.EncodeDecode(stream);
    return PayloadOf(stream);
}

TEST_F(CommandRecordsTest, RequestsEncodeTheirFieldsInOrder) {
    CComRmtSerialNumber empty("");
    EXPECT_EQ(Encoded(empty), (Bytes{0x00, 0x88, 0x00, 0x00, 0x00}));

    CComRmtVisualID visual;
    EXPECT_EQ(Encoded(visual), (Bytes{0x00, 0x06, 0x00, 0x1E, 0x00}));
    CComRmtVisualID wide(0x12345);
    // The field is 16 bits wide: 0x12345 loses its top digit and 0x2345 goes out low byte first as
    // 45 23.
    EXPECT_EQ(Encoded(wide), (Bytes{0x00, 0x06, 0x00, 0x45, 0x23}));

    RequestExclusiveData exclusive;
    std::strcpy(exclusive.m_szText, "abc");
    // A text is written as a 16-bit length, low byte first, and then its characters without a
    // terminator: 03 00 'a' 'b' 'c'.
    EXPECT_EQ(Encoded(exclusive), (Bytes{0x00, 0x00, 0x03, 0x00, 'a', 'b', 'c'}));
}

TEST_F(CommandRecordsTest, SerialNumberTakesAtMost130Characters) {
    std::string longest(130, '7');
    CComRmtSerialNumber whole(longest.c_str());
    EXPECT_EQ(whole.m_szSerialNumber, longest);
    Bytes expected = {0x00, 0x88, 0x00, 130, 0x00};
    expected.resize(expected.size() + longest.size(), '7');
    EXPECT_EQ(Encoded(whole), expected);

    std::string tooLong(131, '7');
    // An overlong serial number is dropped whole, not cut, unlike the overlong text in a decoded
    // reply below.
    EXPECT_STREQ(CComRmtSerialNumber(tooLong.c_str()).m_szSerialNumber, "");
    EXPECT_STREQ(CComRmtSerialNumber().m_szSerialNumber, "");
}

TEST_F(CommandRecordsTest, OneWayRecordsIgnoreTheOtherDirection) {
    CMortekSystemInfo mortek;
    CComRmtSystemInfo comRmt;
    EXPECT_TRUE(Encoded(mortek).empty());
    EXPECT_TRUE(Encoded(comRmt).empty());

    // The stream is in decoding mode, so the two request records must neither write to it nor
    // change their own fields.
    HStream reply(false, 64);
    Receive(reply, ReplyWith({1, 2, 3, 4, 5, 6}));
    CComRmtSerialNumber serial("SN1");
    CComRmtVisualID visual(5);
    serial.EncodeDecode(reply);
    visual.EncodeDecode(reply);
    EXPECT_EQ(reply.BytesEncoded(), 0);
    EXPECT_STREQ(serial.m_szSerialNumber, "SN1");
}

TEST_F(CommandRecordsTest, MortekInfoDecodesAndCutsAnOverlongText) {
    Bytes payload;
    AppendU32(payload, 0xCAFE0001);
    AppendU32(payload, 2);
    AppendText(payload, std::string(84, 'x'));  // one byte too long for its field
    AppendText(payload, "V2.10");
    AppendText(payload, "SN-4711");
    // Appends 101 to 106; the first five land in m_dwWords and the sixth in m_dwLastWord.
    for (uint32_t i = 1; i <= 6; ++i) AppendU32(payload, 100 + i);
    HStream reply(false, 1024);
    Receive(reply, ReplyWith(payload));

    CMortekSystemInfo info;
    info.EncodeDecode(reply);
    EXPECT_EQ(info.m_dwChecksum, 0xCAFE0001u);
    EXPECT_EQ(std::string(info.m_szText1), std::string(83, 'x'));  // cut to its field
    // The cut text must still be consumed in full, or this field and those after it would be read
    // from the wrong place.
    EXPECT_STREQ(info.m_szSoftwareVersion, "V2.10");
    EXPECT_STREQ(info.m_szSerialNumber, "SN-4711");
    EXPECT_EQ(info.m_dwWords[0], 101u);
    EXPECT_EQ(info.m_dwWords[4], 105u);
    EXPECT_EQ(info.m_dwLastWord, 106u);
    EXPECT_FALSE(reply.Failed());
}

TEST_F(CommandRecordsTest, ComRmtInfoAndExclusiveReplyDecode) {
    // One version byte, then 34 12, which is 0x1234 with its low byte first.
    Bytes payload = {0x01, 0x34, 0x12};
    AppendU32(payload, 77);
    AppendText(payload, "one");
    AppendText(payload, std::string(131, 't'));  // fits its 132-byte field
    AppendText(payload, "three");
    AppendU32(payload, 99);
    HStream reply(false, 1024);
    Receive(reply, ReplyWith(payload));
    CComRmtSystemInfo info;
    info.EncodeDecode(reply);
    EXPECT_EQ(info.m_byVersion, 1);
    EXPECT_EQ(info.m_wLength, 0x1234);
    EXPECT_EQ(info.m_dwWord1, 77u);
    EXPECT_STREQ(info.m_szText1, "one");
    EXPECT_EQ(std::string(info.m_szText2), std::string(131, 't'));
    EXPECT_STREQ(info.m_szText3, "three");
    EXPECT_EQ(info.m_dwWord2, 99u);

    Receive(reply, ReplyWith({0x01, 0x00, 0x04, 0x00, 'b', 'u', 's', 'y'}));
    RequestExclusiveData exclusive;
    exclusive.EncodeDecode(reply);
    EXPECT_EQ(exclusive.m_byFlag1, 1);
    EXPECT_STREQ(exclusive.m_szText, "busy");
}

// Guards against a reply whose text claims more bytes than arrived: the
// record's fields stay empty and nothing is read past the reply.
TEST_F(CommandRecordsTest, TruncatedInfoReplyEmptiesTheRest) {
    Bytes payload;
    AppendU32(payload, 5);
    AppendU32(payload, 6);
    // The length FF FF claims 65535 characters, but a single one follows.
    Append(payload, {0xFF, 0xFF, 'a'});
    HStream reply(false, 1024);
    Receive(reply, ReplyWith(payload));
    CMortekSystemInfo info;
    // Old values are planted in later fields, so the checks show that decoding overwrites them and
    // does not merely skip them.
    std::strcpy(info.m_szSerialNumber, "stale");
    info.m_dwLastWord = 9;
    info.EncodeDecode(reply);
    EXPECT_EQ(info.m_dwChecksum, 5u);
    EXPECT_STREQ(info.m_szSerialNumber, "");
    EXPECT_EQ(info.m_dwLastWord, 0u);
    EXPECT_TRUE(reply.Failed());
}

}  // namespace
}  // namespace tolk::testing
