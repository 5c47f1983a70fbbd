/*
 * Binds the configuration document to its schema and its module elements, then fills it on request
 * with the text built from the registry. The constructor only binds; content arrives through
 * InitializeFromRegistry or the inherited Initialize, and is then read through the Enable, Name
 * and Type variables.
 */
#include "TolkXML/ZolanConfig.h"

#include "Platform/com/CComBSTR.h"
#include "Platform/text/Format.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/RegistryConfiguration.h"

ZolanConfigModule::ZolanConfigModule(HalvorXmlDocument* document, const char* moduleName)
    : Enable(document, moduleName, "Enable", nullptr),
      Name(document, moduleName, "Name", nullptr),
      Document(document),
      ModuleName(moduleName) {}

void ZolanConfigModule::Initialize(HalvorXmlDocument* document, const char* moduleName) {
    Enable.Initialize(document, moduleName, "Enable");
    Name.Initialize(document, moduleName, "Name");
    Document = document;
    ModuleName = moduleName;
}

VordelConfig::VordelConfig(HalvorXmlDocument* document, const char* moduleName)
    : ZolanConfigModule(document, moduleName), Type(document, moduleName, "Type", nullptr) {}

void VordelConfig::Initialize(HalvorXmlDocument* document, const char* moduleName) {
    // Initialize is not virtual: called through a ZolanConfigModule reference, it would bind
    // Enable and Name but leave Type unbound.
    ZolanConfigModule::Initialize(document, moduleName);
    Type.Initialize(document, moduleName, "Type");
}

ZolanConfig::ZolanConfig() : HalvorXmlDocument("Config") {
    SetLanguageIndependent(false);
    // Comes before SetSchema because it supplies the schema file named there.
    ProvideInstalledData();
    SetSchema(kConfigSchemaFile);
    for (int slot = 0; slot < kPumpSlots; ++slot) {
        // Slots count from 0 and elements from 1, so PumpSlot[0] is bound to "Vordel1".
        PumpSlot[slot].Initialize(this, tolk::Format("Vordel%d", slot + 1).c_str());
    }
    Rivok.Initialize(this, "Rivok");
    PexinA.Initialize(this, "PexinA");
    PexinB.Initialize(this, "PexinB");
    PexinC.Initialize(this, "PexinC");
    Brannock.Initialize(this, "Brannock");
    Corrin.Initialize(this, "Corrin");
}

ZolanConfig::~ZolanConfig() = default;

void ZolanConfig::InitializeFromRegistry(const char* configuration) {
    SetLanguageIndependent(false);
    SetSchema(kConfigSchemaFile);
    // A null name is read as the empty configuration name. The CComBSTR owns the string until the
    // function returns, so it outlives the Initialize call that reads it.
    CComBSTR text(RegistryConfigurationXml(configuration ? configuration : ""));
    HalvorXmlDocument::Initialize(static_cast<BSTR>(text));
    Save();
}
