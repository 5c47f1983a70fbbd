// ZolanConfig: which modules one configuration of the pump system holds (four
// pump slots, the Rivok organizer, the three pumps of the Pexin module, the
// Brannock sample manager, the Corrin column heater), each with an on/off
// flag and a display name, the pump slots also with their pump type. Bound
// to "Zolan-Config-r100.xsd"; its content is a configuration text a caller
// hands over (the inherited Initialize) or, as a rule, the registry
// configuration (InitializeFromRegistry). The method and status-detail
// documents embed one and read it to decide which modules they hold.
//
// Nothing here writes to the registry. The document is not language-
// independent: its choice elements hold display texts.
#pragma once

#include <string>

#include "TolkCommon/xml/HalvorXmlBool.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlEnum.h"
#include "TolkCommon/xml/HalvorXmlString.h"

// One configured module: its Enable and Name elements.
class ZolanConfigModule {
public:
    ZolanConfigModule() = default;
    // Bound below the module element `moduleName` of `document`.
    ZolanConfigModule(HalvorXmlDocument* document, const char* moduleName);
    // Binds a default-constructed module (registering its variables with
    // the document) and names its document and module element.
    void Initialize(HalvorXmlDocument* document, const char* moduleName);

    HalvorXmlBool Enable;
    HalvorXmlString Name;
    // The document the variables belong to; not owned.
    HalvorXmlDocument* Document = nullptr;
    std::string ModuleName;
};

// One pump slot: a module with its pump type.
class VordelConfig : public ZolanConfigModule {
public:
    VordelConfig() = default;
    VordelConfig(HalvorXmlDocument* document, const char* moduleName);
    void Initialize(HalvorXmlDocument* document, const char* moduleName);

    HalvorXmlEnum Type;
};

class ZolanConfig : public HalvorXmlDocument {
public:
    static constexpr int kPumpSlots = 4;

    // Binds every module to its element (Vordel1 to Vordel4 for the pump
    // slots) and to the schema, which is first copied from the installation
    // into the root folder when it is missing there. Nothing is loaded yet.
    ZolanConfig();
    ~ZolanConfig() override;

    // Renews the whole content from the registry configuration
    // `configuration` (see RegistryConfigurationXml) and saves it. Throws
    // kXmlCodeSaveFailed when the loaded document cannot be serialised.
    void InitializeFromRegistry(const char* configuration);
    // The configuration belongs to the registry, which this document never
    // writes: does nothing.
    void StoreInRegistry() {}

    VordelConfig PumpSlot[kPumpSlots];
    ZolanConfigModule Rivok;
    ZolanConfigModule PexinA;
    ZolanConfigModule PexinB;
    ZolanConfigModule PexinC;
    ZolanConfigModule Brannock;
    ZolanConfigModule Corrin;
};
