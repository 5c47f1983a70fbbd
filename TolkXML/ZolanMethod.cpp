/*
 * Builds the method document from parameter modules chosen by its embedded configuration.
 * ChangeConfig settles Config and, when that comes from the registry, makes a module for each
 * enabled slot or device; Initialize then loads a method text and adds the matching module
 * elements. The Get...Module methods look a module up by name and may make it on demand. Modules
 * owns them all, so pointers handed out last only until the next ClearConfig.
 */
#include "TolkXML/ZolanMethod.h"

#include "Platform/files/Files.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/ModelAndRootFolder.h"

namespace {

using ModulePtr = std::unique_ptr<HalvorXmlDocumentModule>;

// Gives each module class a factory of the same signature, so that PumpFamily can hold it as a
// plain function pointer.
template <class Module>
ModulePtr MakeModuleOf(HalvorXmlDocument* document, const char* name) {
    return std::make_unique<Module>(document, name);
}

// The pump families of a slot: its module element, schema type and class.
struct PumpFamily {
    const char* family;
    // Takes the slot number counted from 1; only the Vordel format has no hyphen.
    const char* moduleFormat;
    const char* schemaType;
    ModulePtr (*make)(HalvorXmlDocument*, const char*);
};
constexpr PumpFamily kTamber{"Tamber", "Tamber-%d", "tTamber", MakeModuleOf<TamberParameters>};
constexpr PumpFamily kFennick{"Fennick", "Fennick-%d", "tFennick", MakeModuleOf<FennickParameters>};
constexpr PumpFamily kIxtal{"Vordel", "Vordel%d", "tVordel", MakeModuleOf<IxtalParameters>};

// Any text other than "Tamber" or "Fennick", the empty one and "None" included, counts as the
// Vordel family, so callers need no case for an unknown type.
const PumpFamily& FamilyNamed(const std::string& family) {
    if (family == kTamber.family) return kTamber;
    if (family == kFennick.family) return kFennick;
    return kIxtal;
}

// For slot 1 this gives "Tamber-2", "Fennick-2" or "Vordel2".
std::string ModuleName(const PumpFamily& family, int slot) {
    return tolk::Format(family.moduleFormat, slot + 1);
}

// Must pass before SlotEnabled or SlotFamily is called with a caller's slot, since those index
// PumpSlot unchecked.
bool IsSlot(int slot) {
    return slot >= 0 && slot < ZolanConfig::kPumpSlots;
}

}  // namespace

ZolanMethod::ZolanMethod(const char* configurationKey, BSTR configuration)
    : HalvorXmlDocument("Method"),
      RunTime(this, nullptr, "RunTime", nullptr),
      Comment(this, nullptr, "Comment", nullptr),
      ConfigurationKey(configurationKey ? configurationKey : "") {
    // The model names the folder of the schemas and default documents: it
    // must be set before the first of them is read.
    SetInstrumentModelID("Zolan");
    m_strCompositor = "xsd:all";
    SetLanguageIndependent(false);
    SetSchema(kSchemaFileName);
    // Last, because it makes the modules and initialises them from the schema set just above.
    ChangeConfig(configuration);
}

ZolanMethod::~ZolanMethod() {
    ClearConfig();
}

// Modules are made here only when the registry supplies the configuration. After a configuration
// text has been accepted the list stays empty, and the Get...Module methods make configured
// modules when first asked.
void ZolanMethod::ChangeConfig(BSTR configuration) {
    ClearConfig();
    RunTime.Initialize(this, nullptr, "RunTime");
    Comment.Initialize(this, nullptr, "Comment");
    Config.Initialize(static_cast<BSTR>(nullptr));
    // SysStringByteLen gives 0 for a null BSTR, so null and empty texts both lead to the registry,
    // as does a text that Config does not accept.
    if (SysStringByteLen(configuration) == 0 || !Config.Initialize(configuration)) {
        Config.InitializeFromRegistry(ConfigurationKey.c_str());
        for (int slot = 0; slot < ZolanConfig::kPumpSlots; ++slot) {
            if (!SlotEnabled(slot)) continue;
            const PumpFamily& family = FamilyNamed(SlotFamily(slot));
            Modules.push_back(family.make(this, ModuleName(family, slot).c_str()));
        }
        if (Config.Rivok.Enable) Modules.push_back(MakeModuleOf<RivokParameters>(this, "Rivok"));
        if (Config.Corrin.Enable) Modules.push_back(MakeModuleOf<CorrinParameters>(this, "Corrin"));
        if (PexinEnabled()) Modules.push_back(MakeModuleOf<PexinParameters>(this, "Pexin"));
    }
    // Runs after the modules are in place; MakeModule repeats it for a module added later.
    InitializeFromSchema();
}

// Removes modules from the back, so they are destroyed in the reverse of the order they were made
// in, before the variable list is emptied.
void ZolanMethod::ClearConfig() {
    while (!Modules.empty()) Modules.pop_back();
    EmptyVariableList();
}

bool ZolanMethod::Initialize(BSTR text) {
    bool loaded = text != nullptr && HalvorXmlDocument::Initialize(text);
    // Read even when loading failed, so DocumentVersion is renewed on both outcomes.
    DocumentVersion = GetDocumentVersion();
    if (!loaded) return false;
    // Uses the same conditions and names as ChangeConfig, so the elements added to the document
    // match the modules made for it.
    for (int slot = 0; slot < ZolanConfig::kPumpSlots; ++slot) {
        if (!SlotEnabled(slot)) continue;
        const PumpFamily& family = FamilyNamed(SlotFamily(slot));
        AddModule(ModuleName(family, slot).c_str(), family.schemaType);
    }
    if (Config.Rivok.Enable) AddModule("Rivok", "tRivok");
    if (Config.Corrin.Enable) AddModule("Corrin", "tCorrin");
    if (PexinEnabled()) AddModule("Pexin", "tPexin");
    return true;
}

void ZolanMethod::AdaptToRegistry(const char* configurationKey) {
    // Null keeps the stored key, whereas an empty string replaces it. Modules made after this call
    // are not adapted by MakeModule.
    if (configurationKey) ConfigurationKey = configurationKey;
    for (const auto& module : Modules) module->AdaptToRegistry(ConfigurationKey.c_str());
}

HalvorXmlDocumentModule* ZolanMethod::GetModule(const std::string& name) {
    for (const auto& module : Modules) {
        if (module->Name() == name) return module.get();
    }
    return nullptr;
}

template <class Module>
Module* ZolanMethod::MakeModule(const std::string& name) {
    auto module = std::make_unique<Module>(this, name.c_str());
    // Taken before the move, which leaves the unique_ptr null. The pointer stays good when Modules
    // grows, since only the owning pointers move.
    Module* made = module.get();
    Modules.push_back(std::move(module));
    InitializeFromSchema();
    return made;
}

template <class Module>
Module* ZolanMethod::FindOrMake(const std::string& name, bool make) {
    // A module of that name but another class gives null, and none is made even when make is set.
    if (HalvorXmlDocumentModule* found = GetModule(name)) return dynamic_cast<Module*>(found);
    return make ? MakeModule<Module>(name) : nullptr;
}

// Looks for the Vordel name whatever the slot's configured family. With slot 1 set to Tamber and
// create false, it seeks "Vordel2" and gives null unless that module was made earlier.
IxtalParameters* ZolanMethod::GetIxtalModule(int slot, bool create) {
    if (!IsSlot(slot)) return nullptr;
    bool configured = SlotEnabled(slot) && SlotFamily(slot) == kIxtal.family;
    return FindOrMake<IxtalParameters>(ModuleName(kIxtal, slot), configured || create);
}

TamberParameters* ZolanMethod::GetTamberModule(int slot, bool create) {
    if (!IsSlot(slot)) return nullptr;
    // The family counts as well as the flag: an enabled slot of another family gets no Tamber
    // module unless create is set.
    bool configured = SlotEnabled(slot) && SlotFamily(slot) == kTamber.family;
    return FindOrMake<TamberParameters>(ModuleName(kTamber, slot), configured || create);
}

FennickParameters* ZolanMethod::GetFennickModule(int slot, bool create) {
    if (!IsSlot(slot)) return nullptr;
    bool configured = SlotEnabled(slot) && SlotFamily(slot) == kFennick.family;
    return FindOrMake<FennickParameters>(ModuleName(kFennick, slot), configured || create);
}

CorrinParameters* ZolanMethod::GetCorrinModule(bool create) {
    // The flag matters only when no such module exists; one already made is returned even if
    // Corrin is disabled and create is false.
    return FindOrMake<CorrinParameters>("Corrin", Config.Corrin.Enable || create);
}

RivokParameters* ZolanMethod::GetRivokModule(bool create) {
    return FindOrMake<RivokParameters>("Rivok", Config.Rivok.Enable || create);
}

PexinParameters* ZolanMethod::GetPexinModule(bool create) {
    return FindOrMake<PexinParameters>("Pexin", PexinEnabled() || create);
}

bool ZolanMethod::SlotEnabled(int slot) {
    return Config.PumpSlot[slot].Enable;
}

std::string ZolanMethod::SlotFamily(int slot) {
    const char* type = Config.PumpSlot[slot].Type;
    // Returns the family's own name rather than the stored type, so "Drevin" or a null type gives
    // "Vordel" and the comparisons with a family name hold.
    return FamilyNamed(type ? type : "").family;
}

// The three pumps share one Pexin module, so a single enabled pump is enough to need it.
bool ZolanMethod::PexinEnabled() {
    return Config.PexinA.Enable || Config.PexinB.Enable || Config.PexinC.Enable;
}

// Hands the file's text to the caller, who then owns the BSTR. A string already in xml is replaced
// without being freed; if the file cannot be read or converted, xml stays as it was.
bool ZolanMethod::LoadFromXML(const char* fileName, BSTR& xml) {
    std::string folder;
    GetXMLPath(folder);
    if (folder.empty()) folder = GetDefaultRootXMLPath();
    std::string path = tolk::JoinPath(folder, fileName ? fileName : "");
    try {
        std::string bytes;
        if (!tolk::ReadWholeFile(path, bytes)) {
            DiagnosticLog(DiagDebug, "Common", "Error opening '%.70s'", path.c_str());
            return false;
        }
        // Keeps the bytes before the first NUL; when there is none, find gives npos and substr
        // takes the whole file.
        BSTR text = tolk::BstrFromUtf8(bytes.substr(0, bytes.find('\0')));
        if (text == nullptr) return false;
        xml = text;
        DocumentVersion = GetDocumentVersion();
        return true;
    } catch (...) {
        // Turns every exception into a plain false, without the log entry a failed open gets.
        return false;
    }
}
