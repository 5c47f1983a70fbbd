// The worker of the Rivok diagnostics program: the one thread that talks to
// the organizer. It reads the organizer's address, then passes every 100 ms
// on the suite's clock and polls every tenth pass, or at the next pass once
// a button asked (pollNow). It does I/O only: it keeps the texts the view
// shows (RivokTexts) and the window thread puts them on the screen.
//
// One poll: the service-button step (a hook that the view runs on its own
// thread); then, once the view allowed polling, under the organizer's
// mutex the plain commands whose flags are set, in the order 15, 16, 1000
// to 1008, 12, 41; then each under its own hold of the mutex the method
// load, the identify start, the alarm read and the new serial number as
// asked; then the status, the valve statistics and, until it has been
// read, the instrument information. Sends wait 25 ms for their reply,
// reads none. A failed read leaves the texts as they were; a failed send
// is not reported.
#pragma once

#include <array>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "RivokDiagnostics/core/DiagPacket.h"

namespace rivok {

class CRivokDiagnosticsApp;

// What form 101 shows, as texts.
struct RivokTexts {
    std::string state;
    std::string runTime;
    std::string errors;  // "Yes" or "No"
    std::string analyticalPrep;
    std::string columnSelection;
    std::array<std::string, 6> switches;
    std::string powerOnTime;
    std::string analyticalPrepCycles;
    std::string analyticalPrepErrors;
    std::string regenerationCycles;
    std::string regenerationErrors;
    std::string ipAddress;
    std::string serialNumber;
    // Analytical/Prep, analytic column selector, regeneration.
    std::array<std::string, 3> valveTypes;
    std::string firmwareVersion;
    std::string checksum;
    std::string alarmLevel;
    std::string alarmText;
    // "Get Alarm Data" is enabled: the last status read reported errors.
    bool alarmEnabled = false;
};

class RivokWorker {
public:
    static constexpr int kPassMs = 100;
    static constexpr int kPassesPerPoll = 10;
    static constexpr unsigned kSendDelayMs = 25;
    // The identify time-out sent for an empty, 0 or negative field.
    static constexpr unsigned kDefaultIdentifySeconds = 10;
    // The longest new serial number the view hands over.
    static constexpr size_t kSerialNumberLength = 79;
    static constexpr char kNoAddressText[] = "Failed to get IP address from registry.";

    explicit RivokWorker(CRivokDiagnosticsApp& app);
    // Stops and joins the thread.
    ~RivokWorker();
    RivokWorker(const RivokWorker&) = delete;
    RivokWorker& operator=(const RivokWorker&) = delete;

    void Start();
    // Asks the thread to end (a wait for the mutex gives up too) and joins it.
    void Stop();
    bool Started() const { return m_thread.joinable(); }

    // Reads the organizer's address and, when it is usable, addresses the
    // Remote and creates the mutex; otherwise shows kNoAddressText and
    // answers false (no polling).
    bool OpenOrganizer();
    // One poll, as the thread runs it.
    void Poll();

    RivokTexts Texts() const;
    // The view's texts that the poll sends: the identify time-out field and
    // the new serial number (cut to kSerialNumberLength characters).
    void SetIdentifyTimeout(const std::string& text);
    void SetNewSerialNumber(const std::string& text);
    // The first step of every poll; the view shows or hides the service
    // buttons on its own thread.
    void SetServiceStep(std::function<void()> step);

private:
    void Run();
    void SendPlainCommands();
    void SendMethod();
    void SendIdentify();
    void ReadAlarm();
    void SendSerialNumber();
    void ReadStatus();
    void ReadValveStatistics();
    void ReadInstrumentInformation();
    // One exchange under its own hold of the mutex; its Remote result.
    int Send(int command, DiagPacket& request);
    bool Read(int command, DiagPacket& reply);
    // The seconds of the identify time-out field.
    unsigned IdentifySeconds() const;

    CRivokDiagnosticsApp& m_app;
    mutable std::mutex m_textsLock;
    RivokTexts m_texts;
    std::string m_identifyTimeout;
    std::string m_newSerialNumber;
    std::function<void()> m_serviceStep;

    std::mutex m_threadLock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace rivok
