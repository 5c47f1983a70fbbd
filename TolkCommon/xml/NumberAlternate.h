// What the float and integer variables share about their alternate text: a
// word that a document stores in place of one special value of a number
// (for example "Off" for 0), and how the schema names it. The schema gives it
// as a union of an enumeration type and a number type; the enumeration's
// first "id" (such as "Mode_0") names the word in the language resources and
// gives the value after its last '_'.
#pragma once

#include <string>
#include <string_view>

#include "Platform/com/CComBSTR.h"
#include "Platform/xml/XmlDom.h"

class HalvorXmlResources;

namespace tolk {

struct NumberAlternate {
    // The text shown for the special value; the alternate text counts as
    // present only when it is not empty.
    CComBSTR text;
    // The same text as the native-language resources give it.
    CComBSTR nativeText;
    // The schema type whose enumeration supplies the text.
    std::string enumerationType;
    // The language-independent identifier of the text (the enumeration's id).
    std::string identifier;

    bool Present() const { return text.Length() != 0; }
    // What a document stores for the special value: the identifier in a
    // language-independent document, else the display text.
    CComBSTR StoredForm(bool languageIndependent) const {
        return languageIndependent ? CComBSTR(identifier) : text;
    }
    // Whether a stored text is the display text, the native text or the
    // identifier (exact comparison).
    bool Matches(std::u16string_view stored) const;
    // The whole number after the last '_' of the identifier, -1 without one.
    int IdentifierValue() const;
    // Looks up the display text in `resources` and the native text in
    // `nativeResources` (empty without them) for the enumeration type and
    // the identifier; false, changing nothing, without `resources`, type or
    // identifier.
    bool LoadFromResources(HalvorXmlResources* resources, HalvorXmlResources* nativeResources);
};

// Resolves the union of an enumeration type and a number type that
// `typeNode` (a simple type of `schema`) may be: its "xsd:union/@memberTypes"
// split at the first blank (not at position 0) names the enumeration type
// and the number type. The enumeration's first "id" becomes the identifier
// (the result is then true), and the number type's node, when the schema has
// it, replaces `typeNode`. DOM errors reach the caller.
bool ResolveNumberUnion(const XmlDocument& schema, XmlNode& typeNode, NumberAlternate& alternate);

// A pattern starting with "[+-]" or "[-+]" marks a signed type, any other
// one an unsigned type; an empty pattern leaves `isSigned` as it is.
void ApplySignPattern(const std::string& pattern, bool& isSigned);

}  // namespace tolk
