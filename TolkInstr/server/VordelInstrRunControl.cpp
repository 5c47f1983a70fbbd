// The host's run-control operations: Identify (with the option bits and the
// system object's life), SetupMethod, EnableRun, TriggerMethod, Stop,
// Terminate, AtMethodConditions, RequestExclusive and ReleaseExclusive.
#include "Platform/com/ComError.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/DiagnosticTimers.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/server/VordelInstr.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkInstr/system/ZolanSystem.h"
#include "TolkXML/ZolanRegistry.h"

// Returns S_FALSE only when an option bit was carried out. A refused name or a failed
// identification still gives S_OK here.
HRESULT CVordelInstr::Identify(BSTR configurationName, LONG options) {
    bool optionHandled = false;
    Call("Identify", Refusals::Logged, [&](std::string&) -> HRESULT {
        const std::string name = tolk::BstrToUtf8(configurationName);
        // The name becomes part of registry paths and named objects.
        if (!tolk::IsSafeName(name)) Refuse("Invalid configuration name");
        // Stored before the option bits are handled, because HandleOptionBits takes the
        // configuration from this member.
        m_configuration = name;
        DiagnosticLog(DiagEvent, "oVordel:Identify", "\"%s\"", name.c_str());
        // Must come before the option bits, which are written to this area. An area that is
        // already open is kept.
        if (!m_statusArea.IsCreated()) m_statusArea.Open(name.c_str());
        // A call with an option bit ends here: no system object is made, rebuilt or identified.
        if (HandleOptionBits("oVordel:Identify", options)) {
            optionHandled = true;
            return S_OK;
        }
        // The registry can only add simulation: options 0 with Simulate 1 gives kSimulateBit,
        // while a bit set by the host stays set when Simulate is 0.
        LONG bits = options;
        if (GetRegistryInt(ZolanModuleKey(name), "Simulate", 0, 0) != 0) bits |= kSimulateBit;
        // Another session's Identify during a run leaves the run, its
        // modules and the system state alone.
        if (m_system && m_system->GetInstrStatus() == INSTR_RUNNING) {
            DiagnosticLog(DiagEvent, "oVordel:Identify", "The system is running: left as it is");
        } else {
            // Comes first because it may drop the system and the status document, which the lines
            // below then make anew.
            RebuildWhenConfigChanged();
            m_lastPoll.ForgetPolls();
            // Read at each Identify that finds no run in progress, so a changed PollDelayMsec
            // takes effect then.
            m_lastPoll.Stall().SetPeriod(static_cast<uint32_t>(GetRegistryInt(
                std::string(kInstrumentsRegistryKey) + "\\Zolan", "PollDelayMsec", 1600)));
            if (!m_system) m_system = std::make_unique<CZolanSystem>(name);
            // Repeated on every pass, since m_system may be a new object that does not yet know
            // the stall watch.
            m_system->WatchPolls(&m_lastPoll.Stall());
            if (!m_statusDocument)
                m_statusDocument = std::make_unique<CZolanStatusDocument>(name.c_str());
            // On failure the new objects stay, and the next Identify uses them again instead of
            // building others.
            if (!m_system->Identify(configurationName, bits))
                Refuse("System identification failed");
        }
        std::string unit;
        // Starts at 1, which leaves pressures unscaled if no other factor is supplied. This part
        // also runs when a running system was left alone; BuildStatusDetail uses the factor for
        // the status document.
        float factor = 1.0f;
        GetRegistryPressureUnits(unit, &factor, nullptr);
        m_pressureFactor = factor;
        return S_OK;
    });
    return optionHandled ? S_FALSE : S_OK;
}

// Carries out one bit per call, with reset before suspend before resume: reset and suspend
// together only reset. True tells Identify to stop there.
bool CVordelInstr::HandleOptionBits(const std::string& logName, LONG options) {
    const char* configuration = m_configuration.c_str();
    if (options & kResetCommsBit) {
        DiagnosticLog(DiagEvent, logName.c_str(), "ResetComms");
        // Only leaves a request in the status area. The next GetStatusDetail that polls finds it,
        // answers INSTR_NOTFOUND with errors and clears it.
        m_statusArea.SetResetComms(true, configuration);
    } else if (options & kSuspendCommsBit) {
        DiagnosticLog(DiagEvent, logName.c_str(), "SuspendComms");
        m_statusArea.SetSuspended(true, configuration);
    } else if (options & kResumeCommsBit) {
        DiagnosticLog(DiagEvent, logName.c_str(), "ResumeComms");
        m_statusArea.SetSuspended(false, configuration);
    } else {
        return false;
    }
    return true;
}

void CVordelInstr::RebuildWhenConfigChanged() {
    // The mark is cleared only when a system object was actually dropped; without one it stays set
    // for a later Identify.
    if (GetRegistryInt(kZolanKey, kConfigChangedValue, 0, 0) == 0 || !m_system) return;
    m_system.reset();
    m_statusDocument.reset();
    SetRegistryInt(kZolanKey, kConfigChangedValue, 0);
}

HRESULT CVordelInstr::SetupMethod(BSTR methodXml, bool goToInitialConditions, bool flag,
                                  LONG value) {
    Call("SetupMethod", Refusals::Logged, [&](std::string& failure) -> HRESULT {
        ResetDiagnosticTime(nullptr);
        // m_system is used unchecked below, so this relies on the guard refusing a call that has
        // no system object.
        SetupGuard();
        if (!m_system->SetupMethod(methodXml, goToInitialConditions, flag, value)) {
            failure = "Failed to setup method.";
            // Makes the failure visible to later status calls: GetStatus reports the error flag,
            // and the FAILED state keeps GetStatusDetail from asking the modules. The reset
            // request is added last.
            m_hasErrors = true;
            m_system->SetInstrStatus(INSTR_FAILED);
            m_statusArea.SetResetComms(true, m_configuration.c_str());
            return E_FAIL;
        }
        // Set only after a successful setup; Stop clears it again.
        if (goToInitialConditions) m_system->SystemMethod()->AtInitialConditions() = true;
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::EnableRun(bool waitForWireTrigger, float runTimeMinutes) {
    const CallOutcome outcome = Call("EnableRun", Refusals::Logged, [&](std::string&) -> HRESULT {
        DiagnosticLog(DiagDebug, m_category.c_str(), "EnableRun: runTime=%.2f, wireTrigger=%s",
                      runTimeMinutes, waitForWireTrigger ? "yes" : "no");
        RunGuard();
        m_system->EnableRun(waitForWireTrigger, runTimeMinutes);
        return S_OK;
    });
    // Here the host does learn of a refusal, through S_FALSE; TriggerMethod passes the same guard
    // but answers S_OK either way.
    return outcome.refused ? S_FALSE : S_OK;
}

HRESULT CVordelInstr::TriggerMethod() {
    Call("TriggerMethod", Refusals::Logged, [&](std::string&) -> HRESULT {
        RunGuard();
        m_system->TriggerMethod();
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::Stop(LONG) {
    // Declared outside the lambda so that a lock taken below lasts until Stop returns. Call can
    // lock again within it because the mutex is recursive.
    std::unique_lock<tolk::RecursiveMutex> objectLock;
    // The poll under way may wait long on a module that does not answer:
    // the stop then goes beside it, to every module it can reach.
    const bool besideThePoll = m_lastPoll.PollUnderWayElseLock(m_lock, objectLock);
    // Shared by both ways of stopping; besideThePoll decides which system call is made, since the
    // object lock is not held beside a poll.
    auto stop = [&](std::string&) -> HRESULT {
        if (!m_system) return S_OK;
        StopGuard();
        if (besideThePoll) {
            m_system->StopBesideTheWalk();
        } else {
            m_system->Stop();
        }
        // Undoes the mark from SetupMethod: after a stop the system no longer counts as being at
        // initial conditions.
        m_system->SystemMethod()->AtInitialConditions() = false;
        return S_OK;
    };
    if (!besideThePoll) {
        Call("Stop", Refusals::Unhandled, stop);
        return S_OK;
    }
    const char* logName = "oVordel:Stop";
    DiagnosticLog(DiagEvent, m_callCategory.c_str(), "%s (beside the poll)", logName);
    // Call would wait for the object lock that the poll holds, which is the very delay to be
    // avoided, so the lambda runs in its frame directly.
    RunInFrame(logName, m_callCategory, Refusals::Unhandled, stop);
    return S_OK;
}

HRESULT CVordelInstr::Terminate() {
    Call("Terminate", Refusals::Unhandled, [&](std::string&) -> HRESULT {
        if (!m_system) return S_OK;
        m_system->Terminate();
        // Set after Terminate, so that this is the state left behind. The object itself is kept,
        // and a later Identify can use it again.
        m_system->SetInstrStatus(INSTR_TERMINATED);
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::AtMethodConditions(bool* atConditions) {
    Call("AtMethodConditions", Refusals::Unhandled, [&](std::string&) -> HRESULT {
        if (!atConditions) throw ComError(E_POINTER);
        *atConditions = false;
        // Without a system object the answer stays false.
        if (m_system) m_system->AtMethodConditions(atConditions);
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::RequestExclusive(LONG value1, bool* granted, LONG value2) {
    Call("RequestExclusive", Refusals::Dropped, [&](std::string&) -> HRESULT {
        DiagnosticLog(DiagDebug, m_category.c_str(), "RequestExclusive");
        if (!granted) throw ComError(E_POINTER);
        // With no system object there is nothing to contend for, so access is granted at once;
        // otherwise the system decides.
        if (!m_system) {
            *granted = true;
        } else {
            m_system->RequestExclusive(value1, granted, value2);
        }
        return S_OK;
    });
    return S_OK;
}

HRESULT CVordelInstr::ReleaseExclusive() {
    Call("ReleaseExclusive", Refusals::Dropped, [&](std::string&) -> HRESULT {
        DiagnosticLog(DiagDebug, m_category.c_str(), "ReleaseExclusive");
        // A grant given without a system object needs no release, so the call then does nothing.
        if (m_system) m_system->ReleaseExclusive();
        return S_OK;
    });
    return S_OK;
}
