// Small queries on a document's companion schema (an XSD read as a plain
// document, its prefix "xsd" bound). Names put into a query go through
// tolk::XPathLiteral, so a name never changes the query.
#pragma once

#include <optional>
#include <string>

#include "Platform/xml/XmlDom.h"

namespace tolk {

// The text of the first node the query selects, or nothing when it selects
// none. DOM errors reach the caller.
std::optional<std::string> SchemaValue(const XmlDocument& schema, const std::string& query);

// "//xsd:simpleType[@name='<type>']": the first simple type of that name.
XmlNode SchemaSimpleType(const XmlDocument& schema, const std::string& typeName);

// The maximum the schema's maxOccurs at `query` gives: a value that converts
// to a 32-bit integer, else `fallback` (no node, or "unbounded").
int SchemaMaxOccurs(const XmlDocument& schema, const std::string& query, int fallback);

}  // namespace tolk
