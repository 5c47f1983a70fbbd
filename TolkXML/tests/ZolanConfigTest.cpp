/*
 * Follows a ZolanConfig through its life: the constructor copies the installed data and binds the
 * variables to the schema, then InitializeFromRegistry or Initialize fills them, and GenerateXML
 * gives the document back as text. The registry and the home folder come from the DocumentTest
 * fixture, so registry values and user files must be in place before the step that reads them. The
 * cases also cover an empty root folder and a text that names only some of the modules.
 */
#include <filesystem>
#include <string>

#include "Platform/com/Bstr.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanConfig.h"
#include "TolkXML/tests/DocumentTest.h"
#include "TolkXML/tests/ZolanData.h"

namespace {

using tolk::RegistryValue;
using tolk::testing::kConfigurationsKey;

class ZolanConfigTest : public tolk::testing::DocumentTest {
protected:
    // Reads from the folder that the constructor fills, for comparison with the source files under
    // ZolanDataPath.
    std::string InstalledCopy(const std::string& name) const {
        return ReadFile(HomePath("html/Zolan/" + name));
    }
    // The document's text as it was last saved.
    static std::string SavedText(ZolanConfig& config) {
        // The caller owns the BSTR, so it is converted first and freed afterwards. EXPECT is used
        // because ASSERT does not compile in a function that returns a value.
        BSTR text = nullptr;
        EXPECT_TRUE(config.GenerateXML(&text));
        std::string saved = tolk::BstrToUtf8(text);
        SysFreeString(text);
        return saved;
    }
    static bool On(HalvorXmlBool& enable) { return static_cast<bool>(enable); }
    static std::string Text(HalvorXmlString& name) { return static_cast<const char*>(name); }
    static std::string Text(HalvorXmlEnum& type) { return static_cast<const char*>(type); }
};

TEST_F(ZolanConfigTest, ConstructionProvidesTheInstalledDataAndKeepsUserFiles) {
    // Must be written before the object is made, since the constructor is what copies the files.
    WriteFile(HomePath("html/Zolan/Zolan-Config-~Current.xml"), "<changed/>");
    ZolanConfig config;
    for (const char* file : {"Zolan-Config-r100.xsd", "Zolan-Method-r102.xsd",
                             "Zolan-Method-Default.xml", "Zolan-StatusDetail-r101.xsd",
                             "Zolan-PrintMethod-r100.xsl", "FieldDefToTextNoTabs.xsl"}) {
        EXPECT_EQ(InstalledCopy(file), ReadFile(tolk::testing::ZolanDataPath(file))) << file;
    }
    EXPECT_EQ(InstalledCopy("Zolan-Config-~Current.xml"), "<changed/>");
}

// An empty root folder names no folder, not the current one.
TEST_F(ZolanConfigTest, WithAnEmptyRootFolderNothingIsWritten) {
    PutRegistry(kInstrumentsRegistryKey, "HTMLDirectory", RegistryValue::FromString(""));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::create_directories(HomePath("work"));
    // Files written to a relative path would land in this new, empty folder, where the last check
    // finds them.
    std::filesystem::current_path(HomePath("work"));
    EXPECT_FALSE(ProvideInstalledData());
    { ZolanConfig config; }
    // The current folder belongs to the whole process, so it is put back for later tests. The
    // check before it is an EXPECT because an ASSERT would leave the test without coming here.
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(HomePath("work")));
}

TEST_F(ZolanConfigTest, SchemaBindsEveryVariable) {
    ZolanConfig config;
    std::vector<ZolanConfigModule*> modules = {&config.Rivok,  &config.PexinA,   &config.PexinB,
                                               &config.PexinC, &config.Brannock, &config.Corrin};
    // By reference, because the address of the slot is stored; a copy would leave a dangling
    // pointer in the list.
    for (VordelConfig& slot : config.PumpSlot) {
        modules.push_back(&slot);
        EXPECT_EQ(slot.Type.TypeName(), "tPumpModel") << slot.ModuleName;
        // -1 is the answer for an unknown text. It differs from 0, which is the real value of
        // "None".
        EXPECT_EQ(slot.Type.Lookup(u"Fennick", -1), 3) << slot.ModuleName;
        EXPECT_EQ(slot.Type.Lookup(u"None", -1), 0) << slot.ModuleName;
    }
    for (ZolanConfigModule* module : modules) {
        EXPECT_EQ(module->Document, &config);
        EXPECT_EQ(module->Enable.TypeName(), "xsd:boolean") << module->ModuleName;
        EXPECT_EQ(module->Name.TypeName(), "tModuleName") << module->ModuleName;
        EXPECT_EQ(module->Name.MaxLength(), 99u) << module->ModuleName;
        EXPECT_EQ(module->Name.Label(), "Name") << module->ModuleName;
    }
    // The slots count from 0 and the element names from 1, so index 3 is Vordel4.
    EXPECT_EQ(config.PumpSlot[3].ModuleName, "Vordel4");
    EXPECT_EQ(config.Corrin.ModuleName, "Corrin");
}

TEST_F(ZolanConfigTest, InitializeFromRegistryLoadsAndSavesTheRegistryConfiguration) {
    // The system's key only names another key: the default value of Sys\Vordel1 is "Tamber_1", and
    // the Name is then read from the key Tamber_1. Pexin is found the same way below.
    PutRegistry(kConfigurationsKey + "\\Sys\\Vordel1", "", RegistryValue::FromString("Tamber_1"));
    PutRegistry(kConfigurationsKey + "\\Tamber_1", "Name",
                RegistryValue::FromString("Pump & <Co>"));
    PutRegistry(kConfigurationsKey + "\\Sys\\Pexin", "", RegistryValue::FromString("Pexin_1"));
    // Only pump B has a value, so the checks on A and C below show what a missing Enable gives.
    PutRegistry(kConfigurationsKey + "\\Pexin_1\\B", "Enable", RegistryValue::FromDword(1));
    PutRegistry("Software\\Dunmere\\Vozodo\\Hollin\\Instruments", "AUTOSAMPLER",
                RegistryValue::FromString("HalvorSelvan"));

    ZolanConfig config;
    config.InitializeFromRegistry("Sys");
    EXPECT_TRUE(On(config.PumpSlot[0].Enable));
    EXPECT_EQ(Text(config.PumpSlot[0].Name), "Pump & <Co>");
    EXPECT_EQ(Text(config.PumpSlot[0].Type), "Tamber");
    EXPECT_FALSE(On(config.PumpSlot[1].Enable));
    EXPECT_EQ(Text(config.PumpSlot[1].Type), "None");
    EXPECT_FALSE(On(config.PexinA.Enable));
    EXPECT_TRUE(On(config.PexinB.Enable));
    EXPECT_FALSE(On(config.PexinC.Enable));
    EXPECT_TRUE(On(config.Brannock.Enable));
    EXPECT_EQ(Text(config.Brannock.Name), "HalvorSelvan");
    EXPECT_FALSE(On(config.Corrin.Enable));
    EXPECT_EQ(Text(config.Corrin.Name), "Not Installed");
    // Shows that "Not Installed" was read from the document and is not just the variable's
    // starting text.
    EXPECT_TRUE(config.Corrin.Name.WasParsed());

    std::string saved = SavedText(config);
    // The variable holds the plain characters and the saved text the escaped ones, escaped exactly
    // once.
    EXPECT_NE(saved.find("<Name>Pump &amp; &lt;Co&gt;</Name>"), std::string::npos) << saved;

    // Each call renews the whole content.
    PutRegistry(kConfigurationsKey + "\\Pexin_1\\B", "Enable", RegistryValue::FromDword(0));
    // This test stores nothing for "Other". Slot 0 must therefore go back to its defaults, Drevin
    // and "Chromatographic Pump", and not keep the Tamber of the first call.
    config.InitializeFromRegistry("Other");
    EXPECT_FALSE(On(config.PexinB.Enable));
    EXPECT_EQ(Text(config.PumpSlot[0].Type), "Drevin");
    EXPECT_EQ(Text(config.PumpSlot[0].Name), "Chromatographic Pump");
}

TEST_F(ZolanConfigTest, HostConfigurationTextLoadsThroughTheInheritedInitialize) {
    ZolanConfig config;
    // The text starts right after the bracket because an XML declaration is allowed only at the
    // very beginning, without a line break before it.
    std::string host = R"(<?xml version="1.0"?>
<ZolanConfig version="1" xmlns:xsi="http://www.w3.org/2000/10/XMLSchema-instance" xsi:noNamespaceSchemaLocation="Zolan-Config-r100.xsd">
<Vordel1><Enable>true</Enable><Name>Host Pump</Name><Type>Fennick</Type></Vordel1>
<Corrin><Enable>true</Enable><Name>Heater</Name></Corrin>
</ZolanConfig>)";
    CComBSTR text(host);
    // An ASSERT, since the values below mean nothing if the text was not loaded.
    ASSERT_TRUE(config.Initialize(static_cast<BSTR>(text)));
    EXPECT_EQ(Text(config.PumpSlot[0].Type), "Fennick");
    EXPECT_TRUE(On(config.Corrin.Enable));
    // The modules the text lacks come from the default configuration.
    EXPECT_FALSE(On(config.Rivok.Enable));
    EXPECT_EQ(Text(config.Rivok.Name), "Not Installed");
    EXPECT_EQ(Text(config.PumpSlot[3].Type), "None");
}

}  // namespace
