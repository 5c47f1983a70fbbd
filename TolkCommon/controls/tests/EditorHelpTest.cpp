/*
 * Checks how a help address is built from the help file type, a file, an inner file and a topic,
 * and what comes of launching it. The file type is kept outside the fixture, so TearDown sets it
 * back to StandardHelp for the tests that follow.
 */
#include "TolkCommon/controls/EditorHelp.h"

#include <string>
#include <vector>

#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

namespace tolk {
namespace {

class EditorHelpTest : public testing::QtWidgetTest {
protected:
    void TearDown() override {
        SetHelpFileType(StandardHelp);
        QtWidgetTest::TearDown();
    }
};

TEST_F(EditorHelpTest, InFilePartByFileInnerFileAndType) {
    struct Case {
        int type;
        const char* file;
        const char* inner;
        const char* expected;
    } cases[] = {
        {0, "", "", "/tsnconsl.chm::T.htm"},
        {1, "", "", "/mirltsnconsl.chm::T.htm"},
        {0, "", "pumps", "/tsnconsl.chm::/pumps.chm::T.htm"},
        {1, "", "pumps", "/mirltsnconsl.chm::/mirlpumps.chm::T.htm"},
        {1, "own", "pumps", "/own.chm::T.htm"},  // a file of its own overrides the inner one
        {7, "", "", "/tsnconsl.chm::T.htm"},     // any type but 1 is the standard one
    };
    for (const Case& c : cases) {
        SetHelpFileType(c.type);
        EXPECT_EQ(HelpInFilePart(c.file, c.inner, "T.htm"), c.expected)
            << c.type << " " << c.file << " " << c.inner;
    }
}

TEST_F(EditorHelpTest, TheHelpFolderTakesThePlaceOfTheHtmlFolder) {
    EXPECT_EQ(HelpFolder("/opt/Halvor Instruments/HTML"), "/opt/Halvor Instruments/Help");
    EXPECT_EQ(HelpFolder("/home/u/.local/share/tolkware/html"),
              "/home/u/.local/share/tolkware/Help");
    // The folder name matches in upper, lower or mixed case, and what follows it is dropped. A
    // path without such a folder gets Help appended.
    EXPECT_EQ(HelpFolder("/srv/Html/Zolan"), "/srv/Help");
    EXPECT_EQ(HelpFolder("/srv/data"), "/srv/data/Help");
    // The double slash stays because the in-file part brings its own leading slash.
    EXPECT_EQ(HelpTopicPath("/opt/Help", "en", "/tsnconsl.chm::T.htm"),
              "/opt/Help/en//tsnconsl.chm::T.htm");
}

// Without a viewer on PATH nothing is shown and nothing reported.
TEST_F(EditorHelpTest, NoViewerShowsNothing) {
    // Copied into a string, since setenv may invalidate the pointer getenv returned.
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", Home().c_str(), 1);
    EXPECT_EQ(LaunchHelp("/opt/Help/en//tsnconsl.chm::T.htm"), "");
    setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace tolk
