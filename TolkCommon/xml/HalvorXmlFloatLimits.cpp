// The float variable's schema binding, validation and texts about its limits.
#include <cmath>
#include <cstring>

#include "TolkCommon/services/StringTable.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/RangeText.h"
#include "TolkCommon/xml/SchemaQuery.h"

namespace {

constexpr tolk::RangeTextIds kMessageIds{127, 123, 132};
constexpr tolk::RangeTextIds kToolTipIds{156, 152, 160};

using FloatLimit = std::tuple<const char*, int, double>;

// Scales a value to whole units of the last digit shown: trunc(m * (x + 0.00005)).
double Scaled(double scale, float value) {
    // The small addend lifts values that sit just under a digit step. At scale 100, 4.99999 gives
    // 500.004 and counts as 500, while 4.999 gives 499.905 and counts as 499, below a minimum of
    // 5.
    return std::trunc(scale * (value + 0.00005));
}

bool IsMostNegativeFloat(float value) {
    float lowest = -FLT_MAX;
    // Compares the bytes, so only this exact bit pattern matches.
    return std::memcmp(&value, &lowest, sizeof value) == 0;
}

}  // namespace

bool HalvorXmlFloat::InitializeFromSchema() {
    try {
        tolk::XmlDocument schema;
        tolk::XmlNode type;
        if (!BindSimpleType(schema, type)) return false;
        if (tolk::ResolveNumberUnion(schema, type, m_Alternate)) {
            // The result is ignored: a type whose alternate text can't be loaded still gets its
            // limits and digits.
            SetAlternateText(m_pDocument ? m_pDocument->Resources() : nullptr);
        }
        m_fMinimum = GetAttributeFloat(type, "xsd:restriction/xsd:minInclusive/@value");
        m_fMaximum = GetAttributeFloat(type, "xsd:restriction/xsd:maxInclusive/@value");
        m_nPrecision = GetAttributeInt(type, "xsd:restriction/xsd:fractionDigits/@value");
        // A negative count means the facet gave no digits: fractionDigits is tried first, then
        // scale, then the default of 2.
        if (m_nPrecision < 0)
            m_nPrecision = GetAttributeInt(type, "xsd:restriction/xsd:scale/@value");
        if (m_nPrecision < 0) m_nPrecision = 2;
        tolk::ApplySignPattern(m_strRegex, m_bSigned);
        return true;
    } catch (...) {
        // Exceptions end here as false; members set before the throw keep their new values.
        return false;
    }
}

// The order of the tests matters: the alternate value is accepted before the limits can reject it,
// and the sign is checked before any rounding.
bool HalvorXmlFloat::IsValid(float value, std::string* message) {
    bool valid = true;
    if (IsMostNegativeFloat(value)) {
        valid = false;
    } else if (IsAlternateValue(value)) {
        return true;
    } else if ((m_fAlternateValue < m_fMinimum || m_fAlternateValue > m_fMaximum) &&
               value == m_fAlternateValue) {
        // Without an alternate text, its value is no valid number when it lies outside the limits:
        // with limits 0 and 100, -1 is rejected here.
        valid = false;
    } else if (m_fMinimum >= 0 && value < 0) {
        // Scaling would hide a tiny negative: at two digits, -0.00001 gives 0.004, truncated to 0,
        // which equals a minimum of 0.
        valid = false;
    } else if (m_fMinimum < 0) {
        // The unset value FLT_MIN fails only when there is a minimum; with none, it passes.
        if (m_fMinimum != -1 && (value < m_fMinimum || value == FLT_MIN)) valid = false;
        if (m_fMaximum != -1 && value > m_fMaximum) valid = false;
    } else {
        double scale = m_nPrecision > 0 ? std::pow(10.0, m_nPrecision) : 1.0;
        double scaled = Scaled(scale, value);
        // FLT_MIN needs its own test, as it scales to 0 and would pass a minimum of 0. For the
        // maximum, 10.004 against 10 at two digits gives 1000 on both sides and passes; 10.01
        // gives 1001 and fails.
        if (scaled < Scaled(scale, m_fMinimum) || value == FLT_MIN) valid = false;
        if (m_fMaximum != -1 && scaled > Scaled(scale, m_fMaximum)) valid = false;
    }
    if (!valid && message) *message = RangeMessage();
    return valid;
}

bool HalvorXmlFloat::IsValid(const char* text, std::string* message) {
    // Typed text is read in the user's number format, then held to the same limits as a number.
    if (IsNumeric(text)) return IsValid(ToFloat(text, false), message);
    if (message) *message = tolk::LoadCommonString(131);
    return m_Alternate.Present() && CompareNoCase(m_Alternate.text, text) == 0;
}

namespace {

// The limits of a float variable as its texts show them.
struct ShownLimits {
    std::optional<FloatLimit> minimum;
    std::optional<FloatLimit> maximum;
};

// Leaves a limit of -1 empty. The "+" is given only to positive limits of a signed variable, so -5
// to 5 gets "" and "+"; a negative number brings its own sign.
ShownLimits LimitsOf(float minimum, float maximum, int precision, bool isSigned) {
    ShownLimits shown;
    if (minimum != -1)
        shown.minimum = FloatLimit(isSigned && minimum > 0 ? "+" : "", precision, minimum);
    if (maximum != -1)
        shown.maximum = FloatLimit(isSigned && maximum > 0 ? "+" : "", precision, maximum);
    return shown;
}

}  // namespace

std::string HalvorXmlFloat::RangeMessage() const {
    ShownLimits shown = LimitsOf(m_fMinimum, m_fMaximum, m_nPrecision, m_bSigned);
    return tolk::RangeMessage(kMessageIds, m_strLabel, shown.minimum, shown.maximum,
                              m_Alternate.text.ToUtf8());
}

std::string& HalvorXmlFloat::GetToolTipText(std::string& text, const char* name) {
    ShownLimits shown = LimitsOf(m_fMinimum, m_fMaximum, m_nPrecision, m_bSigned);
    // A null name falls back to the variable's label.
    text = tolk::RangeToolTip(kToolTipIds, name ? name : m_strLabel, shown.minimum, shown.maximum,
                              m_Alternate.text.ToUtf8(), m_strToolTip);
    return text;
}
