// CHGeneric: one outside method editor control on the generic pump page.
// The control is made in process from its class (CoCreateInstance of
// "{clsid}" or a ProgID) and attached to the page through its embedding
// interface (IEmbeddedControl), which makes its widget a child of the page;
// the page places it. Calls go through the control's IDispatch by the
// identifiers of the method editor control's own dispatch interface:
// 1 EditMethod, 3 CancelEdit, 4 ValidateAndReturn, 5 InstrClientOptions
// (put). The page's cookie is always 0 and its configuration XML empty.
//
// A control that fails a call is taken as having answered nothing. The
// widget belongs to the control; the wrapper releases the control when it
// goes. GUI thread only.
#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "Platform/com/CComPtr.h"
#include "Platform/com/Dispatch.h"
#include "TolkEditMgr/pages/GenericPumpModel.h"

class QWidget;

class CHGeneric final : public OutsideEditor {
public:
    // Control identifier of the editor widget on the page.
    static constexpr unsigned int kEditorId = 506;
    // How far the widget's top stands above the page.
    static constexpr int kHiddenTop = 40;

    // Makes the control of `classText` on `page`; null when the class
    // cannot be made or answers no IDispatch.
    static std::unique_ptr<CHGeneric> Create(const std::string& classText, QWidget* page);
    ~CHGeneric() override;

    void EditMethod(const std::string& methodName, const std::string& xml) override;
    void CancelEdit() override;
    std::string ValidateAndReturn() override;
    void SetClientOptions(int options) override;
    void Show() override;
    void Hide() override;

    // Places the widget on the page's client rectangle, its top raised.
    void Place();
    QWidget* Widget() const { return m_widget; }

private:
    CHGeneric(CComPtr<IDispatch> control, QWidget* page, QWidget* widget);

    CComPtr<IDispatch> m_control;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_widget;
};
