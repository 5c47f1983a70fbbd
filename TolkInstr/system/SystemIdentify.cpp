// Identify of the pump system: the modules that the registry configuration
// names, their adapters (made at the first Identify, reused in order later)
// and the identification name each adapter is given, as the table of module
// kinds (ModuleKinds.h) says for each kind.
#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "Platform/com/Bstr.h"
#include "Platform/process/ProcessState.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/system/ModuleKinds.h"
#include "TolkInstr/system/ModuleListLock.h"
#include "TolkInstr/system/ZolanSystem.h"
#include "TolkRemote/gpib/IeeeDevice.h"
#include "TolkXML/ZolanRegistry.h"

namespace {

constexpr const char* kProductKey = "Zolan";
constexpr const char* kDefaultFirstPump = "Drevin_1";

// The interface clear of the bus happens at the first Identify of the
// process only, whichever system makes it.
std::atomic<bool> g_busCleared{false};
const tolk::ProcessStateReset g_forgetBusClear([] { g_busCleared = false; });

// The module configuration that fills `slotKey` of `configuration`; empty
// when there is none.
std::string SlotName(const std::string& configuration, const std::string& slotKey) {
    BSTR name = GetSecondaryConfigurationName(configuration, kProductKey, slotKey);
    std::string text = tolk::BstrToUtf8(name);
    SysFreeString(name);
    return text;
}

}  // namespace

bool CZolanSystem::Identify(BSTR configuration, int options) {
    m_stopFlowDone = false;
    m_anyModule = false;
    bool result = true;
    try {
        const std::string name = tolk::BstrToUtf8(configuration);
        bool walked = false;
        std::vector<std::string> failures;
        {
            ModuleListLock lock(m_moduleListMutex.get(), "Identify");
            if (lock.Held()) {
                walked = true;
                IdentifyModules(name, options, result);
                for (const Module& module : m_modules) {
                    if (!module.adapter->identifyFailure.empty())
                        failures.push_back(module.adapter->identifyFailure);
                }
            }
        }
        // A first Identify that could not walk the list leaves it to the
        // next one to make the adapters.
        if (walked) m_createAdapters = false;
        ClearAlarms();
        // A module whose own instrument server could not be created is
        // told the host among the new Identify's entries.
        for (const std::string& failure : failures) AddError(eInstrAlarmError, failure.c_str());
        SetInstrStatus(INSTR_IDLE);
        Register();
    } catch (const std::exception& error) {
        DiagnosticLog(DiagDebug, "DEBUG", "Failed: %s", error.what());
    } catch (const char* text) {
        DiagnosticLog(DiagDebug, "DEBUG", "Failed: %s", text);
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Zolan identify exception");
    }
    return result;
}

void CZolanSystem::IdentifyModules(const std::string& configuration, int options, bool& result) {
    m_nFlags = options;
    m_strConfigName = configuration + " System";
    ClearBusOnce();
    m_nextModule = 0;

    // A pump's failure stays the answer of the pumps after it until one of
    // them is identified.
    bool pumpResult = true;
    for (int slot = 0; slot < kPumpSlots; ++slot) {
        const std::string slotKey = tolk::Format("Vordel%d", slot + 1);
        std::string name = SlotName(configuration, slotKey);
        if (name.empty() && slot == 0) name = kDefaultFirstPump;
        if (name.empty()) continue;
        const ModuleKindRow& row = ModuleKindOf(PumpKind(name));
        if (std::optional<bool> identified =
                IdentifyModule(row, slot, {configuration, slotKey, name}, options))
            pumpResult = *identified;
        if (!pumpResult) {
            result = false;
            DiagnosticLog(DiagDebug, "DEBUG", "Failed: Error identifying PUMP1");
        }
    }
    for (const ModuleKindRow& row : ModuleKinds()) {
        if (!row.slotKey) continue;
        const std::string slotKey = row.slotKey;
        const std::string name = SlotName(configuration, slotKey);
        if (name.empty()) continue;
        if (IdentifyModule(row, row.slot, {configuration, slotKey, name}, options).value_or(true))
            continue;
        result = false;
        DiagnosticLog(DiagDebug, "DEBUG", "Failed: Error identifying %s", row.failureName);
    }
}

std::optional<bool> CZolanSystem::IdentifyModule(const ModuleKindRow& row, int slot,
                                                 const ConfiguredModule& module, int options) {
    if (row.registered) m_anyModule = true;
    CModuleInstrObjectCommon* adapter = NextAdapter(row.kind, slot, module.name);
    if (!adapter) return false;
    const std::optional<std::string> identification = row.identification(module);
    if (!identification) return std::nullopt;
    return adapter->Identify(*identification, options);
}

CModuleInstrObjectCommon* CZolanSystem::NextAdapter(ModuleKind kind, int slot,
                                                    const std::string& name) {
    if (m_createAdapters) {
        std::unique_ptr<CModuleInstrObjectCommon> adapter = m_makeAdapter(*this, kind, slot, name);
        if (!adapter) {
            DiagnosticLog(DiagError, "DEBUG", "Failed: no %s module can be served for %s",
                          ModuleKindOf(kind).logName, name.c_str());
            return nullptr;
        }
        m_modules.push_back({kind, std::move(adapter)});
        return m_modules.back().adapter.get();
    }
    // Slots are unique in the list, so the next adapter of this slot is the
    // one of the first Identify; it must be of the same kind.
    for (size_t i = m_nextModule; i < m_modules.size(); ++i) {
        if (m_modules[i].adapter->slotIndex != slot) continue;
        if (m_modules[i].kind != kind) break;
        m_nextModule = i + 1;
        return m_modules[i].adapter.get();
    }
    DiagnosticLog(DiagError, "DEBUG",
                  "Failed: the system holds no %s module in slot %d for %s; the configuration "
                  "changed since the first Identify",
                  ModuleKindOf(kind).logName, slot + 1, name.c_str());
    return nullptr;
}

void CZolanSystem::ClearBusOnce() {
    if (g_busCleared.exchange(true)) return;
    if (!m_detector->IsControllerInCharge()) m_detector->SendInterfaceClear();
}
