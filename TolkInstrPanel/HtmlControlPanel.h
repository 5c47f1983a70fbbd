// CHtmlControlPanel: an HTML page shown in a dialog where a static control
// stood, with a COM object handed to the page's script; the panel that the
// pump-system server offers outside callers, in Qt.
//
// The creator places the panel over a static of its dialog (CreateFromStatic),
// gives it a page (LoadPage) and deletes it after the dialog; the control
// object must outlive the panel (the panel keeps it without a reference).
// Addresses that begin with "app:" in any case are never followed: they are
// commands for the owner (OnAppCmd). After every completed load of a local
// page (file: or qrc:) that defines the script function SetCtrlPanel, the
// function is called once with the control object; a remote page never sees
// the object.
//
// RegisterPanelScheme must run before the program's QApplication exists.
#pragma once

#include <memory>

#include "TolkInstr/panel/HtmlControlPanel.h"

class QWidget;
class QWebEngineView;

#define TOLKINSTRPANEL_EXPORT __attribute__((visibility("default")))

namespace tolk {

// Makes "app:" a scheme the web engine knows, so that every navigation to
// it, also one started by page script, reaches the panel's filter. Call it
// once before the QApplication is constructed.
TOLKINSTRPANEL_EXPORT void RegisterPanelScheme();

class QtPanelWindows;

// Holds the panel's windows, made before the panel's logic that uses them.
struct PanelWindowsHolder {
    PanelWindowsHolder();
    ~PanelWindowsHolder();
    std::unique_ptr<QtPanelWindows> windows;
};

}  // namespace tolk

class TOLKINSTRPANEL_EXPORT CHtmlControlPanel : private tolk::PanelWindowsHolder, public CHtmlCtrl {
public:
    CHtmlControlPanel();
    explicit CHtmlControlPanel(IUnknown* controlObject);
    // Deletes the view, whose page calls back into the panel.
    ~CHtmlControlPanel() override;

    // Takes over the child of `parent` with the control identifier `id`: the
    // view gets its rectangle and identifier and the static is deleted.
    // 0 when `parent` has no such child (nothing is created).
    int CreateFromStatic(unsigned int id, QWidget* parent);
    // Navigates to `address`; an "app:" address goes to OnAppCmd instead.
    void LoadPage(const char* address);

    // The view, null before CreateFromStatic or once its window is gone.
    QWebEngineView* View() const;
};
