// Run control of the pump system after SetupMethod: arming, triggering the
// modules and the detectors, stopping, switching flow, dropping the
// connections and the exclusive-use calls.
#include <chrono>

#include <mutex>
#include <optional>

#include "Platform/clock/Clock.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/system/ModuleListLock.h"
#include "TolkInstr/system/ZolanSystem.h"
#include "TolkRemote/gpib/IeeeDevice.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

// Starts and stops what SetupMethod has prepared. EnableRun and TriggerMethod depend on the state
// it leaves, namely m_lastSetupFailed, m_setupTime, m_genericMethod and the detector list, so they
// have to come after it. The stop and flow calls go on to the next module when one refuses and
// merge the answers into one result. StopBesideTheWalk differs in its locking: it does not go
// through Walk but takes each module's own inUse lock, so that a stop can still reach modules
// while the status poll waits on one.
constexpr int kDefaultTriggerDelaySeconds = 9;
constexpr uint32_t kTriggerPauseMs = 1000;

}  // namespace

bool CZolanSystem::EnableRun(bool waitForWireTrigger, float runTimeMinutes) {
    if (m_lastSetupFailed) {
        DiagnosticLog(DiagEvent, "DEBUG", "EnableRun: the method was not set up, nothing is armed");
        return true;
    }
    try {
        runTime = runTimeMinutes;
        // A run time of zero or less means that the caller gives none, and the loaded method's own
        // time is used instead.
        if (runTime <= 0) {
            runTime = m_method->RunTime();
            DiagnosticLog(DiagDebug, "DEBUG", "Resetting runtime to %.2f", runTime);
        }
        ModuleListLock lock(m_moduleListMutex.get(), "EnableRun");
        for (Module& module : m_modules) {
            CModuleInstrObjectCommon& adapter = *module.adapter;
            // The lock may not have been obtained, and the list must not be walked without it.
            if (!lock.Held()) break;
            if (!adapter.online) continue;
            if (!adapter.proxied) {
                adapter.EnableRun(waitForWireTrigger, runTime);
                CInstrument* instrument = adapter.m_pInstrument;
                if (!instrument) continue;
                if (CConnection* connection = instrument->GetConnection())
                    connection->SetRuntime(runTime);
                DiagnosticLog(DiagDebug, "DEBUG", "%s Setting runtime to %.2f",
                              instrument->InstrumentType(), runTime);
            } else if (!m_runEnabledSinceSetup && GenericMethodFor(adapter)) {
                // A generic pump is armed once per setup, as m_runEnabledSinceSetup is set below
                // and cleared by SetupMethod. It gets the caller's value unchanged: a 0 arrives as
                // 0, although runTime holds the method's time by then.
                adapter.EnableRunPassThrough(waitForWireTrigger, runTimeMinutes);
                DiagnosticLog(DiagDebug, "DEBUG", "%s  Setting runtime to %.2f",
                              adapter.m_strShortName.c_str(), runTime);
            }
        }
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception thrown in EnableRun");
    }
    m_method->WaitForWireTrigger() = waitForWireTrigger;
    m_runEnabledSinceSetup = true;
    return true;
}

// The range is tested before the index is used, because a module can have a slot outside the
// generic pumps' table. The table itself is filled by SetupModules from the text of the last
// method.
bool CZolanSystem::GenericMethodFor(const CModuleInstrObjectCommon& adapter) const {
    return adapter.slotIndex >= 0 && adapter.slotIndex < kPumpSlots &&
           m_genericMethod[adapter.slotIndex];
}

bool CZolanSystem::TriggerMethod() {
    if (m_lastSetupFailed) {
        DiagnosticLog(DiagEvent, "DEBUG",
                      "TriggerMethod: the method was not set up, nothing is triggered");
        return false;
    }
    bool result = true;
    try {
        tolk::Clock& clock = tolk::GetClock();
        clock.SleepMs(kTriggerPauseMs);
        const int delay = GetRegistryInt(kZolanKey, "TriggerDelay", kDefaultTriggerDelaySeconds);
        const std::time_t elapsed = Now() - m_setupTime;
        // Only the rest of the delay is slept, and the pause above counts towards it. With the
        // default of 9 seconds and 4 seconds gone since the setup, this waits 5 more; after 9 or
        // more it does not wait.
        if (elapsed < delay) clock.SleepFor(std::chrono::seconds(delay - elapsed));
        try {
            ModuleListLock lock(m_moduleListMutex.get(), "TriggerMethod");
            for (Module& module : m_modules) {
                if (!lock.Held()) break;
                // A refusal is remembered but does not end the walk, so the remaining modules are
                // still triggered.
                if (!module.adapter->TriggerMethod()) result = false;
                if (!module.adapter->proxied) module.adapter->UpdateState();
            }
        } catch (...) {
            // Caught here and not by the outer handler, so that the detectors below are triggered
            // even when a module throws.
            DiagnosticLog(DiagError, "Exception", "In TriggerMethod");
        }
        // A nonzero setting means that the detectors are started by contact closure, and they then
        // get no trigger over the bus. The address list ends at the first -1.
        if (m_contactClosure == 0) {
            for (int i = 0; i < kMaxDetectors && m_detectors[i] != -1; ++i)
                DiagnosticLog(DiagTiming, "DEBUG", "Triggering detector at IEEE address %d",
                              m_detectors[i]);
            m_detector->TriggerAll(m_detectors.data());
        }
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception thrown in TriggerMethod");
    }
    return result;
}

bool CZolanSystem::Stop() {
    bool result = true;
    Walk("Stop", [&] {
        for (Module& module : m_modules) {
            CModuleInstrObjectCommon& adapter = *module.adapter;
            if (!adapter.online) continue;
            if (!adapter.Stop()) result = false;
            if (adapter.m_pInstrument) adapter.m_pInstrument->StopRuntimeClock();
        }
    });
    return result;
}

bool CZolanSystem::StopBesideTheWalk() {
    // Reading() names the module that the poll is reading, if there is one. The index is checked
    // against the list before use, and busHeld is set only when that module is on the bus.
    const std::optional<size_t> reading = m_stall ? m_stall->Reading() : std::nullopt;
    const bool busHeld =
        reading && *reading < m_modules.size() && m_modules[*reading].adapter->OnBus();
    // A module the poll is reading is free again within a read's time,
    // unless the poll waits on it: that one is not waited for longer.
    constexpr std::chrono::seconds kWaitForARead(1);
    bool result = true;
    try {
        for (Module& module : m_modules) {
            CModuleInstrObjectCommon& adapter = *module.adapter;
            if (!adapter.online) continue;
            // The wait of up to a second applies to each module in turn, so several busy modules
            // add up. The lock is released at the end of each pass.
            std::unique_lock inUse(adapter.inUse, kWaitForARead);
            // Owning the module's lock is not enough while the poll's read holds the bus: a stop
            // sent to another bus module would wait behind that read. Modules off the bus are
            // still stopped.
            if (!inUse.owns_lock() || (busHeld && adapter.OnBus())) {
                DiagnosticLog(DiagError, "DEBUG",
                              "Stop cannot reach %s: the status poll waits on %s",
                              adapter.moduleName.c_str(), inUse.owns_lock() ? "the bus" : "it");
                result = false;
                continue;
            }
            if (!adapter.Stop()) result = false;
            if (adapter.m_pInstrument) adapter.m_pInstrument->StopRuntimeClock();
        }
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception thrown in Stop");
        return false;
    }
    return result;
}

bool CZolanSystem::SetPumps(bool on) {
    return SetPumpsOf("SetPumps", on, false);
}

bool CZolanSystem::ErrorSetPumps(bool on) {
    return SetPumpsOf("ErrorSetPumps", on, true);
}

// With onlyStopOnError set, modules without stopOnSystemError keep their flow; this is how
// GetStatus stops the flow on an error. SetPumps reaches every online module, as the organizer's
// valve change needs.
bool CZolanSystem::SetPumpsOf(const char* operation, bool on, bool onlyStopOnError) {
    bool result = true;
    Walk(operation, [&] {
        for (Module& module : m_modules) {
            CModuleInstrObjectCommon& adapter = *module.adapter;
            if (!adapter.online || (onlyStopOnError && !adapter.stopOnSystemError)) continue;
            if (!adapter.SetPump(on)) result = false;
        }
    });
    return result;
}

bool CZolanSystem::Terminate() {
    Walk("Terminate", [&] {
        for (Module& module : m_modules) {
            CModuleInstrObjectCommon& adapter = *module.adapter;
            if (!adapter.m_pInstrument) {
                DiagnosticLog(DiagDebug, "DEBUG", "Error: No instrument object");
                continue;
            }
            // A connection dropped before (an earlier Terminate) is not
            // dropped again: it may be another holder's now.
            if (const std::optional<int> left = adapter.m_pInstrument->Disconnect())
                DiagnosticLog(DiagDebug, "DEBUG", "Dropped connection to %s, remaining refs=%d",
                              adapter.m_strConfigName.c_str(), *left);
        }
    });
    return true;
}

// The online modules all get the same granted pointer. With none online, *granted keeps the
// caller's value.
bool CZolanSystem::RequestExclusive(LONG value1, bool* granted, LONG value2) {
    Walk("RequestExclusive", [&] {
        for (Module& module : m_modules) {
            if (module.adapter->online) module.adapter->RequestExclusive(value1, granted, value2);
        }
    });
    return true;
}

bool CZolanSystem::ReleaseExclusive() {
    Walk("ReleaseExclusive", [&] {
        for (Module& module : m_modules) {
            if (module.adapter->online) module.adapter->ReleaseExclusive();
        }
    });
    return true;
}

void CZolanSystem::AtMethodConditions(bool* atConditions) {
    if (!atConditions) return;
    *atConditions = true;
    // A failed system answers true without asking the pumps.
    if (GetInstrStatus() == INSTR_FAILED) return;
    Walk("AtMethodConditions", [&] {
        for (Module& module : m_modules) {
            if (!module.adapter->proxied) continue;
            // Each pump answers into its own variable, so a later true cannot cover an earlier
            // false. Modules that are not proxied are not asked.
            bool at = true;
            module.adapter->AtMethodConditions(&at);
            if (!at) *atConditions = false;
        }
    });
}
