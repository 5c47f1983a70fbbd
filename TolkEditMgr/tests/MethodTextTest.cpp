// The control's reading of the host's method text without loading it: the
// three searches, the untitled rule, the upgrade edits and the cookies.
#include <gtest/gtest.h>

#include <climits>

#include "TolkEditMgr/control/EditCookie.h"
#include "TolkEditMgr/control/MethodText.h"

namespace {

// A method of version 1 in the layout that the older editors wrote.
const std::string kVersion1 =
    "<?xml version=\"1.0\"?>\n"
    "<ZolanMethod version=\"1\" xsi:noNamespaceSchemaLocation=\"Zolan-Method-r101.xsd\">\n"
    "\t<RunTime>10.00</RunTime>\n"
    "\t<Rivok>\n"
    "\t\t<InitialValve1>No Change</InitialValve1>\n"
    "\t\t<RunEvents>false</RunEvents>\n"
    "\t</Rivok>\n"
    "\t<Pexin>\n"
    "\t\t<FlowA>1.0</FlowA>\n"
    "\t\t<RunEvents>false</RunEvents>\n"
    "\t</Pexin>\n"
    "</ZolanMethod>\n";

// Each row runs one text through AnalyzeMethodText and checks the three answers separately, since
// one search can succeed where another fails. For modified="true" at the very start, the attribute
// is reported as present but the method not as marked, while a version whose element name starts
// the text reads as 0.
TEST(MethodTextTest, TheThreeSearches) {
    struct Case {
        const char* text;
        bool hasModified;
        bool marked;
        int version;
    };
    // The version is read digit by digit up to the first other character, so "12x" gives 12.
    // Twenty nines do not fit an int and must end at INT_MAX instead of wrapping round.
    const Case cases[] = {
        {"", false, false, 0},
        {"<ZolanMethod version=\"3\">", false, false, 3},
        {"<ZolanMethod version=\"3\" modified=\"true\">", true, true, 3},
        {"<ZolanMethod version=\"12x\" modified=\"false\">", true, false, 12},
        // Found at position 0 counts as not found, as the searches always did.
        {"modified=\"true\"", true, false, 0},
        {"ZolanMethod version=\"3\"", false, false, 0},
        // No digits, digits cut at the end of the text, a number too large.
        {"<ZolanMethod version=\"\">", false, false, 0},
        {"<ZolanMethod version=\"42", false, false, 42},
        {"<ZolanMethod version=\"99999999999999999999\"", false, false, INT_MAX},
        // Case-sensitive.
        {"<ZolanMethod Version=\"3\" MODIFIED=\"true\"", false, false, 0},
    };
    for (const Case& c : cases) {
        const MethodTextTraits traits = AnalyzeMethodText(c.text);
        EXPECT_EQ(traits.hasModifiedAttribute, c.hasModified) << c.text;
        EXPECT_EQ(traits.markedModified, c.marked) << c.text;
        EXPECT_EQ(traits.version, c.version) << c.text;
    }
}

// The name without folder and extension must be exactly "Untitled", with this case and no trailing
// blank. Even then the new-method path is refused if the text is both marked as modified and of
// version 3; the same mark at version 2 does not prevent it.
TEST(MethodTextTest, UntitledNamesTakeTheNewMethodPathUnlessSavedModifiedAtVersion3) {
    const MethodTextTraits plain = AnalyzeMethodText("<ZolanMethod version=\"3\">");
    const MethodTextTraits saved =
        AnalyzeMethodText("<ZolanMethod version=\"3\" modified=\"true\">");
    const MethodTextTraits savedOld =
        AnalyzeMethodText("<ZolanMethod version=\"2\" modified=\"true\">");
    struct Case {
        const char* name;
        // The table refers to the traits without copying them, so the three locals above must
        // outlive it.
        const MethodTextTraits& traits;
        bool newMethod;
    };
    const Case cases[] = {
        {"Untitled", plain, true},
        {"untitled", plain, false},
        {"Untitled ", plain, false},
        {"C:/methods/Untitled.vordel", plain, true},
        {"C:/methods/Untitled.vordel", saved, false},
        {"C:/methods/Untitled.vordel", savedOld, true},
        {"Untitled", saved, false},
        {"Method1", plain, false},
        {"", plain, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TakesNewMethodPath(c.name, c.traits), c.newMethod) << c.name;
    }
}

TEST(MethodTextTest, Version1GetsEveryEditOfTheUpgrade) {
    // The whole text is compared, so every blank and line break counts. The version becomes 3 and
    // the schema r102. The comment goes in after the line break of the run-time line and starts
    // with a break of its own, which leaves an empty line before it and none after it. The new
    // elements of Rivok and Pexin each stand directly before that module's own <RunEvents>.
    const std::string expected =
        "<?xml version=\"1.0\"?>\n"
        "<ZolanMethod version=\"3\" xsi:noNamespaceSchemaLocation=\"Zolan-Method-r102.xsd\">\n"
        "\t<RunTime>10.00</RunTime>\n"
        "\n\t<Comment>Method updated.</Comment>"
        "\t<Rivok>\n"
        "\t\t<InitialValve1>No Change</InitialValve1>\n"
        "\t\t<ColumnName/>\n\t\t<RunEvents>false</RunEvents>\n"
        "\t</Rivok>\n"
        "\t<Pexin>\n"
        "\t\t<FlowA>1.0</FlowA>\n"
        "\t\t<FlowContributionA/>\n\t\t<FlowContributionB/>\n\t\t<FlowContributionC/>\n"
        "\t\t<RunEvents>false</RunEvents>\n"
        "\t</Pexin>\n"
        "</ZolanMethod>\n";
    EXPECT_EQ(UpgradeMethodText(kVersion1, 1), expected);
}

TEST(MethodTextTest, Version2OnlyChangesItsVersion) {
    std::string text = kVersion1;
    // The search starts at 10, past the beginning of the XML declaration's own version. The
    // replaced text version="1" has 11 characters and so has its replacement, so the rest of the
    // text keeps its place.
    text.replace(text.find("version=\"1\"", 10), 11, "version=\"2\"");
    // Starting from the version 1 text states the rule: the schema name stays at r101, and neither
    // the comment nor the module elements are added.
    std::string expected = kVersion1;
    expected.replace(expected.find("version=\"1\"", 10), 11, "version=\"3\"");
    EXPECT_EQ(UpgradeMethodText(text, 2), expected);
}

TEST(MethodTextTest, TheCommentNeverSplitsATagNorPassesTheEnd) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The comment needs a complete </RunTime>; a text without one comes back unchanged. A
    // following "\r\n" is kept together, with the comment after its "\n".
    const Case cases[] = {
        // Without a line break the comment follows the end tag at once.
        {"<RunTime>1</RunTime><Comment/>",
         "<RunTime>1</RunTime>\n\t<Comment>Method updated.</Comment><Comment/>"},
        {"<RunTime>1</RunTime>", "<RunTime>1</RunTime>\n\t<Comment>Method updated.</Comment>"},
        {"<RunTime>1</RunTime>\r\n<X/>",
         "<RunTime>1</RunTime>\r\n\n\t<Comment>Method updated.</Comment><X/>"},
        {"<RunTime>1", "<RunTime>1"},
        // Only the first end tag; the module edits need a <RunEvents> after
        // the module.
        {"</RunTime></RunTime><RunEvents><Rivok>",
         "</RunTime>\n\t<Comment>Method updated.</Comment></RunTime><RunEvents><Rivok>"},
    };
    // These texts carry no version or schema name to replace, so each result shows the placing of
    // the comment alone, although the upgrade from version 1 is asked for.
    for (const Case& c : cases) EXPECT_EQ(UpgradeMethodText(c.text, 1), c.expected) << c.text;
}

TEST(MethodTextTest, CookiesComeFromTheInstalledSourceAndStayInRange) {
    int next = 41;
    // The source keeps a reference to the local `next` and raises it before returning it, so 41
    // gives 42 and then 43.
    const EditCookieSource previous = SetEditCookieSource([&next] { return ++next; });
    EXPECT_EQ(DrawEditCookie(), 42);
    EXPECT_EQ(DrawEditCookie(), 43);
    // The previous source must be back before `next` goes out of scope, or a later draw would use
    // a dead variable. The loop below then draws from that previous source.
    SetEditCookieSource(previous);
    // Both bounds are inclusive. Twenty draws are a sample of the range, not a proof of it.
    for (int i = 0; i < 20; ++i) {
        const int cookie = DrawEditCookie();
        EXPECT_GE(cookie, 0);
        EXPECT_LE(cookie, kMaxEditCookie);
    }
}

}  // namespace
