/*
 * Builds and tears down a system of module adapters and supplies the guarded walk over them.
 * Construction opens the mutex and stores the adapter maker, but makes no adapter yet. Walk takes
 * the mutex, runs the caller's function and turns an exception into a log line and a false result.
 * The run-enabled calls go through it and consult just the front adapter.
 */
#include "TolkInstr/system/ZolanSystem.h"

#include <exception>

#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/SecurityAttrib.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/system/ModuleListLock.h"
#include "TolkRemote/gpib/IeeeDevice.h"

namespace {

constexpr const char* kMutexPrefix = "ZOLANMODULELIST_MUTEX";
constexpr const char* kSystemName = "Halvor Pemmer System";
constexpr const char* kSystemVersion = "1.00";
constexpr const char* kSystemType = "Zolan";
// The detector device: the board's own address, no secondary addressing.
constexpr int kDetectorLockTimeoutMs = 10000;

}  // namespace

CZolanSystem::CZolanSystem(const std::string& configuration)
    : CZolanSystem(configuration, &CZolanSystem::MakeAdapter) {}

CZolanSystem::CZolanSystem(const std::string& configuration, AdapterMaker maker)
    : m_method(std::make_unique<CZolanSystemMethod>(configuration.c_str())),
      m_configuration(configuration),
      m_makeAdapter(std::move(maker)) {
    // Built once, at the first construction, and shared by every later system in the process.
    static CSecurityAttrib attributes;
    // Configuration "Vordel_1" gives "ZOLANMODULELIST_MUTEX_Vordel_1", so systems of different
    // configurations do not block each other.
    m_moduleListMutex = tolk::NamedMutex::Open(std::string(kMutexPrefix) + "_" + configuration,
                                               *attributes.GetFullAccessAttributes());
    m_detector = std::make_unique<IeeeDevice>(0, false, kDetectorLockTimeoutMs);
    m_detectors.fill(-1);

    m_strFullName = kSystemName;
    m_strShortName = kSystemName;
    m_strSerialNumber = kUnknownSerialNumber;
    m_strVersion1 = kSystemVersion;
    m_strVersion2 = kSystemVersion;
    m_bDescriptionFlag1 = true;
    m_bDescriptionFlag2 = true;
    m_nDescriptionValue = 2;
    m_SupportedInterfaces[0] = IID_IInstrument;
    m_nReserved1 = 0;
    m_nReserved2 = 1;
    m_nHostClass = 3;
    m_strTypeName = kSystemType;
}

CZolanSystem::~CZolanSystem() {
    Terminate();
    Walk("RemoveAll", [this] {
        while (!m_modules.empty()) m_modules.erase(m_modules.begin());
    });
    m_modules.clear();  // also when the lock was not taken
    // Reset after the adapters are gone, and the mutex after the walk that needed it.
    m_method.reset();
    m_moduleListMutex.reset();
    m_detector.reset();
}

std::vector<CModuleInstrObjectCommon*> CZolanSystem::Modules() const {
    std::vector<CModuleInstrObjectCommon*> adapters;
    for (const Module& module : m_modules) adapters.push_back(module.adapter.get());
    return adapters;
}

bool CZolanSystem::Walk(const char* operation, const std::function<void()>& walk) {
    try {
        // The lock lives inside the try block, so a throwing walk has released it before the
        // handler logs. Changes the walk made before throwing remain.
        ModuleListLock lock(m_moduleListMutex.get(), operation);
        if (!lock.Held()) return false;
        walk();
        return true;
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception thrown in %s", operation);
        return false;
    }
}

bool CZolanSystem::RunWasEnabled() {
    // Stays false when the lock is not taken, the list is empty or the front adapter has no
    // instrument.
    bool enabled = false;
    Walk("RunWasEnabled", [&] {
        if (m_modules.empty()) return;
        CInstrument* instrument = m_modules.front().adapter->m_pInstrument;
        enabled = instrument && instrument->RunWasEnabled();
    });
    return enabled;
}

void CZolanSystem::SetRunEnabled(bool on) {
    Walk("SetRunEnabled", [&] {
        if (m_modules.empty()) return;
        CModuleInstrObjectCommon& first = *m_modules.front().adapter;
        if (!first.online) return;
        // A proxied adapter takes the flag through its own EnableRun; another passes it straight
        // to its instrument, if it has one.
        if (first.proxied)
            first.EnableRun(on, 0);
        else if (first.m_pInstrument)
            first.m_pInstrument->SetRunEnabled(on);
    });
}
