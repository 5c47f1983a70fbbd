// Number texts from outside (document values, registry texts, what a host
// or a user sends) as the suite reads them: the variant conversion from a
// BSTR to every type it knows, and the document number readers. Every value
// read can be written as text; an integer or a boolean written as text reads
// again as the same value. (A real need not: the largest ones, rounded to 7
// or 15 digits, no longer fit their type.)
//
// Input: one byte that picks how the text becomes a BSTR (from UTF-8, or as
// raw little-endian UTF-16 units), then the text.
#include <optional>
#include <string>

#include "Platform/com/CComVariant.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkCommon/xml/XmlNumbers.h"
#include "fuzz/FuzzInput.h"

namespace {

using tolk::fuzz::Check;

constexpr VARTYPE kTypes[] = {VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_BSTR, VT_BOOL};

BSTR TextAsBstr(bool rawUnits, const std::string& text) {
    if (!rawUnits) return tolk::BstrFromUtf8(text);
    const std::u16string units = tolk::fuzz::LittleEndianUnits(text);
    return SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
}

// A value read from text, written as text and, unless a real, read again.
void CheckRoundTrip(const CComVariant& value) {
    CComVariant text;
    Check(SUCCEEDED(text.ChangeType(VT_BSTR, &value)), "a number cannot be written as text");
    if (value.vt == VT_R4 || value.vt == VT_R8) return;
    CComVariant again;
    Check(SUCCEEDED(again.ChangeType(value.vt, &text)), "a number written as text does not read");
    if (value.vt == VT_I2) Check(again.iVal == value.iVal, "a 16-bit integer changed");
    if (value.vt == VT_I4) Check(again.lVal == value.lVal, "a 32-bit integer changed");
    if (value.vt == VT_BOOL) Check(again.boolVal == value.boolVal, "a boolean changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::FuzzInput input(data, size);
    const bool rawUnits = input.Choice(2) == 1;
    const std::string text = input.RestAsText();

    CComVariant source;
    source.vt = VT_BSTR;
    source.bstrVal = TextAsBstr(rawUnits, text);
    for (VARTYPE type : kTypes) {
        CComVariant target;
        if (SUCCEEDED(target.ChangeType(type, &source)) && type != VT_BSTR && type != VT_EMPTY &&
            type != VT_NULL) {
            CheckRoundTrip(target);
        }
    }

    ParseLeadingInt(text);
    ParseDecimalText(text, '.');
    ParseDecimalText(text, ',');
    // A whole decimal number reads as one that a document would hold.
    if (const std::optional<float> number = WholeDecimalText(text)) {
        Check(text.find_first_of("eExXnN") == std::string::npos, "a number with an exponent");
        Check(*number == *number, "a whole number read as NaN");
    }
    tolk::IsDecimalNumber(text.c_str(), nullptr);
    bool hasSeparator = false;
    tolk::IsDecimalNumber(text.c_str(), &hasSeparator);
    return 0;
}
