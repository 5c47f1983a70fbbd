#include "TolkCommon/instrument/StatusChannelInstrument.h"

#include <cstring>
#include <filesystem>

#include "DataChannelFixture.h"

namespace tolk::testing {
namespace {

class Recorder : public CStatusChannelInstrument {
public:
    explicit Recorder(InstrumentCommands* commands, int channels = 4)
        : CStatusChannelInstrument(commands, "Pump", channels) {}
    using CStatusChannelInstrument::GetChannelIndex;
    using CStatusChannelInstrument::GetChannelType;
};

class StatusChannelInstrumentTest : public DataChannelFixture {
protected:
    // Connects the recorder with two status channels, each holding up to
    // `points` values.
    void ConnectWithChannels(Recorder& recorder, int flags = 0, int points = 4) {
        ASSERT_EQ(recorder.Connect("Pump1", CommSocket, flags), 0);
        CConnection& connection = *recorder.GetConnection();
        connection.AddStatusChannel("Pressure");
        connection.AddStatusChannel("Flow");
        ASSERT_EQ(connection.StatusChannelCount(), 2);
        for (int i = 0; i < 2; ++i) connection.StatusChannel(i)->SetByteLimit(points * 4);
    }
    static std::vector<float> Floats(const Bytes& bytes, int count) {
        std::vector<float> values(static_cast<size_t>(count));
        if (count > 0) std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
        return values;
    }
};

TEST_F(StatusChannelInstrumentTest, ChannelsAreEnabledInOrderOnce) {
    Recorder recorder(&m_commands);
    recorder.EnableChannel(2, true, false);
    recorder.EnableChannel(0, true, false);
    recorder.EnableChannel(2, true, false);  // already enabled
    recorder.EnableChannel(4, true, false);  // no such channel
    recorder.EnableChannel(-1, true, false);
    recorder.EnableChannel(3, false, false);  // only prepared
    EXPECT_EQ(recorder.GetEnabledStatusChannelCount(), 2);
    EXPECT_EQ(recorder.GetChannelType(0), 2);
    EXPECT_EQ(recorder.GetChannelType(1), 0);
    EXPECT_EQ(recorder.GetChannelType(2), -1);
    EXPECT_EQ(recorder.GetChannelType(4), -1);
    EXPECT_EQ(recorder.GetChannelIndex(0), 1);
    EXPECT_EQ(recorder.GetChannelIndex(2), 0);
    EXPECT_EQ(recorder.GetChannelIndex(3), -1);
    EXPECT_TRUE(recorder.IsChannelEnabled(0));
    EXPECT_FALSE(recorder.IsChannelEnabled(1));
    EXPECT_EQ(recorder.GetStatusChannel(0), nullptr);  // no connection

    recorder.ClearEnabledChannels();
    EXPECT_EQ(recorder.GetEnabledStatusChannelCount(), 0);
    EXPECT_EQ(recorder.GetChannelType(0), -1);
    for (int channel : {3, 2, 1, 0, 0}) recorder.EnableChannel(channel, true, false);
    EXPECT_EQ(recorder.GetEnabledStatusChannelCount(), 4);
}

// Status values go to the channels' files (pressures in the display unit)
// and come back to the host as each channel's header, then its values.
TEST_F(StatusChannelInstrumentTest, StatusValuesAreRecordedAndReadBackPerChannel) {
    PutRegistry("Software\\Halvor\\Instruments\\Locale\\Pressure", "",
                RegistryValue::FromString("bar"));
    PutRegistry("Software\\Halvor\\Instruments\\Locale\\Pressure", "Factor",
                RegistryValue::FromString("0.5"));
    Recorder recorder(&m_commands, 2);
    ConnectWithChannels(recorder);
    recorder.SetPressureChannel(0);
    recorder.SetSamplingRate(-1, 2);
    recorder.SetSamplingRate(1, 3);
    recorder.EnableChannel(1, true, false);
    recorder.EnableChannel(0, true, false);
    ASSERT_TRUE(recorder.BeginDataCollection());
    EXPECT_EQ(recorder.NormalizePressureValue(50), 100);

    float pressures[] = {100, 200};
    float flows[] = {1, 2, 3};
    unsigned long pressureCount = 2;
    unsigned long flowCount = 3;
    unsigned long* counts[] = {&pressureCount, &flowCount};
    float* values[] = {pressures, flows};
    recorder.AppendStatusData(counts, values);
    EXPECT_FALSE(recorder.IsDataUploadComplete());  // neither channel is full yet
    pressureCount = 2;
    flowCount = 0;
    recorder.AppendStatusData(counts, values);

    Bytes buffer(512);
    PeriodicDataChannel& flowDescription = *m_commands.data.ActiveChannel(0);
    const int header = recorder.GetData(0, 512, buffer.data());  // position 0: the flow
    ASSERT_GT(header, 0);
    EXPECT_EQ(flowDescription.m_fSamplingRate, 180);
    ASSERT_EQ(recorder.GetData(0, 512, buffer.data()), 12);
    EXPECT_EQ(Floats(buffer, 3), (std::vector<float>{1, 2, 3}));
    ASSERT_GT(recorder.GetData(1, 512, buffer.data()), 0);
    EXPECT_EQ(m_commands.data.ActiveChannel(1)->m_fSamplingRate, 120);
    ASSERT_EQ(recorder.GetData(1, 512, buffer.data()), 16);
    EXPECT_EQ(Floats(buffer, 4), (std::vector<float>{50, 100, 50, 100}));
    EXPECT_FALSE(recorder.IsDataUploadComplete());  // the flow channel holds 3 of 4
    EXPECT_TRUE(LogHas("GETDATA: 16 bytes read on ch 1"));

    const std::string dump = LogFile(
        std::filesystem::path(recorder.GetStatusChannel(0)->FilePath()).filename().string() +
        "Data.txt");
    EXPECT_NE(ReadFile(dump).find("50.000"), std::string::npos);

    // A new collection starts from empty files and sends the headers again.
    ASSERT_TRUE(recorder.BeginDataCollection());
    EXPECT_GT(recorder.GetData(1, 512, buffer.data()), 0);
    EXPECT_EQ(recorder.GetData(1, 512, buffer.data()), 0);
}

TEST_F(StatusChannelInstrumentTest, GetDataWithoutChannelOrDescription) {
    Recorder recorder(&m_commands, 4);
    ConnectWithChannels(recorder);
    recorder.EnableChannel(0, true, false);
    recorder.EnableChannel(3, true, false);  // the connection has no fourth channel
    recorder.EnableChannel(1, true, false);
    Bytes buffer(512);
    EXPECT_EQ(recorder.GetData(1, 512, buffer.data()), 0);
    EXPECT_TRUE(LogHas("NULL channel data pointer!"));
    EXPECT_EQ(recorder.GetData(3, 512, buffer.data()), 0);   // nothing enabled there
    EXPECT_EQ(recorder.GetData(2, 512, buffer.data()), -1);  // no third description

    // The header is never cut to the buffer: refused, and sent later whole.
    PeriodicDataChannel& description = *m_commands.data.ActiveChannel(0);
    Bytes small(8, 0xEE);
    EXPECT_EQ(recorder.GetData(0, 8, small.data()), -1);
    EXPECT_EQ(small, Bytes(8, 0xEE));
    EXPECT_FALSE(description.HeaderWasSent());
    EXPECT_GT(recorder.GetData(0, 512, buffer.data()), 8);
    EXPECT_TRUE(description.HeaderWasSent());
}

// A simulated instrument makes its data up: twice the rate of values between
// 0 and 1, as many as the buffer holds, recorded in the channel's file too.
TEST_F(StatusChannelInstrumentTest, SimulatedDataFitsTheBuffer) {
    Recorder recorder(&m_commands, 2);
    ConnectWithChannels(recorder, CConnection::kSimulatedFlag, 31);  // what the cases make
    recorder.SetSamplingRate(0, 10);
    recorder.EnableChannel(0, true, false);
    ASSERT_TRUE(recorder.BeginDataCollection());
    Bytes buffer(200, 0xEE);
    ASSERT_GT(recorder.GetData(0, 200, buffer.data()), 0);

    struct Case {
        unsigned int size;
        int bytes;
    } cases[] = {{200, 80}, {40, 40}, {6, 4}, {3, 0}};
    unsigned int recorded = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        buffer.assign(200, 0xEE);
        ASSERT_EQ(recorder.GetData(0, c.size, buffer.data()), c.bytes);
        EXPECT_EQ(buffer[static_cast<size_t>(c.bytes)], 0xEE);
        for (float value : Floats(buffer, c.bytes / 4)) {
            EXPECT_GE(value, 0.0f);
            EXPECT_LE(value, 1.0f);
        }
        recorded += static_cast<unsigned int>(c.bytes);
    }
    EXPECT_EQ(recorder.GetStatusChannel(0)->CurrentLength(), recorded);
    EXPECT_TRUE(recorder.IsDataUploadComplete());  // full, and nothing need be read
}

}  // namespace
}  // namespace tolk::testing
