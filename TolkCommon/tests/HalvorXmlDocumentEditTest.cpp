/*
 * Checks how a document is edited, queried and written out again: modules are added with schema
 * defaults and removed, values are read and put by XPath, and the results are compared as exact
 * text. A typical test binds a schema, loads a short text, edits it, then compares the root's XML
 * or the saved form, which adds the declaration. The test framework builds the fixture anew for
 * each test, so a test that skips the load step meets a document without a DOM.
 */
#include <cfloat>

#include "Platform/com/ComError.h"
#include "XmlTestSupport.h"

namespace {

using xmltest::TestDocument;

// A document of a type without default file, bound to the method schema, so
// that what it holds is only what a test loads.
class DocumentEditTest : public xmltest::ZolanTest {
protected:
    // The schema goes first because the modules added later take their types and defaults from it.
    // A failed ASSERT ends just this helper, and the calling test runs on.
    void Load(const std::string& text) {
        ASSERT_TRUE(m_doc.SetSchema("Zolan-Method-r100.xsd"));
        ASSERT_TRUE(m_doc.Load(text));
    }
    std::string Saved() { return tolk::BstrToUtf8(static_cast<BSTR>(m_doc)); }

    TestDocument m_doc{"Test"};
};

TEST_F(DocumentEditTest, AModuleIsAddedWithItsDefaultsAndLayout) {
    Load("<ZolanTest><X/></ZolanTest>");
    // False is no failure here: M was absent and is now added. The second call returns true
    // because M exists, and its other type, PumpType, is ignored.
    EXPECT_FALSE(m_doc.AddModule("M", "ModuleType"));
    EXPECT_EQ(m_doc.RootXml(),
              "<ZolanTest><X/><M>\n\t\t<A>1</A>\n\t\t<B>x</B>\n\t</M>\n</ZolanTest>");
    EXPECT_TRUE(m_doc.HasModule("M"));
    // A module that is there stays as it is.
    EXPECT_TRUE(m_doc.AddModule("M", "PumpType"));
    EXPECT_EQ(m_doc.RootXml(),
              "<ZolanTest><X/><M>\n\t\t<A>1</A>\n\t\t<B>x</B>\n\t</M>\n</ZolanTest>");
    // A type the schema does not have adds nothing.
    EXPECT_FALSE(m_doc.AddModule("N", "NoSuchType"));
    // AddModule also returned false for the successful first add, so HasModule is needed to tell
    // an unknown type from a new module.
    EXPECT_FALSE(m_doc.HasModule("N"));
}

TEST_F(DocumentEditTest, TablesGetOneDefaultRowWhenTheyNeedRows) {
    Load("<ZolanTest/>");
    m_doc.AddModule("Pump", "PumpType");
    m_doc.AddModule("Detector", "DetectorType");
    // Gradient receives one Row filled with its column defaults, 0.00 and 50.0, while Events stays
    // an empty element. The exact tabs and line breaks are part of the expectation.
    EXPECT_EQ(m_doc.RootXml(),
              "<ZolanTest>"
              "<Pump>\n\t\t<Rate>1.5</Rate>\n\t\t<Mode>Isocratic</Mode>\n\t\t<Gradient>"
              "\n\t\t<Row>\n\t\t<Time>0.00</Time>\n\t\t<Percent>50.0</Percent></Row></Gradient>"
              "\n\t</Pump>\n"
              "<Detector>\n\t\t<Wavelength>254</Wavelength>\n\t\t<Events/>\n\t</Detector>\n"
              "</ZolanTest>");
}

TEST_F(DocumentEditTest, WithoutANameTheRootGetsItsSimpleElements) {
    // The compositor is xsd:sequence after construction, so it has to be changed before AddModule
    // looks for the root's elements. With null for name and type, those elements go straight under
    // the root, indented by one tab instead of two.
    m_doc.m_strCompositor = "xsd:all";
    Load("<ZolanTest/>");
    m_doc.AddModule(nullptr, nullptr);
    EXPECT_EQ(m_doc.RootXml(),
              "<ZolanTest>\n\t<Title/>\n\t<Flow>1.00</Flow>\n\t<Code/>\n\t<Limit/>\n</ZolanTest>");
}

TEST_F(DocumentEditTest, WithoutDomOrSchemaNoModuleIsAdded) {
    // True does not prove that the module exists: there is no DOM yet, and HasModule throws in the
    // same state. With a DOM but no schema, as below, the answer is false and the root stays
    // unchanged.
    EXPECT_TRUE(m_doc.AddModule("M", "ModuleType"));
    EXPECT_THROW(m_doc.HasModule("M"), ComError);
    TestDocument unbound("Test");
    ASSERT_TRUE(unbound.Load("<ZolanTest/>"));
    EXPECT_FALSE(unbound.AddModule("M", "ModuleType"));
    EXPECT_EQ(unbound.RootXml(), "<ZolanTest/>");
}

TEST_F(DocumentEditTest, ModulesAreRemoved) {
    Load("<ZolanTest><Pump><Rate/></Pump><Deep><Inner/></Deep></ZolanTest>");
    EXPECT_TRUE(m_doc.RemoveModule("Pump"));
    EXPECT_FALSE(m_doc.RemoveModule("Missing"));
    // Only children of the root are modules; anything else is logged.
    EXPECT_FALSE(m_doc.RemoveModule("Inner"));
    // Inner exists, but below Deep. The failed removal is caught and logged, so the caller gets
    // false rather than an exception.
    EXPECT_TRUE(Logged("DEBUG", "Exception in RemoveModule(Inner)"));
    EXPECT_EQ(m_doc.RootXml(), "<ZolanTest><Deep><Inner/></Deep></ZolanTest>");
    EXPECT_TRUE(m_doc.RemoveAllModules());
    EXPECT_EQ(m_doc.RootXml(), "<ZolanTest/>");
    // The root is empty by now, so a second removal has nothing to take away and reports false.
    EXPECT_FALSE(m_doc.RemoveAllModules());
    // Without a DOM both removals return false, whereas HasModule throws in that state.
    m_doc.Release();
    EXPECT_FALSE(m_doc.RemoveModule("Deep"));
    EXPECT_FALSE(m_doc.RemoveAllModules());
}

TEST_F(DocumentEditTest, ValuesAreReadByXPath) {
    Load("<ZolanTest><N>42abc</N><E>abc</E><F>2.5</F><G/><S>caf\xC3\xA9</S></ZolanTest>");
    // The start value -7 shows whether Get wrote anything. Leading digits count, so 42abc gives 42
    // and 2.5 gives 2; abc is found but yields 0; a missing node leaves -7 in place.
    struct IntCase {
        const char* xpath;
        bool found;
        int value;
    } ints[] = {{"//N", true, 42}, {"//E", true, 0}, {"//F", true, 2}, {"//Missing", false, -7}};
    for (const IntCase& c : ints) {
        int value = -7;
        EXPECT_EQ(m_doc.Get(CComBSTR(c.xpath), value), c.found) << c.xpath;
        EXPECT_EQ(value, c.value) << c.xpath;
    }
    // An empty element counts as found and yields FLT_MIN, which a caller can tell from a real
    // zero.
    struct FloatCase {
        const char* xpath;
        bool found;
        float value;
    } floats[] = {{"//F", true, 2.5f}, {"//G", true, FLT_MIN}, {"//Missing", false, -7.0f}};
    for (const FloatCase& c : floats) {
        float value = -7.0f;
        EXPECT_EQ(m_doc.Get(CComBSTR(c.xpath), value), c.found) << c.xpath;
        EXPECT_FLOAT_EQ(value, c.value) << c.xpath;
    }
    CComBSTR text;
    EXPECT_TRUE(m_doc.Get(CComBSTR("//S"), &text));
    EXPECT_EQ(text.ToUtf8(), "caf\xC3\xA9");
    // Emptied first, so that the null below shows that a missing node delivers no text.
    text.Empty();
    EXPECT_FALSE(m_doc.Get(CComBSTR("//Missing"), &text));
    EXPECT_EQ(text.m_str, nullptr);
}

TEST_F(DocumentEditTest, ValuesAreWrittenByXPath) {
    Load("<ZolanTest a='1'><N>1</N><F/><S/></ZolanTest>");
    EXPECT_TRUE(m_doc.Put(CComBSTR("//N"), 42));
    EXPECT_TRUE(m_doc.Put(CComBSTR("//F"), 1.25f));
    EXPECT_TRUE(m_doc.Put(CComBSTR("//S"), CComBSTR("a & b")));
    // Attributes are reached by the same call as elements; the path here selects a on whatever the
    // root is called.
    EXPECT_TRUE(m_doc.Put(CComBSTR("/*/@a"), 2));
    EXPECT_FALSE(m_doc.Put(CComBSTR("//Missing"), 1));
    // A malformed XPath is answered with false, just like a path that finds nothing.
    EXPECT_FALSE(m_doc.Put(CComBSTR("//["), 1));
    EXPECT_EQ(m_doc.RootXml(),
              "<ZolanTest a=\"2\"><N>42</N><F>1.25</F><S>a &amp; b</S></ZolanTest>");
}

TEST_F(DocumentEditTest, WithoutDomValuesAreRefusedOrRaised) {
    int number = 0;
    float real = 0;
    CComBSTR text;
    // The numeric reads throw without a DOM, but the text read and the write return false, so
    // callers have to handle both ways.
    EXPECT_THROW(m_doc.Get(CComBSTR("//N"), number), ComError);
    EXPECT_THROW(m_doc.Get(CComBSTR("//N"), real), ComError);
    EXPECT_FALSE(m_doc.Get(CComBSTR("//N"), &text));
    EXPECT_FALSE(m_doc.Put(CComBSTR("//N"), 1));
}

TEST_F(DocumentEditTest, SaveWritesTheDeclarationOfTheInstallLanguage) {
    Load("<ZolanTest><A>caf\xC3\xA9</A></ZolanTest>");
    EXPECT_EQ(
        Saved(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ZolanTest><A>caf\xC3\xA9</A></ZolanTest>");
    // The same document is saved twice without a new load, so the language setting must be read
    // again after the first save. The 44 characters compared are the declaration with its line
    // break.
    SetRegistryString("SOFTWARE\\Halvor\\Quisk", "SetupVersion", "5.00-J");
    EXPECT_EQ(Saved().substr(0, 44), "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n");
}

TEST_F(DocumentEditTest, SaveDropsElementPrefixesButKeepsTheSchemaLocation) {
    // Loaded directly, not through the fixture's helper, since no schema is to be bound. Elements
    // lose the xsi prefix on saving, but the attribute keeps it and therefore needs the xmlns:xsi
    // declaration to stay.
    m_doc.m_bLoadSchema = false;
    ASSERT_TRUE(m_doc.Load(
        "<xsi:ZolanTest xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
        "xsi:noNamespaceSchemaLocation='Zolan-Test-r100.xsd'><xsi:A>1</xsi:A></xsi:ZolanTest>"));
    EXPECT_EQ(Saved(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<ZolanTest xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xsi:noNamespaceSchemaLocation=\"Zolan-Test-r100.xsd\"><A>1</A></ZolanTest>");
}

TEST_F(DocumentEditTest, TheDocumentIsRebuiltUnderANamespace) {
    Load("<ZolanTest a='1'><A>1</A><B><C>2</C></B></ZolanTest>");
    // The rebuild puts the elements under the xsi prefix and adds line breaks, and the root's
    // attribute a is gone afterwards. Saving strips the prefixes again but keeps the added white
    // space.
    m_doc.SetNamespace("urn:halvor");
    EXPECT_EQ(m_doc.RootXml(),
              "<xsi:ZolanTest xmlns:xsi=\"urn:halvor\"><xsi:A>1</xsi:A>\n\t<xsi:B><xsi:C>2</xsi:C>"
              "\n\t</xsi:B>\n\t</xsi:ZolanTest>");
    EXPECT_EQ(Saved(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ZolanTest xmlns:xsi=\"urn:halvor\">"
              "<A>1</A>\n\t<B><C>2</C>\n\t</B>\n\t</ZolanTest>");
}

TEST_F(DocumentEditTest, WithoutRootSaveThrowsAndNothingIsGenerated) {
    m_doc.m_bLoadSchema = false;
    // With the schema step switched off, a text that starts with a character before its root still
    // reports success, leaving a DOM that has no root element.
    ASSERT_TRUE(m_doc.Load("\xE6\x97\xA5<ZolanTest/>"));
    ASSERT_TRUE(m_doc.DomPtr());
    BSTR xml = nullptr;
    EXPECT_FALSE(m_doc.GenerateXML(&xml));
    try {
        // Save throws a plain int here, not a ComError. A document without a DOM, as below, gets
        // false instead.
        m_doc.Save();
        FAIL() << "Save without root did not throw";
    } catch (int code) {
        EXPECT_EQ(code, kXmlCodeSaveFailed);
    }
    TestDocument empty("Test");
    EXPECT_FALSE(empty.Save());
    EXPECT_FALSE(empty.GenerateXML(&xml));
    EXPECT_FALSE(empty.GenerateCompressedXML(&xml));
}

TEST_F(DocumentEditTest, GeneratedXmlHasNoDeclaration) {
    Load("<ZolanTest><A>1</A></ZolanTest>");
    BSTR xml = nullptr;
    ASSERT_TRUE(m_doc.GenerateXML(&xml));
    EXPECT_EQ(tolk::BstrToUtf8(xml), "<ZolanTest><A>1</A></ZolanTest>");
    // The caller owns the string that GenerateXML hands out and has to free it.
    SysFreeString(xml);
}

TEST_F(DocumentEditTest, TheCompressedFormPacksTheBytesAndLoadsAgain) {
    // The values differ by one byte, giving saved texts of 58 and 59 bytes. The first fills 29
    // two-byte characters exactly; the second is padded to 60.
    for (const char* value : {"1", "12"}) {
        TestDocument doc("Test");
        ASSERT_TRUE(doc.Load(std::string("<ZolanTest a=\"") + value + "\"/>"));
        size_t saved = tolk::BstrToUtf8(static_cast<BSTR>(doc)).size();
        BSTR compressed = doc.GetCompressedXml();
        // An odd number of bytes gets one zero byte to fill the last character.
        EXPECT_EQ(SysStringByteLen(compressed), saved + saved % 2) << value;
        EXPECT_EQ(reinterpret_cast<const char*>(compressed)[saved - 1], '>');
        if (saved % 2 != 0) {
            EXPECT_EQ(reinterpret_cast<const char*>(compressed)[saved], '\0');
        }

        TestDocument copy("Test");
        ASSERT_TRUE(copy.InitializeFromCompressed(compressed)) << value;
        EXPECT_EQ(copy.RootXml(), doc.RootXml());

        // The argument goes in holding a string and comes back holding the packed text; the test
        // frees just what it holds afterwards.
        BSTR inOut = SysAllocString(u"old");
        ASSERT_TRUE(doc.GenerateCompressedXML(&inOut));
        EXPECT_EQ(SysStringByteLen(inOut), SysStringByteLen(compressed));
        SysFreeString(inOut);
        SysFreeString(compressed);
    }
    // The type is Method here because a null input falls back to the default document, which the
    // type Test lacks.
    TestDocument fromNothing("Method");
    EXPECT_TRUE(fromNothing.InitializeFromCompressed(nullptr));
    EXPECT_TRUE(fromNothing.InitializedFromDefaults());
}

}  // namespace
