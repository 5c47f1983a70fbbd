/*
 * Covers the process-wide model names and the root folder kept in the registry value
 * HTMLDirectory. The root functions work on the suite's registry key but do not create it, so
 * tests call CreateRegistryKey first wherever a value is to be stored. A root that is missing or
 * can't be read is replaced by the default html folder under the home folder. The installation
 * folder is then derived from the root by cutting its path.
 */
#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryValue;

using ModelAndRootFolderTest = tolk::testing::TolkTest;

// The resource name is the last name given: the third, else the second, else the model ID itself.
TEST_F(ModelAndRootFolderTest, ModelNamesDefaultToEachOther) {
    std::string modelName = "untouched";
    EXPECT_EQ(GetInstrumentModelID(&modelName), "");

    SetInstrumentModelID("Zolan");
    EXPECT_EQ(GetInstrumentModelID(&modelName), "Zolan");
    EXPECT_EQ(modelName, "Zolan");
    EXPECT_EQ(GetInstrumentResourceName(), "Zolan");

    SetInstrumentModelID("Zolan", "ZolanLong");
    EXPECT_EQ(GetInstrumentResourceName(), "ZolanLong");
    SetInstrumentModelID("Zolan", "ZolanLong", "ZolanRes");
    EXPECT_EQ(GetInstrumentModelID(), "Zolan");
    EXPECT_EQ(GetInstrumentResourceName(), "ZolanRes");
}

// The root is asked for before the key exists. The key created afterwards holds no values, so the
// call stored no default.
TEST_F(ModelAndRootFolderTest, WithoutTheSuiteKeyTheRootIsTheDefaultAndNothingIsWritten) {
    std::string root = "x";
    EXPECT_FALSE(GetRootXMLPath(root));
    EXPECT_EQ(root, Home() + "/html");
    EXPECT_EQ(CreateRegistryKey(kInstrumentsRegistryKey), 1);
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Open(kInstrumentsRegistryKey, key), RegistryStatus::Ok);
    std::vector<std::string> names;
    key.ValueNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(ModelAndRootFolderTest, AMissingRootValueIsWrittenWithTheDefault) {
    ASSERT_EQ(CreateRegistryKey(kInstrumentsRegistryKey), 1);
    std::string root;
    EXPECT_TRUE(GetRootXMLPath(root));
    EXPECT_EQ(root, Home() + "/html");
    EXPECT_EQ(GetRegistryString(kInstrumentsRegistryKey, "HTMLDirectory", ""), Home() + "/html");
}

TEST_F(ModelAndRootFolderTest, TheRootValueIsReadOfAnyTypeAndSetXMLPathWritesIt) {
    // Without the key there is nowhere to write, and SetXMLPath reports false.
    EXPECT_FALSE(SetXMLPath("/opt/tolk/html"));
    ASSERT_EQ(CreateRegistryKey(kInstrumentsRegistryKey), 1);
    EXPECT_TRUE(SetXMLPath("/opt/tolk/html"));
    std::string root;
    EXPECT_TRUE(GetRootXMLPath(root));
    EXPECT_EQ(root, "/opt/tolk/html");

    RegistryKey key;
    ASSERT_EQ(RegistryKey::Open(kInstrumentsRegistryKey, key), RegistryStatus::Ok);
    key.SetValue("HTMLDirectory",
                 RegistryValue::FromString("/srv/HTML", tolk::RegistryType::ExpandString));
    EXPECT_TRUE(GetRootXMLPath(root));
    EXPECT_EQ(root, "/srv/HTML");
}

// A value that exists but can't be read differs from a missing one: the default is handed back
// with false, and the stored text stays.
TEST_F(ModelAndRootFolderTest, ARootTooLongToReadIsNotOverwritten) {
    ASSERT_EQ(CreateRegistryKey(kInstrumentsRegistryKey), 1);
    std::string longRoot(2048, 'r');
    SetRegistryString(kInstrumentsRegistryKey, "HTMLDirectory", longRoot);
    std::string root;
    EXPECT_FALSE(GetRootXMLPath(root));
    EXPECT_EQ(root, Home() + "/html");
    RegistryKey key;
    RegistryValue stored;
    ASSERT_EQ(RegistryKey::Open(kInstrumentsRegistryKey, key), RegistryStatus::Ok);
    // Queried directly, because GetRootXMLPath would give the default instead of the stored text.
    ASSERT_EQ(key.QueryValue("HTMLDirectory", stored), RegistryStatus::Ok);
    EXPECT_EQ(stored.Text(), longRoot);
}

// The path is cut before the last folder named html in any case, and whatever follows goes too:
// "/opt/Html/a/hTmL/" keeps its first Html. The whole name has to match, so "htmlfiles" stays.
// "/html" is kept as it is, since the cut would leave nothing.
TEST_F(ModelAndRootFolderTest, TheInstallationFolderEndsBeforeTheHtmlFolder) {
    struct Case {
        const char* root;
        std::string installation;
    } cases[] = {
        {"/d/Apps/HTML/Suite", "/d/Apps"},
        {"/opt/Halvor Instruments/html", "/opt/Halvor Instruments"},
        {"/opt/Html/a/hTmL/", "/opt/Html/a"},
        {"/opt/htmlfiles", "/opt/htmlfiles"},
        {"/html", "/html"},
        {"", ""},
    };
    ASSERT_EQ(CreateRegistryKey(kInstrumentsRegistryKey), 1);
    for (const auto& c : cases) {
        ASSERT_TRUE(SetXMLPath(c.root));
        EXPECT_EQ(GetRootIcsPath(), c.installation) << c.root;
    }
    RegistryKey key;
    ASSERT_EQ(RegistryKey::Open(kInstrumentsRegistryKey, key), RegistryStatus::Ok);
    // With the value gone the root is the default, Home()/html, which is cut to Home().
    key.DeleteValue("HTMLDirectory");
    EXPECT_EQ(GetRootIcsPath(), Home());
}

}  // namespace
