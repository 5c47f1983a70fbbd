/*
 * Runs single-node queries on the schema, where a missing node is an ordinary answer: SchemaValue
 * reports it as nothing, and SchemaMaxOccurs turns that into its fallback.
 */
#include "TolkCommon/xml/SchemaQuery.h"

#include "TolkCommon/xml/XmlNumbers.h"

namespace tolk {

std::optional<std::string> SchemaValue(const XmlDocument& schema, const std::string& query) {
    XmlNode node = schema.SelectSingleNode(query);
    // An attribute that is present but empty gives an empty text instead.
    if (!node) return std::nullopt;
    return node.Text();
}

XmlNode SchemaSimpleType(const XmlDocument& schema, const std::string& typeName) {
    return schema.SelectSingleNode("//xsd:simpleType[@name=" + XPathLiteral(typeName) + "]");
}

int SchemaMaxOccurs(const XmlDocument& schema, const std::string& query, int fallback) {
    auto text = SchemaValue(schema, query);
    return text ? TextToInt32(*text).value_or(fallback) : fallback;
}

}  // namespace tolk
