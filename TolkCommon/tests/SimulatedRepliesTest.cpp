/*
 * Compares the canned replies of CopySimulatedReply byte by byte, for known, unknown and
 * unsupported commands and for short buffers. The tests fetch them through Reply(), and the
 * suite's clock shows which replies are delayed.
 */
#include "TolkCommon/connections/SimulatedReplies.h"

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/tests/BaseCommands.h"
#include "TolkCommon/tests/PacketBytes.h"

namespace tolk::testing {
namespace {

using SimulatedRepliesTest = TolkTest;

// The 0xEE filling exposes bytes that are counted but never written. size may be less than the
// 8192 bytes allocated, but not more.
Bytes Reply(const InstrumentCommands* commands, uint32_t command, int size = 8192) {
    Bytes buffer(8192, 0xEE);
    int count = CopySimulatedReply(commands, command, buffer.data(), size);
    buffer.resize(static_cast<size_t>(count));
    return buffer;
}

Bytes Field(const std::string& text) {
    // The braces make two bytes, 20 and 0, not twenty zeros.
    Bytes field{20, 0};
    field.insert(field.end(), text.begin(), text.end());
    // Always comes to 21 bytes: "version number" has 14 characters and gets 5 blanks. Longer text
    // would be cut to 19.
    field.resize(field.size() + 19 - text.size(), ' ');
    field.push_back(0);
    return field;
}

TEST_F(SimulatedRepliesTest, EachKnownCommandGetsItsCannedBytes) {
    BaseCommands commands;
    EXPECT_EQ(Reply(&commands, 21),
              (Bytes{0x00, 0x00, 0x1D, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00,
                     0x00, 0xB4, 0x42, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0x00, 0x00,
                     0x00, 0x00, 0xCE, 0x42, 0x01, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Reply(&commands, 18), (Bytes{0xFF, 0x00, 0x06, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
    Bytes configuration{0x00, 0x00, 0x31, 0x00, 0x01, 0x01, 0x00};
    for (const char* text : {"version number", "serial number"}) {
        Bytes field = Field(text);
        configuration.insert(configuration.end(), field.begin(), field.end());
    }
    EXPECT_EQ(Reply(&commands, 20), configuration);
    EXPECT_EQ(Reply(&commands, 99), (Bytes{0x00, 0x00, 0x04, 0x00, 0x00, 0x00}));
    // The first two bytes carry this value, low byte first: 0x0102 becomes 02 01.
    commands.m_nOk = 0x0102;
    EXPECT_EQ(Reply(&commands, 99), (Bytes{0x02, 0x01, 0x04, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Reply(nullptr, 21), (Bytes{0x00, 0x00, 0x04, 0x00, 0x00, 0x00}));
}

TEST_F(SimulatedRepliesTest, DataReplyComesAfterHalfASecond) {
    BaseCommands commands;
    Bytes data = Reply(&commands, 17);
    // The length in bytes 2 and 3 is 0x032B, or 811, which is 2 less than the whole reply.
    ASSERT_EQ(data.size(), 813u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 12),
              (Bytes{0x00, 0x00, 0x2B, 0x03, 0x02, 0x00, 0x32, 0x00, 0x6F, 0x12, 0x83, 0x3A}));
    EXPECT_EQ(Bytes(data.end() - 20, data.end()), Bytes(20, 0));
    EXPECT_EQ(Clock().Elapsed(), std::chrono::milliseconds(500));
}

TEST_F(SimulatedRepliesTest, UnsupportedAlarmAndDataGetTheShortReplyAndBufferBounds) {
    BaseCommands commands;
    commands.m_nGetAlarm = commands.m_nNotSupported;
    commands.m_nGetData = commands.m_nNotSupported;
    EXPECT_EQ(Reply(&commands, 255), (Bytes{0x00, 0x00, 0x04, 0x00, 0x00, 0x00}));
    // No time has passed, so the half second of the data reply was not spent.
    EXPECT_EQ(Clock().Elapsed(), std::chrono::milliseconds(0));
    // A buffer smaller than the reply gets what fits, nothing beyond it.
    EXPECT_EQ(Reply(&commands, 21, 4), (Bytes{0x00, 0x00, 0x1D, 0x00}));
    EXPECT_TRUE(Reply(&commands, 21, 0).empty());
}

}  // namespace
}  // namespace tolk::testing
