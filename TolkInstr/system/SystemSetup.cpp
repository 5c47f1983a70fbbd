// SetupMethod of the pump system: the detector addresses for the next
// trigger, the method checked against the shipped schema and loaded into the
// system method, the organizer's valve change, and the method handed to
// every configured module. A module that cannot be reached (an offline one
// is tried once more) or refuses its method refuses the method, with an
// error entry that names it and its address; the run of a method that was
// not taken starts no module.
#include <chrono>
#include <cstdint>

#include "Platform/clock/Clock.h"
#include "Platform/com/Bstr.h"
#include "Platform/com/ComError.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/method/MethodCheck.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/rivok/RivokRecords.h"
#include "TolkInstr/system/ModuleListLock.h"
#include "TolkInstr/system/ZolanSystem.h"
#include "TolkXML/RegistryConfiguration.h"

namespace {

// Takes a method from the host in a fixed order: detector addresses, checks of the text, loading
// into m_method, then the modules. SetupMethod runs these steps and turns their outcome into
// m_lastSetupFailed, which EnableRun and TriggerMethod test before they do anything. SetupModules
// serves the organizer first, since its valve change needs the flow stopped, and then the other
// modules; DownloadMethod serves those that are not proxied, and the generic pumps get the text
// itself. A refusal does not end the walk, so one attempt can report several modules.
constexpr const char* kHostInstrumentsKey = "Software\\Dunmere\\Vozodo\\Hollin\\Instruments";
constexpr const char* kContactClosureValue = "Detector Triggered By Contact Closure";
constexpr const char* kDetectorKey = "Software\\Dunmere\\Vozodo\\Hollin\\GPIBComms\\DETECTOR%d";
constexpr const char* kConfigurationDetectorKey =
    "Software\\Dunmere\\Vozodo\\Hollin\\GPIBComms\\Current Configuration %d\\DETECTOR%d";
constexpr int kDetectorKeys = 4;
constexpr int kLowestDetector = 2;
constexpr int kHighestDetector = 30;
// A method text of fewer bytes holds at most two characters.
constexpr unsigned kShortestMethodBytes = 5;
constexpr uint32_t kValveChangeWaitMs = 2000;
// The positions of valves 1 to 3, and valve 3's automatic choice.
constexpr uint32_t kValvePositions[CRivokMethod::kValves] = {2, 3, 2};
// This lies above valve 3's highest position of 2, so the range test in ValveChangePending would
// pass over it; it is tested on its own there.
constexpr uint32_t kAutomaticValve3 = 3;
// A valve the method gives no position (its registry description is
// missing) reads as -1.
constexpr uint32_t kMissingValve = 0xFFFFFFFFu;
// Why a module did not take its method, for its error entry.
constexpr const char* kUnreachable = "no instrument answers";
constexpr const char* kRefused = "the module refused the download";

}  // namespace

// SetupMethod and TriggerMethod both take their time from here, so the trigger delay is measured
// on one clock, in whole seconds.
std::time_t CZolanSystem::Now() {
    return std::chrono::system_clock::to_time_t(tolk::GetClock().WallNow());
}

bool CZolanSystem::SetupMethod(BSTR methodXml, bool atInitialConditions, bool flag, LONG value) {
    HRESULT result = S_OK;
    // Set before anything can throw: an exception skips the assignment at the end, and the method
    // then still counts as not taken.
    m_lastSetupFailed = true;
    try {
        // A failed state left from before would make AtMethodConditions answer without asking the
        // pumps.
        if (GetInstrStatus() == INSTR_FAILED) SetInstrStatus(INSTR_IDLE);
        m_contactClosure = GetRegistryInt(kHostInstrumentsKey, kContactClosureValue, 0);
        m_runEnabledSinceSetup = false;
        ReadDetectorAddresses();
        // SysStringByteLen gives 0 for a null BSTR, so null and empty texts both end here. Two
        // characters are 4 bytes and are refused, three are 6 and go on.
        if (SysStringByteLen(methodXml) < kShortestMethodBytes) {
            AddError(eInstrAlarmError, "Method is empty");
            DiagnosticLog(DiagDebug, "Error", "Method is empty");
            result = E_FAIL;
        } else if (const std::string problem = MethodProblem(methodXml); !problem.empty()) {
            AddError(eInstrAlarmError, problem.c_str());
            result = E_FAIL;
        } else if (!m_method->LoadFromXML(methodXml)) {
            DiagnosticLog(DiagDebug, "Error", "Failure to load from XML");
            result = E_FAIL;
        } else {
            // Has to come after the load, which fills the valves, and before SetupModules, where
            // ValveChangePending reads them.
            KeepMissingValves();
            ModuleListLock lock(m_moduleListMutex.get(), "SetupMethod");
            if (lock.Held()) result = SetupModules(methodXml, atInitialConditions, flag, value);
        }
        // Taken once the modules have their method, because TriggerMethod counts its delay from
        // this moment.
        m_setupTime = Now();
        m_lastSetupFailed = result != S_OK;
    } catch (const ComError& error) {
        // A ComError keeps its own code, while any other exception becomes E_ABORT. The caller
        // sees false for both; the code goes to the log.
        result = error.Error();
    } catch (...) {
        result = E_ABORT;
        DiagnosticLog(DiagError, "Exception", "Unhandled exception, returning 0x%lx",
                      static_cast<unsigned long>(static_cast<uint32_t>(result)));
    }
    DiagnosticLog(DiagDebug, "DEBUG", "SetupMethod: Returning 0x%lx",
                  static_cast<unsigned long>(static_cast<uint32_t>(result)));
    return result == S_OK;
}

// An empty result lets the setup go on. Any other text is put into the error list as it stands.
std::string CZolanSystem::MethodProblem(BSTR methodXml) {
    std::string folder;
    GetXMLPath(folder);
    return FindMethodProblem(tolk::BstrView(methodXml),
                             tolk::JoinPath(folder, ZolanMethod::kSchemaFileName));
}

bool CZolanSystem::DownloadMethod(CModuleInstrObjectCommon& adapter, bool atInitialConditions) {
    if (!adapter.PrepareMethodDownload()) {
        ReportNotTaken(adapter, kUnreachable);
        return false;
    }
    // Cleared before the call so that a true afterwards belongs to this download. It separates an
    // instrument that was not reached from one that refused; an old value would name the wrong
    // cause.
    adapter.requestUndelivered = false;
    if (!adapter.SetMethod(atInitialConditions)) {
        ReportNotTaken(adapter, adapter.requestUndelivered ? kUnreachable : kRefused);
        return false;
    }
    return true;
}

// The address is left out when it is empty. A module named Pump at address 7 gives "Pump at 7 did
// not take its method: no instrument answers".
void CZolanSystem::ReportNotTaken(CModuleInstrObjectCommon& adapter, const char* cause) {
    const std::string address = adapter.Address();
    const std::string module =
        address.empty() ? adapter.moduleName : adapter.moduleName + " at " + address;
    AddError(eInstrAlarmError,
             tolk::Format("%s did not take its method: %s", module.c_str(), cause).c_str());
}

// Rebuilds the list from nothing at each setup. With one pump it reads 4 keys, with several it
// reads 4 detectors for each of 4 configurations, 16 in all. A missing key reads as 0, which is
// below the lowest address and is dropped.
void CZolanSystem::ReadDetectorAddresses() {
    m_detectors.fill(-1);
    const bool severalPumps = ReadMultiPumps() > 1;
    for (int configuration = 1; configuration <= kDetectorKeys; ++configuration) {
        if (!severalPumps) {
            AddDetectorAddress(
                GetRegistryInt(tolk::Format(kDetectorKey, configuration), "Address", 0));
            continue;
        }
        for (int detector = 1; detector <= kDetectorKeys; ++detector) {
            AddDetectorAddress(GetRegistryInt(
                tolk::Format(kConfigurationDetectorKey, configuration, detector), "Address", 0));
        }
    }
}

void CZolanSystem::AddDetectorAddress(int address) {
    if (address < kLowestDetector || address > kHighestDetector) return;
    int held = 0;
    // Finds the end of the list and drops a repeated address on the way, so a detector shared by
    // several configurations is triggered once. Reading 5, 0, 5, 9 leaves 5, 9, -1.
    for (; held < kMaxDetectors && m_detectors[held] != -1; ++held) {
        if (m_detectors[held] == address) return;
    }
    if (held == kMaxDetectors) return;
    m_detectors[held] = address;
    // Keeps the list closed by -1. For the last free place this writes index kMaxDetectors, so the
    // array needs one element more than that.
    m_detectors[held + 1] = -1;
}

void CZolanSystem::KeepMissingValves() {
    uint32_t* valves = m_method->m_rivok.m_initialValve;
    for (int valve = 0; valve < CRivokMethod::kValves; ++valve) {
        if (valves[valve] != kMissingValve) continue;
        valves[valve] = CRivokMethod::kValveUnchanged;
        DiagnosticLog(DiagEvent, "DEBUG",
                      "Rivok valve %d has no position in the method; it stays where it is",
                      valve + 1);
    }
}

// True when a valve has to move: its position differs from the last one and lies between 1 and its
// highest. For valve 1, last at 1, a 2 is a change but a 3 is out of range and is not. Valve 3 on
// automatic counts as a change whatever its last position.
bool CZolanSystem::ValveChangePending() const {
    const uint32_t* valves = m_method->m_rivok.m_initialValve;
    if (valves[2] == kAutomaticValve3) return true;
    for (int valve = 0; valve < CRivokMethod::kValves; ++valve) {
        if (valves[valve] != lastRivokValvePositions[valve] && valves[valve] >= 1 &&
            valves[valve] <= kValvePositions[valve]) {
            return true;
        }
    }
    return false;
}

// Without a pending valve change the organizer is sent nothing and the result is true. Otherwise
// the flow is stopped on all online modules first, with 2 seconds for it to settle and 2 more
// after the download.
bool CZolanSystem::SetupOrganizer(bool atInitialConditions) {
    bool taken = true;
    for (Module& module : m_modules) {
        CModuleInstrObjectCommon& adapter = *module.adapter;
        if (adapter.slotIndex != CModuleInstrObjectCommon::kRivokModuleSlot) continue;
        if (!ValveChangePending()) continue;
        SetPumps(false);
        tolk::GetClock().SleepMs(kValveChangeWaitMs);
        // The download stands on the left of && so that it runs even when an earlier one has
        // failed.
        taken = DownloadMethod(adapter, atInitialConditions) && taken;
        tolk::GetClock().SleepMs(kValveChangeWaitMs);
    }
    return taken;
}

HRESULT CZolanSystem::SetupModules(BSTR methodXml, bool atInitialConditions, bool flag,
                                   LONG value) {
    HRESULT result = SetupOrganizer(atInitialConditions) ? S_OK : E_FAIL;
    const std::string xml = tolk::BstrToUtf8(methodXml);
    for (int slot = 0; slot < kPumpSlots; ++slot) {
        // Slot 0 belongs to the tag that begins with <GenericPump-1. The table stays valid after
        // the setup, and GenericMethodFor answers from it until the next one.
        const size_t at = xml.find(tolk::Format("<GenericPump-%d", slot + 1));
        m_genericMethod[slot] = at != std::string::npos && at > 0;
    }
    std::array<bool, kPumpSlots> served{};
    for (Module& module : m_modules) {
        CModuleInstrObjectCommon& adapter = *module.adapter;
        if (adapter.slotIndex == CModuleInstrObjectCommon::kRivokModuleSlot) continue;
        if (!adapter.proxied) {
            // There is no online test for these modules: PrepareMethodDownload decides whether an
            // offline one can be reached.
            if (!DownloadMethod(adapter, atInitialConditions)) result = E_FAIL;
            continue;
        }
        // An offline generic pump is passed over without an entry of its own. Its slot stays
        // unserved, so the last loop reports it if the method has a part for it.
        if (!adapter.online) continue;
        const bool pumpSlot = adapter.slotIndex >= 0 && adapter.slotIndex < kPumpSlots;
        // Marked before the pump is asked, so that one which refuses is reported for the refusal
        // and not also as missing.
        if (pumpSlot) served[adapter.slotIndex] = true;
        if (pumpSlot && m_genericMethod[adapter.slotIndex]) {
            if (!adapter.SetupMethodPassThrough(methodXml, atInitialConditions, flag, value)) {
                ReportNotTaken(adapter, kRefused);
                result = E_FAIL;
            }
        } else {
            AddError(eInstrAlarmError,
                     "Incompatible method - one or more online instruments have no method");
            result = E_FAIL;
        }
    }
    for (int slot = 0; slot < kPumpSlots; ++slot) {
        // Looks for the opposite mismatch, a part of the method without an online pump, and
        // reports the first one only. If the method has only GenericPump-2 and only the pump in
        // slot 0 is online, the loop above reports that pump and this one reports slot 1.
        if (!m_genericMethod[slot] || served[slot]) continue;
        AddError(eInstrAlarmError,
                 "Incompatible method - an online instrument cannot be found for the method");
        result = E_FAIL;
        break;
    }
    return result;
}
