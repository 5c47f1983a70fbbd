// HalvorXmlBool: a choice variable with the two fixed choices "false" (0)
// and "true" (1), as documents store booleans. It also reads "yes" and "no",
// and a read rewrites them as "true" and "false". The schema does not change
// its choices.
//
// HalvorXmlBoolRef: the handle operator[] gives for one row's cell of a
// boolean column of a table.
#pragma once

#include "TolkCommon/xml/HalvorXmlEnum.h"

class HalvorXmlBoolRef;

class HalvorXmlBool : public HalvorXmlEnum {
public:
    // An unbound variable (list 0 active).
    HalvorXmlBool();
    // Bound to the element `name` of `module`, or to a column of `table`
    // (all lists active).
    HalvorXmlBool(HalvorXmlDocument* document, const char* module, const char* name,
                  HalvorXmlTable* table);
    HalvorXmlBool(const HalvorXmlBool& other) = default;
    ~HalvorXmlBool() override = default;
    // Writes `other`'s value, as its operator int reads it, into this one.
    HalvorXmlBool& operator=(HalvorXmlBool& other);

    // Only the base binding (type, label, tool tip): the choices stay.
    bool InitializeFromSchema() override;

    // Writes "true" or "false" (see the .cpp for when a write is skipped).
    int& operator=(bool value);
    // 0 writes "false"; INT_MAX sets the value to 0 and writes nothing; any
    // other value writes "true".
    int& operator=(int value);
    // Writes the text as it stands; the value becomes 0 for "false", 1 for
    // "true" and INT_MAX for anything else.
    int& operator=(const OLECHAR* text);
    int& operator=(const char* text);

    // Reads the element ("yes" and "no" are rewritten as "true" and
    // "false"): 0, 1, or INT_MAX for any other text or a missing element.
    operator int();
    // True unless the element holds "false" or "no".
    operator bool() { return static_cast<int>(*this) != 0; }
    operator float() { return static_cast<float>(static_cast<int>(*this)); }
    // Reads the element and gives its text as stored.
    operator const OLECHAR*();
    operator const char*();

    // Points the column at the cell of `row`, reads it and gives its handle.
    HalvorXmlBoolRef operator[](int row);

private:
    friend class HalvorXmlBoolRef;
    void AddDefaultChoices();
    // Whether an assignment of `value` acts (see operator=(int)).
    bool Acts(int value) const;
};

// One row's cell of a boolean column; a row at or beyond the table's row
// count reads false and ignores writes.
class HalvorXmlBoolRef {
public:
    HalvorXmlBoolRef(HalvorXmlBool* owner, int row) : m_pOwner(owner), m_nRow(row) {}

    HalvorXmlBoolRef& operator=(bool value);
    HalvorXmlBoolRef& operator=(const OLECHAR* text);
    HalvorXmlBoolRef& operator=(const char* text);
    // Only "false" is false: "no", an empty text and any other text are true.
    operator bool();

private:
    HalvorXmlBool* m_pOwner;
    int m_nRow;
};
