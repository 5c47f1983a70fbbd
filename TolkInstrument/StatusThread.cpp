// The status thread: every poll interval it asks each instance's
// pump-system object for its status detail and keeps the answer in the
// cache, from which the host's status questions are answered.
#include <exception>

#include "Platform/com/ComInitialize.h"
#include "Platform/registry/RegistryStore.h"
#include "Platform/thread/Thread.h"
#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/DiagnosticTimers.h"
#include "TolkCommon/services/GitInterfaceHolder.h"
#include "TolkInstrument/ServerStatics.h"

namespace {

// Polls instance `instance` once: the answer replaces its cached values.
void PollInstance(ServerStatics& statics, int instance) {
    _InstrStatus state = INSTR_UNKNOWN;
    bool hasErrors = false;
    CComBSTR detail;
    CComPtr<IInstrument> pointer;
    {
        // The table's answer and the lines logged about it, microseconds
        // apart, look at the registry file once.
        const tolk::RegistryReadTogether oneLook;
        pointer = GitInterfaceHolder<IInstrument>::Get(statics.instances[instance].cookie);
        if (!pointer) {
            DiagnosticLog(DiagDebug, "CVordelServer",
                          "Found NULL IInstrument in StatusThreadProc(%d)", instance);
            return;
        }
    }
    pointer->GetStatusDetail(&state, &hasErrors, &detail);
    std::lock_guard guard(statics.statusLock);
    try {
        InstanceEntry& entry = statics.instances[instance];
        entry.cachedStatusDetail = detail;
        entry.cachedState = state;
        entry.cachedHasErrors = hasErrors;
    } catch (...) {
        // The cache keeps what it had.
    }
}

// Sleeps the poll interval, or less when the statics are being released.
void SleepPollInterval(ServerStatics& statics) {
    statics.stopping.Wait(statics.pollIntervalMs);
}

}  // namespace

uint32_t StatusThreadProc() {
    ServerStatics& statics = Statics();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const auto id = static_cast<int>(tolk::CurrentThreadId());
    PerformanceLog("CVordelServer::StatusThreadProc", "THREAD STARTING, ID=%d", id);
    DiagnosticLog(DiagDebug, "VORDELSERVER", "Starting Status Thread, ID=%d", id);
    while (statics.running) {
        for (int i = 0; !statics.resetComms && statics.running && i < statics.instanceTotal; ++i) {
            try {
                PollInstance(statics, i);
            } catch (...) {
                PerformanceLog("EXCEPTION 2", "in StatusThreadProc");
            }
        }
        SleepPollInterval(statics);
    }
    PerformanceLog("StatusThreadProc", "STATUS THREAD EXITING");
    CoUninitialize();
    return 0;
}
