// The application state of the Rivok diagnostics program, apart from its
// windows: the one Remote to the organizer, the organizer's mutex and the
// flags through which the buttons and dialogs ask the worker
// (RivokWorker.h) for its exchanges.
//
// Threads: the window thread sets request flags and reads the watchdog's
// state; the worker clears the flags it serves, owns the Remote and takes
// the mutex. Every flag is atomic; nothing else is shared.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "TolkRemote/InstrumentMutex.h"
#include "TolkRemote/Remote.h"

namespace rivok {

// What the buttons ask for; the worker's next poll sends it and clears it,
// so a press repeated before that poll sends once.
struct RequestFlags {
    static constexpr int kToggles = 9;

    std::atomic<bool> startRequested{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> resetRequested{false};
    std::atomic<bool> methodRequested{false};
    std::atomic<int> methodNumber{1};  // 1 to 3
    // ToggleAnalyticalPrep, NextColumn, Toggle1 to Toggle7.
    std::array<std::atomic<bool>, kToggles> toggleRequested{};
    std::atomic<bool> identifyStartRequested{false};
    std::atomic<bool> identifyStopRequested{false};
    std::atomic<bool> alarmRequested{false};
    std::atomic<bool> serialRequested{false};
    // The worker polls at its next pass.
    std::atomic<bool> pollNow{false};
};

class CRivokDiagnosticsApp {
public:
    CRivokDiagnosticsApp();
    ~CRivokDiagnosticsApp();
    CRivokDiagnosticsApp(const CRivokDiagnosticsApp&) = delete;
    CRivokDiagnosticsApp& operator=(const CRivokDiagnosticsApp&) = delete;

    // The start-up of the core: the Remote goes Ethernet, and the
    // organizer's display name is read for the title.
    void InitInstance();
    // "Diagnostics: <name>".
    const std::string& Title() const { return m_title; }

    // A button: sets `flag` and has the worker poll at once.
    void Request(std::atomic<bool>& flag);
    void RequestMethod(int number);
    void RequestToggle(int index);
    RequestFlags& Flags() { return m_flags; }

    // --- The worker's side ----------------------------------------------
    Remote& GetRemote() { return m_remote; }
    // Creates the mutex of the organizer at `address`.
    bool CreateMutex(const std::string& address);
    // Sets communicating, then waits for the mutex without limit (until the
    // program ends: then false, communicating cleared). Re-entrant.
    bool Lock();
    // Releases one Lock; communicating clears with the last.
    void Unlock();

    // Whether an exchange holds or waits for the mutex.
    bool Communicating() const { return m_lockDepth > 0; }
    // 0 = the instrument information is still to be read.
    std::atomic<bool> infoRead{false};
    // The six method buttons are shown.
    std::atomic<bool> serviceMode{false};
    // The Security Check Point's OK: the service code (ServiceCode.h)
    // toggles service mode; any other text does nothing.
    void EnterServiceCode(const std::string& text);
    // The poll and the watchdog act only once the view's first update set it.
    std::atomic<bool> pollAllowed{false};

    // The program ends: waits for the mutex give up.
    void RequestExit() { m_exitRequested = true; }
    bool ExitRequested() const { return m_exitRequested; }

private:
    Remote m_remote;
    InstrumentMutex m_mutex;
    RequestFlags m_flags;
    std::string m_title;
    std::atomic<int> m_lockDepth{0};
    std::atomic<bool> m_exitRequested{false};
};

}  // namespace rivok
