#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "BuildTreePaths.h"
#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/registry/RegistryStore.h"
#include "Platform/registry/RegistryText.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "Platform/text/Format.h"

namespace tolk {
namespace {

class RegistryStoreTest : public testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        SetRegistryReporter([this](const std::string& message) { m_reports.push_back(message); });
    }
    void TearDown() override {
        SetRegistryReporter(nullptr);
        TolkTest::TearDown();
    }

    // The helper program changing this test's registry file, started; the
    // writers run as processes of their own (a fork of the test, whose
    // clock thread may hold the allocator's lock, could hang in the child).
    static std::unique_ptr<testing::ChildProcess> Start(const std::vector<std::string>& args) {
        auto child = std::make_unique<testing::ChildProcess>(PlatformTestChild_PATH, args);
        child->CloseInput();
        return child;
    }
    // Runs the helper program to its end; its exit code.
    static int Run(const std::vector<std::string>& args) { return Start(args)->Wait(); }

    static RegistryStatus SetDword(const std::string& name, uint32_t number) {
        RegistryKey key;
        RegistryStatus status = RegistryKey::Create("Software\\Shared", key);
        return status == RegistryStatus::Ok ? key.SetValue(name, RegistryValue::FromDword(number))
                                            : status;
    }
    static std::optional<uint32_t> GetDword(const std::string& name) {
        RegistryKey key;
        RegistryValue value;
        if (RegistryKey::Open("Software\\Shared", key) != RegistryStatus::Ok ||
            key.QueryValue(name, value) != RegistryStatus::Ok) {
            return std::nullopt;
        }
        return value.Dword();
    }

    std::vector<std::string> m_reports;
};

TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLeaveBothTheirValuesInAValidFile) {
    constexpr int kWrites = 40;
    const std::string count = std::to_string(kWrites);
    auto a = Start({"set", "Software\\Shared", "A", count});
    auto b = Start({"set", "Software\\Shared", "B", count});
    ASSERT_EQ(a->Wait(), 0);
    ASSERT_EQ(b->Wait(), 0);

    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(GetDword(Format("A%d", i)), uint32_t(i));
        EXPECT_EQ(GetDword(Format("B%d", i)), uint32_t(i));
    }
    RegistryNode root;
    RegistryParseError error;
    EXPECT_TRUE(ParseRegistryText(ReadFile(RegistryFilePath()), root, error)) << error.reason;
    // Changes go through a temporary file that is renamed: none is left over.
    for (const auto& entry : std::filesystem::directory_iterator(Home())) {
        std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "registry.reg" || name == "registry.reg.lock") << name;
    }
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(RegistryStoreTest, AChangeByAnotherProcessIsSeenAtTheNextRead) {
    ASSERT_EQ(SetDword("Value1", 7), RegistryStatus::Ok);
    ASSERT_EQ(GetDword("Value1"), 7u);
    ASSERT_EQ(Run({"set", "Software\\Shared", "Value", "3"}), 0);  // Value0 = 0 ... Value2 = 2
    EXPECT_EQ(GetDword("Value1"), 1u);
    EXPECT_EQ(GetDword("Value2"), 2u);
    ASSERT_EQ(Run({"delete", "Software", "Shared"}), 0);
    EXPECT_EQ(GetDword("Value1"), std::nullopt);
}

// The file of each change below has the same size, and they follow each
// other within milliseconds, well inside one tick of the file times.
TEST_F(RegistryStoreTest, ASameSizeChangeByAnotherProcessWithinTheSameSecondIsSeen) {
    ASSERT_EQ(SetDword("Value", 0), RegistryStatus::Ok);
    const auto size = std::filesystem::file_size(RegistryFilePath());
    for (uint32_t number = 1; number <= 5; ++number) {
        ASSERT_EQ(GetDword("Value"), number - 1);  // the store holds this version
        ASSERT_EQ(Run({"put", "Software\\Shared", "Value", std::to_string(number)}), 0);
        EXPECT_EQ(std::filesystem::file_size(RegistryFilePath()), size);
        EXPECT_EQ(GetDword("Value"), number);
    }
}

TEST_F(RegistryStoreTest, ReadsTogetherTakeOneLookAndTheNextReadLooksAgain) {
    ASSERT_EQ(SetDword("Value", 1), RegistryStatus::Ok);
    {
        RegistryReadTogether together;
        EXPECT_EQ(GetDword("Value"), 1u);
        ASSERT_EQ(Run({"put", "Software\\Shared", "Value", "2"}), 0);
        EXPECT_EQ(GetDword("Value"), 1u);  // the version of the one look
        // A change made through the store is seen at once.
        ASSERT_EQ(SetDword("Other", 3), RegistryStatus::Ok);
        EXPECT_EQ(GetDword("Other"), 3u);
        EXPECT_EQ(GetDword("Value"), 2u);  // that change was made on a fresh look
        ASSERT_EQ(Run({"put", "Software\\Shared", "Value", "4"}), 0);
        EXPECT_EQ(GetDword("Value"), 2u);
    }
    EXPECT_EQ(GetDword("Value"), 4u);
    {
        RegistryReadTogether together;
        EXPECT_EQ(GetDword("Value"), 4u);
    }
    ASSERT_EQ(Run({"put", "Software\\Shared", "Value", "5"}), 0);
    RegistryReadTogether together;
    EXPECT_EQ(GetDword("Value"), 5u);
}

TEST_F(RegistryStoreTest, TheVersionChangesWithEveryNewFileAndOnlyThen) {
    RegistryStore& store = RegistryStore::Instance();
    ASSERT_EQ(SetDword("Value", 1), RegistryStatus::Ok);
    const std::optional<uint64_t> first = store.Version();
    ASSERT_TRUE(first);
    EXPECT_EQ(GetDword("Value"), 1u);
    EXPECT_EQ(store.Version(), first);  // reads change nothing
    ASSERT_EQ(SetDword("Value", 2), RegistryStatus::Ok);
    const std::optional<uint64_t> written = store.Version();
    EXPECT_NE(written, first);  // a change of this process
    ASSERT_EQ(Run({"put", "Software\\Shared", "Value", "3"}), 0);
    EXPECT_NE(store.Version(), written);  // one of another process
    WriteFile(RegistryFilePath(), "[HKEY_LOCAL_MACHINE\\Software\\Shared]\n\"Value\"=dword:zz\n");
    EXPECT_EQ(store.Version(), std::nullopt);  // a damaged file has none
}

TEST_F(RegistryStoreTest, ADamagedFileIsReportedOnceAndNeverReplaced) {
    const std::string damaged =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Shared]\n"
        "\"Value\"=dword:00000001\n"
        "\"Log\"=dword:zz\n";
    WriteFile(RegistryFilePath(), damaged);

    EXPECT_EQ(GetDword("Value"), std::nullopt);
    EXPECT_EQ(SetDword("Value", 2), RegistryStatus::DamagedFile);
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Open("Software\\Shared", key), RegistryStatus::DamagedFile);
    EXPECT_EQ(RegistryKey::Create("Software\\Other", key), RegistryStatus::DamagedFile);
    EXPECT_EQ(ReadFile(RegistryFilePath()), damaged);
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find(RegistryFilePath()), std::string::npos) << m_reports[0];
    EXPECT_NE(m_reports[0].find("line 5"), std::string::npos) << m_reports[0];

    // Once repaired it is used again; damaged anew, it is reported anew.
    WriteFile(RegistryFilePath(), damaged.substr(0, damaged.rfind("\"Log\"")));
    EXPECT_EQ(GetDword("Value"), 1u);
    WriteFile(RegistryFilePath(), damaged);
    EXPECT_EQ(GetDword("Value"), std::nullopt);
    EXPECT_EQ(m_reports.size(), 2u);
}

TEST_F(RegistryStoreTest, WithoutAReporterTheDamageGoesToStandardError) {
    SetRegistryReporter(nullptr);
    WriteFile(RegistryFilePath(), "not a registry\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(GetDword("Value"), std::nullopt);
    std::string output = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("is damaged (line 1"), std::string::npos) << output;
}

TEST_F(RegistryStoreTest, TheFileAndItsFoldersAreCreatedByTheFirstChangeForTheOwnerOnly) {
    std::string path = HomePath("nested/folder/registry.reg");
    setenv("TOLK_REGISTRY", path.c_str(), 1);
    EXPECT_EQ(GetDword("Value"), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_EQ(SetDword("Value", 7), RegistryStatus::Ok);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(GetDword("Value"), 7u);
    for (const char* created : {"nested", "nested/folder"}) {
        struct stat folder {};
        ASSERT_EQ(::stat(HomePath(created).c_str(), &folder), 0) << created;
        EXPECT_EQ(folder.st_mode & 0777, 0700u) << created;
    }
    struct stat file {};
    ASSERT_EQ(::stat(path.c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
}

// A writer killed between creating its temporary file and renaming it
// leaves that file behind; the next writer removes it, and nothing else.
TEST_F(RegistryStoreTest, TheNextWriterRemovesTheTemporaryFileOfAKilledWriter) {
    ASSERT_EQ(SetDword("Value", 1), RegistryStatus::Ok);
    const std::string path = RegistryFilePath();
    ASSERT_EQ(Run({"die-writing", path}), 128 + SIGKILL);
    WriteFile(path + ".tmp-backup-of-mine", "kept");

    auto leftovers = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Home())) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("registry.reg.tmp-")) names.push_back(name);
        }
        return names;
    };
    ASSERT_EQ(leftovers().size(), 2u);
    EXPECT_EQ(GetDword("Value"), 1u);  // a reader leaves it to the writers
    ASSERT_EQ(SetDword("Value", 2), RegistryStatus::Ok);
    EXPECT_EQ(leftovers(), std::vector<std::string>{"registry.reg.tmp-backup-of-mine"});
    EXPECT_EQ(GetDword("Value"), 2u);
}

}  // namespace
}  // namespace tolk
