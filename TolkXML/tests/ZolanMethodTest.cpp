// The method document: modules made from the registry configuration or, for
// a configuration text, by the getters; Initialize adding the elements of
// configured modules; LoadFromXML; ClearConfig.
#include <regex>

#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/ZolanMethod.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/tests/MethodDocumentFixture.h"

namespace tolk::testing {
namespace {

// Tests that need more modules fill registry slots before they make a ZolanMethod, because the
// constructor already builds the modules from the registry configuration. The first slot of
// "Vordel_1" holds a pump without any filling, so Vordel1 comes first in the expected lists.
class ZolanMethodTest : public MethodDocumentTest {
protected:
    // The default configuration with `module`'s Enable set to "true".
    static std::string ConfigurationEnabling(const std::string& module) {
        std::string text = ReadFile(ZolanDataPath("Zolan-Config-~Current.xml"));
        // The pattern spans the line break between the module's start tag and Enable, as the file
        // is laid out; a module that does not match this exactly leaves the text unchanged.
        std::regex element("<" + module + ">\n<Enable>false");
        return std::regex_replace(text, element, "<" + module + ">\n<Enable>true");
    }
    static std::vector<std::string> ModuleNames(ZolanMethod& method) {
        std::vector<std::string> names;
        for (const auto& module : method.Modules) names.push_back(module->Name());
        return names;
    }
    // "(none)" sets a missing element apart from an empty one.
    static std::string MethodText(ZolanMethod& method, const std::string& xpath) {
        XmlNode node = method.DomPtr().SelectSingleNode(xpath);
        return node ? node.Text() : "(none)";
    }
};

TEST_F(ZolanMethodTest, RegistryConfigurationMakesTheModulesInOrder) {
    FillSlot("Vordel2", "Tamber_2");
    FillSlot("Keldon", "Keldon_1");
    ZolanMethod method("Vordel_1", nullptr);
    EXPECT_EQ(ModuleNames(method), (std::vector<std::string>{"Vordel1", "Tamber-2", "Corrin"}));
    // The getter index is the slot number less one: index 1 is slot Vordel2, which holds a Tamber
    // pump, so the Ixtal getter gives null for it. With false, asking for an unconfigured module
    // adds nothing, which the count of 3 confirms.
    EXPECT_EQ(method.GetTamberModule(1, false), method.Modules[1].get());
    EXPECT_EQ(method.GetIxtalModule(1, false), nullptr);
    EXPECT_EQ(method.GetIxtalModule(0, false), method.Modules[0].get());
    EXPECT_NE(method.GetCorrinModule(false), nullptr);
    EXPECT_EQ(method.GetRivokModule(false), nullptr);
    EXPECT_EQ(method.Modules.size(), 3u);
    EXPECT_STREQ(method.ConfigKey(), "Vordel_1");
}

TEST_F(ZolanMethodTest, ConfigurationTextLeavesTheModulesToTheGetters) {
    FillSlot("Keldon", "Keldon_1");  // the registry would enable the heater
    ZolanMethod method("Vordel_1", nullptr);
    CComBSTR text(ReadFile(ZolanDataPath("Zolan-Config-~Current.xml")));
    method.ChangeConfig(text);
    // The configuration text replaces the registry's modules with an empty list; from here on the
    // getters make the modules.
    EXPECT_TRUE(method.Modules.empty());
    // With false a missing module is made only if the configuration enables it, while true makes
    // it regardless. Afterwards the same object is returned.
    EXPECT_EQ(method.GetCorrinModule(false), nullptr);
    CorrinParameters* corrin = method.GetCorrinModule(true);
    ASSERT_NE(corrin, nullptr);
    EXPECT_EQ(corrin->Name(), "Corrin");
    EXPECT_EQ(method.GetCorrinModule(false), corrin);
    // A pump type of the configuration other than Tamber and Fennick is an
    // Ixtal pump ("Drevin" here).
    IxtalParameters* ixtal = method.GetIxtalModule(0, false);
    ASSERT_NE(ixtal, nullptr);
    EXPECT_EQ(ixtal->Name(), "Vordel1");
    EXPECT_EQ(method.GetTamberModule(0, false), nullptr);

    CComBSTR heater(ConfigurationEnabling("Corrin"));
    method.ChangeConfig(heater);
    EXPECT_NE(method.GetCorrinModule(false), nullptr);
    CComBSTR pumpB(ConfigurationEnabling("PexinB"));
    // Enabling PexinB alone is enough for the one module that is named Pexin.
    method.ChangeConfig(pumpB);
    PexinParameters* pexin = method.GetPexinModule(false);
    ASSERT_NE(pexin, nullptr);
    EXPECT_EQ(pexin->Name(), "Pexin");
}

TEST_F(ZolanMethodTest, EmptyOrBrokenConfigurationTextFallsBackToTheRegistry) {
    FillSlot("Keldon", "Keldon_1");
    ZolanMethod method("Vordel_1", nullptr);
    for (const char* text : {"", "<ZolanConfig"}) {
        CComBSTR configuration(text);
        method.ChangeConfig(configuration);
        // The same list after the second pass shows that the modules are rebuilt, not added to
        // those of the first.
        EXPECT_EQ(ModuleNames(method), (std::vector<std::string>{"Vordel1", "Corrin"})) << text;
    }
}

TEST_F(ZolanMethodTest, InitializeAddsTheElementsOfConfiguredModules) {
    FillSlot("Vordel3", "Fennick_3");
    FillSlot("Keldon", "Keldon_1");
    ZolanMethod method("Vordel_1", nullptr);
    CComBSTR text(ReadFile(ZolanDataPath("Zolan-Method-Default.xml")));
    ASSERT_TRUE(method.Initialize(text));
    EXPECT_EQ(method.Version(), 3);
    // The schema's defaults, the gradient with its initial row.
    EXPECT_EQ(MethodText(method, "//Corrin/Temperature"), "23.0");
    EXPECT_EQ(MethodText(method, "//Fennick-3/HighPressureLimit"), "5000");
    EXPECT_EQ(MethodText(method, "//Fennick-3/GradientTable/GradientRow/Time"), "Initial");
    EXPECT_EQ(MethodText(method, "//Rivok"), "(none)");
    // The modules read them.
    EXPECT_FLOAT_EQ(static_cast<float>(method.GetCorrinModule(false)->Temperature), 23.0f);
    // Index 2 is slot Vordel3, whose element is named Fennick-3.
    EXPECT_EQ(static_cast<int>(method.GetFennickModule(2, false)->HighPressureLimit), 5000);
    EXPECT_FLOAT_EQ(static_cast<float>(method.RunTime), 10.0f);
}

TEST_F(ZolanMethodTest, InitializeWithoutALoadableTextFails) {
    FillSlot("Keldon", "Keldon_1");
    ZolanMethod method("Vordel_1", nullptr);
    EXPECT_FALSE(method.Initialize(static_cast<BSTR>(nullptr)));
    EXPECT_EQ(method.Version(), 0);
    CComBSTR broken("<ZolanMethod version=\"3\"><RunTime>");
    EXPECT_FALSE(method.Initialize(broken));
    // Passes both for a null document and for one without the Corrin element.
    EXPECT_FALSE(method.DomPtr() && method.DomPtr().SelectSingleNode("//Corrin"));
}

TEST_F(ZolanMethodTest, EmptyTextLoadsTheDefaultMethod) {
    FillSlot("Keldon", "Keldon_1");
    ZolanMethod method("Vordel_1", nullptr);
    CComBSTR empty("");
    // A null BSTR makes Initialize fail, as the test before shows, so this makes sure that the
    // text is empty but not null.
    ASSERT_NE(static_cast<BSTR>(empty), nullptr);
    ASSERT_TRUE(method.Initialize(empty));
    EXPECT_EQ(method.Version(), 3);
    EXPECT_EQ(MethodText(method, "//Vordel1/SealWashPeriod"), "1.0");
    EXPECT_EQ(MethodText(method, "//Corrin/Enable"), "false");
}

TEST_F(ZolanMethodTest, LoadFromXmlReadsTheFileWithoutLoadingIt) {
    PutRegistry(kInstrumentsRegistryKey, "Log", RegistryValue::FromDword(4));
    ZolanMethod method("Vordel_1", nullptr);
    BSTR xml = nullptr;
    ASSERT_TRUE(method.LoadFromXML("Zolan-Method-Default.xml", xml));
    CComBSTR owned;
    // Attach takes over the string that LoadFromXML handed out, so it is freed at the end of the
    // test.
    owned.Attach(xml);
    EXPECT_EQ(owned.ToUtf8(), ReadFile(ZolanDataPath("Zolan-Method-Default.xml")));
    EXPECT_FALSE(method.DomPtr() && method.DomPtr().SelectSingleNode("//RunTime"));

    // out borrows the pointer that owned still holds; a failed call must leave it as it is.
    BSTR out = owned;
    EXPECT_FALSE(method.LoadFromXML("Missing.xml", out));
    EXPECT_EQ(out, static_cast<BSTR>(owned));
    // One line naming the path (cut at 70 characters).
    std::string log = ReadFile(HomePath("Log/log.txt"));
    // Only the first 20 characters of the path are compared, since the log cuts long ones; the
    // second search starts behind the first hit, to show that there is just one such line.
    size_t first = log.find("Error opening '" + HomePath("html/Zolan/Missing.xml").substr(0, 20));
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Error opening", first + 1), std::string::npos) << log;
}

TEST_F(ZolanMethodTest, ClearConfigTwiceFindsNothingTheSecondTime) {
    FillSlot("Rivok", "Rivok_1");
    ZolanMethod method("Vordel_1", nullptr);
    // The pump of slot 1 and the Rivok module.
    EXPECT_EQ(method.Modules.size(), 2u);
    method.ClearConfig();
    EXPECT_TRUE(method.Modules.empty());
    method.ClearConfig();
    EXPECT_TRUE(method.Modules.empty());
    EXPECT_EQ(method.GetRivokModule(false)->Name(), "Rivok");  // made again on demand
}

TEST_F(ZolanMethodTest, AdaptToRegistryReachesEveryModule) {
    FillSlot("Vordel2", "Tamber_2");
    PutRegistry(ZolanModuleKey("Tamber_2"), "HeadSize", RegistryValue::FromDword(1000));
    ZolanMethod method("Other_1", nullptr);  // no configuration: one Drevin pump
    ASSERT_EQ(method.GetTamberModule(1, false), nullptr);
    // The module has to be made before AdaptToRegistry, because the test follows this same object:
    // the new key finds Tamber_2 in slot 2, and its HeadSize of 1000 gives a flow maximum of 300.
    TamberParameters* tamber = method.GetTamberModule(1, true);
    method.AdaptToRegistry("Vordel_1");
    EXPECT_STREQ(method.ConfigKey(), "Vordel_1");
    EXPECT_FLOAT_EQ(tamber->Gradient.Flow.MaxValue(), 300.0f);
}

}  // namespace
}  // namespace tolk::testing
