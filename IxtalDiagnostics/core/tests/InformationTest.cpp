// The information dialogs' texts, read from the pump model through the
// mailbox, and the reading pattern's failure; the alarm log's file.
#include <gtest/gtest.h>

#include "IxtalDiagnostics/core/AlarmLog.h"
#include "IxtalDiagnostics/core/InformationTexts.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/RegistryValues.h"
#include "PolledPumpFixture.h"
#include "TolkCommon/services/LogData.h"

namespace {

using namespace ixtal;
using namespace std::string_literals;

class InformationTest : public diag_testing::PolledPumpTest {
protected:
    // Reads `command` as the dialogs do; the texts once served, none after
    // a failure.
    template <typename Packet, typename Texts>
    std::optional<Texts> Read(int command, Texts (*texts)(const Packet&)) {
        std::optional<Texts> shown;
        ReadForDialog<Packet>(m_mailbox, command,
                              [&](const Packet& reply) { shown = texts(reply); });
        m_poller->PollOnce();
        return shown;
    }
};

TEST_F(InformationTest, DialogsShowTheRepliesInTheirFormats) {
    const auto counters = Read(IxtalCommand::GetLifeCounters, &LifeCounterTexts);
    ASSERT_TRUE(counters);
    EXPECT_EQ(*counters,
              (std::array<std::string, 9>{" 5400 mins", " 210", " 830", " 120000", " 119000",
                                          " 812.5 Liters", " 98000", " 97500", " 640.0 Liters"}));
    // Volts shown as millivolts: 0.25 V is 250.
    const auto offsets = Read(IxtalCommand::GetPressureOffsets, &PressureOffsetTexts);
    ASSERT_TRUE(offsets);
    EXPECT_EQ(*offsets, (std::array<std::string, 4>{" 250", " -125", " 0", " 500"}));
    m_pump.model.SetSerialNumber("IX-777");
    const auto info = Read(IxtalCommand::GetSystemInfo, &SystemInfoTexts);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, (std::array<std::string, 3>{"  IX-777", "  2.10", "  0xBEEF1234"}));
}

TEST_F(InformationTest, AFailedReadFillsNothing) {
    m_pump.model.SetErrorReply(IxtalCommand::GetLifeCounters, 1011);
    EXPECT_FALSE(Read(IxtalCommand::GetLifeCounters, &LifeCounterTexts));
    EXPECT_EQ(m_boxes.Texts(), std::vector<std::string>{"Unknown command"});
}

// The serial number sent is read back by the next full refresh.
TEST_F(InformationTest, NewSerialNumberIsReadBackAfterTheRefresh) {
    m_poller->PollOnce();
    m_mailbox.SendRequest(IxtalCommand::SetSerialNumber,
                          std::make_unique<ixtal::SerialNumberPacket>("IX-4242"),
                          [this](bool) { m_poller->RefreshAll(); });
    m_poller->PollOnce();
    EXPECT_EQ(m_pump.model.SerialNumber(), "IX-4242");
    m_poller->PollOnce();
    EXPECT_EQ(m_poller->Fields().serialNumber, "IX-4242");
    EXPECT_EQ(m_app.SerialNumber(), "IX-4242");
}

class AlarmLogTest : public tolk::testing::TolkTest {};

TEST_F(AlarmLogTest, DefaultNameIsWrittenAtTheFirstReading) {
    std::string folder;
    const std::string expected = LogData::GetLogPath(folder) + "/alarm.txt";
    EXPECT_EQ(AlarmLogFileName(), expected);
    tolk::RegistryKey key;
    tolk::RegistryValue stored;
    ASSERT_EQ(tolk::RegistryKey::Open("Software\\Halvor\\Instruments", key),
              tolk::RegistryStatus::Ok);
    ASSERT_EQ(key.QueryValue("AlarmLogFile", stored), tolk::RegistryStatus::Ok);
    EXPECT_EQ(stored.Text(), expected);
    // A stored name holds.
    tolk::testing::PutRegistry("Software\\Halvor\\Instruments", "AlarmLogFile",
                               tolk::RegistryValue::FromString(HomePath("other.txt")));
    EXPECT_EQ(AlarmLogFileName(), HomePath("other.txt"));
}

TEST_F(AlarmLogTest, FileIsReadWholeOrNotAtAll) {
    EXPECT_FALSE(ReadAlarmLog(HomePath("missing.txt")));
    WriteFile(HomePath("empty.txt"), "");
    EXPECT_EQ(ReadAlarmLog(HomePath("empty.txt")), "");
    const std::string text = "line 1\r\nline 2\n\0binary"s;
    WriteFile(HomePath("alarm.txt"), text);
    EXPECT_EQ(ReadAlarmLog(HomePath("alarm.txt")), text);
}

}  // namespace
