// The status view of the Ixtal diagnostics program (form 101): the selected
// pump's status as the status poller reads it, the detail half behind
// "Show Details", and the watchdog that reports a stalled poller and ends
// the program after Exit.
//
// Every control is created hidden; the basic block shows at the first
// update when a pump is present, the detail block while details are shown.
// The lock counters, the two name lines and "Disable Pool" are kept up to
// date but never shown. The poller's changes and the mailbox's completions
// reach the widgets on the window thread only (posted to this view).
#pragma once

#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "IxtalDiagnostics/core/CommandMailbox.h"
#include "IxtalDiagnostics/core/LeakTest.h"
#include "IxtalDiagnostics/core/StatusPoller.h"
#include "IxtalDiagnostics/core/Watchdog.h"
#include "TolkCommon/controls/QueuedCalls.h"

class QLabel;
class QPushButton;

namespace tolk {
class UiTimer;
}

namespace ixtal {

class CVordelDiagnosticsApp;

class CVordelDiagnosticsView : public QWidget {
    Q_OBJECT
public:
    explicit CVordelDiagnosticsView(CVordelDiagnosticsApp& app, QWidget* parent = nullptr);
    // Stops and joins the poller.
    ~CVordelDiagnosticsView() override;

    // The form's first update: the window title, and with a pump present the
    // basic block, the poller and the watchdog (every second).
    void OnInitialUpdate();
    // Whether the poller and the watchdog run.
    bool Polling() const { return m_poller.Started(); }

    CommandMailbox& Mailbox() { return m_mailbox; }
    StatusPoller& Poller() { return m_poller; }
    // The leak test, which the poller steps while it runs.
    LeakTest& GetLeakTest() { return m_leakTest; }

    // What ends the program once the watchdog says so; by default the
    // application's event loop ends with 0.
    void SetProgramEnd(std::function<void()> end) { m_end = std::move(end); }
    // Stops the watchdog and the poller, joined, and ends the program.
    void EndProgram();

    // The value field or button with the control identifier (ids::).
    QWidget* Control(int id) const;

private:
    void BuildForm();
    QLabel* Value(int id);
    void OnShowDetails();
    void OnDisablePool();
    void OnWatchdogTick();
    // Shows the poller's fields (window thread).
    void Refresh();
    void SetText(int id, const std::string& text);

    CVordelDiagnosticsApp& m_app;
    tolk::QueuedCalls m_calls;  // from the poller's thread to this one
    CommandMailbox m_mailbox;
    LeakTest m_leakTest;
    StatusPoller m_poller;
    Watchdog m_watchdog;
    std::unique_ptr<tolk::UiTimer> m_watchdogTimer;
    std::function<void()> m_end;
    std::map<int, QWidget*> m_controls;
    QWidget* m_basic = nullptr;
    QWidget* m_details = nullptr;
    QWidget* m_hidden = nullptr;
    QPushButton* m_showDetails = nullptr;
    QPushButton* m_disablePool = nullptr;
};

}  // namespace ixtal
