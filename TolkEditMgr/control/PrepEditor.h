// The host's two interfaces of an instrument's method editor, as the host
// defines them: the editor interface that the editor control answers
// (IPrepEditor) and the edit-notification sink that the host connects to
// the control's connection point (IPrepEditorEvents). Header only: the host
// includes it without linking the editor.
//
// Strings cross as UTF-16 BSTRs. A BSTR that the control hands out (the
// XML of ValidateAndReturn and of a notification) belongs to the receiver.
#pragma once

#include "Platform/com/Bstr.h"
#include "Platform/com/Dispatch.h"

// The editor: IDispatch, then its operations in this order.
struct IPrepEditor : IDispatch {
    // Loads the method and opens the editor: *result is the edit's cookie
    // (0 to 0x7FFF), -1 when an outside program made the method, -4 when
    // the editor could not be opened.
    virtual HRESULT EditMethod(BSTR name, BSTR methodXml, BSTR instrConfigXml, LONG noContainer,
                               LONG* result) = 0;
    virtual HRESULT EditFunction(SHORT id, BSTR functionXml, BSTR instrConfigXml, LONG noContainer,
                                 LONG* result) = 0;
    virtual HRESULT CancelEdit(LONG cookie) = 0;
    // The validated method XML: empty when it is not valid, null without
    // an editor.
    virtual HRESULT ValidateAndReturn(LONG cookie, BSTR* methodXml) = 0;
    virtual HRESULT IsModified(LONG cookie, LONG* modified) = 0;
    virtual HRESULT get_InstrClientOptions(LONG* options) = 0;
    virtual HRESULT put_InstrClientOptions(LONG options) = 0;
};

// Completion codes of an edit notification.
inline constexpr LONG kEditCompletedOk = 1;
inline constexpr LONG kEditCancelled = 5;

// The host's sink, told once when an edit ends.
struct IPrepEditorEvents : IUnknown {
    // `code`: kEditCompletedOk with the method XML, or kEditCancelled with
    // null XML; `cookie`: the edit's cookie; `methodXml`: the sink's own
    // string; `modified`: the editor's modified flag; `reserved`: 0.
    virtual HRESULT EditNotification(LONG code, LONG cookie, BSTR methodXml, LONG modified,
                                     LONG reserved) = 0;
};

inline constexpr IID IID_IPrepEditor = {
    0x5E0B7A41, 0x2C6D, 0x4F3A, {0x9B, 0x1E, 0x6A, 0x40, 0x22, 0xC3, 0x71, 0x01}};
inline constexpr IID IID_IPrepEditorEvents = {
    0x5E0B7A41, 0x2C6D, 0x4F3A, {0x9B, 0x1E, 0x6A, 0x40, 0x22, 0xC3, 0x71, 0x02}};
TOLK_INTERFACE_ID(IPrepEditor, IID_IPrepEditor);
TOLK_INTERFACE_ID(IPrepEditorEvents, IID_IPrepEditorEvents);
