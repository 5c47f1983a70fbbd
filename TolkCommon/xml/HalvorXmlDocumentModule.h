// HalvorXmlDocumentModule: a variable that stands for a whole module element
// of a document (one pump, the organizer, the column heater). Its element
// name is empty, so its XPath is "//<module>" and the document's schema
// binding passes it by. The document library derives its per-module
// parameter and status classes from it.
#pragma once

#include <string>

#include "TolkCommon/xml/HalvorXmlVariable.h"

class HalvorXmlDocumentModule : public HalvorXmlVariable {
public:
    HalvorXmlDocumentModule(const HalvorXmlDocumentModule& other) = default;
    HalvorXmlDocumentModule& operator=(const HalvorXmlDocumentModule& other) = default;
    ~HalvorXmlDocumentModule() override = default;

    const std::string& Name() const { return ModuleName(); }

    // Adapts the module's choices and limits to the named registry
    // configuration; the base does nothing.
    virtual void AdaptToRegistry(const char* configuration) { (void)configuration; }

protected:
    // Registered with the document's variable list.
    HalvorXmlDocumentModule(HalvorXmlDocument* document, const char* name)
        : HalvorXmlVariable(document, name, nullptr, VT_NULL, nullptr) {}
};
