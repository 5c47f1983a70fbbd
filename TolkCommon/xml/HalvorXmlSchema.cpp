/*
 * Sets up a schema document with the 2001 XSD namespace as its starting namespace and links it to
 * the data document it serves.
 */
#include "TolkCommon/xml/HalvorXmlSchema.h"

HalvorXmlSchema::HalvorXmlSchema(const char* documentType)
    : HalvorXmlDocument(documentType, true),
      m_strNamespace(kXmlSchemaNamespace2001),
      m_pData(nullptr) {}

HalvorXmlSchema::~HalvorXmlSchema() = default;

bool HalvorXmlSchema::SetData(HalvorXmlDocument* data) {
    if (data == nullptr || dynamic_cast<HalvorXmlSchema*>(data) != nullptr) return false;
    m_pData = data;
    return true;
}
