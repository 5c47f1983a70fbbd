/*
 * Exercises the reader of the per-language resource file: looking up prompts, tooltips and
 * enumeration texts by type name, choosing the language file, and sharing an opened file between
 * copies. The constructor's flag steers the choice: true stays with English, false tries the
 * installed language first and falls back to English. A lookup that finds nothing gives an empty
 * string, so the tests without a file go through the same calls as the others.
 */
#include "TolkCommon/xml/HalvorXmlResources.h"
#include "XmlTestSupport.h"

namespace {

class ResourcesTest : public xmltest::ZolanTest {
protected:
    // Call it before constructing a reader with false, because the constructor already chooses and
    // opens the file.
    void UseJapanese() { SetRegistryString("SOFTWARE\\Halvor\\Quisk", "SetupVersion", "5.00-J"); }
};

TEST_F(ResourcesTest, PromptsTooltipsAndEnumerationsAreLookedUpByType) {
    HalvorXmlResources resources(true);
    ASSERT_TRUE(resources.IsOpen());
    // An element's own prompt, else the type's.
    EXPECT_EQ(resources.Prompt("FlowType", "Rate"), "Pump rate");
    EXPECT_EQ(resources.Prompt("FlowType", "Time"), "Flow");
    EXPECT_EQ(resources.Prompt("ModeType", "Mode"), "");
    EXPECT_EQ(resources.Tooltip("FlowType"), "Flow in mL/min");
    EXPECT_EQ(resources.Tooltip("ModeType"), "");
    EXPECT_EQ(resources.Units("FlowType"), "");

    CComBSTR wide("stale");
    EXPECT_EQ(resources.Enumeration("ModeType", "grad", wide), "Gradient");
    EXPECT_EQ(wide.ToUtf8(), "Gradient");
    EXPECT_EQ(resources.Enumeration("ModeType", "none", wide), "");
    // A failed lookup resets the out string to null, so the text of the previous call cannot pass
    // for an answer.
    EXPECT_EQ(wide.m_str, nullptr);
    // Names with quotes are looked up as they are.
    EXPECT_EQ(resources.Prompt("Pump's type", "x"), "Quoted");
    EXPECT_EQ(resources.Enumeration("Pump's type", "say \"x\""), "Both quotes");
}

TEST_F(ResourcesTest, TheInstallLanguageIsUsedWhenItHasAFile) {
    UseJapanese();
    HalvorXmlResources resources(false);
    // The expected text is spelled as UTF-8: nine bytes for three characters.
    EXPECT_EQ(resources.Enumeration("ModeType", "iso"), "\xE5\xAE\x9A\xE7\xB5\x84\xE6\x88\x90");
    EXPECT_FALSE(Logged("DEBUG", "not found"));
}

TEST_F(ResourcesTest, AMissingLanguageFallsBackToEnglish) {
    UseJapanese();
    std::filesystem::remove_all(XmlPath("ja"));
    HalvorXmlResources resources(false);
    EXPECT_EQ(resources.Enumeration("ModeType", "iso"), "Isocratic");
    EXPECT_TRUE(Logged(
        "DEBUG", "JPN not found. Opened " + XmlPath("en/Zolan-Resource-r100.xml") + " instead."));

    std::filesystem::remove_all(XmlPath("en"));
    HalvorXmlResources none(false);
    // IsOpen stays true although neither language file could be opened, so it does not tell
    // whether lookups will find anything.
    EXPECT_TRUE(none.IsOpen());
    EXPECT_EQ(none.Enumeration("ModeType", "iso"), "");
    EXPECT_TRUE(Logged("DEBUG", "JPN not found. Failed to open " +
                                    XmlPath("en/Zolan-Resource-r100.xml") + " instead."));
}

TEST_F(ResourcesTest, EnglishLooksNoFurtherAndLogsNothing) {
    std::filesystem::remove_all(XmlPath("en"));
    HalvorXmlResources resources(true);
    EXPECT_EQ(resources.Prompt("FlowType", "Rate"), "");
    EXPECT_FALSE(Logged("DEBUG", "not found"));
}

TEST_F(ResourcesTest, CopiesShareTheFileAndClosedReadersAnswerNothing) {
    HalvorXmlResources resources(true);
    HalvorXmlResources copy(resources);
    resources.Close();
    EXPECT_FALSE(resources.IsOpen());
    EXPECT_EQ(resources.Tooltip("FlowType"), "");
    EXPECT_EQ(copy.Tooltip("FlowType"), "Flow in mL/min");
    EXPECT_FALSE(copy.Open(XmlPath("missing.xml").c_str()));
    // The failed Open above leaves the copy in its open state.
    EXPECT_TRUE(copy.IsOpen());
    EXPECT_TRUE(copy.Open(XmlPath("en/Zolan-Resource-r100.xml").c_str()));
}

}  // namespace
