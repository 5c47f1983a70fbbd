// A method document over the installed method schema, for the tests of the
// parameter modules: the suite's Zolan data files provided in the test's
// root folder, the model set to "Zolan", and registry values put directly.
#pragma once

#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/tests/ZolanData.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace tolk::testing {

// A document of type "Method" that stores display texts and finds its root's
// children in an xsd:all group, as the method document does.
class MethodTestDocument : public HalvorXmlDocument {
public:
    MethodTestDocument() : HalvorXmlDocument("Method") {
        SetLanguageIndependent(false);
        m_strCompositor = "xsd:all";
    }
    using HalvorXmlDocument::InitializeFromSchema;
};

class MethodDocumentTest : public TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        SetInstrumentModelID("Zolan");
        // The root folder is read from the suite's key, which must exist.
        CreateRegistryKey(kInstrumentsRegistryKey);
        ASSERT_TRUE(ProvideInstalledData());
    }

    // Loads a method text (the fixture with every module kind by default)
    // and binds the variables made since to the schema.
    void Load(const std::string& text = ReadFile(FixturePath("AllModulesMethod.xml"))) {
        CComBSTR bstr(text);
        ASSERT_TRUE(m_document.Initialize(static_cast<BSTR>(bstr)));
        ASSERT_TRUE(m_document.InitializeFromSchema());
    }

    // The text of the node the XPath selects; "(none)" when it selects none.
    std::string Text(const std::string& xpath) {
        XmlNode node = m_document.DomPtr().SelectSingleNode(xpath);
        return node ? node.Text() : "(none)";
    }

    MethodTestDocument m_document;
};

}  // namespace tolk::testing
