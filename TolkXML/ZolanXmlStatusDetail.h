// ZolanXmlStatusDetail: the status-detail document of the pump system: the
// state of the whole system in twelve top-level elements and the state of
// every configured module in one module element each (ModuleStatus.h). Like
// the method document it embeds a ZolanConfig that decides which modules it
// holds, and it owns its module objects.
//
// Which modules are present: pump slot n (1 to 4) when it is enabled, or when
// `MultiPumps` is above 1 and n is at most `MultiPumps`; its kind follows the
// slot's Type ("Tamber": "Tamber-%d", "Fennick": "Fennick-%d", any other:
// "Vordel%d"), an empty Type of slots 2 to 4 standing for slot 1's. Then the
// Rivok organizer, the Pexin module (any of its three pumps enabled), the
// Brannock sample manager and the Corrin column heater, each when enabled.
//
// The schema is the one the loaded status text names; the document sets
// none itself. Its default document "Zolan-StatusDetail-~Current.xml" is
// also the live status file that the pump-system server rewrites under the
// named mutex "ZOLANSTATUSFILELOCK": loading reads it under that mutex, and a
// status file that is missing or half written only leaves out what it would
// have added.
//
// One thread at a time uses a document; callers that share one hold their
// own lock. Every construction sets the process's model identifier "Zolan".
//
// Registry helpers: the class's static members are the
// configuration registry helpers of TolkXML/ZolanRegistry.h under the names
// the documents' callers use (key paths in pieces; a default written only
// when the value is missing; unusable values kept and logged).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlEnum.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlInt.h"
#include "TolkXML/ModuleStatus.h"
#include "TolkXML/ZolanConfig.h"
#include "TolkXML/ZolanRegistry.h"

class ZolanXmlStatusDetail : public HalvorXmlDocument {
public:
    // The document of the registry configuration `configuration`, or, when
    // `configurationXml` is a configuration text that loads, of that text
    // (see ChangeConfig).
    explicit ZolanXmlStatusDetail(const char* configuration, BSTR configurationXml = nullptr);
    ~ZolanXmlStatusDetail() override;

    // Loads a file (the status file among others) under the status file's
    // lock, then as the text Initialize.
    bool Initialize(const char* fileName) override;
    // Loads a status text (a null or empty one keeps the document as it is);
    // then, when that succeeded, adds the element of every present module
    // that the document lacks, filled with the schema's defaults, and binds
    // every variable to the schema. False when the text does not load.
    bool Initialize(BSTR text) override;

    // Throws every module away and binds the top-level elements again. With
    // a configuration text that loads, `Config` holds it and no module is
    // made (the getters make them); otherwise `Config` is read from the
    // registry configuration and every present module is made.
    void ChangeConfig(BSTR configurationXml);
    // Deletes every module, the last made first, and forgets every
    // registered variable.
    void ClearConfig();
    // With a configuration name, it becomes the document's; then every
    // module adapts to the registry configuration of that name.
    void AdaptToRegistry(const char* configuration);
    const char* ConfigKey() const { return ConfigurationKey.c_str(); }

    // The module of that name. Without one, `create` makes it (with no
    // schema binding; the next Initialize binds it); else null. Null, too,
    // when the module of that name is of another kind.
    IxtalXmlStatusDetail* GetIxtalModule(const char* name, bool create);
    TamberXmlStatusDetail* GetTamberModule(const char* name, bool create);
    FennickXmlStatusDetail* GetFennickModule(const char* name, bool create);
    RivokXmlStatusDetail* GetRivokModule(const char* name, bool create);
    PexinXmlStatusDetail* GetPexinModule(const char* name, bool create);
    BrannockXmlStatusDetail* GetBrannockModule(const char* name, bool create);
    CorrinXmlStatusDetail* GetCorrinModule(const char* name, bool create);

    // The registry helpers of the documents under their own names: the
    // configuration registry helpers of ZolanRegistry.h.
    static uint32_t GetValueFromRegistry(const std::string& key, const std::string& sub,
                                         const std::string& valueName, uint32_t defaultValue) {
        return static_cast<uint32_t>(
            GetConfigInt(key, sub, valueName, static_cast<int>(defaultValue)));
    }
    static std::string GetValueFromRegistry(const std::string& key, const std::string& sub,
                                            const std::string& valueName,
                                            const std::string& defaultText) {
        return GetConfigString(key, sub, valueName, defaultText);
    }
    static std::string GetValueFromRegistry(const std::string& key, const std::string& sub,
                                            const std::string& valueName) {
        return GetConfigString(key, sub, valueName);
    }
    static bool FindKeyInRegistry(const std::string& key, const std::string& sub,
                                  const std::string& name, std::string* defaultValue = nullptr) {
        return ConfigKeyExists(key, sub, name, defaultValue);
    }
    static void PutKeyInRegistry(bool create, const std::string& key, const std::string& sub,
                                 const std::string& name, const std::string& text) {
        SetConfigKey(create, key, sub, name, text);
    }
    static void SetRegistryValue(const std::string& key, const std::string& sub,
                                 const std::string& valueName, uint32_t value) {
        SetConfigInt(key, sub, valueName, static_cast<int>(value));
    }
    static void SetRegistryValue(const std::string& key, const std::string& sub,
                                 const std::string& valueName, const std::string& text) {
        SetConfigString(key, sub, valueName, text);
    }
    static void DeleteRegistryValue(const std::string& key, const std::string& sub,
                                    const std::string& valueName) {
        DeleteConfigValue(key, sub, valueName);
    }

    HalvorXmlEnum State;
    HalvorXmlFloat Flow;
    HalvorXmlFloat CompositionA;
    HalvorXmlFloat CompositionB;
    HalvorXmlFloat CompositionC;
    HalvorXmlFloat CompositionD;
    HalvorXmlFloat RunTime;
    HalvorXmlInt Pressure;
    HalvorXmlInt FlowSourceA;
    HalvorXmlInt FlowSourceB;
    HalvorXmlEnum VentState;
    HalvorXmlEnum FlowUnits;
    // The modules in the order they were made.
    std::vector<std::unique_ptr<HalvorXmlDocumentModule>> Modules;
    ZolanConfig Config;
    // The configuration name the registry is read for.
    std::string ConfigurationKey;

private:
    struct PresentModule;

    // The modules the configuration holds, in the order they are made.
    std::vector<PresentModule> PresentModules();
    HalvorXmlDocumentModule* GetModule(const char* name) const;
    template <class Module>
    Module* GetOrMake(const char* name, bool create);
    void BindTopLevel();
};
