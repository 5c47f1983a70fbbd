/*
 * Loads one language resource file and answers lookups by building an XPath query from a type name
 * and an id. The constructor settles which file is used; after that the lookups go through
 * TypeQuery and Lookup. Lookup keeps a missing node apart from an empty text, which lets Prompt
 * fall back to the type's own prompt and Enumeration clear its wide result.
 */
#include "TolkCommon/xml/HalvorXmlResources.h"

#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/Language.h"
#include "TolkCommon/services/ModelAndRootFolder.h"

using tolk::Format;
using tolk::XPathLiteral;

namespace {

// A null name is looked up as the empty name, since a std::string cannot be built from null.
std::string Literal(const char* text) {
    return XPathLiteral(text ? text : "");
}

std::string TypeQuery(const char* typeName) {
    return Format("//Type[@name=%s]", Literal(typeName).c_str());
}

}  // namespace

HalvorXmlResources::HalvorXmlResources(bool english) {
    std::string folder;
    GetXMLPath(folder);
    std::string culture = "en";
    // The call can replace the culture; with `english` it is skipped, so the culture stays "en".
    std::string languageCode = english ? "ENU" : GetLocalLanguageSuffix(3, &culture);
    std::string resourceName = GetInstrumentResourceName();
    m_strFileName =
        Format("%s/%s/%s-Resource-r100.xml", folder.c_str(), culture.c_str(), resourceName.c_str());
    // For "en" the fallback would be the same path again, so a failed load is final. Another
    // culture, say "de", tries the "de" folder first and then "en".
    if (Open(m_strFileName.c_str()) || culture == "en") return;

    m_strFileName = Format("%s/en/%s-Resource-r100.xml", folder.c_str(), resourceName.c_str());
    const char* outcome = Open(m_strFileName.c_str()) ? "Opened" : "Failed to open";
    DiagnosticLog(DiagDebug, "DEBUG", "%s not found. %s %s instead.", languageCode.c_str(), outcome,
                  m_strFileName.c_str());
}

bool HalvorXmlResources::Open(const char* fileName) {
    Close();
    m_pDom = tolk::XmlDocument::Create();
    m_pDom.SetProperty("SelectionLanguage", "XPath");
    return m_pDom.Load(fileName ? fileName : "");
}

std::optional<std::string> HalvorXmlResources::Lookup(const std::string& xpath) const {
    if (!m_pDom) return std::nullopt;
    tolk::XmlNode node = m_pDom.SelectSingleNode(xpath);
    if (!node) return std::nullopt;
    return node.Text();
}

std::string HalvorXmlResources::Units(const char* /*typeName*/) {
    return "";
}

std::string HalvorXmlResources::Prompt(const char* typeName, const char* id) {
    std::optional<std::string> prompt =
        Lookup(TypeQuery(typeName) + "/Prompt[@id=" + Literal(id) + "]/@value");
    // Falls back only when the element has no Prompt node; a Prompt with an empty value is an
    // answer and is kept.
    if (!prompt) prompt = Lookup(TypeQuery(typeName) + "/@prompt");
    return prompt.value_or("");
}

std::string HalvorXmlResources::Tooltip(const char* typeName) {
    return Lookup(TypeQuery(typeName) + "/@tooltip").value_or("");
}

std::string HalvorXmlResources::Enumeration(const char* typeName, const char* id, CComBSTR& value) {
    std::optional<std::string> text =
        Lookup(TypeQuery(typeName) + "/Enum[@id=" + Literal(id) + "]/@value");
    if (text) {
        value = *text;
    } else {
        // Clears what the caller's string held before, so an old text cannot pass for a result.
        value.Empty();
    }
    return text.value_or("");
}

std::string HalvorXmlResources::Enumeration(const char* typeName, const char* id) {
    CComBSTR ignored;
    return Enumeration(typeName, id, ignored);
}
