#include "TolkCommon/xml/HalvorXmlVariable.h"

#include "TolkCommon/xml/HalvorXmlDocument.h"

HalvorXmlVariable::HalvorXmlVariable(HalvorXmlDocument* document, const char* module,
                                     const char* name)
    : m_pDocument(document),
      m_strModuleName(module ? module : ""),
      m_strVariableName(name ? name : "") {
    if (document != nullptr) document->m_VariableList.push_back(this);
}

void HalvorXmlVariable::Describe(std::string& out) {
    if (!out.empty()) out += "\r\n";
    if (!m_strModuleName.empty()) out += m_strModuleName + ":";
    out += m_strVariableName;
    if (!m_strTypeName.empty()) out += "  (of Type " + m_strTypeName + ")";
    out += "\r\n";
}
