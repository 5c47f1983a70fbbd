// Dialog data exchange for number variables: moves numbers between an edit
// control and the code's values through the HalvorXmlFloat or HalvorXmlInt
// kept with the control (HalvorXmlVariable::Associate), which parses, checks
// the limits, formats with its digits and alternate text and words the
// messages. A page's data-exchange routine calls DDX_HalvorXmlFloat or
// DDX_HalvorXmlInt per numeric control; a field check on leaving a control
// calls the same on a scratch number.
//
// Nothing is refused: an entry outside the limits stays in the control,
// formatted and selected with the focus on it, and the caller's number holds
// it; the variable's message is shown in a box (HalvorXmlError). A text that
// is neither a number nor the alternate text is explained the same way and
// leaves the caller's number (or text) as it was. A failed control never
// ends the exchange of the others.
//
// Not set: FLT_MIN and INT_MIN. A control kept with a variable of the other
// kind counts as a control without a variable. Everything runs on the
// dialog's thread.
#pragma once

#include <string>

class CDataExchange;
class HalvorXmlVariable;

namespace tolk {
class DialogControl;
}

// The process-wide switch (on at start): while off, the set functions
// neither check nor show messages.
void DDX_HalvorXmlEnableValidation(bool on);

// Exchanges the control `controlId` with a number: loading formats the value
// into the control, saving reads it back. Nonzero when the number is set
// afterwards.
int DDX_HalvorXmlFloat(CDataExchange* exchange, int controlId, float& value);
int DDX_HalvorXmlInt(CDataExchange* exchange, int controlId, int& value);
// The same with the number's text (the user's decimal separator, or the
// alternate text); 0 and nothing done for a control without a variable.
int DDX_HalvorXmlFloat(CDataExchange* exchange, int controlId, std::string& text);
int DDX_HalvorXmlInt(CDataExchange* exchange, int controlId, std::string& text);

// Reads the control (at most 38 bytes, blanks around it cut), checks it and
// writes it back formatted. 0 only for a control without a variable.
int GetHalvorXmlFloat(tolk::DialogControl* control, float& value);
int GetHalvorXmlInt(tolk::DialogControl* control, int& value);
// Formats the value into the control and checks it (a box for a value out
// of the limits). 0 for a control without a variable, else 1; does nothing
// while the variable's box is open.
int SetHalvorXmlFloat(tolk::DialogControl* control, float value);
int SetHalvorXmlInt(tolk::DialogControl* control, int value);
// 1 when the value is valid or the control has no variable; otherwise the
// value becomes -1 brought into the limits and the result is 0.
int ValidateHalvorXmlFloat(tolk::DialogControl* control, float& value);
int ValidateHalvorXmlInt(tolk::DialogControl* control, int& value);

// Shows `text` in a box with an OK button (caption: common string 170);
// nothing while a box about the same variable is open.
void HalvorXmlError(HalvorXmlVariable* variable, const std::string& text);
