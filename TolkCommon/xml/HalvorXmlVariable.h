// The base of every typed value of a schema-driven document. A variable
// stands for one element of its document, addressed by a module name and an
// element name; binding registers it with the document, which calls it back
// when it binds its schema, loads, resets or describes its variables.
#pragma once

#include <string>

class HalvorXmlDocument;

class HalvorXmlVariable {
public:
    // Binds the variable to the document's schema; true when it took its type.
    virtual bool InitializeFromSchema() = 0;
    // Re-reads state after the document was (re)loaded.
    virtual void Reset() {}
    // Appends the variable's description line to `out`.
    virtual void Describe(std::string& out);
    // Sets the value to its default.
    virtual void ResetValue() {}

    const std::string& ModuleName() const { return m_strModuleName; }
    std::string& VariableName() { return m_strVariableName; }
    const std::string& TypeName() const { return m_strTypeName; }
    // Set while a message about this variable is shown.
    bool& AppError() { return m_bAppError; }

protected:
    // Binds the variable to `document` (required) and registers it there; a
    // null module or name counts as empty.
    HalvorXmlVariable(HalvorXmlDocument* document, const char* module, const char* name);
    // The registration is not undone: a bound variable lives as long as its
    // document may walk its list.
    virtual ~HalvorXmlVariable() = default;
    HalvorXmlVariable(const HalvorXmlVariable&) = default;
    HalvorXmlVariable& operator=(const HalvorXmlVariable&) = default;

    HalvorXmlDocument* m_pDocument = nullptr;
    std::string m_strModuleName;
    std::string m_strVariableName;
    std::string m_strTypeName;
    bool m_bAppError = false;
};
