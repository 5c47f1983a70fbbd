// The method editor control "Halvor.ZolanEditMgr.1" as its clients see it:
// its class, its dispatch interface _DZolanEditMgr with the dispatch
// identifiers, its event interface _DZolanEditMgrEvents (the stock KeyPress
// event) and the interface by which a Qt container in the same process
// embeds the control's widget. Header only: a host includes it (with
// PrepEditor.h) and creates the control by its ProgID.
//
// The control also answers IPrepEditor and IConnectionPointContainer, with
// one connection point for IPrepEditorEvents and one for
// _DZolanEditMgrEvents. Everything runs on the GUI thread of the process's
// QApplication.
#pragma once

#include "Platform/com/Bstr.h"
#include "Platform/com/Dispatch.h"

class QWidget;

inline constexpr const char* kEditMgrProgId = "Halvor.ZolanEditMgr.1";
inline constexpr const char* kEditMgrPropPageProgId = "Halvor.ZolanMethodEditorPropPage.1";

inline constexpr CLSID CLSID_ZolanEditMgr = {
    0x5E0B7A41, 0x2C6D, 0x4F3A, {0x9B, 0x1E, 0x6A, 0x40, 0x22, 0xC3, 0x72, 0x01}};
inline constexpr CLSID CLSID_ZolanMethodEditorPropPage = {
    0x5E0B7A41, 0x2C6D, 0x4F3A, {0x9B, 0x1E, 0x6A, 0x40, 0x22, 0xC3, 0x72, 0x02}};
inline constexpr GUID LIBID_ZOLANEDITMGRLib = {
    0x5E0B7A41, 0x2C6D, 0x4F3A, {0x9B, 0x1E, 0x6A, 0x40, 0x22, 0xC3, 0x72, 0x03}};

// Dispatch identifiers of _DZolanEditMgr.
inline constexpr DISPID kDispidEditMethod = 1;
inline constexpr DISPID kDispidEditFunction = 2;
inline constexpr DISPID kDispidCancelEdit = 3;
inline constexpr DISPID kDispidValidateAndReturn = 4;
inline constexpr DISPID kDispidInstrClientOptions = 5;
inline constexpr DISPID kDispidIsModified = 6;
inline constexpr DISPID DISPID_ABOUTBOX = -552;
// The stock KeyPress event of _DZolanEditMgrEvents: one argument, a
// VT_BYREF | VT_I2 character code.
inline constexpr DISPID DISPID_KEYPRESS = -603;

// "Dispatch interface for Zolan Method Editor Control": the members that a
// script reaches through IDispatch, as vtable methods.
struct _DZolanEditMgr : IDispatch {
    virtual HRESULT EditMethod(BSTR name, BSTR methodXml, BSTR instrConfigXml, LONG noContainer,
                               LONG* result) = 0;
    // The identifier is a 16-bit number; a script's value is converted.
    virtual HRESULT EditFunction(LONG id, BSTR functionXml, BSTR instrConfigXml, LONG noContainer,
                                 LONG* result) = 0;
    virtual HRESULT CancelEdit(LONG cookie) = 0;
    virtual HRESULT ValidateAndReturn(LONG cookie, BSTR* methodXml) = 0;
    virtual HRESULT get_InstrClientOptions(LONG* options) = 0;
    virtual HRESULT put_InstrClientOptions(LONG options) = 0;
    virtual HRESULT IsModified(LONG cookie, LONG* modified) = 0;
    virtual HRESULT AboutBox() = 0;
};

// The Qt side of the control for a container in the same process.
struct IEmbeddedControl : IUnknown {
    // Makes the control's widget a child of `container` (the container's
    // layout places it) and sets *widget to it; the widget paints itself in
    // the container's background. The widget stays the control's: it goes
    // with the control or with its container, whichever ends first.
    virtual HRESULT Embed(QWidget* container, QWidget** widget) = 0;
    // Carries out an OLE verb: OLEIVERB_PROPERTIES shows the property page
    // modally; E_NOTIMPL for any other.
    virtual HRESULT DoVerb(LONG verb) = 0;
};
inline constexpr LONG OLEIVERB_PROPERTIES = -7;

// The object of the property page's class ("General"): shows the page for
// a control, bound to its property InstrClientOptions.
struct IEditMgrPropertyPage : IUnknown {
    // Shows the page modally over `parent` (may be null) for `control`
    // (anything that answers _DZolanEditMgr); *applied tells whether OK or
    // Apply wrote the property. E_NOINTERFACE for another object.
    virtual HRESULT Show(IUnknown* control, QWidget* parent, LONG* applied) = 0;
};

inline constexpr IID IID__DZolanEditMgr = {
    0x5E0B7A41, 0x2C6D, 0x4F3A, {0x9B, 0x1E, 0x6A, 0x40, 0x22, 0xC3, 0x73, 0x01}};
inline constexpr IID DIID__DZolanEditMgrEvents = {
    0x5E0B7A41, 0x2C6D, 0x4F3A, {0x9B, 0x1E, 0x6A, 0x40, 0x22, 0xC3, 0x73, 0x02}};
inline constexpr IID IID_IEmbeddedControl = {
    0x5E0B7A41, 0x2C6D, 0x4F3A, {0x9B, 0x1E, 0x6A, 0x40, 0x22, 0xC3, 0x73, 0x03}};
inline constexpr IID IID_IEditMgrPropertyPage = {
    0x5E0B7A41, 0x2C6D, 0x4F3A, {0x9B, 0x1E, 0x6A, 0x40, 0x22, 0xC3, 0x73, 0x04}};
TOLK_INTERFACE_ID(_DZolanEditMgr, IID__DZolanEditMgr);
TOLK_INTERFACE_ID(IEmbeddedControl, IID_IEmbeddedControl);
TOLK_INTERFACE_ID(IEditMgrPropertyPage, IID_IEditMgrPropertyPage);
