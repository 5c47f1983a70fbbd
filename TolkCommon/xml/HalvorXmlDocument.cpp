/*
 * Sets up and tears down a document's state and carries operations on the whole document to its
 * registered variables. Loading ends with Reset, and once a companion schema has loaded,
 * InitializeFromSchema hands the work of binding to each variable that has an element name. The
 * walks share the variable list, whose entries may be null, and each walk has its own answer to a
 * null one. The version methods work on the root's attributes instead and need a loaded DOM.
 */
#include "TolkCommon/xml/HalvorXmlDocument.h"

#include <cstring>

#include "Platform/text/Format.h"
#include "TolkCommon/services/XmlFunctions.h"
#include "TolkCommon/xml/HalvorXmlSchema.h"
#include "TolkCommon/xml/HalvorXmlVariable.h"
#include "TolkCommon/xml/XmlNumbers.h"

HalvorXmlDocument::HalvorXmlDocument(const char* documentType)
    : HalvorXmlDocument(documentType, false) {}

// Only the pointer to the document type is kept, so the string must outlive the document, as a
// literal does.
HalvorXmlDocument::HalvorXmlDocument(const char* documentType, bool isSchema)
    : m_strCompositor("xsd:sequence"),
      m_bIsSchema(isSchema),
      m_bInitializedFromDefaults(false),
      m_pszDocumentType(documentType),
      m_pResources(nullptr),
      m_pNativeResources(nullptr),
      m_nDepth(0),
      m_bLoadSchema(true),
      m_bLanguageIndependent(false) {
    // A schema is itself a document of this class; giving it a companion as well would construct
    // schemas without end.
    if (!isSchema) m_pSchema = std::make_unique<HalvorXmlSchema>(documentType);
    // Method and configuration documents store choices language-independently.
    m_bLanguageIndependent = documentType != nullptr && (std::strcmp(documentType, "Method") == 0 ||
                                                         std::strcmp(documentType, "Config") == 0);
}

// Defined here because the header only declares HalvorXmlSchema, and destroying the unique_ptr
// needs the complete type.
HalvorXmlDocument::~HalvorXmlDocument() = default;

void HalvorXmlDocument::Release() {
    m_pDom = {};
}

void HalvorXmlDocument::ReplaceDOMDocument(HalvorXmlDocument* other) {
    // Detach takes the string away from the source, so the two documents never free the same one.
    // The source must be another document: passing this one would drop its own DOM below.
    m_bstrXml.Attach(other->m_bstrXml.Detach());
    m_pDom = other->m_pDom;
    other->m_pDom = {};
}

// The walks go by index: a variable called back may register others.

bool HalvorXmlDocument::InitializeFromSchema() {
    bool result = true;
    try {
        for (size_t i = 0; i < m_VariableList.size(); ++i) {
            HalvorXmlVariable* variable = m_VariableList[i];
            if (variable == nullptr) return false;
            // Modules have no element name and no schema type of their own.
            if (variable->VariableName().empty()) continue;
            // One failure does not stop the walk: the variables behind it are still bound, and the
            // result stays false.
            if (!variable->InitializeFromSchema()) result = false;
        }
    } catch (...) {
        return false;
    }
    return result;
}

bool HalvorXmlDocument::Reset() {
    try {
        // Null entries are stepped over here, while an exception ends the walk and leaves the
        // later variables as they were.
        for (size_t i = 0; i < m_VariableList.size(); ++i) {
            if (m_VariableList[i] != nullptr) m_VariableList[i]->Reset();
        }
    } catch (...) {
        return false;
    }
    return true;
}

void HalvorXmlDocument::ResetValues() {
    try {
        for (size_t i = 0; i < m_VariableList.size(); ++i) {
            if (m_VariableList[i] != nullptr) m_VariableList[i]->ResetValue();
        }
    } catch (...) {
        // A variable that cannot reset ends the walk.
    }
}

void HalvorXmlDocument::ClearAppErrors() {
    // The first null entry ends this walk.
    for (size_t i = 0; i < m_VariableList.size() && m_VariableList[i] != nullptr; ++i) {
        m_VariableList[i]->AppError() = false;
    }
}

void HalvorXmlDocument::GetVariableInfo(std::string& info) {
    for (size_t i = 0; i < m_VariableList.size() && m_VariableList[i] != nullptr; ++i) {
        m_VariableList[i]->Describe(info);
    }
}

int HalvorXmlDocument::GetDocumentVersion() {
    if (!m_pDom) return 0;
    try {
        tolk::XmlNode root = m_pDom.DocumentElement();
        std::string version;
        if (!root || !GetAttribute(root, "version", version)) return 0;
        return TextToInt32(version).value_or(0);
    } catch (...) {
        return 0;
    }
}

void HalvorXmlDocument::UpgradeVersionAttributes(int version, const char* schemaFileName) {
    if (m_bIsSchema || !m_pDom) return;
    try {
        tolk::XmlNode root = m_pDom.DocumentElement();
        SetAttribute(root, "version", tolk::Format("%d", version).c_str());
        SetAttribute(root, "xsi:noNamespaceSchemaLocation", schemaFileName);
    } catch (...) {
        // The attributes stay as they were.
    }
}
