/*
 * Gives the tests the paths of data files and fixtures, loads XML files, validates documents with
 * libxml2 and answers questions about a schema. A SchemaFile loads its schema once and binds the
 * xsd prefix; the lookups then build XPath expressions from quoted names and evaluate them on that
 * document. A schema that did not load, or a name without a match, gives an empty string, an empty
 * list, a null node or facts with found false. Validation is separate: it reads both files from
 * disk through libxml2's own objects.
 */
#include "TolkXML/tests/ZolanData.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdlib>
#include <memory>

#include "BuildTreePaths.h"

namespace tolk::testing {

namespace {

// The prefix must be bound before the first lookup, because an XPath expression with an unbound
// xsd prefix cannot be evaluated.
constexpr const char* kSchemaNamespaces = "xmlns:xsd='http://www.w3.org/2001/XMLSchema'";

void CollectValidatorMessage(void* messages, xmlErrorPtr error) {
    if (error != nullptr && error->message != nullptr) {
        *static_cast<std::string*>(messages) +=
            "line " + std::to_string(error->line) + ": " + error->message;
    }
}

// A choice as the enumeration variable reads it from one xsd:enumeration:
// the display text from @value or from the brackets of the id, the value
// after the id's last '_', the list from a final capital letter.
Choice ReadChoice(const XmlNode& enumeration, size_t choicesInFirstList) {
    // The starting value is the number of choices already in list 0, so an enumeration without an
    // id takes its position: after two such choices the next one has the value 2.
    Choice choice{AttributeOf(enumeration, "value"), static_cast<int>(choicesInFirstList), 0};
    std::string id = AttributeOf(enumeration, "id");
    if (id.empty()) return choice;
    size_t open = id.find('['), close = id.find(']');
    if (open != std::string::npos && close != std::string::npos && close > open + 1) {
        choice.text = id.substr(open + 1, close - open - 1);
    }
    // An id "X[Off]_3B" gives the text "Off", the value 3, because atoi stops at the B, and list
    // 1. Without an underscore the value stays the position, while an underscore without digits
    // after it gives 0.
    size_t underscore = id.rfind('_');
    if (underscore != std::string::npos) {
        choice.value = std::atoi(id.c_str() + underscore + 1);
    }
    char last = id.back();
    choice.list = last >= 'A' && last <= 'Z' ? last - 'A' : 0;
    return choice;
}

std::optional<double> FacetValue(const XmlNode& type, const char* facet) {
    XmlNode node = type.SelectSingleNode(std::string("xsd:restriction/xsd:") + facet + "/@value");
    if (!node) return std::nullopt;
    return std::atof(node.Text().c_str());
}

}  // namespace

std::string ZolanDataPath(const std::string& name) {
    return std::string(TOLK_ZOLAN_DATA_DIR) + "/" + name;
}

std::string FixturePath(const std::string& name) {
    return std::string(TOLK_XML_TEST_DATA_DIR) + "/" + name;
}

XmlDocument LoadXmlFile(const std::string& path) {
    XmlDocument doc = XmlDocument::Create();
    if (!doc.Load(path)) {
        // ADD_FAILURE marks the test as failed but does not leave it, so callers go on with the
        // null document and have to allow for it.
        ADD_FAILURE() << path << ", line " << doc.ParseError().line << ": "
                      << doc.ParseError().reason;
        return XmlDocument();
    }
    return doc;
}

std::string SchemaViolations(const std::string& schemaPath, const std::string& documentPath) {
    // Declared before the libxml2 objects because both contexts keep its address for the callback.
    std::string messages;
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
        xmlSchemaNewParserCtxt(schemaPath.c_str()), xmlSchemaFreeParserCtxt);
    xmlSchemaSetParserStructuredErrors(parser.get(), CollectValidatorMessage, &messages);
    std::unique_ptr<xmlSchema, decltype(&xmlSchemaFree)> schema(xmlSchemaParse(parser.get()),
                                                                xmlSchemaFree);
    if (!schema) return "the schema does not compile: " + messages;
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadFile(documentPath.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc) return "the document does not parse";
    // Locals are destroyed in reverse order, so the validator goes before the schema and the
    // document it works on.
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validator(
        xmlSchemaNewValidCtxt(schema.get()), xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidStructuredErrors(validator.get(), CollectValidatorMessage, &messages);
    int result = xmlSchemaValidateDoc(validator.get(), doc.get());
    // xmlSchemaValidateDoc gives 0 for a valid document, a positive code for an invalid one and -1
    // for an internal error; the prefix keeps the result non-empty even if no message was
    // collected.
    return result == 0 ? std::string() : "invalid: " + messages;
}

std::string AttributeOf(const XmlNode& element, const std::string& name) {
    if (!element) return "";
    for (const XmlNode& attribute : element.Attributes()) {
        if (attribute.Name() == name) return attribute.Text();
    }
    return "";
}

SchemaFile::SchemaFile(const std::string& name) : m_doc(LoadXmlFile(ZolanDataPath(name))) {
    if (m_doc) m_doc.SetProperty("SelectionNamespaces", kSchemaNamespaces);
}

std::string SchemaFile::Select(const std::string& xpath) const {
    if (!m_doc) return "";
    XmlNode node = m_doc.SelectSingleNode(xpath);
    return node ? node.Text() : std::string();
}

std::string SchemaFile::ModuleType(const std::string& module) const {
    return Select("//xsd:complexType//xsd:element[@name=" + XPathLiteral(module) + "]/@type");
}

// Runs the module search unchanged: it takes an element declared at any depth inside a complex
// type, but not one declared directly below the schema root.
std::string SchemaFile::TopLevelType(const std::string& element) const {
    return ModuleType(element);
}

std::string SchemaFile::ChildType(const std::string& moduleType, const std::string& element) const {
    return Select("//xsd:complexType[@name=" + XPathLiteral(moduleType) +
                  "]/xsd:sequence/xsd:element[@name=" + XPathLiteral(element) + "]/@type");
}

XmlNodeList SchemaFile::ChildDeclarations(const std::string& moduleType) const {
    if (!m_doc) return {};
    return m_doc.SelectNodes("//xsd:complexType[@name=" + XPathLiteral(moduleType) +
                             "]/xsd:sequence/xsd:element");
}

XmlNode SchemaFile::RowDeclaration(const std::string& tableType) const {
    if (!m_doc) return XmlNode();
    return m_doc.SelectSingleNode("//xsd:complexType[@name=" + XPathLiteral(tableType) +
                                  "]/xsd:sequence/xsd:element");
}

std::string SchemaFile::ColumnType(const std::string& tableType, const std::string& row,
                                   const std::string& column) const {
    return Select("//xsd:complexType[@name=" + XPathLiteral(tableType) +
                  "]/xsd:sequence/xsd:element[@name=" + XPathLiteral(row) +
                  "]/xsd:complexType/xsd:sequence/xsd:element[@name=" + XPathLiteral(column) +
                  "]/@type");
}

XmlNodeList SchemaFile::ColumnDeclarations(const std::string& tableType) const {
    XmlNode row = RowDeclaration(tableType);
    return row ? row.SelectNodes("xsd:complexType/xsd:sequence/xsd:element") : XmlNodeList();
}

std::string SchemaFile::Property(const std::string& element, const std::string& type,
                                 const std::string& property) const {
    // Name and type must both match, because elements of one name can be declared with different
    // types and then carry their own properties.
    return Select("//xsd:element[@name=" + XPathLiteral(element) +
                  " and @type=" + XPathLiteral(type) +
                  "]//xsd:has-property[@name=" + XPathLiteral(property) + "]/@value");
}

SimpleTypeFacts SchemaFile::Facts(const std::string& type, Form form) const {
    SimpleTypeFacts facts;
    if (!m_doc) return facts;
    auto simpleType = [this](const std::string& name) {
        return m_doc.SelectSingleNode("//xsd:simpleType[@name=" + XPathLiteral(name) + "]");
    };
    XmlNode node = simpleType(type);
    if (!node) return facts;
    std::string members = AttributeOf(node.SelectSingleNode("xsd:union"), "memberTypes");
    // memberTypes is a blank-separated list: "A B" splits into "A" and "B". With no union, or a
    // single member, there is no blank and the type itself is read. The remainder is looked up as
    // one name, so a union is expected to have two members.
    size_t blank = members.find(' ');
    if (blank != std::string::npos && blank > 0) {
        std::string first = members.substr(0, blank);
        if (form == Form::Choice) {
            node = simpleType(first);
        } else {
            XmlNode enumeration = m_doc.SelectSingleNode(
                "//xsd:simpleType[@name=" + XPathLiteral(first) + "]//xsd:enumeration");
            if (enumeration) facts.alternateId = AttributeOf(enumeration, "id");
            node = simpleType(members.substr(blank + 1));
        }
        // found stays false here, though alternateId may already be set.
        if (!node) return facts;
    }
    facts.found = true;
    facts.base = AttributeOf(node.SelectSingleNode("xsd:restriction"), "base");
    for (const XmlNode& enumeration : node.SelectNodes("xsd:restriction/xsd:enumeration")) {
        size_t inFirstList = 0;
        for (const Choice& c : facts.choices) inFirstList += c.list == 0;
        facts.choices.push_back(ReadChoice(enumeration, inFirstList));
    }
    facts.min = FacetValue(node, "minInclusive");
    facts.max = FacetValue(node, "maxInclusive");
    // Without the facet the -1 remains, which keeps "not stated" apart from 0 digits.
    if (auto digits = FacetValue(node, "fractionDigits")) facts.fractionDigits = int(*digits);
    if (auto length = FacetValue(node, "maxLength")) facts.maxLength = int(*length);
    return facts;
}

}  // namespace tolk::testing
