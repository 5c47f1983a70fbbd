/*
 * Finds a control for one exchange and remembers it, so that Fail can return the user to it before
 * it throws.
 */
#include "TolkCommon/xml/DataExchange.h"

#include "Platform/com/Exceptions.h"
#include "TolkCommon/xml/DialogControl.h"

tolk::DialogControl* CDataExchange::PrepareEditCtrl(int controlId) {
    m_pLastControl = m_pDlgWnd ? m_pDlgWnd->Control(static_cast<unsigned int>(controlId)) : nullptr;
    return m_pLastControl;
}

void CDataExchange::Fail() {
    if (m_pLastControl) {
        m_pLastControl->SetFocus();
        m_pLastControl->SelectAll();
    }
    throw CUserException();
}
