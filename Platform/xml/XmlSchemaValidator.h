// Validation of XML texts against an XML Schema file with libxml2's
// validator. The schema is a local file; schema and text are read without
// network access, document type declarations or external entities.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct _xmlSchema;
struct _xmlDoc;

namespace tolk {

// One finding of a validation, in document order.
struct XmlSchemaProblem {
    enum class Kind {
        Parse,      // the text is not a well-formed document (the only problem then)
        Value,      // a text or attribute value outside its type (range, pattern, datatype)
        Structure,  // an element or attribute missing, unexpected or out of order
    };
    Kind kind;
    int line;             // in the text; 0 when unknown
    std::string message;  // libxml2's text; a validity problem names its element
                          // ("Element 'Flow': ...")
};

class XmlSchemaValidator {
public:
    XmlSchemaValidator() = default;
    ~XmlSchemaValidator();
    XmlSchemaValidator(const XmlSchemaValidator&) = delete;
    XmlSchemaValidator& operator=(const XmlSchemaValidator&) = delete;

    // Reads and compiles the schema file. False when it does not load or
    // compile; Error tells why.
    bool Load(const std::string& path);
    // The same for a schema text; `path` names it in messages and is the
    // base of its relative references.
    bool LoadText(std::string_view text, const std::string& path);
    bool IsLoaded() const { return m_schema != nullptr; }
    const std::string& Error() const { return m_error; }

    // Every problem that validating the text finds, in the order found;
    // empty when it is valid. Without a schema loaded, one Structure problem
    // says so.
    std::vector<XmlSchemaProblem> Validate(std::u16string_view text) const;

private:
    void Free();

    _xmlSchema* m_schema = nullptr;
    _xmlDoc* m_document = nullptr;  // the schema's own
    std::string m_error;
};

}  // namespace tolk
