/*
 * Tests how paths are found, joined and checked. The fixture tests work on real files and the
 * environment of a temporary home, while the plain TEST cases run text through pure path and name
 * functions, mostly as tables of input and expected result.
 */
#include "Platform/paths/Paths.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using PathsTest = testing::TolkTest;

TEST_F(PathsTest, FixtureGivesEachTestItsOwnHomeAndRegistry) {
    EXPECT_EQ(TolkHome(), Home());
    EXPECT_EQ(RegistryFilePath(), Home() + "/registry.reg");
    EXPECT_FALSE(IpcNamespace().empty());
}

// The first folder that holds the program executable; a relative folder
// and a file that cannot be run are passed over.
TEST_F(PathsTest, FindOnPathTakesTheFirstExecutableFile) {
    for (const char* folder : {"a", "b", "c"})
        std::filesystem::create_directories(HomePath(folder));
    WriteFile(HomePath("a/tool"), "not executable");
    WriteFile(HomePath("c/tool"), "#!/bin/sh\n");
    ::chmod(HomePath("c/tool").c_str(), 0755);
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    const std::string before = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ("c:" + HomePath("a") + ":" + HomePath("b") + ":" + HomePath("c")).c_str(), 1);
    // The search passes the relative "c", then a/tool, which is not executable, then b, which has
    // no tool, and ends at c/tool.
    EXPECT_EQ(FindOnPath("tool"), HomePath("c/tool"));
    EXPECT_EQ(FindOnPath("missing"), "");
    ::setenv("PATH", before.c_str(), 1);
}

TEST(Paths, JoinPutsExactlyOneSeparator) {
    EXPECT_EQ(JoinPath("a", "b"), "a/b");
    EXPECT_EQ(JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(JoinPath("a/", "/b"), "a/b");
    // An empty first part adds no separator, so a relative name does not turn into an absolute
    // one.
    EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(Paths, NamesFromOutsideAreCheckedAndSanitised) {
    struct Case {
        const char* name;
        bool safe;
        // Unsafe characters are dropped, not replaced: "a/b" becomes "ab", and "../etc" loses its
        // dots as well as the slash.
        const char* sanitised;
    } cases[] = {
        {"Vordel_1", true, "Vordel_1"},
        {"SN-1234", true, "SN-1234"},
        {"../etc", false, "etc"},
        {"a/b", false, "ab"},
        {"a\\b", false, "ab"},
        {"bad\nname", false, "badname"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSafeName(c.name), c.safe) << c.name;
        EXPECT_EQ(SanitizeName(c.name), c.sanitised) << c.name;
    }
}

TEST(Paths, TheHtmlFolderIsTheLastComponentNamedHtmlInAnyCase) {
    struct Case {
        const char* path;
        // The index of the slash before the component: in "/opt/Tolk/HTML/Zolan" the parts "/opt"
        // and "/Tolk" take 4 + 5 characters, so it is 9. "html/x" has no such slash and gives
        // npos.
        size_t position;
    } cases[] = {
        {"/opt/Tolk/HTML/Zolan", 9},
        {"/home/u/.local/share/tolkware/html", 29},
        {"/a/html/b/Html/", 9},
        {"/a/htmlfiles/b", std::string::npos},
        {"/html", 0},
        {"html/x", std::string::npos},
        {"", std::string::npos},
    };
    for (const auto& c : cases) EXPECT_EQ(FindHtmlComponent(c.path), c.position) << c.path;
}

}  // namespace
}  // namespace tolk
