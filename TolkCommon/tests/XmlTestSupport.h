// Fixtures of the XML tests: an installation whose XML folder holds the
// fixture schemas and default documents, and a variable that records what
// its document asks of it.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "BuildTreePaths.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlSchema.h"
#include "TolkCommon/xml/HalvorXmlVariable.h"

namespace xmltest {

// An installation with the fixture files in its XML folder, "html/Zolan"
// below the test's home, logging at level 4 into "Log". The model
// identifier is left unset.
class XmlInstallationTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        CreateRegistryKey(kInstrumentsRegistryKey);
        SetRegistryInt(kInstrumentsRegistryKey, "Log", 4);
        std::filesystem::create_directories(XmlFolder());
        std::filesystem::copy(std::filesystem::path(TOLKCOMMON_FIXTURE_DIR) / "xml", XmlFolder(),
                              std::filesystem::copy_options::recursive);
    }

    std::string XmlFolder() const { return HomePath("html/Zolan"); }
    std::string XmlPath(const std::string& name) const { return XmlFolder() + "/" + name; }
    std::string XmlFile(const std::string& name) const { return ReadFile(XmlPath(name)); }

    // Whether the diagnostic log holds a line of that category with the
    // message in it.
    bool Logged(const std::string& category, const std::string& message) const {
        std::istringstream log(ReadFile(HomePath("Log/log.txt")));
        for (std::string line; std::getline(log, line);) {
            if (line.find("[" + category + "] ") != std::string::npos &&
                line.find(message) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

// The same with the suite's model identifier set.
class ZolanTest : public XmlInstallationTest {
protected:
    void SetUp() override {
        XmlInstallationTest::SetUp();
        SetInstrumentModelID("Zolan");
    }
};

// A document of any type, with its members open to the tests.
class TestDocument : public HalvorXmlDocument {
public:
    explicit TestDocument(const char* type = "Method") : HalvorXmlDocument(type) {}
    using HalvorXmlDocument::EmptyVariableList;
    using HalvorXmlDocument::InitializeFromSchema;
    using HalvorXmlDocument::m_bLoadSchema;
    using HalvorXmlDocument::m_bstrXml;
    using HalvorXmlDocument::m_strCompositor;
    using HalvorXmlDocument::m_VariableList;
    using HalvorXmlDocument::ReplaceDOMDocument;
    using HalvorXmlDocument::SetNamespace;
    using HalvorXmlDocument::UpgradeVersionAttributes;

    // Loads a text given as UTF-8.
    bool Load(const std::string& text) {
        CComBSTR wide(text);
        return Initialize(static_cast<BSTR>(wide));
    }
    // The root element's XML, "" without DOM or root.
    std::string RootXml() const {
        tolk::XmlNode root = m_pDom ? m_pDom.DocumentElement() : tolk::XmlNode();
        return root ? root.Xml() : "";
    }
};

// A variable that takes its type from the schema and counts the calls.
class RecordingVariable : public HalvorXmlVariable {
public:
    RecordingVariable(HalvorXmlDocument* document, const char* module, const char* name)
        : HalvorXmlVariable(document, module, name, VT_BSTR, nullptr) {}

    bool InitializeFromSchema() override {
        ++bindings;
        HalvorXmlSchema* schema = m_pDocument->GetSchema();
        tolk::XmlNode type = schema->DomPtr().SelectSingleNode(
            "//xsd:element[@name=" + tolk::XPathLiteral(m_strVariableName) + "]/@type");
        if (type) m_strTypeName = type.Text();
        return static_cast<bool>(type);
    }
    void Reset() override {
        ++resets;
        if (throwOnReset) throw 1;
    }
    void ResetValue() override { ++valueResets; }

    int bindings = 0;
    int resets = 0;
    int valueResets = 0;
    bool throwOnReset = false;
};

}  // namespace xmltest
