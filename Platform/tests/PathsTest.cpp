#include "Platform/paths/Paths.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using PathsTest = testing::TolkTest;

TEST_F(PathsTest, FixtureGivesEachTestItsOwnHomeAndRegistry) {
    EXPECT_EQ(TolkHome(), Home());
    EXPECT_EQ(RegistryFilePath(), Home() + "/registry.reg");
    EXPECT_FALSE(IpcNamespace().empty());
}

TEST(Paths, JoinPutsExactlyOneSeparator) {
    EXPECT_EQ(JoinPath("a", "b"), "a/b");
    EXPECT_EQ(JoinPath("a/", "b"), "a/b");
    EXPECT_EQ(JoinPath("a/", "/b"), "a/b");
    EXPECT_EQ(JoinPath("", "b"), "b");
}

TEST(Paths, NamesFromOutsideAreCheckedAndSanitised) {
    struct Case {
        const char* name;
        bool safe;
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
