/*
 * Checks the channels of a periodic data record: the header bytes each channel type produces, the
 * setters that fill the fields behind them, and the size and rate queries. DetectorData supplies
 * one channel of each type, and the setters reach a channel through its index in the record.
 * HeaderOf then lets the channel write its header, which is compared with bytes put together
 * independently by HeaderBytes. Setters share the channel's state, so the order of calls matters,
 * above all for the third-axis count and values.
 */
#include "TolkCommon/packets/PeriodicData.h"

#include <bit>
#include <string>

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/tests/PacketBytes.h"

namespace tolk::testing {
namespace {

using PeriodicDataTest = TolkTest;

// A data record with one channel of each type, as a detector would set up.
class DetectorData : public PeriodicData {
public:
    // The channels are created here because a virtual call made in the base constructor would not
    // reach this class's override.
    DetectorData() : PeriodicData(4, 0) { SetupChannels(4, 0); }
    // Ignores the counts and creates types 1 to 4 in order, so a channel's index is its type minus
    // one: index 2 is type 3.
    void SetupChannels(int /*countA*/, int /*countB*/) override {
        for (int type = 1; type <= 4; ++type) {
            m_Channels.push_back(
                std::make_unique<PeriodicDataChannel>(static_cast<_InstrDataType>(type), 0));
        }
    }
    // Empty because the tests read channels and headers directly and never stream the record.
    void EncodeDecode(HStream& /*stream*/) override {}
};

// Builds an expected header field by field.
struct HeaderBytes {
    // The first two bytes are held for the length word, which Done() fills in.
    Bytes bytes = {0, 0};
    HeaderBytes& U8(uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    // Low byte first, as in the rest of the header.
    HeaderBytes& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(v >> 8); }
    // Sends the low half of the bit pattern first: 10.0f is 0x41200000 and becomes 00 00 20 41.
    HeaderBytes& F32(float v) {
        auto bits = std::bit_cast<uint32_t>(v);
        return U16(static_cast<uint16_t>(bits)).U16(static_cast<uint16_t>(bits >> 16));
    }
    HeaderBytes& Units(std::u16string_view text) {
        for (char16_t unit : text) U16(unit);
        return *this;
    }
    // Adds the terminating zero unit that Units() leaves out, so an empty label still takes two
    // bytes.
    HeaderBytes& Label(std::u16string_view text) { return Units(text).U16(0); }
    // The length counts its own two bytes.
    Bytes Done() {
        bytes[0] = static_cast<uint8_t>(bytes.size());
        bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
        return bytes;
    }
};

// The 0xEE filler makes a byte that was counted but not written show up in the comparison. A
// channel that writes no header returns 0, which gives an empty vector.
Bytes HeaderOf(PeriodicDataChannel& channel) {
    Bytes buffer(512, 0xEE);
    unsigned int length = channel.CopyHeaderToBuffer(buffer.data(), buffer.size());
    buffer.resize(length);
    return buffer;
}

TEST_F(PeriodicDataTest, EmptyHeadersOfTheTwoDimensionalTypes) {
    DetectorData data;
    data.SetXLimits(0.0f, 10.0f, 1);
    // 0x10 is the whole length, 16: length word 2, type and a zero byte 2, two X limits 8, two
    // empty labels 4. Type 1 adds one byte and the sampling rate, 5 more, hence 21.
    Bytes expected = {0x10, 0x00, 0x02, 0x00};
    Append(expected, {0, 0, 0, 0, 0, 0, 0x20, 0x41, 0, 0, 0, 0});
    EXPECT_EQ(HeaderOf(*data.m_Channels[1]), expected);
    EXPECT_EQ(data.m_Channels[1]->m_wHeaderBytes, 16);
    EXPECT_EQ(HeaderOf(*data.m_Channels[0]).size(), 21u);
}

TEST_F(PeriodicDataTest, HeaderOfEachTypeCarriesItsFieldsAndLabels) {
    DetectorData data;
    const std::u16string opaque = u"<x/>";
    data.InitHeader(u"time", u"mAU", 0);
    // Given per second but stored and sent per minute: 2.5 becomes 150.
    data.SetSamplingRatePPS(2.5f, 0);
    data.InitHeader(u"time", u"mAU", 1);  // not type 1: no labels
    // Index -1 addresses all channels. The InitHeader calls that follow for types 3 and 4 must
    // leave these limits in place.
    data.SetXLimits(1.0f, 2.0f, -1);
    data.InitHeader(std::string("min"), std::string("AU"), std::string("\xC2\xB5m"), 2);
    data.SetZLimits(200.0f, 400.0f, -1);
    const float zValues[] = {200.0f, 300.0f, 400.0f};
    // Set before the values, since a later call with a different count would discard them.
    data.SetZSamplingInterval(100.0f, 3, 2);
    data.SetZValues(zValues, 3, 2);
    // The size is in bytes, two for each UTF-16 unit: 4 units give 8.
    data.SetOpaqueDataXml(static_cast<uint16_t>(opaque.size() * 2), opaque.c_str(), 2);
    data.InitHeader(u"t", u"AU", u"nm", 3);
    // This interval does not appear in the type 4 header expected below, which carries only the Z
    // limits and the label of the third axis.
    data.SetZSamplingInterval(5.0f, 41, 3);

    EXPECT_EQ(HeaderOf(*data.m_Channels[0]), HeaderBytes()
                                                 .U8(1)
                                                 .U8(0)
                                                 .U8(1)
                                                 .F32(150.0f)
                                                 .F32(1.0f)
                                                 .F32(2.0f)
                                                 .Label(u"time")
                                                 .Label(u"mAU")
                                                 .Done());
    EXPECT_EQ(HeaderOf(*data.m_Channels[1]),
              HeaderBytes().U8(2).U8(0).F32(1.0f).F32(2.0f).Label(u"").Label(u"").Done());
    // The third-axis count comes directly before its values, and the opaque block ends the header
    // without a terminator or a length of its own.
    Bytes type3 = HeaderBytes()
                      .U8(3)
                      .U8(0)
                      .F32(1.0f)
                      .F32(2.0f)
                      .Label(u"min")
                      .Label(u"AU")
                      .U8(1)
                      .U8(0)
                      .F32(100.0f)
                      .F32(200.0f)
                      .F32(400.0f)
                      .Label(u"\u00B5m")
                      .U16(3)
                      .F32(200.0f)
                      .F32(300.0f)
                      .F32(400.0f)
                      .Units(opaque)  // the opaque block's 8 bytes
                      .Done();
    EXPECT_EQ(HeaderOf(*data.m_Channels[2]), type3);
    EXPECT_EQ(HeaderOf(*data.m_Channels[3]), HeaderBytes()
                                                 .U8(4)
                                                 .U8(0)
                                                 .F32(1.0f)
                                                 .F32(2.0f)
                                                 .Label(u"t")
                                                 .Label(u"AU")
                                                 .F32(200.0f)
                                                 .F32(400.0f)
                                                 .Label(u"nm")
                                                 .Done());
}

TEST_F(PeriodicDataTest, NoHeaderWithoutUseTypeOrRoom) {
    PeriodicDataChannel none(static_cast<_InstrDataType>(0), 0);
    PeriodicDataChannel five(static_cast<_InstrDataType>(5), 0);
    PeriodicDataChannel unused(InstrData2D, 0);
    unused.UseHeader() = false;
    EXPECT_TRUE(HeaderOf(none).empty());
    EXPECT_TRUE(HeaderOf(five).empty());
    EXPECT_TRUE(HeaderOf(unused).empty());

    // Guards against writing a header past the caller's buffer.
    PeriodicDataChannel channel(InstrData2D, 0);
    // One byte short of the 16 that an empty type 2 header needs. The header is written whole or
    // not at all, so the filler must survive.
    Bytes small(15, 0xEE);
    EXPECT_EQ(channel.CopyHeaderToBuffer(small.data(), small.size()), 0u);
    EXPECT_EQ(small, Bytes(15, 0xEE));
}

// A rate is kept only for type 1; the type 2 channel ignores it and reports 1. The query returns a
// whole number, so 2.5 comes back as 2.
TEST_F(PeriodicDataTest, RatesAndDataSizes) {
    DetectorData data;
    data.SetSamplingRatePPS(2.5f, 0);
    EXPECT_EQ(data.m_Channels[0]->m_fSamplingRate, 150.0f);
    EXPECT_EQ(data.GetSamplingRatePPS(0), 2);
    data.SetSamplingRatePPS(2.5f, 1);
    EXPECT_EQ(data.m_Channels[1]->m_bSamplingRateSet, 0);
    EXPECT_EQ(data.GetSamplingRatePPS(1), 1);

    // The argument is rounded before it is multiplied: 10.4 counts as 10 and gives 40 bytes, 10.5
    // counts as 11 and gives 44.
    EXPECT_EQ(data.MaxDataBytes(10.4f, 0), 40u);
    EXPECT_EQ(data.MaxDataBytes(10.5f, 0), 44u);
    EXPECT_EQ(data.MaxDataBytes(10.4f, 1), 0u);
    EXPECT_EQ(data.MaxDataBytes(10.4f, 2), 80u);
    EXPECT_EQ(data.MaxDataBytes(10.4f, 3), 40u);
    // Without an index the result is the largest channel's size, not the sum of 40, 0, 80 and 40.
    EXPECT_EQ(data.MaxDataBytes(10.4f), 80u);
    EXPECT_EQ(data.MaxDataBytes(-3.0f, 0), 0u);
    EXPECT_TRUE(data.Is3D(2));
    EXPECT_FALSE(data.Is3D(0));
    EXPECT_TRUE(data.Is3D());
}

TEST_F(PeriodicDataTest, ThirdAxisValuesFollowTheirCount) {
    DetectorData data;
    const float values[] = {1.0f, 2.0f};
    PeriodicDataChannel& c = *data.m_Channels[2];
    data.SetZValues(values, 2, 2);
    EXPECT_EQ(c.m_bHasZValues, 1);
    EXPECT_EQ(c.m_wZCount, 2);

    PeriodicDataChannel copy = c;  // owns its own values
    // A null pointer drops the values but still stores the count.
    data.SetZValues(nullptr, 5, 2);
    EXPECT_EQ(c.m_bHasZValues, 0);
    EXPECT_EQ(c.m_wZCount, 5);
    EXPECT_EQ(copy.m_ZValues, (std::vector<float>{1.0f, 2.0f}));
    // The copy still sends its two floats, 8 bytes; the count word is in both headers.
    EXPECT_EQ(HeaderOf(c).size(), HeaderOf(copy).size() - 8);

    // Guards against a header that announces values it then reads past.
    data.SetZValues(values, 2, 2);
    data.SetZSamplingInterval(1.0f, 100, 2);
    EXPECT_EQ(c.m_bHasZValues, 0);
    EXPECT_TRUE(c.m_ZValues.empty());
    // Counts of 0 and 70000 are refused and change nothing. The header's count field has 16 bits,
    // in which 70000 would turn into 4464.
    data.SetZValues(values, 0, 2);
    data.SetZValues(values, 70000, 2);
    EXPECT_EQ(c.m_wZCount, 100);
}

TEST_F(PeriodicDataTest, ChannelIndexOutsideTheRecordChangesNothing) {
    DetectorData data;
    // -1 is left out because it means every channel; these indices match none, so setters do
    // nothing and queries answer with their defaults.
    for (int index : {-2, 4, 100}) {
        data.SetXLimits(5.0f, 6.0f, index);
        data.SetSamplingRatePPS(1.0f, index);
        data.HeaderSent(true, index);
        data.InitHeader(u"a", u"b", index);
        EXPECT_EQ(data.GetSamplingRatePPS(index), 1);
        EXPECT_EQ(data.MaxDataBytes(10.0f, index), 0u);
    }
    for (auto& c : data.m_Channels) {
        EXPECT_EQ(c->m_fXMax, 0.0f);
        EXPECT_FALSE(c->HeaderWasSent());
        EXPECT_EQ(c->m_szLabel1[0], 0);
    }
    data.HeaderSent(true, -1);
    for (auto& c : data.m_Channels) EXPECT_TRUE(c->HeaderWasSent());

    // Counted channels that were never created are left alone.
    data.m_byChannelCountB = 3;
    data.SetXLimits(1.0f, 2.0f, 5);
    data.SetXLimits(1.0f, 2.0f, -1);
    EXPECT_EQ(data.NumChannels(), 7);
    EXPECT_EQ(data.ActiveChannel(6), data.m_Channels[0].get());
}

TEST_F(PeriodicDataTest, LabelsAreCutToTwentyUnits) {
    DetectorData data;
    // The emoji takes two UTF-16 units, which makes units 20 and 21. Cutting at 20 would keep half
    // of it, so the label ends after 19.
    std::string wide = "abcdefghijklmnopqrs\xF0\x9F\x98\x80tail";  // 19 letters, a pair
    data.InitHeader(wide, std::string(30, 'y'), 0);
    PeriodicDataChannel& c = *data.m_Channels[0];
    EXPECT_EQ(std::u16string(c.m_szLabel1), u"abcdefghijklmnopqrs");  // the pair is not split
    EXPECT_EQ(std::u16string(c.m_szLabel2), std::u16string(20, u'y'));
}

}  // namespace
}  // namespace tolk::testing
