/*
 * Moves float and integer values between a dialog's controls and its code, checking them with the
 * variable bound to each control. The DDX functions take their direction from the exchange and let
 * no exception out; the others serve a single control directly. A read converts the control's text
 * and hands the number to SetNumber, which writes it back formatted, so both directions share one
 * place that explains a number outside its limits. HalvorXmlError marks the variable while its box
 * is open, and SetNumber leaves a marked variable's control alone.
 */
#include "TolkCommon/xml/HalvorXmlDataExchange.h"

#include <cfloat>
#include <climits>

#include "Platform/text/Utf.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/services/StringTable.h"
#include "TolkCommon/xml/DataExchange.h"
#include "TolkCommon/xml/DialogControl.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlInt.h"
#include "TolkCommon/xml/XmlNumbers.h"

namespace {

// What the exchange reads of a control: at most 38 bytes.
constexpr size_t kMaxControlText = 38;
constexpr unsigned int kErrorCaption = 170;

// Consulted only by SetNumber: when it is off, a read still refuses a text that is neither valid
// nor numeric, and still explains it.
bool g_validation = true;

// What differs between the float and the integer exchange.
template <class Number>
struct NumberKind;

template <>
struct NumberKind<float> {
    using Variable = HalvorXmlFloat;
    // FLT_MIN is the smallest positive normal float, not the lowest one, so 0 and negative numbers
    // count as set.
    static constexpr float kUnset = FLT_MIN;
    // The number of a typed text (the user's separator); empty gives FLT_MIN.
    static void FromText(const std::string& text, float& value) {
        value = HalvorXmlVariable::ToFloat(text.c_str(), false);
    }
};

template <>
struct NumberKind<int> {
    using Variable = HalvorXmlInt;
    static constexpr int kUnset = INT_MIN;
    // The leading whole number; an empty text keeps the value.
    static void FromText(const std::string& text, int& value) {
        if (!text.empty()) value = ParseLeadingInt(text);
    }
};

template <class Number>
typename NumberKind<Number>::Variable* VariableOf(tolk::DialogControl* control) {
    // The cast also gives null for a variable of the other kind, so a float call on a control
    // bound to an integer variable acts as if there were none.
    return dynamic_cast<typename NumberKind<Number>::Variable*>(
        HalvorXmlVariable::GetAssociation(control));
}

// The control's text as the exchange reads it.
std::string ReadControl(tolk::DialogControl& control) {
    std::string text = control.Text();
    // The cut comes before the trimming, so leading spaces use up the limit: 38 spaces followed by
    // "5" read as empty. Only spaces are trimmed, not tabs.
    std::string_view read = tolk::TruncateUtf8(text, kMaxControlText);
    size_t first = read.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    read = read.substr(first, read.find_last_not_of(' ') - first + 1);
    return std::string(read);
}

// Whether `text` is the variable's alternate text in any case; its value
// then goes to `value`.
template <class Number>
bool TakeAlternate(typename NumberKind<Number>::Variable& variable, const std::string& text,
                   Number& value) {
    Number alternate{};
    const OLECHAR* word = variable.AlternateText(&alternate);
    if (!word || HalvorXmlVariable::CompareNoCase(CComBSTR(word), text.c_str()) != 0) return false;
    value = alternate;
    return true;
}

// Points the user back at a control after a box.
void ReturnTo(tolk::DialogControl& control) {
    control.SelectAll();
    control.SetFocus();
}

template <class Number>
int SetNumber(tolk::DialogControl* control, Number value) {
    auto* variable = VariableOf<Number>(control);
    if (!variable) return 0;
    // The flag is up while a box for this variable is open. A set that arrives meanwhile changes
    // nothing and still returns 1, since 0 is kept for a control without a variable.
    if (variable->AppError()) return 1;
    std::string message;
    // With validation off IsValid is not called, so the message stays empty and the value is
    // formatted unchecked.
    bool validate = g_validation && variable->IsValid(value, &message);
    std::string text;
    variable->ValidateAndFormat(value, text, validate);
    control->SetText(text);
    // HalvorXmlError shows nothing while this flag is up, so it must be down before the call
    // below.
    variable->AppError() = false;
    if (g_validation && !message.empty()) {
        HalvorXmlError(variable, message);
        ReturnTo(*control);
    }
    return 1;
}

enum class ReadOutcome { NoVariable, Taken, Refused };

// Reads, checks and re-formats the control. A refused text (neither a
// number nor the alternate text) is explained and leaves `value` alone.
template <class Number>
ReadOutcome ReadNumber(tolk::DialogControl* control, Number& value) {
    auto* variable = VariableOf<Number>(control);
    if (!variable) return ReadOutcome::NoVariable;
    std::string text = ReadControl(*control);
    bool numeric = HalvorXmlVariable::IsNumeric(text.c_str());
    // Shown here only for a text that is not numeric. For a number outside the limits SetNumber
    // makes its own message, so the user does not get two boxes.
    std::string message;
    if (variable->IsValid(text.c_str(), &message)) {
        if (!TakeAlternate(*variable, text, value)) NumberKind<Number>::FromText(text, value);
    } else if (numeric) {
        // A number outside the limits: kept, and the set explains it.
        NumberKind<Number>::FromText(text, value);
    } else {
        if (!message.empty()) {
            HalvorXmlError(variable, message);
            ReturnTo(*control);
        }
        return ReadOutcome::Refused;
    }
    SetNumber(control, value);
    return ReadOutcome::Taken;
}

template <class Number>
int GetNumber(tolk::DialogControl* control, Number& value) {
    // A refused text also gives 1, so callers cannot tell it from a number taken; the value is
    // then unchanged.
    return ReadNumber(control, value) == ReadOutcome::NoVariable ? 0 : 1;
}

template <class Number>
int ValidateNumber(tolk::DialogControl* control, Number& value) {
    auto* variable = VariableOf<Number>(control);
    if (!variable || variable->IsValid(value, nullptr)) return 1;
    Number minimum = variable->MinValue();
    Number maximum = variable->MaxValue();
    // An invalid value is not itself moved to the nearest limit: -1 takes its place and is then
    // brought inside the limits. With limits 0 and 10, 50 becomes -1 and then 0. A limit of -1 is
    // not applied.
    value = -1;
    if (minimum != -1 && value < minimum) {
        value = minimum;
    } else if (maximum != -1 && value > maximum) {
        value = maximum;
    }
    return 0;
}

template <class Number>
int ExchangeNumber(CDataExchange* exchange, int controlId, Number& value) {
    try {
        tolk::DialogControl* control = exchange->PrepareEditCtrl(controlId);
        if (!exchange->m_bSaveAndValidate) {
            SetNumber(control, value);
        } else if (GetNumber(control, value) == 0) {
            // The exception ends in the handler below, so what remains of Fail is the focus and
            // the selection on the control.
            exchange->Fail();
        }
    } catch (...) {
        // A failed control never ends the dialog's exchange.
    }
    // Tells whether the value is set, not whether the exchange worked: a refused text leaves an
    // earlier 3 in place and the result is 1.
    return value != NumberKind<Number>::kUnset;
}

// The number a text stands for: the alternate value, the typed number, or
// not set when the variable does not take the text.
template <class Number>
Number NumberOfText(typename NumberKind<Number>::Variable& variable, const std::string& text) {
    // An accepted empty text that is not the alternate ends as not set for both kinds: the float
    // conversion yields FLT_MIN, and the integer one leaves this start value alone.
    Number number = NumberKind<Number>::kUnset;
    if (variable.IsValid(text.c_str(), nullptr) && !TakeAlternate(variable, text, number)) {
        NumberKind<Number>::FromText(text, number);
    }
    return number;
}

template <class Number>
int ExchangeText(CDataExchange* exchange, int controlId, std::string& text) {
    Number number = NumberKind<Number>::kUnset;
    try {
        tolk::DialogControl* control = exchange->PrepareEditCtrl(controlId);
        auto* variable = VariableOf<Number>(control);
        if (!variable) return 0;
        // Worked out before a read too, so that after a refused control the result still tells
        // whether the caller's own text stood for a number.
        number = NumberOfText<Number>(*variable, text);
        if (!exchange->m_bSaveAndValidate) {
            SetNumber(control, number);
        } else {
            switch (ReadNumber(control, number)) {
                case ReadOutcome::Taken:
                    // The caller's text is replaced only when the control was taken, and is
                    // formatted with checking on, whatever g_validation says.
                    variable->ValidateAndFormat(number, text, true);
                    break;
                case ReadOutcome::Refused:
                    break;
                case ReadOutcome::NoVariable:
                    exchange->Fail();
            }
        }
    } catch (...) {
        // As for the number forms.
    }
    return number != NumberKind<Number>::kUnset;
}

}  // namespace

void DDX_HalvorXmlEnableValidation(bool on) {
    g_validation = on;
}

int DDX_HalvorXmlFloat(CDataExchange* exchange, int controlId, float& value) {
    return ExchangeNumber(exchange, controlId, value);
}

int DDX_HalvorXmlInt(CDataExchange* exchange, int controlId, int& value) {
    return ExchangeNumber(exchange, controlId, value);
}

int DDX_HalvorXmlFloat(CDataExchange* exchange, int controlId, std::string& text) {
    // A string does not tell the number type, so it is named here; the number forms deduce it from
    // their reference.
    return ExchangeText<float>(exchange, controlId, text);
}

int DDX_HalvorXmlInt(CDataExchange* exchange, int controlId, std::string& text) {
    return ExchangeText<int>(exchange, controlId, text);
}

int GetHalvorXmlFloat(tolk::DialogControl* control, float& value) {
    return GetNumber(control, value);
}

int GetHalvorXmlInt(tolk::DialogControl* control, int& value) {
    return GetNumber(control, value);
}

int SetHalvorXmlFloat(tolk::DialogControl* control, float value) {
    return SetNumber(control, value);
}

int SetHalvorXmlInt(tolk::DialogControl* control, int value) {
    return SetNumber(control, value);
}

int ValidateHalvorXmlFloat(tolk::DialogControl* control, float& value) {
    return ValidateNumber(control, value);
}

int ValidateHalvorXmlInt(tolk::DialogControl* control, int& value) {
    return ValidateNumber(control, value);
}

void HalvorXmlError(HalvorXmlVariable* variable, const std::string& text) {
    // One box at a time for each variable; an error without a variable has no flag to test and is
    // shown regardless.
    if (variable && variable->AppError()) return;
    // The destructor lowers the flag even if loading the caption or showing the box throws; a flag
    // left up would silence later errors and block SetNumber for this variable.
    struct OpenBox {
        HalvorXmlVariable* variable;
        explicit OpenBox(HalvorXmlVariable* shown) : variable(shown) {
            if (variable) variable->AppError() = true;
        }
        ~OpenBox() {
            if (variable) variable->AppError() = false;
        }
    } open(variable);
    tolk::ShowMessageBox(text, tolk::LoadCommonString(kErrorCaption),
                         tolk::MessageBoxIcon::Default);
}
