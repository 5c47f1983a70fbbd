/*
 * Checks how a document comes to hold its content, from text, byte strings, files or the default
 * document, and what that does to the variables registered with it. A first load checks the root
 * against the document type, binds the named schema to the variables, merges elements missing from
 * the default file and resets the variables. Later loads skip the type check and the binding,
 * which m_bLoadSchema records, but merge again. The last tests start without an instrument model
 * and show that file names supply it.
 */
#include <filesystem>

#include "Platform/text/Utf.h"
#include "XmlTestSupport.h"

namespace {

using xmltest::RecordingVariable;
using xmltest::TestDocument;

// Holds the four elements that the merge test finds in a complete method, so loading it takes
// nothing from the default file. It also names its schema and carries version 3, which later tests
// read back.
const char* const kMethod =
    "<ZolanMethod version='3' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
    "xsi:noNamespaceSchemaLocation='Zolan-Method-r100.xsd'><Title>Run</Title><Flow>2.00</Flow>"
    "<Code>XY001</Code><Limit>12</Limit></ZolanMethod>";

// Puts the byte order mark FF FE before the text and copies the 16-bit units as they lie in
// memory, two bytes apiece, which matches that mark on a little-endian machine.
std::string Utf16File(const std::string& utf8) {
    std::u16string text = tolk::Utf8ToUtf16(utf8);
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

class DocumentLoadTest : public xmltest::ZolanTest {
protected:
    // Declared before the variables, because they are given its address and enter themselves in
    // its list; members are destroyed in reverse order, so it also outlives them. The three cover
    // an element under the root, an element in a module and a module without element name.
    TestDocument m_doc;
    RecordingVariable m_title{&m_doc, nullptr, "Title"};
    RecordingVariable m_rate{&m_doc, "Pump", "Rate"};
    RecordingVariable m_module{&m_doc, "Pump", nullptr};
};

TEST_F(DocumentLoadTest, ConstructionSetsTheDefaults) {
    EXPECT_EQ(m_doc.m_strCompositor, "xsd:sequence");
    EXPECT_FALSE(m_doc.DomPtr());
    ASSERT_NE(m_doc.GetSchema(), nullptr);
    EXPECT_TRUE(m_doc.m_bLoadSchema);
    EXPECT_EQ(m_doc.m_VariableList.size(), 3u);
    struct Case {
        const char* type;
        bool languageIndependent;
    } cases[] = {{"Method", true}, {"Config", true}, {"StatusDetail", false}, {"method", false}};
    // The comparison is case-sensitive: Method is language independent, method is not.
    for (const Case& c : cases) {
        EXPECT_EQ(TestDocument(c.type).IsLanguageIndependent(), c.languageIndependent) << c.type;
    }
}

TEST_F(DocumentLoadTest, TextLoadChecksTheTypeBindsTheSchemaAndResetsTheVariables) {
    ASSERT_TRUE(m_doc.Load(kMethod));
    EXPECT_EQ(m_doc.GetSchemaFileName(), "Zolan-Method-r100.xsd");
    EXPECT_FALSE(m_doc.m_bLoadSchema);
    // Bound: variables with an element name, not the module.
    EXPECT_EQ(m_title.bindings, 1);
    EXPECT_EQ(m_title.TypeName(), "TitleType");
    EXPECT_EQ(m_rate.TypeName(), "FlowType");
    EXPECT_EQ(m_module.bindings, 0);
    EXPECT_EQ(m_title.resets, 1);
    EXPECT_EQ(m_doc.GetDocumentVersion(), 3);

    // Loaded again: neither the type check nor the schema runs again.
    ASSERT_TRUE(m_doc.Load("<NotAMethod/>"));
    EXPECT_EQ(m_title.bindings, 1);
    // The first load left the count at 1, and this one adds two.
    EXPECT_EQ(m_title.resets, 3);  // before and after the load
    // The new text has no version attribute, which reads as 0 instead of keeping the earlier 3.
    EXPECT_EQ(m_doc.GetDocumentVersion(), 0);
}

TEST_F(DocumentLoadTest, TextsThatDoNotLoadLeaveNothing) {
    // Three different failures: a tag left open, a well-formed root of another document type, and
    // a character before the root.
    for (const char* bad : {"<ZolanMethod>", "<ZolanConfig/>", "\xE6\x97\xA5<ZolanMethod/>"}) {
        TestDocument doc;
        EXPECT_FALSE(doc.Load(bad)) << bad;
        EXPECT_FALSE(doc.DomPtr()) << bad;
        EXPECT_EQ(doc.m_bstrXml.m_str, nullptr) << bad;
    }
}

TEST_F(DocumentLoadTest, MissingElementsAreCopiedFromTheDefaultDocument) {
    ASSERT_TRUE(m_doc.Load("<ZolanMethod><Flow>2.00</Flow></ZolanMethod>"));
    // Appended at the end in the default's order; the comment is not copied.
    EXPECT_EQ(m_doc.RootXml(),
              "<ZolanMethod><Flow>2.00</Flow><Title>Default method</Title><Code>AB123</Code>"
              "<Limit>Off</Limit></ZolanMethod>");

    // A root of another name gets nothing.
    TestDocument other("Method");
    // Without this the type check would refuse the root named Other, and the merge would not be
    // reached.
    other.m_bLoadSchema = false;
    ASSERT_TRUE(other.Load("<Other><Flow>1</Flow></Other>"));
    EXPECT_EQ(other.RootXml(), "<Other><Flow>1</Flow></Other>");
}

// A merge is remembered, but every load reads the default file anew: a file
// of the same size and time but other content, a new text and a file gone
// are each seen at once.
TEST_F(DocumentLoadTest, EveryLoadMergesWhatTheDefaultFileHoldsNow) {
    const std::string path = XmlPath("Zolan-Method-Default.xml");
    const std::string text = "<ZolanMethod><Flow>2.00</Flow></ZolanMethod>";
    ASSERT_TRUE(m_doc.Load(text));
    EXPECT_NE(m_doc.RootXml().find("<Title>Default method</Title>"), std::string::npos);

    std::string defaults = XmlFile("Zolan-Method-Default.xml");
    const auto written = std::filesystem::last_write_time(path);
    // Both titles are 14 characters long, so the file keeps its size; the old time is put back
    // below. A cache that relied on size and time would miss the change.
    defaults.replace(defaults.find("Default method"), 14, "Another method");
    WriteFile(path, defaults);
    std::filesystem::last_write_time(path, written);
    ASSERT_TRUE(m_doc.Load(text));
    EXPECT_NE(m_doc.RootXml().find("<Title>Another method</Title>"), std::string::npos);

    ASSERT_TRUE(m_doc.Load("<ZolanMethod><Flow>3.00</Flow></ZolanMethod>"));
    EXPECT_EQ(m_doc.RootXml(),
              "<ZolanMethod><Flow>3.00</Flow><Title>Another method</Title><Code>AB123</Code>"
              "<Limit>Off</Limit></ZolanMethod>");

    std::filesystem::remove(path);
    // A missing default file is no error: the load succeeds and the text comes through with
    // nothing added.
    ASSERT_TRUE(m_doc.Load(text));
    EXPECT_EQ(m_doc.RootXml(), text);
}

TEST_F(DocumentLoadTest, UnicodeTextWithJunkAfterItsEndLoadsWithoutTouchingTheCallersString) {
    // The length 13 is given because the literal holds zero characters and would otherwise end at
    // the first one. It counts the line break, two zeros and nine characters of junk.
    std::u16string text = tolk::Utf8ToUtf16(kMethod) + std::u16string(u"\r\n\0\0junk junk", 13);
    CComBSTR caller{std::u16string_view(text)};
    std::u16string before(caller.View());
    ASSERT_TRUE(m_doc.Initialize(static_cast<BSTR>(caller)));
    EXPECT_EQ(std::u16string(caller.View()), before);
    EXPECT_NE(m_doc.RootXml().find("<Title>Run</Title>"), std::string::npos);

    // More than 49 characters of junk: the text no longer ends with its root.
    TestDocument doc;
    // Fifty characters, one more than the search for the end of the root allows.
    CComBSTR tooLong{std::u16string_view(tolk::Utf8ToUtf16(kMethod) + std::u16string(50, u'x'))};
    EXPECT_FALSE(doc.Initialize(static_cast<BSTR>(tooLong)));
}

TEST_F(DocumentLoadTest, ByteTextIsParsedAsEightBitText) {
    std::string bytes = kMethod;
    // The bytes are packed unconverted, two to a character of the string, so the content must be
    // recognised as 8-bit text before it is parsed.
    BSTR packed = SysAllocStringByteLen(bytes.data(), static_cast<UINT>(bytes.size()));
    ASSERT_TRUE(m_doc.Initialize(packed));
    SysFreeString(packed);
    EXPECT_NE(m_doc.RootXml().find("<Code>XY001</Code>"), std::string::npos);
    EXPECT_EQ(m_title.TypeName(), "TitleType");

    // Byte text that is not XML loads nothing new: the DOM and its text stay.
    packed = SysAllocStringByteLen("abcd", 4);
    // True means here that the document is still usable, not that the new text was taken.
    ASSERT_TRUE(m_doc.Initialize(packed));
    SysFreeString(packed);
    EXPECT_NE(m_doc.RootXml().find("<Code>XY001</Code>"), std::string::npos);
    EXPECT_NE(tolk::BstrToUtf8(m_doc.m_bstrXml).find("XY001"), std::string::npos);
}

TEST_F(DocumentLoadTest, EmptyTextLoadsTheDefaultDocument) {
    // A null string and an empty one, tried below, both lead to the default document of the type.
    EXPECT_TRUE(m_doc.Initialize(static_cast<BSTR>(nullptr)));
    EXPECT_TRUE(m_doc.InitializedFromDefaults());
    EXPECT_NE(m_doc.RootXml().find("<Title>Default method</Title>"), std::string::npos);

    TestDocument config("Config");
    CComBSTR empty(u"");
    EXPECT_TRUE(config.Initialize(static_cast<BSTR>(empty)));
    EXPECT_TRUE(config.InitializedFromDefaults());
    EXPECT_EQ(config.GetSchemaFileName(), "Zolan-Config-r100.xsd");
}

TEST_F(DocumentLoadTest, FilesLoadInEitherEncodingAndFromTheXmlFolder) {
    // The same method is written once as 8-bit text and once as UTF-16, so equal XML shows that
    // both were decoded alike.
    WriteFile(HomePath("ansi.xml"), kMethod);
    WriteFile(HomePath("wide.xml"), Utf16File(kMethod));
    TestDocument ansi;
    TestDocument wide;
    ASSERT_TRUE(ansi.Initialize(HomePath("ansi.xml").c_str()));
    ASSERT_TRUE(wide.Initialize(HomePath("wide.xml").c_str()));
    EXPECT_EQ(ansi.DomPtr().Xml(), wide.DomPtr().Xml());

    // A name not found as given is looked up in the XML folder by its last part.
    TestDocument fallback;
    EXPECT_TRUE(fallback.Initialize("/nowhere/Zolan-Method-Default.xml"));
    EXPECT_NE(fallback.RootXml().find("Default method"), std::string::npos);

    TestDocument nothing;
    // A single character is no document, so the file is found but still refused.
    WriteFile(HomePath("one.xml"), "<");
    EXPECT_FALSE(nothing.Initialize(HomePath("one.xml").c_str()));
    EXPECT_FALSE(nothing.Initialize("/nowhere/missing.xml"));
}

TEST_F(DocumentLoadTest, ASchemaNamedWithoutPrefixIsBoundAndItsNamespaceUsed) {
    TestDocument config("Config");
    // Registered before the load, since binding reaches the variables that are in the document's
    // list at that moment.
    RecordingVariable name(&config, nullptr, "SystemName");
    ASSERT_TRUE(config.Initialize("Zolan-Config-~Current.xml"));
    EXPECT_EQ(config.GetSchemaFileName(), "Zolan-Config-r100.xsd");
    // The fixture schema is written against the 2000/10 namespace.
    EXPECT_EQ(name.TypeName(), "NameType");
}

// A document names its schema; it must not make us read another folder.
TEST_F(DocumentLoadTest, TheSchemaIsTakenByFileNameOnly) {
    // This schema gives Title a type of its own, so TypeName reveals which of the two files was
    // read. ForeignType would mean that the path in the document had been followed.
    WriteFile(HomePath("elsewhere/Zolan-Method-r100.xsd"),
              "<xsd:schema xmlns:xsd='http://www.w3.org/2001/XMLSchema'>"
              "<xsd:element name='Title' type='ForeignType'/></xsd:schema>");
    std::string text = kMethod;
    text.replace(text.find("Zolan-Method-r100.xsd"), 21,
                 HomePath("elsewhere/Zolan-Method-r100.xsd"));
    ASSERT_TRUE(m_doc.Load(text));
    EXPECT_EQ(m_title.TypeName(), "TitleType");
    // The name is reported as the document wrote it, folder included, although the schema came
    // from the XML folder.
    EXPECT_EQ(m_doc.GetSchemaFileName(), HomePath("elsewhere/Zolan-Method-r100.xsd"));
}

TEST_F(DocumentLoadTest, SetSchemaBindsTheVariablesBeforeAnyLoad) {
    EXPECT_TRUE(m_doc.SetSchema("Zolan-Method-r100.xsd"));
    EXPECT_EQ(m_rate.TypeName(), "FlowType");
    EXPECT_FALSE(m_doc.SetSchema("missing.xsd"));
    // The schema object itself takes no schema; binding goes through the document.
    EXPECT_FALSE(m_doc.GetSchema()->SetSchema("Zolan-Method-r100.xsd"));
    // A variable the schema does not declare makes the binding false.
    RecordingVariable unknown(&m_doc, nullptr, "Unknown");
    // The same file was accepted above, so false can mean an undeclared variable as well as a
    // missing file.
    EXPECT_FALSE(m_doc.SetSchema("Zolan-Method-r100.xsd"));
}

TEST_F(DocumentLoadTest, VariableWalks) {
    // The variables are walked in the order they were constructed: title, rate, module. Throwing
    // in the middle one shows that the first was reset, the last was not, and the exception became
    // false.
    m_rate.throwOnReset = true;
    EXPECT_FALSE(m_doc.Reset());
    EXPECT_EQ(m_title.resets, 1);
    EXPECT_EQ(m_module.resets, 0);  // the walk ended at the throw

    m_doc.ResetValues();
    EXPECT_EQ(m_module.valueResets, 1);

    m_title.AppError() = true;
    m_doc.ClearAppErrors();
    EXPECT_FALSE(m_title.AppError());

    std::string info;
    // Binding comes first, because the type names in the listing are taken from the schema. The
    // module has no element name and is listed without a type.
    m_doc.SetSchema("Zolan-Method-r100.xsd");
    m_doc.GetVariableInfo(info);
    EXPECT_EQ(info,
              "Title  (of Type TitleType)\r\n\r\nPump:Rate  (of Type FlowType)\r\n\r\nPump:\r\n");

    m_doc.EmptyVariableList();
    EXPECT_TRUE(m_doc.m_VariableList.empty());
    // With no variables left there is nothing to bind, which counts as success.
    EXPECT_TRUE(m_doc.InitializeFromSchema());
}

TEST_F(DocumentLoadTest, NoValidateLoadsWithoutTypeCheckOrBinding) {
    WriteFile(HomePath("other.xml"), "<Other/>");
    EXPECT_TRUE(m_doc.InitializeNoValidate(HomePath("other.xml").c_str()));
    // The flag stays set, unlike after an ordinary load, and a root of another type was accepted.
    EXPECT_TRUE(m_doc.m_bLoadSchema);
    EXPECT_EQ(m_title.bindings, 0);
}

TEST_F(DocumentLoadTest, SchemaDataIsNeverASchema) {
    // Widens the access to protected members so that the test can look at them.
    class Schema : public HalvorXmlSchema {
    public:
        using HalvorXmlSchema::HalvorXmlSchema;
        using HalvorXmlSchema::m_pData;
        using HalvorXmlSchema::m_strNamespace;
    } schema("Method");
    EXPECT_EQ(schema.m_strNamespace, "http://www.w3.org/2001/XMLSchema");
    EXPECT_EQ(schema.GetSchema(), nullptr);
    EXPECT_TRUE(schema.SetData(&m_doc));
    HalvorXmlSchema another("Method");
    EXPECT_FALSE(schema.SetData(&another));
    // The refused call leaves the earlier data pointer in place.
    EXPECT_EQ(schema.m_pData, &m_doc);
}

TEST_F(DocumentLoadTest, ReplaceTakesTheOtherDocumentsTextAndDom) {
    TestDocument other;
    ASSERT_TRUE(other.Load(kMethod));
    // Keeps a second reference to compare with, because the other document gives up its DOM in the
    // replacement.
    tolk::XmlDocument dom = other.DomPtr();
    m_doc.ReplaceDOMDocument(&other);
    EXPECT_EQ(m_doc.DomPtr(), dom);
    EXPECT_FALSE(other.DomPtr());
    EXPECT_EQ(other.m_bstrXml.m_str, nullptr);
    EXPECT_NE(m_doc.m_bstrXml.m_str, nullptr);
    m_doc.Release();
    EXPECT_FALSE(m_doc.DomPtr());
}

TEST_F(DocumentLoadTest, VersionAttributesAreWritten) {
    ASSERT_TRUE(m_doc.Load("<ZolanMethod/>"));
    // The root had no version and no schema location before, so both attributes are created here.
    m_doc.UpgradeVersionAttributes(4, "Zolan-Method-r101.xsd");
    EXPECT_EQ(m_doc.GetDocumentVersion(), 4);
    EXPECT_NE(m_doc.RootXml().find("xsi:noNamespaceSchemaLocation=\"Zolan-Method-r101.xsd\""),
              std::string::npos);
}

using NoModelTest = xmltest::XmlInstallationTest;

TEST_F(NoModelTest, AFileNameSetsTheModelIdentifier) {
    TestDocument doc;
    EXPECT_TRUE(doc.Initialize(XmlPath("Zolan-Method-Default.xml").c_str()));
    std::string modelName;
    // The part of the file name before the first hyphen becomes the model name, and here the
    // identifier is the same word.
    EXPECT_EQ(GetInstrumentModelID(&modelName), "Zolan");
    EXPECT_EQ(modelName, "Zolan");
}

TEST_F(NoModelTest, ATessanFileNameSetsItsOwnIdentifier) {
    TestDocument doc;
    // The result is ignored because just the identifier matters here. It differs from the name
    // taken out of the file name, so the two are not interchangeable.
    doc.Initialize("TessanX1-Method-Default.xml");
    std::string modelName;
    EXPECT_EQ(GetInstrumentModelID(&modelName), "TSN-X1");
    EXPECT_EQ(modelName, "TessanX1");
}

TEST_F(NoModelTest, WithoutModelTheDefaultDocumentCannotBeNamed) {
    TestDocument doc;
    // The default file's name starts with the model, so without one there is nothing to look for.
    // A name that begins with a hyphen supplies no model either.
    EXPECT_FALSE(doc.Initialize(static_cast<BSTR>(nullptr)));
    EXPECT_FALSE(doc.Initialize("-Method.xml"));
    EXPECT_EQ(GetInstrumentModelID(), "");
}

}  // namespace
