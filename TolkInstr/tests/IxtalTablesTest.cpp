// The Ixtal gradient and event tables: their bounds, copies and packet
// bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TolkCommon/packets/HStream.h"
#include "TolkInstr/ixtal/IxtalTables.h"

namespace {

// The payload a table encodes.
template <class Table>
std::vector<unsigned char> Encoded(Table& table) {
    HStream stream(true, 1024);
    // One method serves both directions; the stream's first constructor argument decides whether
    // it writes or reads.
    table.EncodeDecode(stream);
    const unsigned char* data = stream.GetDataPtr();
    // The bytes are copied into the vector before the local stream, which owns them, is destroyed.
    return {data, data + stream.BytesEncoded()};
}

// A stream decoding `payload` as the payload of a received packet.
struct Reply {
    explicit Reply(const std::vector<unsigned char>& payload) : stream(false, 1024) {
        unsigned char* buffer = stream.GetBufferPtr();
        // The payload starts four bytes into the buffer, and the length given below counts six
        // bytes beyond it. A payload of 41 bytes is thus announced as a packet of 47.
        std::memcpy(buffer + 4, payload.data(), payload.size());
        stream.InterpretPacket(static_cast<unsigned>(payload.size() + 6));
    }
    HStream stream;
};

TEST(IxtalTables, NewTableHoldsTwentyFiveDefaultRowsAndEncodesItsCountOnly) {
    IxtalGradientTable gradient;
    EXPECT_EQ(gradient.Capacity(), 25);
    EXPECT_EQ(gradient.Count(), 0);
    // Rows beyond the count can be read and hold the defaults; index 24 is the last of the 25.
    EXPECT_FLOAT_EQ(gradient[24].m_time, -1.0f);
    EXPECT_EQ(gradient[24].m_curve, 6);
    EXPECT_EQ(Encoded(gradient), (std::vector<unsigned char>{0, 0}));
    IxtalEventTable events;
    EXPECT_EQ(events[0].m_event, 1);
    EXPECT_EQ(Encoded(events), (std::vector<unsigned char>{0, 0}));
}

TEST(IxtalTables, RowsEncodeAsThirteenBytesInPacketOrder) {
    IxtalGradientTable gradient;
    ASSERT_TRUE(gradient.Add(IxtalGradientRow(0.0f, 1.0f, 0.0f, 1)));
    ASSERT_TRUE(gradient.Add(IxtalGradientRow(2.5f, 10.0f, 50.0f, 6)));
    const std::vector<unsigned char> bytes = Encoded(gradient);
    // Two count bytes and two rows of 13, each made of three 4-byte floats and one byte for the
    // curve. The second row therefore starts at 2 + 13 = 15.
    ASSERT_EQ(bytes.size(), 28u);
    const std::vector<unsigned char> second = {0x00, 0x00, 0x20, 0x40,  // 2.5
                                               0x00, 0x00, 0x20, 0x41,  // 10.0
                                               0x00, 0x00, 0x48, 0x42,  // 50.0
                                               0x06};
    // The count is sent low byte first, as are the floats: 2.5 is 0x40200000 and appears as 00 00
    // 20 40.
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 15, bytes.end()), second);

    IxtalEventTable events;
    ASSERT_TRUE(events.Add(IxtalEventRow(1.0f, 3, 2.0f, 0.5f)));
    // In an event row the single byte stands second, between the time and the two other floats, so
    // the floats after it are not aligned to four bytes.
    EXPECT_EQ(Encoded(events),
              (std::vector<unsigned char>{1, 0, 0x00, 0x00, 0x80, 0x3F, 0x03, 0x00, 0x00, 0x00,
                                          0x40, 0x00, 0x00, 0x00, 0x3F}));
}

TEST(IxtalTables, ResizeKeepsTheSameCapacityAndEmptiesAnother) {
    IxtalGradientTable table;
    table.Add(IxtalGradientRow(1.0f, 2.0f, 3.0f, 4));
    table.Resize(25);
    EXPECT_EQ(table.Count(), 1);
    EXPECT_FLOAT_EQ(table[0].m_flow, 2.0f);
    // A different capacity discards the rows even when they would fit: the one row in use is gone
    // although ten are available.
    table.Resize(10);
    EXPECT_EQ(table.Capacity(), 10);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_FLOAT_EQ(table[0].m_time, -1.0f);
    table.Resize(0);
    EXPECT_EQ(table.Capacity(), 0);
    EXPECT_FALSE(table.Add(IxtalGradientRow()));
    // A table without rows moves nothing.
    EXPECT_TRUE(Encoded(table).empty());
}

TEST(IxtalTables, AssignmentTakesCapacityCountAndRowsOfANonEmptySource) {
    IxtalEventTable source;
    source.Resize(5);
    for (int i = 0; i < 3; ++i) source.Add(IxtalEventRow(static_cast<float>(i), 2, 1.0f, 0));
    IxtalEventTable target;
    // Ten rows of event 4 are there first, so a row left over from the old contents would show at
    // index 3 below.
    for (int i = 0; i < 10; ++i) target.Add(IxtalEventRow(9.0f, 4, 0, 0));
    target = source;
    EXPECT_EQ(target.Capacity(), 5);
    EXPECT_EQ(target.Count(), 3);
    EXPECT_FLOAT_EQ(target[2].m_time, 2.0f);
    EXPECT_EQ(target[3].m_event, 1);  // beyond the count: defaults
    source[0].m_time = 7.0f;
    EXPECT_FLOAT_EQ(target[0].m_time, 0.0f);  // rows of its own

    IxtalEventTable empty;
    empty.Resize(0);
    // A source with capacity 0 is ignored rather than copied, so the target keeps its capacity of
    // 5 and its three rows.
    target = empty;
    EXPECT_EQ(target.Capacity(), 5);
    EXPECT_EQ(target.Count(), 3);
}

TEST(IxtalTables, AddRefusesAFullTableAndClearResetsTheRowsInUse) {
    IxtalGradientTable table;
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(table.Add(IxtalGradientRow(1.0f, 1.0f, 0, 1)));
    EXPECT_FALSE(table.Add(IxtalGradientRow(2.0f, 1.0f, 0, 1)));
    EXPECT_EQ(table.Count(), 25);
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    // The last row is back to its default time, so Clear resets the contents and not just the
    // count.
    EXPECT_FLOAT_EQ(table[24].m_time, -1.0f);
    EXPECT_EQ(table.Capacity(), 25);
}

TEST(IxtalTables, DecodedCountAboveTheCapacityReadsOnlyTheRowsThatFit) {
    IxtalGradientTable written;
    for (int i = 0; i < 3; ++i) {
        written.Add(IxtalGradientRow(static_cast<float>(i), 1.0f, 10.0f * i, 6));
    }
    std::vector<unsigned char> payload = Encoded(written);
    IxtalGradientTable read;
    read.Resize(2);
    Reply reply(payload);
    read.EncodeDecode(reply.stream);
    EXPECT_EQ(read.Count(), 2);
    EXPECT_FLOAT_EQ(read[1].m_compositionB, 10.0f);
    // The payload has 2 + 3 * 13 = 41 bytes, but only 28 are consumed; the 13 bytes of the third
    // row stay unread in the stream.
    EXPECT_EQ(reply.stream.BytesEncoded(), 2 + 2 * 13);

    // A count far beyond the bytes received reads what arrived and no more.
    payload[0] = 0xFF;
    IxtalGradientTable large;
    Reply truncated(payload);
    large.EncodeDecode(truncated.stream);
    // The count is limited to the capacity, not to the rows received. Count() alone therefore does
    // not show that the data ran out; the stream's Failed() does.
    EXPECT_EQ(large.Count(), 25);
    EXPECT_FLOAT_EQ(large[2].m_compositionB, 20.0f);
    EXPECT_TRUE(truncated.stream.Failed());
}

}  // namespace
