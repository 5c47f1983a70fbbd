// The form view of the Rivok diagnostics program (form 101): the
// organizer's state, valves, switches, valve statistics, instrument
// information and alarm as the worker reads them, the buttons that ask the
// worker for its commands, and the watchdog.
//
// The worker's texts reach the widgets on the window thread only: the
// watchdog (every 300 ms on the UI-timer interface) copies them while no
// exchange runs, and reports "Communications Failure!" once per run when
// one hangs (RivokWatchdog.h). The six service buttons start hidden; the
// service-button step, run by the watchdog's ticks and posted by each poll,
// shows them while service mode is on and hides them again when it is off.
#pragma once

#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "RivokDiagnostics/core/RivokWatchdog.h"
#include "RivokDiagnostics/core/RivokWorker.h"
#include "TolkCommon/controls/QueuedCalls.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolk {
class UiTimer;
}

namespace rivok {

class CRivokDiagnosticsApp;

class CRivokDiagnosticsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWatchdogTimer = 2;

    explicit CRivokDiagnosticsView(CRivokDiagnosticsApp& app, QWidget* parent = nullptr);
    // Stops the watchdog, then stops and joins the worker.
    ~CRivokDiagnosticsView() override;

    // The form's first update: polling allowed, the time-out field read,
    // the worker and the watchdog started.
    void OnInitialUpdate();
    // Stops the watchdog and the worker (joined); for the program's end.
    void StopWork();

    RivokWorker& Worker() { return m_worker; }
    // The value field, edit or button with the control identifier (ids::).
    QWidget* Control(int id) const;

private:
    void BuildForm();
    QLabel* Value(int id);
    QPushButton* Button(const char* text, int id);
    void ConnectButtons();
    void ServiceButtonStep();
    void OnWatchdogTick();
    // Puts the worker's texts into the controls.
    void Refresh();
    void SetText(int id, const std::string& text);

    CRivokDiagnosticsApp& m_app;
    tolk::QueuedCalls m_calls;  // from the worker's thread to this one
    RivokWorker m_worker;
    RivokWatchdog m_watchdog;
    std::unique_ptr<tolk::UiTimer> m_watchdogTimer;
    std::map<int, QWidget*> m_controls;
    QLineEdit* m_identifyTimeout = nullptr;
};

}  // namespace rivok
