// Identify of the pump system: the modules that the registry configuration
// names, their adapters (made at the first Identify, reused in order later)
// and the identification name each adapter is given.
#include <atomic>
#include <exception>

#include "Platform/com/Bstr.h"
#include "Platform/paths/Paths.h"
#include "Platform/process/ProcessState.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstr/driver/CorrinInstrObjectCommon.h"
#include "TolkInstr/driver/FennickInstrObjectCommon.h"
#include "TolkInstr/driver/PexinInstrObjectCommon.h"
#include "TolkInstr/driver/TamberInstrObjectCommon.h"
#include "TolkInstr/generic/GenericInstrObjectCommon.h"
#include "TolkInstr/ixtal/IxtalInstrObjectCommon.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/rivok/RivokInstrObjectCommon.h"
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

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The module configuration that fills `slotKey` of `configuration`; empty
// when there is none.
std::string SlotName(const std::string& configuration, const std::string& slotKey) {
    BSTR name = GetSecondaryConfigurationName(configuration, kProductKey, slotKey);
    std::string text = tolk::BstrToUtf8(name);
    SysFreeString(name);
    return text;
}

// The "SN" value of the module configuration that fills `slotKey`; empty
// without one. A serial number that would not stay one name in the
// adapter's registry path counts as none (logged).
std::string SerialNumber(const std::string& configuration, const std::string& slotKey) {
    const std::string module = ZolanSlotConfiguration(configuration.c_str(), slotKey.c_str());
    if (module.empty()) return {};
    std::string serial = GetRegistryString(ZolanModuleKey(module), "SN", "");
    if (!serial.empty() && !tolk::IsSafeName(serial)) {
        DiagnosticLog(DiagError, "DEBUG", "Failed: serial number of %s is not a name",
                      module.c_str());
        return {};
    }
    return serial;
}

const char* KindName(CZolanSystem::ModuleKind kind) {
    switch (kind) {
        case CZolanSystem::ModuleKind::Ixtal:
            return "Drevin";
        case CZolanSystem::ModuleKind::Tamber:
            return "Tamber";
        case CZolanSystem::ModuleKind::Fennick:
            return "Fennick";
        case CZolanSystem::ModuleKind::Generic:
            return "Generic";
        case CZolanSystem::ModuleKind::Rivok:
            return "Rivok";
        case CZolanSystem::ModuleKind::Pexin:
            return "Pexin";
        case CZolanSystem::ModuleKind::Corrin:
            return "Corrin";
    }
    return "?";
}

}  // namespace

CZolanSystem::ModuleKind CZolanSystem::PumpKind(const std::string& name) {
    if (StartsWith(name, "Tamber")) return ModuleKind::Tamber;
    if (StartsWith(name, "Fennick")) return ModuleKind::Fennick;
    if (StartsWith(name, "Drevin")) return ModuleKind::Ixtal;
    return ModuleKind::Generic;
}

std::unique_ptr<CModuleInstrObjectCommon> CZolanSystem::MakeAdapter(CZolanSystem& system,
                                                                    ModuleKind kind, int slot,
                                                                    const std::string& name) {
    CZolanSystemMethod& method = *system.SystemMethod();
    switch (kind) {
        case ModuleKind::Ixtal:
            return std::make_unique<CIxtalInstrObjectCommon>(&system, slot, &method.m_ixtal[slot]);
        case ModuleKind::Tamber:
            return std::make_unique<CTamberInstrObjectCommon>(&system, slot,
                                                              &method.m_tamber[slot]);
        case ModuleKind::Fennick:
            return std::make_unique<CFennickInstrObjectCommon>(&system, slot,
                                                               &method.m_fennick[slot]);
        case ModuleKind::Generic:
            return std::make_unique<CGenericInstrObjectCommon>(&system, slot, name);
        case ModuleKind::Rivok:
            return std::make_unique<CRivokInstrObjectCommon>(&system, slot, &method.m_rivok);
        case ModuleKind::Pexin:
            return std::make_unique<CPexinInstrObjectCommon>(&system, slot, &method.m_pexin);
        case ModuleKind::Corrin:
            return std::make_unique<CCorrinInstrObjectCommon>(&system, slot, &method.m_corrin);
    }
    return nullptr;
}

bool CZolanSystem::Identify(BSTR configuration, int options) {
    m_stopFlowDone = false;
    m_anyModule = false;
    bool result = true;
    try {
        const std::string name = tolk::BstrToUtf8(configuration);
        bool walked = false;
        {
            ModuleListLock lock(m_moduleListMutex.get(), "Identify");
            if (lock.Held()) {
                walked = true;
                IdentifyModules(name, options, result);
            }
        }
        // A first Identify that could not walk the list leaves it to the
        // next one to make the adapters.
        if (walked) m_createAdapters = false;
        ClearAlarms();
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

    bool moduleResult = true;
    for (int slot = 0; slot < kPumpSlots; ++slot) {
        if (!IdentifyPump(configuration, slot, options, moduleResult)) continue;
        if (!moduleResult) {
            result = false;
            DiagnosticLog(DiagDebug, "DEBUG", "Failed: Error identifying PUMP1");
        }
    }
    const struct {
        const char* slotKey;
        ModuleKind kind;
        int slot;
        const char* failure;
    } modules[] = {
        {"Rivok", ModuleKind::Rivok, CModuleInstrObjectCommon::kRivokModuleSlot, "Rivok"},
        {"Pexin", ModuleKind::Pexin, CModuleInstrObjectCommon::kPexinModuleSlot, "Pexin"},
        {"Keldon", ModuleKind::Corrin, CModuleInstrObjectCommon::kCorrinModuleSlot,
         "Keldon (Corrin)"},
    };
    for (const auto& module : modules) {
        if (IdentifyNamedModule(configuration, module.slotKey, module.kind, module.slot, options))
            continue;
        result = false;
        DiagnosticLog(DiagDebug, "DEBUG", "Failed: Error identifying %s", module.failure);
    }
}

bool CZolanSystem::IdentifyPump(const std::string& configuration, int slot, int options,
                                bool& moduleResult) {
    const std::string slotKey = tolk::Format("Vordel%d", slot + 1);
    std::string name = SlotName(configuration, slotKey);
    if (name.empty() && slot == 0) name = kDefaultFirstPump;
    if (name.empty()) return false;

    const ModuleKind kind = PumpKind(name);
    CModuleInstrObjectCommon* adapter = NextAdapter(kind, slot, name);
    if (kind != ModuleKind::Generic) m_anyModule = true;
    if (!adapter) {
        moduleResult = false;
        return true;
    }
    std::string identification = name;
    std::string serial;
    bool identify = false;
    switch (kind) {
        case ModuleKind::Tamber:
        case ModuleKind::Fennick:
            identify = true;
            break;
        case ModuleKind::Ixtal:
            serial = SerialNumber(configuration, slotKey);
            identification = std::string(CIxtalInstrObjectCommon::kModelCode) + "#" + serial;
            identify = !serial.empty();
            break;
        default: {
            const size_t underscore = name.find('_');
            const size_t hash = name.find('#');
            if (underscore != std::string::npos && underscore > 0) {
                serial = SerialNumber(configuration, slotKey);
                identification = name.substr(0, underscore) + "#" + serial;
            } else if (hash != std::string::npos && hash > 0) {
                serial = name.substr(hash + 1);
            }
            identify = !serial.empty();
            break;
        }
    }
    if (identify) moduleResult = adapter->Identify(identification, options);
    return true;
}

bool CZolanSystem::IdentifyNamedModule(const std::string& configuration, const char* slotKey,
                                       ModuleKind kind, int slot, int options) {
    const std::string name = SlotName(configuration, slotKey);
    if (name.empty()) return true;
    m_anyModule = true;
    CModuleInstrObjectCommon* adapter = NextAdapter(kind, slot, name);
    if (!adapter) return false;
    if (kind == ModuleKind::Rivok) {
        const std::string serial = GetRegistryString(ZolanModuleKey(name), "SN", "");
        return adapter->Identify(std::string(CRivokInstrObjectCommon::kModelCode) + "#" + serial,
                                 options);
    }
    return adapter->Identify(name, options);
}

CModuleInstrObjectCommon* CZolanSystem::NextAdapter(ModuleKind kind, int slot,
                                                    const std::string& name) {
    if (m_createAdapters) {
        std::unique_ptr<CModuleInstrObjectCommon> adapter = m_makeAdapter(*this, kind, slot, name);
        if (!adapter) {
            DiagnosticLog(DiagError, "DEBUG", "Failed: no %s module can be served for %s",
                          KindName(kind), name.c_str());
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
                  KindName(kind), slot + 1, name.c_str());
    return nullptr;
}

void CZolanSystem::ClearBusOnce() {
    if (g_busCleared.exchange(true)) return;
    if (!m_detector->IsControllerInCharge()) m_detector->SendInterfaceClear();
}
