// The main window of the Rivok diagnostics program: the form view as its
// central widget, menu 128 and nothing else (no toolbar, no status bar). It
// has no sizing border and no maximize box: it shrinks to fit the form at
// the first update and keeps that size.
//
// Menu 128: "&Set Serial Number" opens the Set Serial Number dialog,
// "&About RivokDiagnostics..." the About box, "E&xit" ends the program at
// once with exit code 0, as closing the window does.
#pragma once

#include <QMainWindow>
#include <functional>
#include <map>

#include "RivokDiagnostics/RivokView.h"

class QAction;

namespace rivok {

class CRivokDiagnosticsApp;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CRivokDiagnosticsApp& app);
    ~CMainFrame() override;

    CRivokDiagnosticsView& View() { return *m_view; }
    // The menu item of a command (ids::).
    QAction* Action(int id) const;

    // The title, the frame fitted to the form, and the view's first update.
    void OnInitialUpdate();

    void OnSetSerialNumber();
    void OnAbout();
    void OnExit();
    // What ends the program; by default the application's event loop ends
    // with 0.
    void SetProgramEnd(std::function<void()> end) { m_end = std::move(end); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, int id, const char* text);

    CRivokDiagnosticsApp& m_app;
    CRivokDiagnosticsView* m_view;
    std::map<int, QAction*> m_actions;
    std::function<void()> m_end;
};

}  // namespace rivok
