// The main window of the Ixtal diagnostics program: menu 128, the status
// view as its central widget and a status bar showing the commands'
// prompts. Through the menu the user selects one of the present pumps, lets
// it identify itself, resets it and toggles its seal-wash prime; the frame
// keeps per pump whether it identifies (for 120 s) and whether its seal wash
// was switched on here, and shows them as check marks. It sends nothing
// itself: every exchange goes through the view's mailbox.
//
// The service dialogs live as long as the frame and open modally from their
// menu items.
//
// Exit and closing the window only ask the program to end: the status view's
// watchdog ends it on its second tick (at once when no pump polls).
#pragma once

#include <QMainWindow>
#include <array>
#include <map>
#include <memory>

#include "IxtalDiagnostics/DiagnosticsView.h"
#include "IxtalDiagnostics/core/PumpConfiguration.h"

class QAction;
class QMenu;

namespace tolk {
class UiTimer;
}

namespace ixtal {

class CVordelDiagnosticsApp;
class CAlarmLogDlg;
class CLeakTestDlg;
class CLifeCountersDlg;
class CManualControlsDlg;
class CPlungerControlDlg;
class CPressureOffsetsDlg;
class CSerialNumberDlg;
class CSystemInfoDlg;
class CWetPrimeDlg;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kIdentifySeconds = 120;

    explicit CMainFrame(CVordelDiagnosticsApp& app);
    // Stops the poller before the dialogs go.
    ~CMainFrame() override;

    CVordelDiagnosticsView& View() { return *m_view; }
    // The menu item of a command (ids::); the service dialogs connect theirs.
    QAction* Action(int id) const;
    QMenu* FileMenu() const { return m_fileMenu; }

    // The menu commands.
    void SelectPump(int pump);
    void OnIdentify();
    void OnSealWashPrime();
    void OnResetPump();
    void OnExit();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* AddCommand(QMenu* menu, int id, const char* text, const char* prompt = nullptr);
    void BuildMenu();
    // Before a menu opens: greys what no pump can do; the File menu shows
    // the pumps by name, the absent ones greyed, the current one checked.
    void UpdateMenu(QMenu* menu);
    // Any identify period ended: the current pump no longer identifies.
    void OnIdentifyTimer();
    void ShowPumpChecks();
    // Makes the service dialogs and opens each from its menu item.
    void MakeDialogs();

    CVordelDiagnosticsApp& m_app;
    CVordelDiagnosticsView* m_view;
    QMenu* m_fileMenu = nullptr;
    std::map<int, QAction*> m_actions;
    std::array<bool, kPumpCount> m_identifyOn{};
    std::array<std::unique_ptr<tolk::UiTimer>, kPumpCount> m_identifyTimers;
    std::array<bool, kPumpCount> m_sealWashOn{};
    std::unique_ptr<CManualControlsDlg> m_manualControls;
    std::unique_ptr<CPlungerControlDlg> m_plungerControl;
    std::unique_ptr<CWetPrimeDlg> m_wetPrime;
    std::unique_ptr<CLeakTestDlg> m_leakTest;
    std::unique_ptr<CLifeCountersDlg> m_lifeCounters;
    std::unique_ptr<CPressureOffsetsDlg> m_pressureOffsets;
    std::unique_ptr<CSystemInfoDlg> m_systemInfo;
    std::unique_ptr<CSerialNumberDlg> m_serialNumber;
    std::unique_ptr<CAlarmLogDlg> m_alarmLog;
};

}  // namespace ixtal
