// The status walk of the pump system: the merged state, the flow stop once
// per error episode, the modules' status-detail records and the error list.
#include <algorithm>
#include <mutex>

#include "Platform/clock/Clock.h"
#include "Platform/text/Format.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkInstr/system/ModuleListLock.h"
#include "TolkInstr/system/ZolanSystem.h"

namespace {

constexpr uint32_t kFlowStopWaitMs = 2000;

bool IsGenericFailure(int state) {
    return state == INSTR_UNKNOWN || state == INSTR_FAILED || state == INSTR_NOTFOUND;
}

}  // namespace

_InstrStatus CZolanSystem::GetStatus(bool* hasErrors) {
    _InstrStatus state = INSTR_UNKNOWN;
    bool errors = false;
    try {
        WalkStatus(state, errors);
        if (errors && !m_stopFlowDone) {
            DiagnosticLog(DiagDebug, "DEBUG", "Stopping flow on all pumps due to error");
            ErrorSetPumps(false);
            tolk::GetClock().SleepMs(kFlowStopWaitMs);
            m_stopFlowDone = true;
        } else if (!errors) {
            m_stopFlowDone = false;
        }
        SetInstrStatus(state);
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception thrown in GetStatus");
    }
    if (hasErrors) *hasErrors = errors;
    return state;
}

void CZolanSystem::WalkStatus(_InstrStatus& state, bool& hasErrors) {
    ModuleListLock lock(m_moduleListMutex.get(), "GetStatus");
    if (!lock.Held()) return;
    if (m_stall) m_stall->Begin(StallView());
    int first = INSTR_UNKNOWN;
    int other = INSTR_UNKNOWN;
    bool moduleError = false;
    bool otherRetrying = false;
    // A bus module of this poll found no bus: the others are not read.
    bool busLost = false;
    int index = 0;
    for (Module& module : m_modules) {
        CModuleInstrObjectCommon& adapter = *module.adapter;
        std::lock_guard inUse(adapter.inUse);
        int& target = index == 0 ? first : other;
        if (busLost && adapter.OnBus() && !adapter.IsSimulated()) {
            SkipUnreachable(adapter, target, moduleError);
        } else {
            adapter.GetStatus(&target, &moduleError);
            busLost = busLost || (adapter.OnBus() && adapter.transportLost);
        }
        const PollStall::Outcome stall =
            m_stall ? m_stall->Read(static_cast<size_t>(index)) : PollStall::Outcome{};
        if (target != INSTR_UNKNOWN) {
            adapter.inErrorEpisode = moduleError;
            if (!moduleError) adapter.alarmsCollected = false;
            if (module.where.empty()) module.where = adapter.Where();
        }
        if (stall.reported && !adapter.proxied) {
            // The host has been told of its loss while the poll waited: its
            // retries are used up.
            adapter.retryCount = adapter.retryLimit + 1;
            target = INSTR_FAILED;
            ReportLost(adapter, stall, hasErrors);
        } else if (target == INSTR_UNKNOWN && !adapter.proxied) {
            // Each poll period that passed before its read failed was an
            // unreadable poll; the last is counted below.
            if (stall.periods > 1)
                adapter.retryCount =
                    std::min(adapter.retryCount + stall.periods - 1, adapter.retryLimit + 1);
            if (adapter.RetryAllowed(false)) {
                // A first module that may still answer leaves the system as
                // the last poll found it: a run in progress stays RUNNING.
                target = index == 0 ? GetInstrStatus() : INSTR_IDLE;
                if (index != 0) otherRetrying = true;
            } else {
                target = INSTR_FAILED;
                ReportLost(adapter, stall, hasErrors);
            }
        } else {
            adapter.RetryAllowed(true);
        }
        if (moduleError) {
            DiagnosticLog(DiagDebug, "DEBUG", "hasError TRUE returned by module %d (%s)", index,
                          adapter.m_strConfigName.c_str());
            hasErrors = true;
            // Its alarms join the error list now, once in the episode: the
            // host's error questions that come during the next poll are
            // answered from this one.
            CollectAlarms(adapter);
        }
        if (adapter.proxied && IsGenericFailure(target)) {
            first = target;
            hasErrors = true;
            DiagnosticLog(DiagError, "DEBUG", "GetStatus returned %d by module %d (%s)", target,
                          index, adapter.m_strConfigName.c_str());
        }
        state = static_cast<_InstrStatus>(first);
        ++index;
    }
    if (m_stall) m_stall->End();
    // A run does not end while another module that may have been lost is
    // still being retried: its loss reaches the host with the run's end, at
    // the latest when its retries run out.
    if (otherRetrying && state == INSTR_IDLE && GetInstrStatus() == INSTR_RUNNING)
        state = INSTR_RUNNING;
}

void CZolanSystem::SkipUnreachable(CModuleInstrObjectCommon& adapter, int& state, bool& hasErrors) {
    // Another read would wait for the bus as long as the one that found it
    // gone: the module counts as unreadable at once, and is left as a failed
    // read leaves a bus module: offline (the flow stop does not wait for it
    // either), to be bound again at its next read.
    DiagnosticLog(DiagDebug, "DEBUG", "%s not read: the bus was not reached in this poll",
                  adapter.m_strConfigName.c_str());
    state = INSTR_UNKNOWN;
    hasErrors = false;
    adapter.online = false;
    adapter.statusRead = false;
    const std::string where = adapter.Where();
    adapter.readFailure =
        where.empty() ? std::string() : where + ": " + CModuleInstrObjectCommon::kNoBusCause;
}

std::vector<PollStall::Module> CZolanSystem::StallView() const {
    std::vector<PollStall::Module> view;
    view.reserve(m_modules.size());
    for (const Module& module : m_modules) {
        const CModuleInstrObjectCommon& adapter = *module.adapter;
        view.push_back({adapter.moduleName, module.where, adapter.retryCount, adapter.retryLimit,
                        !adapter.proxied, adapter.OnBus(), adapter.failureReported});
    }
    return view;
}

void CZolanSystem::ReportLost(CModuleInstrObjectCommon& adapter, const PollStall::Outcome& stall,
                              bool& hasErrors) {
    hasErrors = true;
    if (!adapter.MarkLost()) return;
    DiagnosticLog(DiagDebug, "DEBUG", "Couldn't read status for %s, no more retries",
                  adapter.m_strConfigName.c_str());
    if (stall.reported) {
        for (const std::string& entry : stall.entries) AddError(eInstrAlarmError, entry.c_str());
        return;
    }
    AddError(eInstrAlarmError,
             tolk::Format("Failed to read module status (%s)", adapter.moduleName.c_str()).c_str());
    if (!adapter.readFailure.empty())
        AddError(eInstrAlarmError,
                 tolk::Format("%s at %s", adapter.moduleName.c_str(), adapter.readFailure.c_str())
                     .c_str());
}

bool CZolanSystem::CollectAlarms(CModuleInstrObjectCommon& adapter) {
    if (adapter.alarmsCollected) return true;
    const bool read = adapter.GetPendingAlarms();
    // Only an error episode is remembered: a module without errors is asked
    // at every collection, as before.
    adapter.alarmsCollected = read && adapter.inErrorEpisode;
    return read;
}

bool CZolanSystem::GetSystemDetailedStatus(CZolanStatusDocument& document, bool refresh) {
    Walk("GetSystemDetailedStatus", [&] {
        for (Module& module : m_modules) {
            std::lock_guard inUse(module.adapter->inUse);
            module.adapter->GetDetailedStatus(document, refresh);
        }
    });
    return true;
}

bool CZolanSystem::AppendGenericInstrumentStatusXML(BSTR* statusXml) {
    Walk("AppendGenericInstrumentStatusXML", [&] {
        for (Module& module : m_modules) {
            if (module.adapter->proxied) module.adapter->AppendStatusDetail(statusXml);
        }
    });
    return true;
}

int CZolanSystem::GetHeadSize(int slot) {
    int headSize = 0;
    Walk("GetHeadSize", [&] {
        for (Module& module : m_modules) {
            if (module.adapter->slotIndex != slot) continue;
            headSize = module.adapter->HeadSize();
            return;
        }
    });
    return headSize;
}

bool CZolanSystem::GetErrorInfo(int* count) {
    const int before = m_nAlarmCount;
    if (count) *count = before;
    bool everyModule = true;
    const bool walked = Walk("GetErrorInfo", [&] {
        for (Module& module : m_modules) {
            DiagnosticLog(DiagDebug, "DEBUG", "ZOLAN: Getting Error Info: ErrorCount %d, Role:%s",
                          m_nAlarmCount, module.adapter->moduleName.c_str());
            if (!CollectAlarms(*module.adapter)) {
                DiagnosticLog(DiagDebug, "DEBUG", "ZOLAN: Failed to get error info");
                everyModule = false;
                return;
            }
        }
    });
    if (walked && everyModule && count) *count = m_nAlarmCount;
    return true;
}
