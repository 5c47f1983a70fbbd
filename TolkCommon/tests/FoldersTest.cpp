/*
 * Checks the functions that name and prepare an instrument's folders and files, and the copying of
 * its console help. Names come from the model set with SetInstrumentModelID and from values below
 * the settings key in the registry. Several tests walk one setting through its states, from no key
 * over a key without the value to a stored value, so their steps depend on the order. Results
 * arrive both as a return value and in a string argument, which may be filled even when the call
 * returns false.
 */
#include <filesystem>

#include "LogFixture.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/ModelAndRootFolder.h"

namespace {

using tolk::RegistryValue;
using FoldersTest = LogFixture;
namespace fs = std::filesystem;

TEST_F(FoldersTest, WithoutAModelIdNothingIsNamed) {
    // The string is set to "x" before each call, so an empty result proves that the function
    // cleared it.
    std::string path = "x";
    EXPECT_FALSE(GetXMLPath(path));
    EXPECT_EQ(path, "");
    path = "x";
    EXPECT_FALSE(GetDefaultXMLFileName(path, "Method", true));
    EXPECT_EQ(path, "");
    path = "x";
    EXPECT_FALSE(GetXSLFileName(path, "PrintMethod"));
    EXPECT_EQ(path, "");
}

TEST_F(FoldersTest, XmlFolderLiesBelowTheRootAndCountsOnceItExists) {
    SetInstrumentModelID("Zolan");
    std::string path = "untouched";
    EXPECT_FALSE(GetXMLPath(path));  // no settings key: no root
    EXPECT_EQ(path, "untouched");
    CreateRegistryKey(kInstrumentsRegistryKey);
    // The key alone is enough to name the default folder. The call still returns false because the
    // folder does not exist, yet the path is filled in and serves to create it below.
    EXPECT_FALSE(GetXMLPath(path));
    EXPECT_EQ(path, Home() + "/html/Zolan");
    fs::create_directories(path);
    EXPECT_TRUE(GetXMLPath(path));
    PutRegistry(kInstrumentsRegistryKey, "HTMLDirectory",
                RegistryValue::FromString("/srv/Suite/HTML"));
    // The return value is ignored, because it depends on whether this folder exists on the
    // machine; only the name is tested.
    GetXMLPath(path);
    EXPECT_EQ(path, "/srv/Suite/HTML/Zolan");
}

TEST_F(FoldersTest, DefaultDocumentAndStyleSheetNames) {
    SetInstrumentModelID("Zolan");
    // "Config" and "StatusDetail" get the ~Current ending and other types get Default, and
    // lower-case "config" shows that the comparison heeds case. The long type name is cut to its
    // first 16 characters, "AVeryLongDocumen".
    struct Case {
        const char* type;
        bool extension;
        const char* name;
    } cases[] = {
        {"Config", true, "Zolan-Config-~Current.xml"},
        {"StatusDetail", true, "Zolan-StatusDetail-~Current.xml"},
        {"config", true, "Zolan-config-Default.xml"},
        {"Method", true, "Zolan-Method-Default.xml"},
        {"Method", false, "Zolan-Method-Default"},
        {"AVeryLongDocumentTypeName", true, "Zolan-AVeryLongDocumen-Default.xml"},
    };
    for (const auto& c : cases) {
        std::string name;
        EXPECT_TRUE(GetDefaultXMLFileName(name, c.type, c.extension));
        EXPECT_EQ(name, c.name);
    }
    // With a separate model name given, the style sheet uses that name instead of the ID, also cut
    // to 16 characters.
    SetInstrumentModelID("Zolan", "ZolanWithALongModelName");
    std::string name;
    EXPECT_TRUE(GetXSLFileName(name, "PrintMethod"));
    EXPECT_EQ(name, "ZolanWithALongMo-PrintMethod-r100.xsl");
}

TEST_F(FoldersTest, TemporaryFolderIsReadOrWrittenBackAndMade) {
    std::string path;
    // False here means only that the setting could not be read or stored: the default folder is
    // named and created all the same.
    EXPECT_FALSE(GetHalvorTempPath(path));  // no settings key
    EXPECT_EQ(path, Home() + "/temp");
    EXPECT_TRUE(fs::is_directory(path));

    CreateRegistryKey(kInstrumentsRegistryKey);
    // The key now exists without a "Temp" value, so the default is written back and the call
    // succeeds.
    EXPECT_TRUE(GetHalvorTempPath(path));
    EXPECT_EQ(Stored(kInstrumentsRegistryKey, "Temp"), RegistryValue::FromString(Home() + "/temp"));

    PutRegistry(kInstrumentsRegistryKey, "Temp",
                RegistryValue::FromString(Home() + "/scratch/run"));
    // Neither scratch nor run was made by the test, so missing parent folders have to be created
    // too.
    EXPECT_TRUE(GetHalvorTempPath(path));
    EXPECT_EQ(path, Home() + "/scratch/run");
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(GetHalvorTempPath(path));  // already there
}

// Without a root folder the default would be "/temp": there is none, and
// only a set "Temp" names the folder.
TEST_F(FoldersTest, EmptyRootFolderGivesNoDefaultTemporaryFolder) {
    PutRegistry(kInstrumentsRegistryKey, "HTMLDirectory", RegistryValue::FromString(""));
    std::string path = "left";
    EXPECT_FALSE(GetHalvorTempPath(path));
    EXPECT_EQ(path, "");
    EXPECT_FALSE(Stored(kInstrumentsRegistryKey, "Temp"));  // nothing written back

    // A path as long as paths get, not only as long as a short value.
    const std::string scratch = Home() + "/scratch-" + std::string(120, 's');
    PutRegistry(kInstrumentsRegistryKey, "Temp", RegistryValue::FromString(scratch));
    EXPECT_TRUE(GetHalvorTempPath(path));
    EXPECT_EQ(path, scratch);
    EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(FoldersTest, TemporaryFolderThatCannotBeMadeIsLogged) {
    LogSettings(4);
    // A plain file stands where the parent folder should be, so creating the folder fails with
    // error 20, ENOTDIR on Linux.
    WriteFile(Home() + "/blocked", "a file, not a folder");
    PutRegistry(kInstrumentsRegistryKey, "Temp",
                RegistryValue::FromString(Home() + "/blocked/temp"));
    std::string path;
    EXPECT_FALSE(GetHalvorTempPath(path));
    EXPECT_NE(LogText("log.txt").find("[Temp] 01 Error 20 when attempting to create '"),
              std::string::npos);
}

TEST_F(FoldersTest, AlarmLogNameIsReadOrWrittenBack) {
    std::string name = "alarms.txt";
    EXPECT_FALSE(GetAlarmLogName(name));
    CreateRegistryKey(kInstrumentsRegistryKey);
    // The name passed in acts as the default: with the key present but no value, it is stored
    // unchanged. Once a value is stored, it replaces the caller's name.
    EXPECT_TRUE(GetAlarmLogName(name));
    EXPECT_EQ(Stored(kInstrumentsRegistryKey, "AlarmLogFile"),
              RegistryValue::FromString("alarms.txt"));
    PutRegistry(kInstrumentsRegistryKey, "AlarmLogFile", RegistryValue::FromString("other.txt"));
    EXPECT_TRUE(GetAlarmLogName(name));
    EXPECT_EQ(name, "other.txt");
}

TEST_F(FoldersTest, VersionHasThreeNumbers) {
    std::string version;
    std::string majorMinor;
    std::string build;
    EXPECT_EQ(GetVersionString(version, &majorMinor, &build), version);
    // One dot inside majorMinor and one before the build make three parts, as in "1.2" and "3"
    // giving "1.2.3".
    EXPECT_EQ(version, majorMinor + "." + build);
    EXPECT_EQ(std::count(majorMinor.begin(), majorMinor.end(), '.'), 1);
}

TEST_F(FoldersTest, ConsoleHelpIsCopiedWhenTheSourceIsNewer) {
    LogSettings(4);
    SetInstrumentModelID("Zolan");
    const std::string source = Home() + "/html/Zolan/en/console.chm";
    const std::string target = Home() + "/help/en/console.chm";
    CopyLatestConsoleHelp("console.chm");  // no source: nothing
    EXPECT_FALSE(fs::exists(target));

    WriteFile(source, "first");
    CopyLatestConsoleHelp("console.chm");
    EXPECT_EQ(ReadFile(target), "first");
    EXPECT_NE(LogText("log.txt").find("[Help] 01 Copied newer console help from " + source),
              std::string::npos);

    WriteFile(source, "second");
    // The times are set explicitly, because two writes in quick succession may carry the same time
    // stamp; an hour puts the order beyond doubt.
    fs::last_write_time(source, fs::last_write_time(target) - std::chrono::hours(1));
    CopyLatestConsoleHelp("console.chm");  // target newer: kept
    EXPECT_EQ(ReadFile(target), "first");
    fs::last_write_time(source, fs::last_write_time(target) + std::chrono::hours(1));
    // The target is made read-only, so the newer source must replace it in spite of the missing
    // write permission.
    fs::permissions(target, fs::perms::owner_read);
    CopyLatestConsoleHelp("console.chm");
    EXPECT_EQ(ReadFile(target), "second");
}

}  // namespace
