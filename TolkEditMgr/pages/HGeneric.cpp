/*
 * Drives one outside method editor through COM dispatch calls. Create turns the class text into a
 * control, asks it for an embeddable widget and wraps both. Each editor call then packs its
 * arguments into variants and goes through IDispatch::Invoke with a fixed identifier. The widget
 * is optional: without one the calls still reach the control, while Show, Hide and Place do
 * nothing.
 */
#include "TolkEditMgr/pages/HGeneric.h"

#include <QWidget>

#include "Platform/com/Bstr.h"
#include "Platform/com/CComVariant.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkEditMgr/control/ZolanEditMgr.h"

namespace {

constexpr DISPID kEditMethod = 1;
constexpr DISPID kCancelEdit = 3;
constexpr DISPID kValidateAndReturn = 4;
constexpr DISPID kInstrClientOptions = 5;
constexpr LONG kCookie = 0;

// Calls method `member` with `arguments` given in their order.
HRESULT CallMethod(IDispatch& control, DISPID member, std::vector<CComVariant> arguments,
                   VARIANT* result) {
    // Invoke expects the last argument first, so EditMethod's name, XML, "" and 0 are sent as 0,
    // "", XML, name. These are plain copies that share their strings with `arguments`, which must
    // therefore outlive the call.
    std::vector<VARIANTARG> reversed(arguments.rbegin(), arguments.rend());
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return control.Invoke(member, IID_NULL, 0, DISPATCH_METHOD, &params, result, nullptr, nullptr);
}

}  // namespace

std::unique_ptr<CHGeneric> CHGeneric::Create(const std::string& classText, QWidget* page) {
    CLSID clsid{};
    CComPtr<IDispatch> control;
    // The tests run in order: no instance is requested unless the text gave a class identifier.
    if (FAILED(CLSIDFromString(tolk::Utf8ToUtf16(classText).c_str(), &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&control))) ||
        !control) {
        DiagnosticLog(DiagEvent, "Editor", "The outside editor '%.80s' cannot be made",
                      classText.c_str());
        return nullptr;
    }
    QWidget* widget = nullptr;
    CComPtr<IEmbeddedControl> embedded;
    if (SUCCEEDED(
            control->QueryInterface(IID_IEmbeddedControl, reinterpret_cast<void**>(&embedded))) &&
        embedded && SUCCEEDED(embedded->Embed(page, &widget)) && widget) {
        tolk::SetControlId(widget, kEditorId);
    }
    // The constructor is private and out of reach for std::make_unique, hence the plain new.
    return std::unique_ptr<CHGeneric>(new CHGeneric(control, page, widget));
}

CHGeneric::CHGeneric(CComPtr<IDispatch> control, QWidget* page, QWidget* widget)
    : m_control(std::move(control)), m_page(page), m_widget(widget) {
    Place();
}

CHGeneric::~CHGeneric() = default;

void CHGeneric::EditMethod(const std::string& methodName, const std::string& xml) {
    CComVariant result;
    CallMethod(*m_control, kEditMethod,
               {CComVariant(methodName), CComVariant(xml), CComVariant(""), CComVariant(0)},
               &result);
}

void CHGeneric::CancelEdit() {
    CallMethod(*m_control, kCancelEdit, {CComVariant(kCookie)}, nullptr);
}

std::string CHGeneric::ValidateAndReturn() {
    CComVariant result;
    // A failed call, a result that cannot become a string and a null string all give empty text,
    // on which SaveSlot falls back to its stored XML.
    if (FAILED(CallMethod(*m_control, kValidateAndReturn, {CComVariant(kCookie)}, &result)) ||
        FAILED(result.ChangeType(VT_BSTR)) || !result.bstrVal)
        return {};
    return tolk::BstrToUtf8(result.bstrVal);
}

void CHGeneric::SetClientOptions(int options) {
    CComVariant value(options);
    // A property put must pass its value as an argument named DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &named, 1, 1};
    m_control->Invoke(kInstrClientOptions, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr,
                      nullptr, nullptr);
}

void CHGeneric::Place() {
    if (!m_widget || !m_page) return;
    const QRect client = m_page->rect();
    // Only the top edge moves: on a page of 600 by 400 the widget starts at y = -40 and is 440
    // high.
    m_widget->setGeometry(client.adjusted(0, -kHiddenTop, 0, 0));
}

void CHGeneric::Show() {
    if (!m_widget) return;
    m_widget->show();
    Place();
}

void CHGeneric::Hide() {
    if (m_widget) m_widget->hide();
}
