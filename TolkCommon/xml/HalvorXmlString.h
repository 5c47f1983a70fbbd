// HalvorXmlString: a free text held by one element, its length limited by
// the schema's maxLength facet (counted in bytes of UTF-8 text; a cut never
// splits a character).
//
// HalvorXmlStringRef: the handle operator[] gives for one row's cell of a
// text column of a table.
#pragma once

#include <string>

#include "TolkCommon/xml/HalvorXmlVariable.h"

class HalvorXmlStringRef;

class HalvorXmlString : public HalvorXmlVariable {
public:
    // An unbound variable; no text, no limit.
    HalvorXmlString();
    // Bound to the element `name` of `module`, or to a column of `table`.
    HalvorXmlString(HalvorXmlDocument* document, const char* module, const char* name,
                    HalvorXmlTable* table);
    HalvorXmlString(const HalvorXmlString& other) = default;
    ~HalvorXmlString() override = default;
    // Writes `other`'s text, as it reads it now, into this one.
    HalvorXmlString& operator=(HalvorXmlString& other);

    // The schema's maxLength; 0 means no limit.
    unsigned int MaxLength() const { return m_nMaxLength; }

    // The empty text; the document is not touched.
    void ResetValue() override { m_bstrValue = u""; }
    // The base binding, then the type's maxLength.
    bool InitializeFromSchema() override;

    // Writes the text, cut to the maximum length; a text equal to the
    // current one is not written.
    HalvorXmlString& operator=(const OLECHAR* text);
    HalvorXmlString& operator=(const char* text);

    // Reads the element (a text read becomes the current text) and gives the
    // current text; the 8-bit forms stay valid until the variable's next
    // conversion.
    operator const OLECHAR*();
    operator const char*();
    operator const std::string&();
    bool operator==(const std::string& text) { return text == static_cast<const char*>(*this); }
    bool operator!=(const std::string& text) { return !(*this == text); }

    // Points the column at the cell of `row`, reads it and gives its handle.
    HalvorXmlStringRef operator[](int row);

private:
    friend class HalvorXmlStringRef;
    // Reads the element into the current text when it is there.
    void Read();

    CComBSTR m_bstrValue;
    unsigned int m_nMaxLength = 0;
};

// One row's cell of a text column. Writes are not cut to the maximum length.
class HalvorXmlStringRef {
public:
    HalvorXmlStringRef(HalvorXmlString* owner, int row) : m_pOwner(owner), m_nRow(row) {}

    // The cell's text; an invalid row gives a null text.
    operator const OLECHAR*();
    operator const char*();
    HalvorXmlStringRef& operator=(const OLECHAR* text);
    HalvorXmlStringRef& operator=(const char* text);

private:
    HalvorXmlString* m_pOwner;
    int m_nRow;
};
