/*
 * Exercises the XML helper functions on small documents written inline: finding elements and
 * attributes, reading parameters with defaults, listing and adding children, and loading documents
 * from text or file. Most tests parse a text with Parse and work on its root element. The helpers
 * report an absent item or unreadable text by a false, zero or null result, while several of them
 * throw ComError for a null node or document. The last two tests need the fixture with an XML
 * folder and a model identifier, the others run without it.
 */
#include "Platform/com/CComBSTR.h"
#include "Platform/com/ComError.h"
#include "TolkCommon/services/XmlFunctions.h"
#include "XmlTestSupport.h"

namespace {

using tolk::XmlDocument;
using tolk::XmlNode;

// The text is expected to parse, and the text itself is printed if it does not. The document is
// returned either way, so the calling test goes on.
XmlDocument Parse(const char* text) {
    XmlDocument doc;
    EXPECT_EQ(ReadXMLDocumentFromString(doc, text), 1) << text;
    return doc;
}

TEST(XmlFunctions, FindElementByNameSearchesDepthFirstInDocumentOrder) {
    // Target 1 lies deepest but comes first in the text, and only Targets 2 and 3 carry k. This
    // lets each case tell depth, order and attribute filter apart.
    XmlDocument doc = Parse(
        "<R><A><B><C><Target n='1'/></C></B></A><Target n='2' k='x'/>"
        "<D><Target n='3' k='y'/></D></R>");
    XmlNode root = doc.DocumentElement();
    std::string n;
    struct Case {
        const char* attribute;
        const char* value;
        int skip;
        // With k and no value, any k will do, so Target 2 is found. Asking for k='y' passes over
        // it and goes down into D for Target 3.
        const char* expected;  // the n of the element found, or null
    } cases[] = {
        {nullptr, nullptr, 0, "1"},  // three levels down, the first in document order
        {"k", nullptr, 0, "2"},
        {"k", "y", 0, "3"},
        {"k", "z", 0, nullptr},
        // Every level skips on its own: the first is skipped below A, the
        // second on the root's level.
        {nullptr, nullptr, 1, "3"},
    };
    for (const Case& c : cases) {
        XmlNode found = FindElementByName(root, "Target", c.attribute, c.value, c.skip);
        if (c.expected == nullptr) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        GetAttribute(found, "n", n);
        EXPECT_EQ(n, c.expected);
    }
    EXPECT_FALSE(FindElementByName(root, "Missing"));
    // A null start node simply finds nothing here, unlike GetAttribute and SetAttribute, which
    // throw for one.
    EXPECT_FALSE(FindElementByName(XmlNode(), "Target"));
}

TEST(XmlFunctions, AttributesAreFoundReadAndSet) {
    XmlDocument doc = Parse("<R a='1' b='2'/>");
    XmlNode root = doc.DocumentElement();
    std::string value;
    EXPECT_TRUE(FindAttributeByName(root, "b", value));
    EXPECT_EQ(value, "2");
    // A missing attribute overwrites the earlier "2" with the marker "(?)", so the output must not
    // be read as a value unless the result is true.
    EXPECT_FALSE(FindAttributeByName(root, "c", value));
    EXPECT_EQ(value, "(?)");
    EXPECT_FALSE(FindAttributeByName(XmlNode(), "a", value));

    EXPECT_EQ(GetAttribute(root, "a", value), 1);
    EXPECT_EQ(value, "1");
    // GetAttribute also overwrites its output when the attribute is missing, but with an empty
    // text in place of the "(?)" of FindAttributeByName.
    EXPECT_EQ(GetAttribute(root, "c", value), 0);
    EXPECT_EQ(value, "");

    // An attribute that is there changes only its value; one that is not is added.
    EXPECT_EQ(SetAttribute(root, "a", "changed"), 1);
    EXPECT_EQ(SetAttribute(root, "c", "3"), 1);
    EXPECT_EQ(root.Xml(), R"(<R a="changed" b="2" c="3"/>)");

    // Caught by hand because the error code is checked too, which EXPECT_THROW cannot do.
    try {
        GetAttribute(XmlNode(), "a", value);
        FAIL() << "no error for a null element";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Error(), E_POINTER);
    }
    EXPECT_THROW(SetAttribute(XmlNode(), "a", "b"), ComError);
}

TEST(XmlFunctions, ParametersAreReadOrTakeTheirDefault) {
    // The elements sit two levels below the root that is passed in, so GetParameter has to search
    // below the direct children.
    XmlDocument doc =
        Parse("<M><P><Name>Pump 1</Name><Wide>70000</Wide><Rate>2.5</Rate><Bad>x</Bad></P></M>");
    XmlNode root = doc.DocumentElement();
    std::string text;
    int16_t number = 0;
    float real = 0;
    EXPECT_EQ(GetParameter(root, "Name", &text, "none"), 1);
    EXPECT_EQ(text, "Pump 1");
    EXPECT_EQ(GetParameter(root, "Missing", &text, "none"), 0);
    EXPECT_EQ(text, "none");
    // The low 16 bits of the 32-bit value.
    EXPECT_EQ(GetParameter(root, "Wide", &number, int16_t{7}), 1);
    // 70000 - 65536 = 4464, so a value too wide for the type is cut and still counts as found.
    EXPECT_EQ(number, 4464);
    // The element exists, but its text is no number. That is treated like a missing element:
    // result 0 and the default 7 in place of the 4464 read before.
    EXPECT_EQ(GetParameter(root, "Bad", &number, int16_t{7}), 0);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(GetParameter(root, "Rate", &real, 1.0f), 1);
    EXPECT_FLOAT_EQ(real, 2.5f);
    EXPECT_EQ(GetParameter(root, "Name", &real, 1.0f), 0);
    EXPECT_FLOAT_EQ(real, 1.0f);
}

TEST(XmlFunctions, ElementListsAreLimited) {
    XmlDocument doc = Parse("<R><a/><b/><c/><d/><e/></R>");
    int32_t count = 0;
    // Five children exceed the limit of 4, so no list is given, yet the count still reports all
    // five. With a limit of exactly 5 the list comes back.
    EXPECT_FALSE(GetElementList(doc.DocumentElement(), &count, 4));
    EXPECT_EQ(count, 5);
    auto list = GetElementList(doc.DocumentElement(), &count, 5);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 5u);
    // An element without children gives no list either. The count of 0 distinguishes this from a
    // list that was over the limit.
    EXPECT_FALSE(GetElementList(doc.SelectSingleNode("//a"), &count, 5));
    EXPECT_EQ(count, 0);
    EXPECT_THROW(GetElementList(XmlNode(), &count, 5), ComError);
}

TEST(XmlFunctions, AddNodeAppendsAnElementWithOrWithoutText) {
    XmlDocument doc = Parse("<R/>");
    CComBSTR name("Flow");
    CComBSTR text("1.5");
    XmlNode added = AddNode(doc.DocumentElement(), name, text);
    ASSERT_TRUE(added);
    // A null text adds an element with no content, which is written as <Empty/>.
    AddNode(doc.DocumentElement(), CComBSTR("Empty"), nullptr);
    EXPECT_EQ(doc.DocumentElement().Xml(), "<R><Flow>1.5</Flow><Empty/></R>");
    // Spaces are not allowed in an element name, so nothing is added and a null node comes back.
    // Only the null parent on the next line throws.
    EXPECT_FALSE(AddNode(doc.DocumentElement(), CComBSTR("not a name"), nullptr));
    EXPECT_THROW(AddNode(XmlNode(), name, text), ComError);
}

TEST(XmlFunctions, DocumentsAreReadFromTextInEitherWidth) {
    XmlDocument doc;
    CComBSTR wide(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><R>caf\u00e9</R>");
    // The cast selects the overload for wide text, whose UTF-16 declaration agrees with its
    // encoding. The é is then read back as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(ReadXMLDocumentFromString(doc, static_cast<BSTR>(wide)), 1);
    EXPECT_EQ(doc.DocumentElement().Text(), "caf\xC3\xA9");
    // After a failed parse the document object is still there but has no root, so callers must
    // check the result or the root and not the object alone.
    EXPECT_EQ(ReadXMLDocumentFromString(doc, "<R>"), 0);
    ASSERT_TRUE(doc);
    EXPECT_FALSE(doc.DocumentElement());
    EXPECT_EQ(ReadXMLDocumentFromFile(doc, "/nonexistent/file.xml"), 0);
}

TEST(XmlFunctions, MethodParametersAreReadByInstance) {
    // The second instance name contains an apostrophe, which would end a single-quoted literal in
    // a query early if it were inserted as it stands.
    CComBSTR method(
        "<ZolanMethod><MethodParameters>"
        "<Parameters instance='Pump 1'><Flow><Rate>2.25</Rate></Flow></Parameters>"
        "<Parameters instance=\"Pump's B\"><Flow><Rate>4.5</Rate></Flow></Parameters>"
        "</MethodParameters></ZolanMethod>");
    float rate = -1;
    EXPECT_TRUE(GetMethodParameter(method, "Pump 1", "Flow", "Rate", &rate));
    EXPECT_FLOAT_EQ(rate, 2.25f);
    // An instance name with a quote selects its own element, nothing else.
    EXPECT_TRUE(GetMethodParameter(method, "Pump's B", "Flow", "Rate", &rate));
    EXPECT_FLOAT_EQ(rate, 4.5f);
    EXPECT_FALSE(GetMethodParameter(method, "Pump 2", "Flow", "Rate", &rate));
    // A failed lookup sets the output to 0 and does not keep the 4.5 of the call before.
    EXPECT_FLOAT_EQ(rate, 0.0f);
    // A method text that does not parse gives false, the same as an unknown instance, and no
    // exception.
    EXPECT_FALSE(GetMethodParameter(CComBSTR("<broken"), "Pump 1", "Flow", "Rate", &rate));
}

using XmlFunctionsTest = xmltest::ZolanTest;

TEST_F(XmlFunctionsTest, InstrumentDocumentsAreRecognisedByRootAndSchema) {
    // Without a schema attribute the root name alone decides. With one, the schema's file name
    // must fit the type as well, and a folder path before it does not matter.
    struct Case {
        const char* xml;
        const char* type;
        bool expected;
    } cases[] = {
        {"<ZolanMethod/>", "Method", true},
        {"<ZolanMethod/>", "Config", false},
        {"<ZolanMethod xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
         "xsi:noNamespaceSchemaLocation='Zolan-Method-r100.xsd'/>",
         "Method", true},
        {"<ZolanMethod xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
         "xsi:noNamespaceSchemaLocation='Zolan-Config-r100.xsd'/>",
         "Method", false},
        {"<ZolanMethod xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
         "xsi:noNamespaceSchemaLocation='C:\\Program Files\\HTML\\Zolan-Method-r100.xsd'/>",
         "Method", true},
        {"<OtherMethod/>", "Method", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsInstrumentDoc(Parse(c.xml), c.type), c.expected) << c.xml;
    }
    // A document without a root is merely not recognised, whereas a null document is an error and
    // throws.
    XmlDocument empty = XmlDocument::Create();
    EXPECT_FALSE(IsInstrumentDoc(empty, "Method"));
    EXPECT_THROW(IsInstrumentDoc(XmlDocument(), "Method"), ComError);
}

TEST_F(XmlFunctionsTest, FilesOfTheXmlFolderAreReadUpToTheirFirstZeroByte) {
    const char bytes[] = "<S>caf\xC3\xA9</S>\0junk";
    // The length is passed explicitly so that the zero byte and the junk after it reach the file;
    // the 1 taken off is the literal's own terminator.
    WriteFile(XmlPath("Zolan-StatusDetail-~Current.xml"), std::string(bytes, sizeof(bytes) - 1));
    BSTR text = GetBSTRFromFile("Zolan-StatusDetail-~Current.xml");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(tolk::BstrToUtf8(text), "<S>caf\xC3\xA9</S>");
    // The returned string belongs to the caller. A missing file gives null, which needs no
    // freeing.
    SysFreeString(text);
    EXPECT_EQ(GetBSTRFromFile("missing.xml"), nullptr);
}

}  // namespace
