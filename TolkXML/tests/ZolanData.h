// The suite's data files (schemas, default documents, print style sheets) as
// the tests reach them, and the schema lookups of the document framework:
// the tests ask the schemas exactly what the documents will ask them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/xml/XmlDom.h"

namespace tolk::testing {

// A file of the installed Zolan folder, and a fixture of these tests.
std::string ZolanDataPath(const std::string& name);
std::string FixturePath(const std::string& name);

// Loads a file; a file that does not load fails the test and gives a null
// document.
XmlDocument LoadXmlFile(const std::string& path);

// libxml2's schema validator on a document file: empty when the document is
// valid, else the validator's messages.
std::string SchemaViolations(const std::string& schemaPath, const std::string& documentPath);

// The forms in which the documents read their variables.
enum class Form { Float, Int, Choice, Bool, Text, Table };

struct Choice {
    std::string text;
    int value = 0;
    int list = 0;
};

// What a variable of a form learns from its simple type.
struct SimpleTypeFacts {
    bool found = false;
    std::string base;  // "xsd:decimal", "xsd:int", "xsd:string"
    std::vector<Choice> choices;
    std::optional<double> min;
    std::optional<double> max;
    int fractionDigits = -1;
    int maxLength = 0;
    // Id of the first enumeration of a union's first member type: the
    // language-independent text of a number's alternate text.
    std::string alternateId;
};

class SchemaFile {
public:
    explicit SchemaFile(const std::string& name);

    // The type of a module element, as a module variable looks it up.
    std::string ModuleType(const std::string& module) const;
    // The type of an element bound without module (a top-level element).
    std::string TopLevelType(const std::string& element) const;
    // The type of an element below a module of that type.
    std::string ChildType(const std::string& moduleType, const std::string& element) const;
    // The declarations of a module type's children, in their order.
    XmlNodeList ChildDeclarations(const std::string& moduleType) const;
    // The row declaration of a table type and the type of one of its columns.
    XmlNode RowDeclaration(const std::string& tableType) const;
    std::string ColumnType(const std::string& tableType, const std::string& row,
                           const std::string& column) const;
    XmlNodeList ColumnDeclarations(const std::string& tableType) const;
    // The Prompt, ToolTip or DefaultValue property of an element declared
    // with that type; empty when there is none.
    std::string Property(const std::string& element, const std::string& type,
                         const std::string& property) const;
    // The facts of a simple type as a variable of the form reads them (a
    // union gives a choice its first member, a number its second).
    SimpleTypeFacts Facts(const std::string& type, Form form) const;

    const XmlDocument& Document() const { return m_doc; }

private:
    std::string Select(const std::string& xpath) const;
    XmlDocument m_doc;
};

// The value of the attribute of that qualified name (namespace declarations
// included), empty when the element has none.
std::string AttributeOf(const XmlNode& element, const std::string& name);

}  // namespace tolk::testing
