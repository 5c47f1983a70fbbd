// ZolanMethod: the method of the pump system as the host stores it: the run
// time, a comment and one parameter module (ModuleParameters.h) per
// configured module, bound to "Zolan-Method-r102.xsd". The embedded
// configuration (ZolanConfig) decides which modules the method holds: built
// from the registry configuration, the modules are made at once; taken from
// a configuration text, the getters make them when asked.
//
// Ownership: the document owns its modules. A module pointer handed out by a
// getter stays valid until the next ChangeConfig, ClearConfig or the
// document's end. One thread at a time uses a method document.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlString.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanConfig.h"

class ZolanMethod : public HalvorXmlDocument {
public:
    // The schema the suite ships for its methods, and the document version
    // written against it; older versions are read as they are.
    static constexpr const char* kSchemaFileName = "Zolan-Method-r102.xsd";
    static constexpr int kSchemaVersion = 3;

    // A method for the system configuration `configurationKey` ("Vordel_1"),
    // its modules following `configuration` (a configuration text) or, when
    // that is null, empty or does not load, the registry configuration of
    // the key. Registry configuration failures (out of memory, the
    // framework's code 112) pass to the caller.
    ZolanMethod(const char* configurationKey, BSTR configuration);
    ~ZolanMethod() override;

    // Loads a method text (an empty one: the default method), then adds to
    // the DOM, with the schema's defaults, the element of every module the
    // configuration holds that the text lacks. False, and no element added,
    // for a null text or one that does not load. The version read is kept
    // for Version() in either case.
    bool Initialize(BSTR text) override;
    using HalvorXmlDocument::Initialize;

    // Throws every module away and rebuilds the configuration (see the
    // constructor).
    void ChangeConfig(BSTR configuration);
    // Deletes every module, last first, and forgets the registered variables.
    void ClearConfig();
    // With a key, it becomes the configuration key; then every module adapts
    // its limits and choices to the registry configuration of the key.
    void AdaptToRegistry(const char* configurationKey);

    // The module of pump slot `slot` (0 to 3), of the organizer, the column
    // heater or the Pexin module: found, else made when the configuration
    // holds it or `create` is set, else null.
    IxtalParameters* GetIxtalModule(int slot, bool create);
    TamberParameters* GetTamberModule(int slot, bool create);
    FennickParameters* GetFennickModule(int slot, bool create);
    CorrinParameters* GetCorrinModule(bool create);
    RivokParameters* GetRivokModule(bool create);
    PexinParameters* GetPexinModule(bool create);

    // Reads the file `fileName` of the XML folder into a new `xml` (the
    // caller frees it) without loading it. False, `xml` untouched and one
    // log line, when the file cannot be read.
    bool LoadFromXML(const char* fileName, BSTR& xml);

    int Version() const { return DocumentVersion; }
    const char* ConfigKey() const { return ConfigurationKey.c_str(); }
    // Methods of older versions are taken as they are.
    void UpgradeVersion() {}

    HalvorXmlFloat RunTime;
    HalvorXmlString Comment;
    std::vector<std::unique_ptr<HalvorXmlDocumentModule>> Modules;
    ZolanConfig Config;
    int DocumentVersion = 0;
    std::string ConfigurationKey;

private:
    // The first module named `name`, or null.
    HalvorXmlDocumentModule* GetModule(const std::string& name);
    // The module named `name`; made when missing and `make` is set.
    template <class Module>
    Module* FindOrMake(const std::string& name, bool make);
    // Appends a new module and binds the document's variables to the schema.
    template <class Module>
    Module* MakeModule(const std::string& name);

    // What the configuration holds: whether pump slot `slot` (0 to 3) is
    // enabled and its pump family ("Tamber", "Fennick", else "Vordel");
    // whether any pump of the Pexin module is.
    bool SlotEnabled(int slot);
    std::string SlotFamily(int slot);
    bool PexinEnabled();
};
