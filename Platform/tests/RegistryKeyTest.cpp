/*
 * Exercises registry keys through their handles: creating and opening by path, setting and
 * querying values, enumerating and deleting. Names are matched without regard to case but keep the
 * spelling they were first given. Expected outcomes come back as a RegistryStatus, and the tests
 * check what a refused call leaves behind as well as the status itself. The registry file belongs
 * to the test's own home, so each test starts without any keys.
 */
#include <filesystem>

#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/registry/RegistryTree.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using RegistryKeyTest = testing::TolkTest;

TEST_F(RegistryKeyTest, CreateMakesEveryMissingParentAndOpenFindsIt) {
    RegistryKey key;
    // Open does not create anything, and after a failure the handle stays closed.
    EXPECT_EQ(RegistryKey::Open("Software\\Halvor\\Instruments", key), RegistryStatus::NotFound);
    EXPECT_FALSE(key.IsOpen());
    // Trailing backslashes are accepted, even two of them, and do not appear in the stored path.
    ASSERT_EQ(RegistryKey::Create("Software\\Halvor\\Instruments\\\\", key), RegistryStatus::Ok);
    EXPECT_EQ(key.Path(), "Software\\Halvor\\Instruments");

    // Case does not matter, one trailing backslash is ignored, and the empty path opens the root.
    for (const char* path :
         {"Software", "software\\HALVOR", "Software\\Halvor\\Instruments\\", ""}) {
        RegistryKey found;
        EXPECT_EQ(RegistryKey::Open(path, found), RegistryStatus::Ok) << path;
    }
    // A leading backslash or a doubled one inside the path would make an empty component, and a
    // control character is not allowed in a name. Create refuses the same paths as Open.
    for (const char* path : {"\\Software", "Software\\\\Halvor", "Soft\nware"}) {
        RegistryKey found;
        EXPECT_EQ(RegistryKey::Open(path, found), RegistryStatus::InvalidName) << path;
        EXPECT_EQ(RegistryKey::Create(path, found), RegistryStatus::InvalidName) << path;
    }
    RegistryKey tooLong;
    // One character over the limit for a component; 255 characters are accepted, as the limits
    // test shows.
    EXPECT_EQ(RegistryKey::Create(std::string(256, 'k'), tooLong), RegistryStatus::InvalidName);
}

TEST_F(RegistryKeyTest, ValuesKeepTheirTypeAndTheCaseOfTheirName) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create("Software\\Test", key), RegistryStatus::Ok);
    ASSERT_EQ(key.SetValue("Log", RegistryValue::FromDword(3)), RegistryStatus::Ok);
    ASSERT_EQ(key.SetValue("", RegistryValue::FromString("psi")), RegistryStatus::Ok);
    // Finds the existing Log despite the other case and replaces both its type and its data.
    ASSERT_EQ(key.SetValue("LOG", RegistryValue::FromString("text now")), RegistryStatus::Ok);

    RegistryValue value;
    ASSERT_EQ(key.QueryValue("log", value), RegistryStatus::Ok);
    EXPECT_EQ(value.type, RegistryType::String);
    EXPECT_EQ(value.Text(), "text now");
    ASSERT_EQ(key.QueryValue("", value), RegistryStatus::Ok);
    EXPECT_EQ(value.Text(), "psi");
    EXPECT_EQ(key.QueryValue("Missing", value), RegistryStatus::NotFound);

    std::vector<std::string> names;
    ASSERT_EQ(key.ValueNames(names), RegistryStatus::Ok);
    // The second write under LOG neither added an entry nor changed the spelling. The default
    // value is listed under its empty name, after Log, which was set first.
    EXPECT_EQ(names, (std::vector<std::string>{"Log", ""}));
    EXPECT_EQ(key.SetValue("bad\nname", RegistryValue::FromDword(1)), RegistryStatus::InvalidName);
}

TEST_F(RegistryKeyTest, DataThatDoesNotFitTheBufferIsReportedWithItsSize) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create("Software\\Test", key), RegistryStatus::Ok);
    ASSERT_EQ(key.SetValue("Text", RegistryValue::FromString(std::string(99, 'x'))),
              RegistryStatus::Ok);

    RegistryValue value;
    size_t required = 0;
    // The stored size is one byte more than the 99 characters of text, so 100 is the smallest
    // buffer that fits.
    EXPECT_EQ(key.QueryValue("Text", value, 100, &required), RegistryStatus::Ok);
    EXPECT_EQ(value.Text().size(), 99u);
    // One byte short: the call gives the needed size and the type but no data, so a caller can
    // enlarge its buffer and ask again.
    EXPECT_EQ(key.QueryValue("Text", value, 99, &required), RegistryStatus::MoreData);
    EXPECT_EQ(required, 100u);
    EXPECT_EQ(value.type, RegistryType::String);
    EXPECT_TRUE(value.data.empty());
}

// GetValue answers as Open followed by QueryValue, for every outcome.
TEST_F(RegistryKeyTest, GetValueAnswersAsOpenAndQuery) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create("Software\\Test", key), RegistryStatus::Ok);
    ASSERT_EQ(key.SetValue("Text", RegistryValue::FromString(std::string(99, 'x'))),
              RegistryStatus::Ok);
    // The rows cover success, a buffer one byte short, a missing value, a missing key and an
    // invalid path, the last two failing already at the Open step.
    struct Case {
        const char* path;
        const char* name;
        size_t bufferSize;
        RegistryStatus status;
    } cases[] = {
        {"software\\TEST\\", "text", 100, RegistryStatus::Ok},
        {"Software\\Test", "Text", 99, RegistryStatus::MoreData},
        {"Software\\Test", "Missing", 100, RegistryStatus::NotFound},
        {"Software\\Missing", "Text", 100, RegistryStatus::NotFound},
        {"Software\\\\Test", "Text", 100, RegistryStatus::InvalidName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + c.name);
        RegistryValue got;
        EXPECT_EQ(RegistryKey::GetValue(c.path, c.name, got, c.bufferSize), c.status);
        RegistryKey opened;
        RegistryValue queried;
        RegistryStatus expected = RegistryKey::Open(c.path, opened);
        // When Open fails nothing is queried and the value keeps its defaults, so GetValue must
        // leave its result at the defaults too.
        if (expected == RegistryStatus::Ok)
            expected = opened.QueryValue(c.name, queried, c.bufferSize);
        EXPECT_EQ(expected, c.status);
        // Compared for failures as well: with the short buffer both ways must report the same type
        // and the same empty data.
        EXPECT_EQ(got.type, queried.type);
        EXPECT_EQ(got.data, queried.data);
    }
}

TEST_F(RegistryKeyTest, SubKeysEnumerateInCaseInsensitiveOrder) {
    // ALPHA names the key that Alpha already made, so five calls give four keys and the first
    // spelling stays.
    for (const char* name : {"beta", "Alpha", "gamma", "ALPHA", "Delta"}) {
        RegistryKey key;
        ASSERT_EQ(RegistryKey::Create(std::string("Software\\List\\") + name, key),
                  RegistryStatus::Ok);
    }
    RegistryKey list;
    ASSERT_EQ(RegistryKey::Open("Software\\List", list), RegistryStatus::Ok);
    std::vector<std::string> names;
    ASSERT_EQ(list.SubKeyNames(names), RegistryStatus::Ok);
    // Ordering by plain character codes would put Delta before beta, as capitals come first there.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma"}));
}

TEST_F(RegistryKeyTest, DeletingValuesKeysAndTrees) {
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Create("Software\\A\\B\\C", key), RegistryStatus::Ok);
    ASSERT_EQ(key.SetValue("V", RegistryValue::FromDword(1)), RegistryStatus::Ok);
    // Deleting ignores case as well, and the second call finds nothing left to delete.
    EXPECT_EQ(key.DeleteValue("v"), RegistryStatus::Ok);
    EXPECT_EQ(key.DeleteValue("v"), RegistryStatus::NotFound);

    RegistryKey software;
    ASSERT_EQ(RegistryKey::Open("Software", software), RegistryStatus::Ok);
    // A key that still has subkeys is refused, so C has to go before B could be deleted this way.
    EXPECT_EQ(software.DeleteSubKey("A\\B"), RegistryStatus::HasSubKeys);
    EXPECT_EQ(software.DeleteSubKey("a\\b\\c\\"), RegistryStatus::Ok);
    EXPECT_EQ(software.DeleteSubKey("A\\B\\C"), RegistryStatus::NotFound);
    // An empty path would mean the open key itself, which cannot be deleted through its own
    // handle.
    EXPECT_EQ(software.DeleteSubKey(""), RegistryStatus::InvalidName);

    // Makes C again and leaves key open on it, so that the checks after the tree is deleted use a
    // handle whose key is gone.
    ASSERT_EQ(RegistryKey::Create("Software\\A\\B\\C", key), RegistryStatus::Ok);
    EXPECT_EQ(software.DeleteSubKeyTree("A"), RegistryStatus::Ok);
    RegistryKey gone;
    EXPECT_EQ(RegistryKey::Open("Software\\A", gone), RegistryStatus::NotFound);
    // The handle of a deleted key finds nothing and creates nothing.
    RegistryValue value;
    EXPECT_EQ(key.QueryValue("V", value), RegistryStatus::NotFound);
    EXPECT_EQ(key.SetValue("V", RegistryValue::FromDword(1)), RegistryStatus::NotFound);
    // Opened once more to show that the refused SetValue did not bring the path back.
    EXPECT_EQ(RegistryKey::Open("Software\\A", gone), RegistryStatus::NotFound);
}

// Paths deeper or names longer than the registry allows are refused before
// anything is written, so no file can hold a key the parser would refuse.
TEST_F(RegistryKeyTest, RegistryLimitsAreRefusedAndNothingIsWritten) {
    std::string deepest;
    // Joins kMaxKeyDepth components into "k\k\k...", the deepest path still allowed; only the
    // first goes without a separator.
    for (size_t i = 0; i < kMaxKeyDepth; ++i) deepest += i == 0 ? "k" : "\\k";
    RegistryKey key;
    EXPECT_EQ(RegistryKey::Create(deepest + "\\one too deep", key), RegistryStatus::InvalidName);
    EXPECT_EQ(RegistryKey::Create(std::string(256, 'n'), key), RegistryStatus::InvalidName);
    // Has to come before the first successful Create below, which makes the file.
    EXPECT_FALSE(std::filesystem::exists(RegistryFilePath()));

    ASSERT_EQ(RegistryKey::Create(deepest, key), RegistryStatus::Ok);
    ASSERT_EQ(RegistryKey::Create("Software\\" + std::string(255, 'n'), key), RegistryStatus::Ok);
    // The file as it stands after the valid changes; the two refused values must leave it
    // identical byte for byte.
    const std::string before = ReadFile(RegistryFilePath());
    // One character over the limit for a value name, and below it one byte over the limit for
    // data; each has its own status.
    EXPECT_EQ(key.SetValue(std::string(kMaxValueNameLength + 1, 'v'), RegistryValue::FromDword(1)),
              RegistryStatus::InvalidName);
    EXPECT_EQ(key.SetValue("big", RegistryValue::FromBinary(
                                      std::vector<uint8_t>(kMaxValueDataBytes + 1, 0x5A))),
              RegistryStatus::TooLarge);
    EXPECT_EQ(ReadFile(RegistryFilePath()), before);
    // The same calls exactly at the limits succeed, which shows that the limits themselves are
    // allowed.
    EXPECT_EQ(key.SetValue(std::string(kMaxValueNameLength, 'v'), RegistryValue::FromDword(1)),
              RegistryStatus::Ok);
    EXPECT_EQ(key.SetValue(
                  "big", RegistryValue::FromBinary(std::vector<uint8_t>(kMaxValueDataBytes, 0x5A))),
              RegistryStatus::Ok);
}

}  // namespace
}  // namespace tolk
