/*
 * Builds the main window's menus around the form view and starts and ends the program's work. Each
 * menu item goes through AddCommand, which files it under its command id for Action to find.
 * OnInitialUpdate has to follow construction: it fixes the window's size and starts the view's
 * worker. OnExit stops that work and then ends the program.
 */
#include "RivokDiagnostics/MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>

#include "RivokDiagnostics/RivokDialogs.h"
#include "RivokDiagnostics/RivokResources.h"
#include "RivokDiagnostics/core/RivokDiagnosticsApp.h"
#include "TolkCommon/controls/DialogRunner.h"

namespace rivok {

CMainFrame::CMainFrame(CRivokDiagnosticsApp& app)
    : QMainWindow(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                               Qt::WindowCloseButtonHint),
      m_app(app),
      m_view(new CRivokDiagnosticsView(app)),
      m_end([] { QCoreApplication::exit(0); }) {
    setCentralWidget(m_view);
    QMenu* file = menuBar()->addMenu("&File");
    connect(AddCommand(file, ids::kSetSerialNumber, "&Set Serial Number"), &QAction::triggered,
            this, [this] { OnSetSerialNumber(); });
    file->addSeparator();
    connect(AddCommand(file, ids::kExit, "E&xit"), &QAction::triggered, this, [this] { OnExit(); });
    QMenu* help = menuBar()->addMenu("&Help");
    connect(AddCommand(help, ids::kAbout, "&About RivokDiagnostics..."), &QAction::triggered, this,
            [this] { OnAbout(); });
}

CMainFrame::~CMainFrame() = default;

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const char* text) {
    QAction* action = menu->addAction(text);
    action->setData(id);
    m_actions[id] = action;
    return action;
}

// Null for an id that no menu item was added under.
QAction* CMainFrame::Action(int id) const {
    auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

void CMainFrame::OnInitialUpdate() {
    setWindowTitle(QString::fromStdString(m_app.Title()));
    adjustSize();
    setFixedSize(sizeHint());
    m_view->OnInitialUpdate();
}

void CMainFrame::OnSetSerialNumber() {
    CSerialNumberDlg dialog(m_app, m_view->Worker(), this);
    tolk::RunModal(dialog);
}

void CMainFrame::OnAbout() {
    CAboutDlg dialog(m_app, this);
    tolk::RunModal(dialog);
}

// The work is stopped before the end function is called. With an empty function, which
// SetProgramEnd can install, stopping the work is all that happens.
void CMainFrame::OnExit() {
    m_view->StopWork();
    if (m_end) m_end();
}

// Closing takes the same path as the Exit item, so the view's work stops here too.
void CMainFrame::closeEvent(QCloseEvent* event) {
    event->accept();
    OnExit();
}

}  // namespace rivok
