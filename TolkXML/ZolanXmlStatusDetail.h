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
// Registry helpers (StatusDetailRegistry.cpp): single values below the
// local-machine hive, on a key path that the caller gives in pieces; "key\sub"
// joins the first two with a backslash, "key\sub\name" adds a third. Unlike
// the general registry functions (TolkCommon/services/RegistryAccess.h) they
// create the key when they write a default.
//
// The readers take a value only in its own form (a DWORD of four bytes, a
// text of at most 99 bytes). A value that is there in another form or is
// too long is left as it is, logged, and answered with the default; only a
// missing value is written with the default. Every other failure (a key that
// cannot be opened or made, a damaged registry file) is silent: readers give
// their fallback, writers and deleters do nothing.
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

    // The DWORD `valueName` of key\sub, the key made when missing. A missing
    // value is stored as `defaultValue` (REG_DWORD), which is returned.
    static uint32_t GetValueFromRegistry(const std::string& key, const std::string& sub,
                                         const std::string& valueName, uint32_t defaultValue);
    // The text of `valueName` of key\sub, the key made when missing. A
    // missing value is stored as `defaultText` (REG_SZ), which is returned.
    static std::string GetValueFromRegistry(const std::string& key, const std::string& sub,
                                            const std::string& valueName,
                                            const std::string& defaultText);
    // The text of `valueName` of key\sub; empty when the key or a usable
    // value is missing. Creates and writes nothing.
    static std::string GetValueFromRegistry(const std::string& key, const std::string& sub,
                                            const std::string& valueName);

    // Whether the key key\sub\name (key\name for an empty sub) exists. When
    // it does and `defaultValue` is given, the key's default value is copied
    // into it when that is a text of at most 99 bytes; otherwise
    // `defaultValue` keeps what it held.
    static bool FindKeyInRegistry(const std::string& key, const std::string& sub,
                                  const std::string& name, std::string* defaultValue = nullptr);
    // With `create`: makes key\sub\name when missing and stores `text` as its
    // default value. Without: deletes the subkey `name` of key\sub, which
    // stays when it has subkeys of its own.
    static void PutKeyInRegistry(bool create, const std::string& key, const std::string& sub,
                                 const std::string& name, const std::string& text);
    // Store `valueName` of key\sub as REG_DWORD or REG_SZ, the key made when
    // missing.
    static void SetRegistryValue(const std::string& key, const std::string& sub,
                                 const std::string& valueName, uint32_t value);
    static void SetRegistryValue(const std::string& key, const std::string& sub,
                                 const std::string& valueName, const std::string& text);
    // Deletes `valueName` of key\sub.
    static void DeleteRegistryValue(const std::string& key, const std::string& sub,
                                    const std::string& valueName);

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
