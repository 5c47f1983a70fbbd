/*
 * Ties the special value of a number variable to its word. ResolveNumberUnion takes the
 * enumeration type and the identifier from the schema, and LoadFromResources turns these two names
 * into texts, so both must be filled before it runs. Matches and IdentifierValue then work on what
 * was stored.
 */
#include "TolkCommon/xml/NumberAlternate.h"

#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlResources.h"
#include "TolkCommon/xml/HalvorXmlSchema.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkCommon/xml/SchemaQuery.h"
#include "TolkCommon/xml/XmlNumbers.h"

namespace tolk {

bool NumberAlternate::Matches(std::u16string_view stored) const {
    return stored == text.View() || stored == nativeText.View() ||
           stored == CComBSTR(identifier).View();
}

int NumberAlternate::IdentifierValue() const {
    // The last '_' counts, so "Fan_Mode_12" gives 12; an identifier ending in '_' gives 0, not -1,
    // since no digits follow.
    size_t underscore = identifier.rfind('_');
    if (underscore == std::string::npos) return -1;
    return ParseLeadingInt(identifier.c_str() + underscore + 1);
}

bool NumberAlternate::LoadFromResources(HalvorXmlResources* resources,
                                        HalvorXmlResources* nativeResources) {
    if (!resources || enumerationType.empty() || identifier.empty()) return false;
    text = resources->Enumeration(enumerationType.c_str(), identifier.c_str());
    nativeText = nativeResources
                     ? nativeResources->Enumeration(enumerationType.c_str(), identifier.c_str())
                     : std::string();
    return true;
}

bool ResolveNumberUnion(const XmlDocument& schema, XmlNode& typeNode, NumberAlternate& alternate) {
    XmlNode members = typeNode.SelectSingleNode("xsd:union/@memberTypes");
    if (!members) return false;
    std::string memberTypes = members.Text();
    size_t blank = memberTypes.find(' ');
    if (blank == std::string::npos || blank == 0) return false;
    // Written before the enumeration is looked up, so the type name stays set even when the result
    // is false.
    alternate.enumerationType = memberTypes.substr(0, blank);
    std::string numberType = memberTypes.substr(blank + 1);
    bool identified = false;
    // Only the first enumeration element is asked for its id; without one the identifier keeps its
    // old value.
    XmlNode enumeration = schema.SelectSingleNode(
        "//xsd:simpleType[@name=" + XPathLiteral(alternate.enumerationType) + "]//xsd:enumeration");
    if (XmlNode id = enumeration ? enumeration.SelectSingleNode("@id") : XmlNode()) {
        alternate.identifier = id.Text();
        identified = true;
    }
    // Replaced whether or not an identifier was found, so a caller can go on reading the number
    // type after a false result.
    if (XmlNode number = SchemaSimpleType(schema, numberType)) typeNode = number;
    return identified;
}

void ApplySignPattern(const std::string& pattern, bool& isSigned) {
    if (pattern.empty()) return;
    isSigned = pattern.starts_with("[+-]") || pattern.starts_with("[-+]");
}

}  // namespace tolk
