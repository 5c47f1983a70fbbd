/*
 * Checks how a channel takes in blocks of 4-byte floats, stores them in a file and hands them
 * back, along with its running statistics. AppendData may first wait for an inject marker in the
 * stream, then stores values up to the byte limit, while ReadAvailableBytes moves a read position
 * through what is stored. Lengths are in bytes, not values. The read position and the stored
 * length are separate, so a reset file can be shorter than what was already read.
 */
#include "TolkCommon/channels/InstrumentChannelData.h"

#include <bit>
#include <cstring>
#include <vector>

#include "Platform/com/Exceptions.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk::testing {
namespace {

using InstrumentChannelDataTest = TolkTest;

// The marker is a bit pattern travelling in a float slot. bit_cast keeps its 32 bits as they are,
// where a numeric conversion would produce another pattern.
constexpr float kMarker = std::bit_cast<float>(CInstrumentChannelData::kInjectMarker);

std::vector<float> Values(std::initializer_list<float> values) {
    return std::vector<float>(values);
}

void Append(CInstrumentChannelData& channel, const std::vector<float>& values) {
    channel.AppendData(values.data(), static_cast<int>(values.size() * 4));
}

std::vector<float> ReadAll(CInstrumentChannelData& channel) {
    // Sized from what is unread, so a second call returns just the values appended since the
    // first.
    std::vector<float> values(channel.BytesAvailable() / 4);
    channel.ReadAvailableBytes(reinterpret_cast<unsigned char*>(values.data()),
                               static_cast<int>(values.size() * 4));
    return values;
}

TEST_F(InstrumentChannelDataTest, StatisticsCountFromTheFirstValue) {
    InstrumentChannelStats stats;
    for (float v : {5.0f, 3.0f, 0.0f, 7.0f}) stats.AddValue(v);
    EXPECT_EQ(stats.Minimum(), 0.0f);  // a minimum of 0 is a minimum
    EXPECT_EQ(stats.Maximum(), 7.0f);
    stats.ComputeMean();
    // (5 + 3 + 0 + 7) / 4 = 3.75; the mean is worked out when ComputeMean is called.
    EXPECT_EQ(stats.Average(), 3.75f);
    EXPECT_EQ(stats.Count(), 4);

    stats.Clear();
    stats.ComputeMean();
    EXPECT_EQ(stats.Average(), 0.0f);  // no values: 0, not 0/0
    // With negative values alone, a maximum that started at 0 would wrongly stay 0.
    for (float v : {-2.0f, -5.0f}) stats.AddValue(v);
    EXPECT_EQ(stats.Maximum(), -2.0f);
    EXPECT_EQ(stats.Minimum(), -5.0f);
}

class ChannelFileTest : public InstrumentChannelDataTest {
protected:
    std::unique_ptr<CInstrumentChannelData> Open(bool waitForMarker, bool preInject,
                                                 int limit = 1000) {
        auto channel = std::make_unique<CInstrumentChannelData>("UV", waitForMarker);
        channel->FilePath() = HomePath("uv.dat");
        EXPECT_TRUE(channel->OpenFile());
        channel->SetByteLimit(limit);
        // Matters while the channel waits for the marker: true stores the values that come before
        // it, false drops them.
        channel->AcquirePreInject(preInject);
        return channel;
    }
};

TEST_F(ChannelFileTest, InjectMarkerStartsTheData) {
    auto dropping = Open(true, false);
    Append(*dropping, Values({1, 2}));  // no marker yet: dropped
    // The 3 and 4 still precede the marker and are dropped, and the marker itself is not stored.
    // That leaves 5, 6 and the later 7, and the statistics count the same three.
    Append(*dropping, Values({3, 4, kMarker, 5, 6}));
    Append(*dropping, Values({7}));
    EXPECT_EQ(ReadAll(*dropping), Values({5, 6, 7}));
    EXPECT_EQ(dropping->Statistics().Count(), 3);

    auto keeping = Open(true, true, 8);
    Append(*keeping, Values({1, 2, 3}));
    Append(*keeping, Values({4, kMarker, 5}));
    // The limit of 8 grows by the 12 bytes stored when the marker's block arrives, making 20,
    // which is the size of the five values read below.
    EXPECT_EQ(keeping->GetByteLimit(), 8 + 12);  // the values before the marker don't count
    EXPECT_EQ(ReadAll(*keeping), Values({1, 2, 3, 4, 5}));

    keeping->ResetFile();  // waits for the next injection again
    EXPECT_EQ(keeping->CurrentLength(), 0u);
    Append(*keeping, Values({9, kMarker}));
    EXPECT_EQ(keeping->CurrentLength(), 4u);
}

TEST_F(ChannelFileTest, ByteLimitKeepsItsSlackAndCompletion) {
    auto channel = Open(false, false, 8);
    Append(*channel, Values({1, 2, 3, 4}));
    // Of the 16 bytes offered 12 are stored: the limit of 8 plus one more value.
    EXPECT_EQ(channel->CurrentLength(), 12u);  // 4 bytes beyond the limit
    Append(*channel, Values({5}));
    EXPECT_EQ(channel->CurrentLength(), 12u);
    EXPECT_EQ(channel->Statistics().Count(), 5);  // counted though not stored
    EXPECT_TRUE(channel->IsCompleted(false));
    // With true, completion also needs the reader to have taken the stored bytes.
    EXPECT_FALSE(channel->IsCompleted(true));  // bytes remain unread
    ReadAll(*channel);
    EXPECT_TRUE(channel->IsCompleted(true));
    EXPECT_EQ(channel->BytesReturned(), 12);
}

TEST_F(ChannelFileTest, ChunkedReadsTakeWholeChunks) {
    auto channel = Open(false, false);
    Append(*channel, Values({1, 2, 3, 4, 5}));
    unsigned char buffer[16];
    // The 20 bytes go in three reads. A request for 10 in chunks of 8 is rounded down to 8; a
    // request for 6 is smaller than the chunk, so whole values are used and 4 come back; the last
    // 8 follow.
    EXPECT_EQ(channel->ReadAvailableBytes(buffer, 10, 8), 8);
    EXPECT_EQ(channel->ReadAvailableBytes(buffer, 6, 8), 4);   // chunk reduced to 4
    EXPECT_EQ(channel->ReadAvailableBytes(buffer, 16, 0), 8);  // a chunk of 0 is 4 as well
    EXPECT_EQ(channel->BytesAvailable(), 0u);

    // The read position stays across ResetFile; a shorter file has nothing
    // available rather than a wrapped count.
    channel->ResetFile();
    // The read position is 20 and the file now holds 4 bytes; an unsigned 4 - 20 would come out as
    // a huge count.
    Append(*channel, Values({6}));
    EXPECT_EQ(channel->BytesAvailable(), 0u);
    EXPECT_EQ(channel->ReadAvailableBytes(buffer, 16), 0);
}

TEST_F(ChannelFileTest, ClosedOrUnopenableFiles) {
    CInstrumentChannelData channel("bad");
    channel.FilePath() = HomePath("missing/folder/x.dat");
    EXPECT_FALSE(channel.OpenFile());
    EXPECT_FALSE(channel.IsOpen());
    EXPECT_THROW(channel.CurrentLength(), CFileException);
}

}  // namespace
}  // namespace tolk::testing
