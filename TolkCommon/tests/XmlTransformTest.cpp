/*
 * Runs method documents through XSL style sheets and checks the resulting text, the result code
 * and the log. Printing takes one pass that yields field definitions as XML, and the plain-text
 * layouts send these through a second pass, FieldDefToText, which turns them into lines. The
 * fixture copies the style sheets into each test's own XML folder, so tests can add sheets or
 * delete them. Result strings belong to the caller and are freed after use, and a failed transform
 * leaves the result null.
 */
#include "TolkCommon/services/XmlTransform.h"
#include "XmlTestSupport.h"

namespace {

// The declaration names UTF-16 because the text is widened into a BSTR before it is transformed.
const char* const kUtf16Method =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
    "<ZolanMethod><Title>Gradient run</Title><Flow>1.50</Flow></ZolanMethod>";

class XmlTransformTest : public xmltest::ZolanTest {
protected:
    std::string PrintStyleSheet() const { return XmlPath("Zolan-PrintMethod-r100.xsl"); }

    // The printed text, or "(null)".
    HRESULT Print(_InstrPrintType type, const char* configName, std::string& text) {
        BSTR result = nullptr;
        HRESULT hr = TransformDoc(m_method, PrintStyleSheet(), &result, type, configName);
        // Null is shown as "(null)" so that a test can tell no result from an empty one.
        // SysFreeString accepts null, so the failing case needs no branch.
        text = result ? tolk::BstrToUtf8(result) : "(null)";
        SysFreeString(result);
        return hr;
    }

    CComBSTR m_method{kUtf16Method};
};

TEST_F(XmlTransformTest, PrintTypesChooseTheLayoutAndTheSecondPass) {
    // Type 0 is none of the named layouts and prints as Full, and a null configuration name
    // arrives as an empty config attribute. For plain text, the Title field of the first pass
    // becomes the line "Title: Gradient run".
    struct Case {
        int type;
        const char* configName;
        const char* expected;
    } cases[] = {
        {PrintBrief, "Prep 1",
         "<Fields type=\"Brief\" config=\"Prep 1\"><Field name=\"Title\">Gradient run</Field>"
         "<Field name=\"Flow\">1.50</Field></Fields>\n"},
        {PrintSummary, nullptr,
         "<Fields type=\"Summary\" config=\"\"><Field name=\"Title\">Gradient run</Field>"
         "<Field name=\"Flow\">1.50</Field></Fields>\n"},
        {PrintGradient, nullptr,
         "<Fields type=\"Gradient\" config=\"\"><Field name=\"Title\">Gradient run</Field>"
         "<Field name=\"Flow\">1.50</Field></Fields>\n"},
        {0, nullptr,
         "<Fields type=\"Full\" config=\"\"><Field name=\"Title\">Gradient run</Field>"
         "<Field name=\"Flow\">1.50</Field></Fields>\n"},
        // The plain-text layouts pass through the field definitions' second pass.
        {PrintPlainText, "Prep 1", "Plain Text\nTitle: Gradient run\nFlow: 1.50\n"},
        {PrintStandalone, nullptr, "Standalone\nTitle: Gradient run\nFlow: 1.50\n"},
    };
    for (const Case& c : cases) {
        std::string text;
        EXPECT_EQ(Print(static_cast<_InstrPrintType>(c.type), c.configName, text), S_OK) << c.type;
        EXPECT_EQ(text, c.expected) << c.type;
    }
}

TEST_F(XmlTransformTest, NoOutputTypeLoadsNothing) {
    BSTR result = nullptr;
    // The style sheet does not exist, and a missing sheet otherwise gives E_FAIL. S_OK therefore
    // shows that it was not even opened.
    EXPECT_EQ(TransformDoc(m_method, "/nonexistent.xsl", &result, PrintNone), S_OK);
    EXPECT_EQ(result, nullptr);
}

// A failure is a failing result with no text, never S_OK with nothing.
TEST_F(XmlTransformTest, FailuresGiveEFailAndNoText) {
    // This sheet is valid and loads, but it aborts while running, so it covers a failure later
    // than a missing sheet or a source that cannot be parsed.
    WriteFile(XmlPath("stop.xsl"),
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
              "<xsl:template match='/'><xsl:message terminate='yes'>stop</xsl:message>"
              "</xsl:template></xsl:stylesheet>");
    struct Case {
        std::string styleSheet;
        const char* xml;
    } cases[] = {
        {XmlPath("missing.xsl"), kUtf16Method},
        {PrintStyleSheet(), "<ZolanMethod>"},
        {PrintStyleSheet(), "no markup at all"},
        {XmlPath("stop.xsl"), kUtf16Method},
    };
    for (const Case& c : cases) {
        BSTR result = nullptr;
        EXPECT_EQ(TransformDoc(CComBSTR(c.xml), c.styleSheet, &result, "printtype", "Brief"),
                  E_FAIL)
            << c.styleSheet << " " << c.xml;
        EXPECT_EQ(result, nullptr);
    }
    // 0x80004005 is the numeric form of E_FAIL.
    EXPECT_TRUE(Logged("Transform", "failed, hr=0x80004005"));
}

TEST_F(XmlTransformTest, ParametersArePassedInPairsAsText) {
    // Both parameters default to a dash, so the output shows which of them were really passed.
    WriteFile(XmlPath("params.xsl"),
              "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
              "<xsl:output method='text'/><xsl:param name='a' select=\"'-'\"/>"
              "<xsl:param name='b' select=\"'-'\"/><xsl:template match='/'>"
              "<xsl:value-of select='$a'/>|<xsl:value-of select='$b'/></xsl:template>"
              "</xsl:stylesheet>");
    // The value it's "x" holds both kinds of quote, which no single XPath literal can, so it must
    // be handed over as plain text. A name without a value makes the first pair incomplete, and
    // the second is then dropped too.
    struct Case {
        const char *name1, *value1, *name2, *value2, *expected;
    } cases[] = {
        {"a", "1", "b", "2", "1|2"},
        {"a", "it's \"x\"", nullptr, nullptr, "it's \"x\"|-"},
        // A second pair without a first is not used.
        {nullptr, nullptr, "b", "2", "-|-"},
        {"a", nullptr, "b", "2", "-|-"},
    };
    for (const Case& c : cases) {
        BSTR result = nullptr;
        ASSERT_EQ(TransformDoc(m_method, XmlPath("params.xsl"), &result, c.name1, c.value1, c.name2,
                               c.value2),
                  S_OK);
        EXPECT_EQ(tolk::BstrToUtf8(result), c.expected);
        SysFreeString(result);
    }
}

TEST_F(XmlTransformTest, SecondPassFreesItsInputOnlyWhenItSucceeds) {
    BSTR input = SysAllocString(u"<Fields><Field name=\"A\">1</Field></Fields>");
    BSTR result = nullptr;
    // On success the function has already freed `input`, so the test must not free or read it
    // again; only the result is left to release.
    ASSERT_EQ(FieldDefToText(input, &result, "printtype", "Plain Text"), S_OK);
    EXPECT_EQ(tolk::BstrToUtf8(result), "Plain Text\nA: 1\n");
    SysFreeString(result);

    // Removes the sheet of the second pass from this test's copy of the fixtures, so that the pass
    // fails while the first still works.
    std::filesystem::remove(XmlPath("FieldDefToTextNoTabs.xsl"));
    input = SysAllocString(u"<Fields/>");
    EXPECT_EQ(FieldDefToText(input, &result), E_FAIL);
    EXPECT_EQ(result, nullptr);
    // After the failure the input still belongs to the caller and has to be freed here.
    SysFreeString(input);
    // The log keeps at most the first 80 characters of the path, so the expected text is cut the
    // same way before the closing quote; a shorter path appears whole.
    EXPECT_TRUE(Logged("Error", "FieldDefToText Transform failed using '" +
                                    XmlPath("FieldDefToTextNoTabs.xsl").substr(0, 80) + "'"));

    // The print form does not lose the first pass's text when the second fails.
    std::string text;
    // The print sheet is still in place, so the failure comes from the second pass alone, and it
    // has to reach the caller as E_FAIL.
    EXPECT_EQ(Print(PrintPlainText, nullptr, text), E_FAIL);
    EXPECT_EQ(text, "(null)");
}

}  // namespace
