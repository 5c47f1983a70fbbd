// HalvorXmlSchema: the companion XSD of a HalvorXmlDocument, read as a plain
// document (it is never used to validate) and queried under the prefix
// "xsd", bound to the namespace its root declares for that prefix.
#pragma once

#include <string>

#include "TolkCommon/xml/HalvorXmlDocument.h"

inline constexpr const char* kXmlSchemaNamespace2001 = "http://www.w3.org/2001/XMLSchema";

class HalvorXmlSchema : public HalvorXmlDocument {
public:
    explicit HalvorXmlSchema(const char* documentType);
    ~HalvorXmlSchema() override;

    // Makes `data` the document that uses this schema; false (and nothing
    // changed) for a null document or a schema document.
    bool SetData(HalvorXmlDocument* data);

protected:
    friend class HalvorXmlDocument;

    // The namespace URI bound to "xsd" in queries of this schema.
    std::string m_strNamespace;
    // The data document; not owned.
    HalvorXmlDocument* m_pData;
};
