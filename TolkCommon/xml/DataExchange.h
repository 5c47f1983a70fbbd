// CDataExchange: one exchange between a dialog's controls and the values of
// its code, in one direction. A dialog's data-exchange routine calls an
// exchange function per control (DDX_HalvorXmlFloat and the like), which
// finds the control here, moves the value and, when a control cannot be
// read, ends that control's exchange with Fail.
//
// The exchange does not own the dialog; it lives for one exchange.
#pragma once

namespace tolk {
class DialogControl;
class DialogControls;
}  // namespace tolk

class CDataExchange {
public:
    // `saveAndValidate` true: controls to values; false: values to controls.
    CDataExchange(tolk::DialogControls* dialog, bool saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

    // The dialog's control of that identifier, which becomes the last
    // control; null when the dialog has none.
    tolk::DialogControl* PrepareEditCtrl(int controlId);
    // Puts the focus on the last control, selects its text and throws
    // CUserException.
    [[noreturn]] void Fail();

    const bool m_bSaveAndValidate;
    tolk::DialogControls* const m_pDlgWnd;

private:
    tolk::DialogControl* m_pLastControl = nullptr;
};
