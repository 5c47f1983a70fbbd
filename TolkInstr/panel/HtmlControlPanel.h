// The HTML control panel of the TolkInstr library, without a toolkit: a page
// shown in a dialog where a static control stood, with a COM object (the
// control object) handed to the page's script. A window class of a toolkit
// shows the page; it implements HtmlPanelWindows and tells the panel of
// navigations and completed loads, and the panel decides:
// - an address that begins with "app:" in any case is not navigated to: it
//   is a command of the page for the program, given to OnAppCmd without
//   its "app:";
// - after every completed load, a panel with a control object calls the
//   page's script function "SetCtrlPanel" with the control object, when the
//   page defines it; a panel without one never calls the script.
//
// Ownership: the control object is kept without a reference; its creator
// keeps it alive while the panel exists. The windows belong to the creator
// of the panel too, and must outlive it.
#pragma once

#include <string>

#include "Platform/com/Unknown.h"

namespace tolk {
class DialogControl;
class DialogControls;
}  // namespace tolk

// A rectangle of a window in its parent's client coordinates.
struct PanelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The script of a loaded page, as far as the panel calls it.
class PageScript {
public:
    virtual ~PageScript() = default;
    // Calls the script function `name` as a method with `argument` as its
    // one argument (the result is dropped); false when the page defines no
    // such function.
    virtual bool CallFunction(const std::string& name, IUnknown* argument) = 0;
};

// What the panel needs of the toolkit's windows: taking over a static
// control of a dialog and navigating the browser.
class HtmlPanelWindows {
public:
    virtual ~HtmlPanelWindows() = default;
    // The window rectangle of `control` in its dialog's client coordinates.
    virtual PanelRect RectInParent(tolk::DialogControl& control) = 0;
    // Destroys the window of `control`; the dialog no longer has it.
    virtual void Destroy(tolk::DialogControl& control) = 0;
    // Creates the browser as a visible child window of `parent` with the
    // identifier `id` at `rect`; false when it cannot be created.
    virtual bool Create(tolk::DialogControls& parent, unsigned int id, const PanelRect& rect) = 0;
    // Navigates the browser to `address` (no flags, target frame, post data
    // or headers).
    virtual void Navigate(const std::string& address) = 0;
};

// The browser control used as a child control of a dialog. The panel that
// outside callers use (CHtmlControlPanel, with the toolkit's windows) derives
// from it.
class CHtmlCtrl {
public:
    CHtmlCtrl(HtmlPanelWindows& windows, IUnknown* controlObject)
        : m_windows(windows), m_controlObject(controlObject) {}
    virtual ~CHtmlCtrl() = default;
    CHtmlCtrl(const CHtmlCtrl&) = delete;
    CHtmlCtrl& operator=(const CHtmlCtrl&) = delete;

    // Takes over the control `id` of `parent`: its rectangle, then its
    // window is destroyed and the browser made there with the same
    // identifier. False when the dialog has no such control or the browser
    // cannot be made.
    bool CreateFromStatic(unsigned int id, tolk::DialogControls& parent);
    // Navigates to `address`; an "app:" address goes to OnAppCmd instead.
    void LoadPage(const std::string& address);

    // Called before every navigation; true cancels it (an "app:" address,
    // handed to OnAppCmd).
    bool OnBeforeNavigate(const std::string& address);
    // Called when a document has finished loading; `page` is its script.
    void OnDocumentComplete(PageScript& page);
    // A command link "app:<command>" of the page; nothing here.
    virtual void OnAppCmd(const std::string& command);

    IUnknown* ControlObject() const { return m_controlObject; }

private:
    HtmlPanelWindows& m_windows;
    IUnknown* const m_controlObject;  // not counted
};
