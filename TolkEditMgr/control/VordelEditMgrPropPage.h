// CVordelEditMgrPropPage: the control's property page "General" (dialog
// 200): the group box 263 "Client Options:", the check box 262 "Show Stop
// Time In Method" and the edit 264, bound to the control's property
// InstrClientOptions, which the page reads and writes through the control's
// IDispatch (dispatch identifier 5).
//
// Loading shows bit 0 in the check box and the whole value in the edit.
// Apply (and OK) writes bit 0 from the check box and every other bit from
// the edit. Clicking the check box marks the edit changed and the page
// modified, so that the next Apply writes the property. GUI thread only.
#pragma once

#include <QDialog>

#include "Platform/com/CComPtr.h"
#include "Platform/com/Dispatch.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

class CVordelEditMgrPropPage : public QDialog {
public:
    enum : unsigned int { kDialog = 200, kShowStopTime = 262, kGroup = 263, kOptions = 264 };

    // The page for `control` (its IDispatch), loaded from it.
    CVordelEditMgrPropPage(IDispatch* control, QWidget* parent = nullptr);

    // Reads the property into the controls.
    void Load();
    // Writes the property when the page is modified; false when the edit
    // holds no number (a box says so) or the control refused it.
    bool Apply();
    bool IsPageModified() const { return m_modified; }
    // Whether an Apply wrote the property since the page was loaded.
    bool Applied() const { return m_applied; }

    QCheckBox* ShowStopTime() const { return m_check; }
    QLineEdit* Options() const { return m_edit; }

    // OK: Apply, and the page closes when it succeeded.
    void accept() override;

private:
    void SetModified(bool modified);

    CComPtr<IDispatch> m_control;
    QCheckBox* m_check = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_apply = nullptr;
    bool m_modified = false;
    bool m_applied = false;
};
