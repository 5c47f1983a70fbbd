// The information dialogs' texts, read from the pump model through the
// mailbox, and the reading pattern's failure; the alarm log's file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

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

class AlarmLogTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        const char* path = std::getenv("PATH");
        m_path = path ? path : "";
        std::filesystem::create_directories(HomePath("bin"));
        // Only the test's own folder: no xdg-open of the machine is found.
        ::setenv("PATH", HomePath("bin").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", m_path.c_str(), 1);
        TolkTest::TearDown();
    }
    // A program "xdg-open" in the test's PATH with `text` as its file.
    void PutEditor(const std::string& text) {
        WriteFile(HomePath("bin/xdg-open"), text);
        ::chmod(HomePath("bin/xdg-open").c_str(), 0755);
    }

    std::string m_path;
};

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

// Without a root folder there is no log folder, so no default name: none is
// written back, and only a stored name is given.
TEST_F(AlarmLogTest, EmptyRootFolderGivesOnlyAStoredName) {
    tolk::testing::PutRegistry("Software\\Halvor\\Instruments", "HTMLDirectory",
                               tolk::RegistryValue::FromString(""));
    EXPECT_EQ(AlarmLogFileName(), "");
    tolk::RegistryKey key;
    tolk::RegistryValue stored;
    ASSERT_EQ(tolk::RegistryKey::Open("Software\\Halvor\\Instruments", key),
              tolk::RegistryStatus::Ok);
    EXPECT_EQ(key.QueryValue("AlarmLogFile", stored), tolk::RegistryStatus::NotFound);

    const std::string name = HomePath("alarms-" + std::string(120, 'a') + ".txt");
    tolk::testing::PutRegistry("Software\\Halvor\\Instruments", "AlarmLogFile",
                               tolk::RegistryValue::FromString(name));
    EXPECT_EQ(AlarmLogFileName(), name);
}

TEST_F(AlarmLogTest, FileIsReadWholeOrNotAtAll) {
    EXPECT_FALSE(ReadAlarmLog(HomePath("missing.txt")));
    WriteFile(HomePath("empty.txt"), "");
    EXPECT_EQ(ReadAlarmLog(HomePath("empty.txt")), "");
    const std::string text = "line 1\r\nline 2\n\0binary"s;
    WriteFile(HomePath("alarm.txt"), text);
    EXPECT_EQ(ReadAlarmLog(HomePath("alarm.txt")), text);
}

TEST_F(AlarmLogTest, WithoutXdgOpenTheFileIsNamedAsNotFound) {
    EXPECT_EQ(OpenInTextEditor("/var/log/alarm.txt"),
              "File or path is not found: /var/log/alarm.txt");
}

// The file reaches the editor as one argument, whatever it holds.
TEST_F(AlarmLogTest, XdgOpenReceivesTheLogFile) {
    const std::string pipe = HomePath("opened");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    PutEditor("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" > '" + pipe + "'\n");
    const std::string file = HomePath("alarm log; $(id).txt");
    EXPECT_EQ(OpenInTextEditor(file), std::nullopt);
    // Opening the pipe waits for the editor to write: no test time passes.
    std::ifstream in(pipe);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "1|" + file);
}

// A real start that fails on the exec: its errno picks the message.
TEST_F(AlarmLogTest, AnEditorThatCannotRunPicksItsMessage) {
    PutEditor(
        std::string("\x7f"
                    "ELF garbage",
                    11));
    EXPECT_EQ(OpenInTextEditor(HomePath("alarm.txt")),
              "Specified file is not executable or has invalid executable-file format");
}

TEST(AlarmLogMessagesTest, EachStartFailureHasItsText) {
    struct Case {
        int error;
        const char* text;
    };
    for (const Case& c :
         {Case{ENOENT, "File or path is not found: /usr/bin/xdg-open"},
          Case{E2BIG, "Argument list exceeds 1024 bytes"},
          Case{ENOEXEC, "Specified file is not executable or has invalid executable-file format"},
          Case{ENOMEM, "Not enough memory is available to execute new process"},
          Case{EINVAL, "Mode argument is invalid"}}) {
        EXPECT_EQ(EditorStartFailureText(c.error, "/usr/bin/xdg-open"), c.text) << c.error;
    }
}

}  // namespace
