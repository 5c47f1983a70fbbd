// The state that every CVordelServer of the local server's process shares:
// the instance total and poll interval read from the registry, the status
// cache of each instance, the interface-table cookies through which every
// thread reaches an instance's pump-system object, the run and Reset Comms
// flags, and the status thread that polls every instance into the cache.
//
// Instances are the pump systems "Vordel_1" .. "Vordel_4" (numbers 0 to 3);
// the tables hold four, and `MultiPumps` is taken as 0 to 4 wherever it
// bounds a loop or a table.
//
// Locking: the status lock guards the cached values, the ready flags, the
// users of an instance and the writes of the cookies; it is never held
// across a call into a pump-system object. Cookies are read without it.
// The status documents are used only on the main thread. The flags and the
// instance total are atomics that the status thread reads every cycle.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/thread/Event.h"
#include "Platform/thread/RecursiveMutex.h"
#include "Platform/thread/Thread.h"
#include "TolkCommon/connections/ConnectionServer.h"
#include "TolkCommon/instrument/InstrStatus.h"
#include "TolkXML/ZolanXmlStatusDetail.h"

// The diagnostic log's category of the server object and its statics.
inline constexpr const char* kVordelServerCategory = "CVordelServer";

inline constexpr int kInstanceSlots = 4;
// How long the status-detail file's mutex "ZOLANSTATUSFILELOCK" is awaited.
inline constexpr uint32_t kStatusFileLockMs = 3000;
inline constexpr const char* kStatusFileLockName = "ZOLANSTATUSFILELOCK";
inline constexpr const char* kStatusFileName = "Zolan-StatusDetail-~Current.xml";

// One pump system served by the process.
struct InstanceEntry {
    // The last poll's answer (guarded by the status lock).
    _InstrStatus cachedState = INSTR_NOTFOUND;
    bool cachedHasErrors = false;
    CComBSTR cachedStatusDetail;
    // Set by EnableRun, reported once by GetStatus (status lock).
    bool ready = false;
    // The pump-system object's IInstrument in the interface table; 0 while
    // not registered. Written under the status lock, read without it.
    std::atomic<DWORD> cookie{0};
    // Parses the cached status detail for the host (main thread only);
    // made for the instances below the instance total.
    std::unique_ptr<ZolanXmlStatusDetail> statusDocument;
    // The local-server objects that use the instance: the one that
    // registered it, every borrower and scripting object (status lock).
    int users = 0;
};

struct ServerStatics {
    // Live CVordelServer objects (main thread only).
    int objectCount = 0;
    // Whether InitializeStatics ran and ReleaseStatics has not yet.
    std::atomic<bool> initialized{false};
    // `MultiPumps`, 0 to 4, while initialised; else 0.
    std::atomic<int> instanceTotal{0};
    std::atomic<uint32_t> pollIntervalMs{1600};
    // The main loop and the status thread run while it is set; only
    // ReleaseStatics clears it and nothing sets it again.
    std::atomic<bool> running{true};
    // The thread of the main loop (0 before it runs), woken when `running`
    // is cleared.
    std::atomic<uint32_t> loopThread{0};
    // Set with `running` cleared: ends the status thread's sleep early.
    tolk::Event stopping{tolk::Event::ManualReset};
    // While set, the status thread does not poll.
    std::atomic<bool> resetComms{false};
    tolk::RecursiveMutex statusLock;
    std::unique_ptr<tolk::Thread> statusThread;
    // The process's connection table, handed to the common library.
    ConnectionData connectionTable{};
    // The time of the last accepted host Identify, seconds since 1970 (0:
    // none yet).
    int64_t lastIdentifyTime = 0;
    // The instrument servers of generic pumps: ProxyCLSID text -> cookie of
    // their IInstrument2 (main thread only).
    std::map<std::string, DWORD> componentCookies;
    InstanceEntry instances[kInstanceSlots];
};

// The statics of the process.
ServerStatics& Statics();

// Reads the registry, deletes the status-detail file, hands out the
// connection table, prepares the cache and starts the status thread; does
// nothing while initialised.
void InitializeStatics();
// Clears the run flag; the first call after InitializeStatics also joins
// the status thread and frees the cache (the main thread's last object and
// the shutdown monitor may call it at once: one of them does the work).
// Never called from the status thread.
void ReleaseStatics();

// Tries `section` until it is entered or, with a `limitMs` other than 0, the
// time slept in `stepMs` steps reaches the limit: then "TIMEOUT on <name>"
// goes to the performance log (when `name` is not empty) and the answer is
// false. The caller leaves an entered section.
bool TryEnterCriticalSectionTimed(tolk::RecursiveMutex& section, const std::string& name,
                                  uint32_t limitMs, uint32_t stepMs);

// The status thread's body: polls every instance's status detail into the
// cache, then sleeps the poll interval, while the run flag is set.
uint32_t StatusThreadProc();

// The entry of instance `instance` (0 to 3), or null for any other number.
InstanceEntry* InstanceAt(int instance);
