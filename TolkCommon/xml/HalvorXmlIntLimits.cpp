// The integer variable's schema binding, re-typing, validation and texts
// about its limits.
#include "TolkCommon/services/StringTable.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlInt.h"
#include "TolkCommon/xml/RangeText.h"
#include "TolkCommon/xml/SchemaQuery.h"
#include "TolkCommon/xml/XmlNumbers.h"

namespace {

// Message and tooltip texts use separate sets of string ids; RangeMessage passes this one and
// GetToolTipText the other.
constexpr tolk::RangeTextIds kMessageIds{129, 125, 134};
constexpr tolk::RangeTextIds kToolTipIds{158, 154, 162};

using IntLimit = std::tuple<const char*, int>;

}  // namespace

bool HalvorXmlInt::InitializeFromSchema() {
    try {
        if (!HalvorXmlVariable::InitializeFromSchema()) return false;
        // The base binding has to succeed first, because the lookup below goes by m_strTypeName
        // and m_strVariableName.
        return _ChangeTypeName(m_strTypeName.c_str());
    } catch (...) {
        return false;
    }
}

// The argument is not read: the type is looked up by m_strTypeName, so that member must already
// hold the new name. ChangeTypeName therefore calls the base version first.
bool HalvorXmlInt::_ChangeTypeName(const char*) {
    try {
        tolk::XmlDocument schema = SchemaDom();
        if (!schema) return false;
        auto tie = tolk::SchemaValue(
            schema, "//xsd:element[@name=" + tolk::XPathLiteral(m_strVariableName) +
                        "]//xsd:has-property[@name='DefaultValue']/@value");
        // The tie is found by element name, not by type. Only the flags are set here, since the
        // limits they refer to are read further down; ChangeTypeName copies the limit into the
        // default.
        if (tie == "Minimum") m_bDefaultIsMinimum = true;
        if (tie == "Maximum") m_bDefaultIsMaximum = true;
        tolk::XmlNode type = tolk::SchemaSimpleType(schema, m_strTypeName);
        if (!type) return false;
        if (tolk::ResolveNumberUnion(schema, type, m_Alternate)) {
            // The result is ignored, so a variable without a document or resources still gets its
            // limits.
            SetAlternateText(m_pDocument ? m_pDocument->Resources() : nullptr);
        }
        m_nMinimum = GetAttributeInt(type, "xsd:restriction/xsd:minInclusive/@value");
        m_nMaximum = GetAttributeInt(type, "xsd:restriction/xsd:maxInclusive/@value");
        tolk::ApplySignPattern(m_strRegex, m_bSigned);
        return true;
    } catch (...) {
        return false;
    }
}

bool HalvorXmlInt::ChangeTypeName(const char* typeName, bool force, bool applyDefault) {
    bool result = true;
    std::string name = typeName ? typeName : "";
    if (force || name != m_strTypeName) {
        HalvorXmlVariable::_ChangeTypeName(name.c_str());
        result = _ChangeTypeName(name.c_str());
    }
    // Runs after the re-typing so that the default follows the new limits: with a tie to the
    // minimum and a new minimum of 5 the default becomes 5. It also runs when the name was
    // unchanged.
    if (m_bDefaultIsMinimum) {
        m_nDefault = m_nMinimum;
    } else if (m_bDefaultIsMaximum) {
        m_nDefault = m_nMaximum;
    }
    if (applyDefault && m_pDocument && m_pDocument->InitializedFromDefaults()) ApplyDefault();
    return result;
}

int HalvorXmlInt::ShownLimit(int limit) const {
    // The marker -1 must not be scaled, or "no limit" could turn into a real one. With a factor of
    // 10 a stored limit of 5 is shown as 50.
    if (limit == -1 || static_cast<int>(m_fFactor) == 1) return limit;
    return LocalValue(limit);
}

bool HalvorXmlInt::IsValid(int value, std::string* message) {
    // Tested before the limits because the alternate value may lie outside them.
    if (IsAlternateValue(value)) return true;
    int minimum = ShownLimit(m_nMinimum);
    int maximum = ShownLimit(m_nMaximum);
    // Both limits are inclusive and -1 switches a side off: with a minimum of 5 and no maximum, 4
    // fails while 5 and 10000 pass.
    bool valid = !((minimum != -1 && value < minimum) || (maximum != -1 && value > maximum));
    if (!valid && message) *message = RangeMessage();
    return valid;
}

bool HalvorXmlInt::IsValid(const char* text, std::string* message) {
    if (IsNumeric(text)) return IsValid(ParseLeadingInt(text), message);
    if (message) *message = tolk::LoadCommonString(131);
    // A text that is not a number is valid only as the alternate text, compared without regard to
    // case.
    return m_Alternate.Present() && CompareNoCase(m_Alternate.text, text) == 0;
}

namespace {

// The limits of an integer variable as its texts show them: the numbers in
// the caller's units, the "+" of a signed variable after the stored limits.
struct ShownLimits {
    std::optional<IntLimit> minimum;
    std::optional<IntLimit> maximum;
};

ShownLimits LimitsOf(int storedMinimum, int storedMaximum, int minimum, int maximum,
                     bool isSigned) {
    ShownLimits shown;
    // The sign is decided by the stored limit, the number shown is the converted one: a signed
    // variable with a stored minimum of 5 and a factor of 10 shows "+" and 50. Zero gets no "+".
    if (minimum != -1) shown.minimum = IntLimit(isSigned && storedMinimum > 0 ? "+" : "", minimum);
    if (maximum != -1) shown.maximum = IntLimit(isSigned && storedMaximum > 0 ? "+" : "", maximum);
    return shown;
}

}  // namespace

std::string HalvorXmlInt::RangeMessage() const {
    ShownLimits shown =
        LimitsOf(m_nMinimum, m_nMaximum, ShownLimit(m_nMinimum), ShownLimit(m_nMaximum), m_bSigned);
    return tolk::RangeMessage(kMessageIds, m_strLabel, shown.minimum, shown.maximum,
                              m_Alternate.text.ToUtf8());
}

std::string& HalvorXmlInt::GetToolTipText(std::string& text, const char* name) {
    ShownLimits shown =
        LimitsOf(m_nMinimum, m_nMaximum, ShownLimit(m_nMinimum), ShownLimit(m_nMaximum), m_bSigned);
    // Only a null name falls back to the label; an empty one is used as given.
    text = tolk::RangeToolTip(kToolTipIds, name ? name : m_strLabel, shown.minimum, shown.maximum,
                              m_Alternate.text.ToUtf8(), m_strToolTip);
    return text;
}
