// The type conversions of VariantChangeType (rules in Variant.h).
#include <cfloat>
#include <charconv>
#include <cmath>
#include <string>

#include "Platform/com/Variant.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"

namespace {

// The result is a view into the caller's text, so it lasts only as long as that text does. When
// there are only blanks, the early return keeps npos out of the subtraction below.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

size_t SkipDigits(std::string_view text, size_t pos) {
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    return pos;
}

// True when the whole text is: sign? digits ('.' digits)? (e sign? digits)?
// with at least one digit before the exponent.
bool IsDecimalNumber(std::string_view text) {
    size_t pos = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    size_t intEnd = SkipDigits(text, pos);
    size_t fracEnd = intEnd;
    if (intEnd < text.size() && text[intEnd] == '.') fracEnd = SkipDigits(text, intEnd + 1);
    // A bare point adds no digit: for "." intEnd is 0 and fracEnd 1, so the sum is 0 and the text
    // is refused, while "5." and ".5" count one digit each and pass. For "-12.5e3" pos is 1,
    // intEnd 3 and fracEnd 5, which makes 2 + 1 = 3 digits.
    size_t digits = (intEnd - pos) + (fracEnd > intEnd ? fracEnd - intEnd - 1 : 0);
    if (digits == 0) return false;
    pos = fracEnd;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        size_t expStart = pos + 1;
        if (expStart < text.size() && (text[expStart] == '+' || text[expStart] == '-')) ++expStart;
        pos = SkipDigits(text, expStart);
        // An exponent mark needs a digit after it, so "1e" and "1e+" are refused.
        if (pos == expStart) return false;
    }
    return pos == text.size();
}

HRESULT ParseNumber(BSTR bstr, double& value) {
    // Trim returns a view into the converted text; copying it into a string keeps the characters
    // beyond this statement.
    std::string text(Trim(tolk::BstrToUtf8(bstr)));
    // The form is checked first because from_chars would also take words such as "inf" and "nan".
    // Passing it also means the text is not empty, so text[0] below exists.
    if (!IsDecimalNumber(text)) return DISP_E_TYPEMISMATCH;
    // from_chars accepts a leading minus but no plus, so a plus is stepped over.
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) return DISP_E_OVERFLOW;
    return (error == std::errc() && end == text.data() + text.size()) ? S_OK : DISP_E_TYPEMISMATCH;
}

// The value is written only when one of the two words matched; on false ToBool goes on to read the
// text as a number.
bool ParseBoolWord(BSTR bstr, bool& value) {
    std::string text(Trim(tolk::BstrToUtf8(bstr)));
    bool isTrue = tolk::EqualsNoCase(text, "True");
    if (!isTrue && !tolk::EqualsNoCase(text, "False")) return false;
    value = isTrue;
    return true;
}

// The source's value as a number.
HRESULT ReadNumber(const VARIANT& source, double& value) {
    switch (source.vt) {
        case VT_EMPTY:
            value = 0;
            return S_OK;
        case VT_I2:
            value = source.iVal;
            return S_OK;
        case VT_I4:
            value = source.lVal;
            return S_OK;
        case VT_R4:
            value = source.fltVal;
            return S_OK;
        case VT_R8:
            value = source.dblVal;
            return S_OK;
        case VT_BOOL:
            // Any non-zero boolVal counts as true and becomes -1, the same number that FormatText
            // writes for it.
            value = source.boolVal ? -1 : 0;
            return S_OK;
        case VT_BSTR:
            return ParseNumber(source.bstrVal, value);
        case VT_NULL:
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return DISP_E_TYPEMISMATCH;
        default:
            return DISP_E_BADVARTYPE;
    }
}

HRESULT ToInteger(double value, double low, double high, double& rounded) {
    if (std::isnan(value)) return DISP_E_OVERFLOW;
    rounded = std::nearbyint(value);  // half to even in the default rounding mode
    return (rounded < low || rounded > high) ? DISP_E_OVERFLOW : S_OK;
}

// Here digits means significant digits, and the general format drops trailing zeros. With 15 of
// them, 0.1 + 0.2 is written as "0.3", and 1e20 becomes "1E+20" once the exponent mark is raised
// to upper case.
std::string FormatReal(double value, int digits) {
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::string text(buffer, error == std::errc() ? end : buffer);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

// VT_BSTR has no case because VariantChangeType copies a value that already has the wanted type
// without coming here. An empty source leaves utf8 empty and so gives an empty string.
HRESULT FormatText(const VARIANT& source, BSTR& text) {
    std::string utf8;
    switch (source.vt) {
        case VT_EMPTY:
            break;
        case VT_I2:
            utf8 = std::to_string(source.iVal);
            break;
        case VT_I4:
            utf8 = std::to_string(source.lVal);
            break;
        case VT_R4:
            utf8 = FormatReal(source.fltVal, 7);
            break;
        case VT_R8:
            utf8 = FormatReal(source.dblVal, 15);
            break;
        case VT_BOOL:
            utf8 = source.boolVal ? "-1" : "0";
            break;
        case VT_NULL:
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return DISP_E_TYPEMISMATCH;
        default:
            return DISP_E_BADVARTYPE;
    }
    text = tolk::BstrFromUtf8(utf8);
    return text ? S_OK : E_OUTOFMEMORY;
}

HRESULT ToBool(const VARIANT& source, VARIANT_BOOL& result) {
    bool word;
    if (source.vt == VT_BSTR && ParseBoolWord(source.bstrVal, word)) {
        result = word ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    double value;
    HRESULT hr = ReadNumber(source, value);
    // Any number other than zero is true, so the text "0.5" gives VARIANT_TRUE. On failure the
    // result is left unwritten.
    if (SUCCEEDED(hr)) result = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
}

// Converts into `result` (a fresh VARIANT that owns what it holds).
HRESULT Convert(const VARIANT& source, VARTYPE type, VARIANT& result) {
    result.vt = type;
    double value = 0, rounded = 0;
    HRESULT hr;
    switch (type) {
        case VT_EMPTY:
        case VT_NULL:
            return (source.vt == VT_EMPTY || source.vt == VT_NULL) ? S_OK : DISP_E_TYPEMISMATCH;
        case VT_I2:
            if (FAILED(hr = ReadNumber(source, value))) return hr;
            if (FAILED(hr = ToInteger(value, INT16_MIN, INT16_MAX, rounded))) return hr;
            result.iVal = static_cast<SHORT>(rounded);
            return S_OK;
        case VT_I4:
            if (FAILED(hr = ReadNumber(source, value))) return hr;
            if (FAILED(hr = ToInteger(value, INT32_MIN, INT32_MAX, rounded))) return hr;
            result.lVal = static_cast<LONG>(rounded);
            return S_OK;
        case VT_R4:
            if (FAILED(hr = ReadNumber(source, value))) return hr;
            // Only finite values can overflow here: 1e39 is refused, while infinities and NaN pass
            // through to the float.
            if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return DISP_E_OVERFLOW;
            result.fltVal = static_cast<FLOAT>(value);
            return S_OK;
        case VT_R8:
            if (FAILED(hr = ReadNumber(source, value))) return hr;
            result.dblVal = value;
            return S_OK;
        case VT_BOOL:
            return ToBool(source, result.boolVal);
        case VT_BSTR:
            return FormatText(source, result.bstrVal);
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return DISP_E_TYPEMISMATCH;
        default:
            return DISP_E_BADVARTYPE;
    }
}

}  // namespace

HRESULT VariantChangeType(VARIANTARG* target, const VARIANTARG* source, USHORT /*flags*/,
                          VARTYPE type) {
    if (!target || !source) return E_INVALIDARG;
    if (type & VT_BYREF) return DISP_E_BADVARTYPE;
    VARIANT value;
    VariantInit(&value);
    // The working copy follows a by-reference source to the value it points at. It also stands
    // apart from the target, so source and target may be the same variant.
    HRESULT hr = VariantCopyInd(&value, source);
    if (FAILED(hr)) return hr;
    VARIANT result;
    VariantInit(&result);
    hr = value.vt == type ? VariantCopy(&result, &value) : Convert(value, type, result);
    VariantClear(&value);
    if (FAILED(hr)) return hr;
    // The target keeps its old value until the conversion has succeeded. The plain assignment
    // below then hands over what result owns, which is why result is cleared only when clearing
    // the target fails.
    hr = VariantClear(target);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *target = result;
    return S_OK;
}
