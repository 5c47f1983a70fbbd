/*
 * Builds a pump status document from its configuration, loads status texts into it and hands out
 * its modules. PresentModules turns `Config` into a list of names, schema types and factory
 * functions; ChangeConfig makes module objects from that list, and the text Initialize adds
 * elements from it. The getters share GetOrMake, which searches `Modules` by name. `Config`
 * therefore has to be filled before the list is asked for, and ClearConfig has to be followed by
 * BindTopLevel if the document is to be used further.
 */
#include "TolkXML/ZolanXmlStatusDetail.h"

#include "Platform/ipc/NamedMutex.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkXML/RegistryConfiguration.h"

namespace {

// The lock of the status file, which is also this document's default file.
constexpr const char* kStatusFileLock = "ZOLANSTATUSFILELOCK";
// How long a load waits for the writer of the status file.
constexpr uint32_t kStatusFileLockMs = 3000;

// Holds the status file's lock for a load. A load that cannot have it goes
// on without: at worst it finds a half-written file, which it leaves out.
class StatusFileHold {
public:
    StatusFileHold()
        : m_mutex(tolk::NamedMutex::Open(kStatusFileLock)),
          m_hold(m_mutex.get(), kStatusFileLockMs) {
        if (!m_hold.Held()) {
            DiagnosticLog(DiagDebug, "DEBUG", "%s not taken; the status file is read without it",
                          kStatusFileLock);
        }
    }

private:
    // The order of these two members matters: m_hold is built from m_mutex and, being declared
    // after it, is destroyed first, so the hold ends while the mutex object still exists.
    std::unique_ptr<tolk::NamedMutex> m_mutex;
    tolk::NamedMutexHold m_hold;
};

// Gives the constructors of the different module classes one common signature, so that
// PresentModule can keep a plain function pointer.
template <class Module>
std::unique_ptr<HalvorXmlDocumentModule> Make(HalvorXmlDocument* document, const char* name) {
    return std::make_unique<Module>(document, name);
}

// A null text becomes an empty one, and the comparisons in PresentModules then work on contents,
// not on pointers.
std::string TextOf(HalvorXmlEnum& variable) {
    const char* text = variable;
    return text ? text : "";
}

}  // namespace

struct ZolanXmlStatusDetail::PresentModule {
    // Held as a string because the numbered names are formatted at run time; the schema types are
    // literals.
    std::string name;
    const char* schemaType;
    std::unique_ptr<HalvorXmlDocumentModule> (*make)(HalvorXmlDocument*, const char*);
};

ZolanXmlStatusDetail::ZolanXmlStatusDetail(const char* configuration, BSTR configurationXml)
    : HalvorXmlDocument("StatusDetail"), ConfigurationKey(configuration ? configuration : "") {
    ChangeConfig(configurationXml);
    // The test is on the pointer, not on whether the text loaded: an empty text leads here too,
    // although ChangeConfig has then used the registry. Without a text, binding waits for
    // Initialize.
    if (configurationXml != nullptr) InitializeFromSchema();
    SetInstrumentModelID("Zolan");
    m_strCompositor = "xsd:all";
}

ZolanXmlStatusDetail::~ZolanXmlStatusDetail() {
    // Removes the modules while every member of the document is still alive, and in ClearConfig's
    // order.
    ClearConfig();
}

// The null module name marks elements outside any module, where ZolanXmlFunction passes "Vordel1".
// This has to run after EmptyVariableList, which would forget the registrations again.
void ZolanXmlStatusDetail::BindTopLevel() {
    State.Initialize(this, nullptr, "State");
    Flow.Initialize(this, nullptr, "Flow");
    FlowUnits.Initialize(this, nullptr, "FlowUnits");
    CompositionA.Initialize(this, nullptr, "CompositionA");
    CompositionB.Initialize(this, nullptr, "CompositionB");
    CompositionC.Initialize(this, nullptr, "CompositionC");
    CompositionD.Initialize(this, nullptr, "CompositionD");
    RunTime.Initialize(this, nullptr, "RunTime");
    Pressure.Initialize(this, nullptr, "Pressure");
    FlowSourceA.Initialize(this, nullptr, "FlowSourceA");
    FlowSourceB.Initialize(this, nullptr, "FlowSourceB");
    VentState.Initialize(this, nullptr, "VentState");
}

void ZolanXmlStatusDetail::ChangeConfig(BSTR configurationXml) {
    ClearConfig();
    BindTopLevel();
    // The length of a null BSTR is 0, so null, empty and unloadable texts all go on to the
    // registry.
    if (SysStringByteLen(configurationXml) > 0 && Config.Initialize(configurationXml)) return;
    Config.InitializeFromRegistry(ConfigurationKey.c_str());
    // PresentModules reads `Config`, so the loop has to come after the registry read.
    for (const PresentModule& module : PresentModules()) {
        Modules.push_back(module.make(this, module.name.c_str()));
    }
}

void ZolanXmlStatusDetail::ClearConfig() {
    while (!Modules.empty()) Modules.pop_back();
    // This drops the top-level elements' registrations along with those of the modules, which is
    // why ChangeConfig binds them again.
    EmptyVariableList();
}

void ZolanXmlStatusDetail::AdaptToRegistry(const char* configuration) {
    // A null name keeps the present one and the modules still adapt. `Config` is not read again,
    // and no module is added or removed.
    if (configuration) ConfigurationKey = configuration;
    for (const auto& module : Modules) module->AdaptToRegistry(ConfigurationKey.c_str());
}

bool ZolanXmlStatusDetail::Initialize(const char* fileName) {
    // A local object, so the lock is kept until the base class's load has returned.
    StatusFileHold hold;
    return HalvorXmlDocument::Initialize(fileName);
}

bool ZolanXmlStatusDetail::Initialize(BSTR text) {
    std::vector<PresentModule> present = PresentModules();
    bool result = true;
    // A null or empty text skips the load but leaves `result` true, so missing module elements are
    // still added to the document as it stands.
    if (SysStringLen(text) > 0) {
        StatusFileHold hold;
        result = HalvorXmlDocument::Initialize(text);
    }
    if (result) {
        for (const PresentModule& module : present) {
            AddModule(module.name.c_str(), module.schemaType);
        }
    }
    // Comes after AddModule, so that the added elements exist when the variables are bound. It
    // runs after a failed load as well.
    InitializeFromSchema();
    return result;
}

std::vector<ZolanXmlStatusDetail::PresentModule> ZolanXmlStatusDetail::PresentModules() {
    int multiPumps = ReadMultiPumps();
    std::vector<PresentModule> present;
    std::string firstType = TextOf(Config.PumpSlot[0].Type);
    for (int n = 1; n <= ZolanConfig::kPumpSlots; ++n) {
        VordelConfig& slot = Config.PumpSlot[n - 1];
        // With MultiPumps 3 and only slot 1 enabled, slots 1 to 3 pass. With MultiPumps 0 or 1,
        // the Enable flags alone decide.
        if (!static_cast<bool>(slot.Enable) && !(multiPumps > 1 && n <= multiPumps)) continue;
        std::string type = TextOf(slot.Type);
        // If slot 1 is an enabled "Fennick" and slot 2 passes with an empty type, the list gets
        // "Fennick-1" and "Fennick-2". When slot 1's type is empty too, the last branch below
        // makes it a Vordel.
        if (type.empty()) type = firstType;
        if (type == "Tamber") {
            present.push_back(
                {tolk::Format("Tamber-%d", n), "tTamber", Make<TamberXmlStatusDetail>});
        } else if (type == "Fennick") {
            present.push_back(
                {tolk::Format("Fennick-%d", n), "tFennick", Make<FennickXmlStatusDetail>});
        } else {
            present.push_back({tolk::Format("Vordel%d", n), "tVordel", Make<IxtalXmlStatusDetail>});
        }
    }
    if (static_cast<bool>(Config.Rivok.Enable)) {
        present.push_back({"Rivok", "tRivok", Make<RivokXmlStatusDetail>});
    }
    // The three pumps share one module, so it is listed once however many of them are enabled.
    if (static_cast<bool>(Config.PexinA.Enable) || static_cast<bool>(Config.PexinB.Enable) ||
        static_cast<bool>(Config.PexinC.Enable)) {
        present.push_back({"Pexin", "tPexin", Make<PexinXmlStatusDetail>});
    }
    if (static_cast<bool>(Config.Brannock.Enable)) {
        present.push_back({"Brannock", "tBrannock", Make<BrannockXmlStatusDetail>});
    }
    if (static_cast<bool>(Config.Corrin.Enable)) {
        present.push_back({"Corrin", "tCorrin", Make<CorrinXmlStatusDetail>});
    }
    return present;
}

// The pointer is borrowed: `Modules` keeps ownership, and ClearConfig ends its validity.
HalvorXmlDocumentModule* ZolanXmlStatusDetail::GetModule(const char* name) const {
    for (const auto& module : Modules) {
        if (module->Name() == name) return module.get();
    }
    return nullptr;
}

// With `create` set, a module is made even if `Config` does not list it.
template <class Module>
Module* ZolanXmlStatusDetail::GetOrMake(const char* name, bool create) {
    if (name == nullptr) return nullptr;
    // A module of that name but of another kind is not the one asked for.
    if (HalvorXmlDocumentModule* found = GetModule(name)) return dynamic_cast<Module*>(found);
    if (!create) return nullptr;
    auto module = std::make_unique<Module>(this, name);
    // Taken before the move, which leaves `module` empty. Growth of the vector moves only the
    // owning pointers, so module pointers handed out earlier stay valid.
    Module* made = module.get();
    Modules.push_back(std::move(module));
    return made;
}

// Serves the slots listed as "Vordel%d": the name for slot 2 is "Vordel2", without the hyphen that
// the Tamber and Fennick names carry.
IxtalXmlStatusDetail* ZolanXmlStatusDetail::GetIxtalModule(const char* name, bool create) {
    return GetOrMake<IxtalXmlStatusDetail>(name, create);
}

TamberXmlStatusDetail* ZolanXmlStatusDetail::GetTamberModule(const char* name, bool create) {
    return GetOrMake<TamberXmlStatusDetail>(name, create);
}

FennickXmlStatusDetail* ZolanXmlStatusDetail::GetFennickModule(const char* name, bool create) {
    return GetOrMake<FennickXmlStatusDetail>(name, create);
}

RivokXmlStatusDetail* ZolanXmlStatusDetail::GetRivokModule(const char* name, bool create) {
    return GetOrMake<RivokXmlStatusDetail>(name, create);
}

PexinXmlStatusDetail* ZolanXmlStatusDetail::GetPexinModule(const char* name, bool create) {
    return GetOrMake<PexinXmlStatusDetail>(name, create);
}

BrannockXmlStatusDetail* ZolanXmlStatusDetail::GetBrannockModule(const char* name, bool create) {
    return GetOrMake<BrannockXmlStatusDetail>(name, create);
}

// After a ChangeConfig that loaded a text, this gives null for "Corrin" until a call sets
// `create`, since that path makes no modules.
CorrinXmlStatusDetail* ZolanXmlStatusDetail::GetCorrinModule(const char* name, bool create) {
    return GetOrMake<CorrinXmlStatusDetail>(name, create);
}
