// The service code's setting: a stored code and only it is right, the
// setting is salted, and without a readable setting nothing is right.
#include <gtest/gtest.h>

#include <openssl/sha.h>

#include <string>

#include "BuildTreePaths.h"
#include "Platform/registry/RegistryImport.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/RegistryValues.h"
#include "Platform/testsupport/TolkTest.h"
#include "RivokDiagnostics/core/CommandLine.h"
#include "RivokDiagnostics/core/ServiceCode.h"

namespace {

using namespace rivok;

// Exercises the stored service code from both sides: the tests write a setting through
// StoreServiceCode, PutSetting or a registry import, then ask IsServiceCode about codes or read
// the raw text back with Setting. All of these meet in one registry value under kServiceCodeKey,
// so a later write replaces the setting that an earlier step left. The command line test at the
// end stands apart and touches no registry.
class ServiceCodeTest : public tolk::testing::TolkTest {
protected:
    static std::string Setting() {
        tolk::RegistryKey key;
        tolk::RegistryValue value;
        // A key that can't be opened is never queried. Either failure gives an empty string, which
        // then fails the callers' prefix and length checks.
        if (tolk::RegistryKey::Open(kServiceCodeKey, key) != tolk::RegistryStatus::Ok ||
            key.QueryValue(kServiceCodeValue, value) != tolk::RegistryStatus::Ok) {
            return {};
        }
        return value.Text();
    }
    // Writes the text as it is, past StoreServiceCode, so that malformed settings can be stored
    // too.
    static void PutSetting(const std::string& text) {
        tolk::testing::PutRegistry(kServiceCodeKey, kServiceCodeValue,
                                   tolk::RegistryValue::FromString(text));
    }
};

TEST_F(ServiceCodeTest, OnlyTheStoredCodeIsRight) {
    // Nothing is stored yet. The empty code is tried as well, because a missing setting must not
    // count as an empty code that matches.
    EXPECT_FALSE(IsServiceCode("1234"));
    EXPECT_FALSE(IsServiceCode(""));
    ASSERT_TRUE(StoreServiceCode("1234"));
    EXPECT_TRUE(IsServiceCode("1234"));
    // Near misses: a code cut short, one with a digit added, one with another last digit and one
    // with a leading blank. The comparison must take the whole code, untrimmed.
    for (const char* wrong : {"", "123", "12345", "1235", " 1234"}) {
        EXPECT_FALSE(IsServiceCode(wrong)) << wrong;
    }
}

// The setting holds neither the code nor its plain digest, and storing the
// same code again gives another salt and hash.
TEST_F(ServiceCodeTest, TheSettingIsSalted) {
    ASSERT_TRUE(StoreServiceCode("1234"));
    const std::string first = Setting();
    ASSERT_TRUE(StoreServiceCode("1234"));
    const std::string second = Setting();
    EXPECT_NE(first, second);
    // rfind from position 0 can match only at the start, so a result of 0 means that the text
    // begins with this prefix.
    EXPECT_EQ(first.rfind("pbkdf2-sha256$100000$", 0), 0u) << first;

    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>("1234"), 4, digest);
    std::string hex;
    // Spells the digest in lowercase hex, high half of the byte first: 0xAB gives "ab".
    for (unsigned char byte : digest) {
        static constexpr char kDigits[] = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    for (const std::string& setting : {first, second}) {
        EXPECT_EQ(setting.find(hex), std::string::npos);
        EXPECT_EQ(setting.find("1234"), std::string::npos);
    }
    EXPECT_TRUE(IsServiceCode("1234"));
}

TEST_F(ServiceCodeTest, DamagedSettingsUnlockNothing) {
    // A fixed salt and 1000 rounds give a known setting, with the salt written as 01020304, whose
    // fields can then be damaged one at a time.
    const std::optional<std::string> good = ServiceCodeSetting("77", {1, 2, 3, 4}, 1000);
    ASSERT_TRUE(good);
    PutSetting(*good);
    // Shows that the intact setting unlocks, so the refusals below come from the damage and not
    // from a wrong code.
    EXPECT_TRUE(IsServiceCode("77"));
    // In turn: no text, the bare code, another scheme name, zero rounds, a salt with an odd number
    // of hex digits, a hash that is too short, an extra separator, and a hash short of its last
    // two digits. The middle entries keep the right hash, so only the altered field can cause the
    // refusal.
    const std::string damaged[] = {
        "",
        "77",
        "sha1$1000$01020304$" + good->substr(good->rfind('$') + 1),
        "pbkdf2-sha256$0$01020304$" + good->substr(good->rfind('$') + 1),
        "pbkdf2-sha256$1000$0102030$" + good->substr(good->rfind('$') + 1),
        "pbkdf2-sha256$1000$01020304$abcd",
        *good + "$",
        good->substr(0, good->size() - 2),
    };
    for (const std::string& setting : damaged) {
        PutSetting(setting);
        EXPECT_FALSE(IsServiceCode("77")) << setting;
    }
}

// The setting shipped for the install step, imported into a registry that
// holds other settings as the install step imports it, reads as a
// well-formed, salted setting and keeps what was there.
TEST_F(ServiceCodeTest, TheShippedSettingImportsWellFormed) {
    // Written before the import, so that an import which cleared the key would be noticed at the
    // end.
    tolk::testing::PutRegistry(kServiceCodeKey, "Other", tolk::RegistryValue::FromString("kept"));
    std::string why;
    ASSERT_EQ(tolk::ImportRegistryText(ReadFile(RivokServiceCodeFile), &why),
              tolk::RegistryStatus::Ok)
        << why;
    const std::string setting = Setting();
    // The prefix has 21 characters; 32 hex digits of salt, a separator and 64 hex digits of a
    // 32-byte hash bring the total to 118.
    ASSERT_EQ(setting.size(), std::string("pbkdf2-sha256$100000$").size() + 32 + 1 + 64) << setting;
    EXPECT_EQ(setting.rfind("pbkdf2-sha256$100000$", 0), 0u);
    EXPECT_FALSE(IsServiceCode(""));
    tolk::RegistryKey key;
    tolk::RegistryValue other;
    ASSERT_EQ(tolk::RegistryKey::Open(kServiceCodeKey, key), tolk::RegistryStatus::Ok);
    ASSERT_EQ(key.QueryValue("Other", other), tolk::RegistryStatus::Ok);
    EXPECT_EQ(other.Text(), "kept");
}

TEST(CommandLineTest, Arguments) {
    struct Case {
        std::vector<std::string> arguments;
        bool help;
        bool setServiceCode;
        const char* bad;
    };
    // An empty bad means that no argument was refused. A blank argument is passed over, and of
    // several bad ones the first is reported: "3", not "4", with setServiceCode still set.
    const Case cases[] = {
        {{}, false, false, ""},
        {{" "}, false, false, ""},
        {{"--help"}, true, false, ""},
        {{"-h"}, true, false, ""},
        {{"--set-service-code"}, false, true, ""},
        {{"-Vordel1"}, false, false, "-Vordel1"},
        {{"--set-service-code", "3", "4"}, false, true, "3"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.arguments);
        EXPECT_EQ(line.help, c.help);
        EXPECT_EQ(line.setServiceCode, c.setServiceCode);
        EXPECT_EQ(line.badArgument, c.bad);
    }
}

}  // namespace
