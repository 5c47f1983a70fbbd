/*
 * Exercises XSLT transforms through style sheets written to the test's home folder, loaded from
 * there and applied to small in-memory documents. The tests follow parameters, output and error
 * text through Load and Transform, and check that the source document stays as it was. The later
 * ones pin what a style sheet may touch while it runs: writing and network access are refused, and
 * document() reads only from permitted folders.
 */
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Platform/testsupport/TolkTest.h"
#include "Platform/xml/XslStylesheet.h"

namespace tolk {
namespace {

class XslStylesheetTest : public testing::TolkTest {
protected:
    // Wraps the body in a version 1.0 stylesheet element and returns the path to pass to Load. The
    // body goes in unescaped, so a caller can write malformed XML on purpose; extraNamespaces
    // lands inside the start tag and has to be attribute text.
    std::string WriteStylesheet(const std::string& name, const std::string& body,
                                const std::string& extraNamespaces = "") {
        std::string path = HomePath(name);
        WriteFile(path,
                  "<xsl:stylesheet version='1.0' "
                  "xmlns:xsl='http://www.w3.org/1999/XSL/Transform' " +
                      extraNamespaces + ">" + body + "</xsl:stylesheet>");
        return path;
    }

    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns a document.
    static XmlDocument Source(const char* text) {
        XmlDocument doc = XmlDocument::Create();
        EXPECT_TRUE(doc.LoadXml(text));
        return doc;
    }
};

// Text output has no XML declaration and no escaping, so tests can compare the whole result
// string.
constexpr const char* kTextOutput = "<xsl:output method='text'/>";

TEST_F(XslStylesheetTest, TransformsWithStringParameters) {
    std::string path = WriteStylesheet(
        "print.xsl", std::string(kTextOutput) +
                         "<xsl:param name='printtype'/><xsl:param name='configname'/>"
                         "<xsl:template match='/'>[<xsl:value-of select='$printtype'/>]"
                         "[<xsl:value-of select='$configname'/>]"
                         "<xsl:for-each select='//A'><xsl:value-of select='.'/>;</xsl:for-each>"
                         "</xsl:template>");
    XslStylesheet style;
    ASSERT_TRUE(style.Load(path)) << style.Error();
    XmlDocument source = Source("<M><A>1</A><A>caf\xC3\xA9</A></M>");

    // The source has two A elements, so count(//A) + 1 would print 3 if it were evaluated as
    // XPath; the expected output holds the expression itself. The accented letter checks that
    // UTF-8 bytes come through unchanged.
    struct Case {
        const char* value;
        const char* expected;
    } cases[] = {
        {"Plain Text", "[Plain Text][System 1]1;caf\xC3\xA9;"},
        // Quotes and expressions arrive as the text they are.
        {"it's \"quoted\"", "[it's \"quoted\"][System 1]1;caf\xC3\xA9;"},
        {"count(//A) + 1", "[count(//A) + 1][System 1]1;caf\xC3\xA9;"},
        {"', document('/etc/passwd'), '",
         "[', document('/etc/passwd'), '][System 1]1;caf\xC3\xA9;"},
    };
    // The same loaded style sheet serves each case, so a parameter value must not carry over from
    // one Transform to the next.
    for (const Case& c : cases) {
        std::string output;
        ASSERT_TRUE(
            style.Transform(source, {{"printtype", c.value}, {"configname", "System 1"}}, output))
            << style.Error();
        EXPECT_EQ(output, c.expected);
    }
}

TEST_F(XslStylesheetTest, XmlOutputAndAnUnchangedSource) {
    // An identity transform that also asks for white space to be stripped, which gives the
    // processor a reason to alter its input tree.
    std::string path = WriteStylesheet(
        "copy.xsl",
        "<xsl:output method='xml' omit-xml-declaration='yes'/><xsl:strip-space elements='*'/>"
        "<xsl:template match='@*|node()'><xsl:copy><xsl:apply-templates select='@*|node()'/>"
        "</xsl:copy></xsl:template>");
    XslStylesheet style;
    ASSERT_TRUE(style.Load(path)) << style.Error();
    XmlDocument source = XmlDocument::Create();
    ASSERT_TRUE(source.LoadXml("<R xml:space='preserve'> <A a='1'/> </R>"));
    std::string before = source.Xml();
    std::string output;
    ASSERT_TRUE(style.Transform(source, {}, output)) << style.Error();
    // With the XML declaration omitted, the root element has to be the very start of the output.
    EXPECT_EQ(output.rfind("<R xml:space=\"preserve\">", 0), 0u) << output;
    // The processor strips whitespace from its input, never from ours.
    EXPECT_EQ(source.Xml(), before);
    // The three children are a space, A and another space; a stripped source would have only one.
    EXPECT_EQ(source.DocumentElement().Children().size(), 3u);
}

TEST_F(XslStylesheetTest, StyleSheetsThatDoNotLoadOrFailAreReported) {
    XslStylesheet style;
    EXPECT_FALSE(style.Load(HomePath("missing.xsl")));
    EXPECT_FALSE(style.Error().empty());
    // The template is never closed, so this file is not well-formed. The next one is well-formed
    // but uses an unknown XSLT instruction, and must fail to load too.
    EXPECT_FALSE(style.Load(WriteStylesheet("broken.xsl", "<xsl:template match='/'>")));
    EXPECT_FALSE(style.Load(WriteStylesheet("wrong.xsl", "<xsl:nonsense/>")));

    // Starts with old text to show that a failed Transform clears the output instead of leaving an
    // earlier result in place.
    std::string output = "stale";
    EXPECT_FALSE(style.Transform(Source("<R/>"), {}, output));
    EXPECT_TRUE(output.empty());

    // The same object loads successfully after three failures. The template emits x before it
    // terminates, yet the output must end up empty and the message text must reach Error().
    ASSERT_TRUE(style.Load(
        WriteStylesheet("stop.xsl",
                        "<xsl:template match='/'>x<xsl:message terminate='yes'>stop</xsl:message>"
                        "</xsl:template>")));
    EXPECT_FALSE(style.Transform(Source("<R/>"), {}, output));
    EXPECT_TRUE(output.empty());
    EXPECT_NE(style.Error().find("stop"), std::string::npos);
}

// A style sheet must not write files, make folders or reach the network.
TEST_F(XslStylesheetTest, SecuritySettingsForbidWritingAndNetwork) {
    // The out folder does not exist beforehand, so its absence at the end shows that neither the
    // file nor its parent folder was made.
    std::string written = HomePath("out/written.txt");
    XslStylesheet writer;
    // Load succeeds because the refusal comes only when the instruction runs. Without
    // extension-element-prefixes, saxon:output would be copied as an ordinary element and nothing
    // would try to write.
    ASSERT_TRUE(writer.Load(
        WriteStylesheet("write.xsl",
                        "<xsl:template match='/'><saxon:output href='" + written +
                            "' method='text'>data</saxon:output></xsl:template>",
                        "xmlns:saxon='http://icl.com/saxon' extension-element-prefixes='saxon'")));
    std::string output;
    EXPECT_FALSE(writer.Transform(Source("<R/>"), {}, output));
    EXPECT_NE(writer.Error().find("denied"), std::string::npos) << writer.Error();
    EXPECT_FALSE(std::filesystem::exists(HomePath("out")));

    XslStylesheet reader;
    ASSERT_TRUE(reader.Load(WriteStylesheet(
        "net.xsl", std::string(kTextOutput) +
                       "<xsl:template match='/'>[<xsl:value-of "
                       "select=\"document('http://127.0.0.1:9/x.xml')/*\"/>]</xsl:template>")));
    // The result is not checked, since a refused fetch may either fail the transform or yield an
    // empty node set; the output is then empty or just the brackets.
    reader.Transform(Source("<R/>"), {}, output);
    EXPECT_EQ(output.find("x.xml"), std::string::npos);
    EXPECT_TRUE(output.empty() || output == "[]");
}

TEST_F(XslStylesheetTest, IncludesAndDocumentsAreReadFromLocalFiles) {
    WriteStylesheet("part.xsl", "<xsl:template name='part'>part</xsl:template>");
    WriteFile(HomePath("table.xml"), "<T><E>entry</E></T>");
    XslStylesheet style;
    // Both relative names resolve against the folder of main.xsl. part.xsl has to exist before
    // Load, which compiles the include, whereas table.xml is read during Transform.
    ASSERT_TRUE(style.Load(
        WriteStylesheet("main.xsl", std::string(kTextOutput) +
                                        "<xsl:include href='part.xsl'/><xsl:template match='/'>"
                                        "<xsl:call-template name='part'/>:<xsl:value-of "
                                        "select=\"document('table.xml')/T/E\"/></xsl:template>")))
        << style.Error();
    std::string output;
    ASSERT_TRUE(style.Transform(Source("<R/>"), {}, output)) << style.Error();
    EXPECT_EQ(output, "part:entry");
}

// document() reads regular files of bounded size below the style sheet's
// folder or an allowed one; any other document it names fails the transform
// (a device or pipe could block it, a file elsewhere could leak).
TEST_F(XslStylesheetTest, DocumentReadsOnlyBoundedRegularFilesBelowAllowedFolders) {
    // sheets holds the style sheet, data is allowed explicitly further down, and elsewhere is
    // covered by neither rule.
    std::filesystem::create_directories(HomePath("sheets/tables"));
    std::filesystem::create_directories(HomePath("data"));
    std::filesystem::create_directories(HomePath("elsewhere"));
    WriteFile(HomePath("sheets/tables/near.xml"), "<T>near</T>");
    WriteFile(HomePath("data/installed.xml"), "<T>installed</T>");
    WriteFile(HomePath("elsewhere/secret.xml"), "<T>SECRET</T>");
    std::filesystem::create_symlink(HomePath("elsewhere/secret.xml"), HomePath("sheets/link.xml"));
    // Opening a pipe that has no writer normally blocks, so if the file type were not checked
    // first this test would hang rather than fail.
    ASSERT_EQ(::mkfifo(HomePath("sheets/pipe.xml").c_str(), 0600), 0);
    { std::ofstream big(HomePath("sheets/big.xml")); }
    // Extends the empty file to one byte past the limit without having to write that much data.
    std::filesystem::resize_file(HomePath("sheets/big.xml"), kMaxXslDocumentBytes + 1);

    struct Case {
        std::string uri;
        bool allowed;
        std::string output;
    };
    const Case cases[] = {
        {"tables/near.xml", true, "near"},
        {HomePath("data/installed.xml"), true, "installed"},
        {"file://" + HomePath("data/installed.xml"), true, "installed"},
        {"../elsewhere/secret.xml", false, ""},
        {HomePath("elsewhere/secret.xml"), false, ""},
        {"link.xml", false, ""},
        {"pipe.xml", false, ""},
        {"big.xml", false, ""},
        {"tables", false, ""},
        {"/dev/zero", false, ""},
        {"missing.xml", false, ""},
    };
    for (const Case& c : cases) {
        XslStylesheet style;
        // The URI is part of the style sheet text, so doc.xsl is rewritten and loaded afresh for
        // each case. It sits between single quotes and therefore must not contain one.
        ASSERT_TRUE(style.Load(WriteStylesheet(
            "sheets/doc.xsl", std::string(kTextOutput) +
                                  "<xsl:template match='/'><xsl:value-of select=\"document('" +
                                  c.uri + "')/T\"/></xsl:template>")))
            << style.Error();
        // Takes effect for a style sheet that is already loaded, and is what permits the two
        // data/installed.xml cases.
        style.AllowDocumentsBelow(HomePath("data"));
        std::string output;
        EXPECT_EQ(style.Transform(Source("<R/>"), {}, output), c.allowed) << c.uri;
        EXPECT_EQ(output, c.output) << c.uri;
        // Even a missing file must be reported as a document() failure, not passed over as an
        // empty node set.
        if (!c.allowed) {
            EXPECT_NE(style.Error().find("document()"), std::string::npos) << c.uri;
        }
    }
}

}  // namespace
}  // namespace tolk
