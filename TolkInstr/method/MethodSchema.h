// The shipped method schema as the method check reads it: which element a
// parent declares under a name, how many of it a table holds, and the type
// of every value. The values of a method are checked one by one against
// their declared types (with the schema's own validator, through a second
// schema that declares one element per value type), so that an element the
// schema does not know, or one missing, never hides a value after it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/xml/XmlDom.h"
#include "Platform/xml/XmlSchemaValidator.h"

class MethodSchema {
public:
    struct Content;
    // An element declaration: a value of a simple type (`valueElement`
    // names its element in the value schema) or a content of elements.
    struct Declaration {
        int maxOccurs = 1;
        std::string valueElement;
        const Content* content = nullptr;
    };
    struct Content {
        std::map<std::string, Declaration> children;
    };

    // Compiles the schema text of the file `path`; false, with `Error`, when
    // it does not load.
    bool Load(std::string text, const std::string& path);
    const std::string& Error() const { return m_error; }

    // The declaration of a document's root element; null when the schema
    // declares none of that name.
    const Declaration* Root(const std::string& name) const;

    // One value of a method, as the check found it.
    struct Value {
        const std::string* valueElement;
        std::string element;
        std::string text;
        int line;
    };
    struct ValueProblem {
        const Value* value = nullptr;  // null when there is none
        std::string message;           // libxml2's, naming the method's element
    };
    // The first of `values` that its type does not take.
    ValueProblem FirstValueProblem(const std::vector<Value>& values) const;
    // Every problem of a whole method text against the schema.
    std::vector<tolk::XmlSchemaProblem> Validate(std::u16string_view method) const {
        return m_validator.Validate(method);
    }

private:
    // The declarations below a type or an element's own type, made once per
    // named type.
    const Content* ContentOf(const tolk::XmlNode& holder);
    void CollectDeclarations(const tolk::XmlNode& group, Content& content);
    Declaration Declare(const tolk::XmlNode& element);
    std::string ValueElementOf(const std::string& type);

    std::string m_prefix;
    std::map<std::string, tolk::XmlNode> m_complexTypes;
    std::map<std::string, Content> m_namedContents;
    std::vector<std::unique_ptr<Content>> m_anonymousContents;
    std::map<std::string, Declaration> m_roots;
    std::map<std::string, std::string> m_valueElements;  // type -> element
    // The schema with the value elements added; it validates a method as
    // the shipped schema does.
    tolk::XmlSchemaValidator m_validator;
    std::string m_error;
};
