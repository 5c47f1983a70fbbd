/*
 * Tests the status document against a registry and files that the tests set up: which modules a
 * configuration makes, how Initialize completes a loaded text, and how module variables read their
 * elements. A document made with a key builds its modules at once from the registry; one made from
 * a configuration text leaves them to the getters. Initialize then adds the elements of configured
 * modules and missing values from the status file, which is shared under a named mutex. Registry
 * settings have to be in place before the object is made or AdaptToRegistry is called.
 */
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/com/CComBSTR.h"
#include "Platform/ipc/NamedMutex.h"
#include "Platform/registry/RegistryKey.h"
#include "TolkXML/ZolanXmlStatusDetail.h"
#include "TolkXML/tests/DocumentTest.h"
#include "TolkXML/tests/ZolanData.h"

namespace {

using tolk::RegistryValue;
using tolk::testing::kConfigurationsKey;

// Ends with the root element still open, so it is well-formed only once StatusText has added the
// content and the end tag.
const std::string kRoot =
    R"(<?xml version="1.0"?>
<ZolanStatusDetail version="1" xmlns:xsi="http://www.w3.org/2000/10/XMLSchema-instance" xsi:noNamespaceSchemaLocation="Zolan-StatusDetail-r101.xsd">)";
const std::string kConfigRoot =
    R"(<?xml version="1.0"?>
<ZolanConfig version="1" xmlns:xsi="http://www.w3.org/2000/10/XMLSchema-instance" xsi:noNamespaceSchemaLocation="Zolan-Config-r100.xsd">)";

// A status text with these elements below the root.
std::string StatusText(const std::string& elements) {
    return kRoot + elements + "</ZolanStatusDetail>";
}

// A configuration text; the modules it leaves out come from the default
// configuration (one Ixtal pump, nothing else).
std::string ConfigText(const std::string& modules) {
    return kConfigRoot + modules + "</ZolanConfig>";
}

// Slot(2, false, "Drevin") gives a Vordel2 element with Enable false, the name Pump and the type
// Drevin. The number only picks the element name.
std::string Slot(int n, bool enable, const std::string& type) {
    std::string name = "Vordel" + std::to_string(n);
    return "<" + name + "><Enable>" + (enable ? "true" : "false") +
           "</Enable><Name>Pump</Name><Type>" + type + "</Type></" + name + ">";
}

class ZolanXmlStatusDetailTest : public tolk::testing::DocumentTest {
protected:
    static void SetMultiPumps(uint32_t count) {
        PutRegistry("Software\\Dunmere\\Vozodo", "MultiPumps", RegistryValue::FromDword(count));
    }
    static void SetSlot(const std::string& configuration, const std::string& slot,
                        const std::string& value) {
        PutRegistry(kConfigurationsKey + "\\" + configuration + "\\" + slot, "",
                    RegistryValue::FromString(value));
    }
    static std::vector<std::string> ModuleNames(const ZolanXmlStatusDetail& detail) {
        std::vector<std::string> names;
        for (const auto& module : detail.Modules) names.push_back(module->Name());
        return names;
    }
    static std::unique_ptr<ZolanXmlStatusDetail> FromConfigText(const std::string& config) {
        CComBSTR text(config);
        return std::make_unique<ZolanXmlStatusDetail>("Vordel_1", static_cast<BSTR>(text));
    }
    static bool Load(ZolanXmlStatusDetail& detail, const std::string& status) {
        CComBSTR text(status);
        return detail.Initialize(static_cast<BSTR>(text));
    }
    static std::string Text(HalvorXmlEnum& variable) { return static_cast<const char*>(variable); }
    static std::string Text(HalvorXmlString& variable) {
        return static_cast<const char*>(variable);
    }
    std::string StatusFilePath() const {
        return HomePath("html/Zolan/Zolan-StatusDetail-~Current.xml");
    }
};

TEST_F(ZolanXmlStatusDetailTest, RegistryConfigurationMakesThePresentModulesInOrder) {
    // The cases run in order on one registry, and what configure writes stays for later ones; the
    // last case sets the pump count back to 1.
    struct Case {
        const char* configuration;
        uint32_t multiPumps;
        std::function<void()> configure;
        std::vector<std::string> modules;
    } cases[] = {
        {"Sys", 1, [] {}, {"Vordel1"}},
        // Three single-pump systems of which only the first is configured.
        {"Vordel_3", 3, [] {}, {"Vordel1", "Vordel2", "Vordel3"}},
        {"Full",
         1,
         [] {
             SetSlot("Full", "Vordel2", "Tamber_1");
             SetSlot("Full", "Vordel3", "Fennick#Fennick_1");
             SetSlot("Full", "Rivok", "Rivok_1");
             SetSlot("Full", "Pexin", "Pexin_1");
             PutRegistry(kConfigurationsKey + "\\Pexin_1\\B", "Enable",
                         RegistryValue::FromDword(1));
             PutRegistry("Software\\Dunmere\\Vozodo\\Hollin\\Instruments", "AUTOSAMPLER",
                         RegistryValue::FromString("HalvorBrannock"));
             SetSlot("Full", "Keldon", "Keldon_1");
         },
         {"Vordel1", "Tamber-2", "Fennick-3", "Rivok", "Pexin", "Brannock", "Corrin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configuration);
        SetMultiPumps(c.multiPumps);
        // configure has to run before the constructor, which reads the registry. In the Full case
        // the slot number goes into the module name: Tamber_1 in slot Vordel2 becomes Tamber-2.
        c.configure();
        ZolanXmlStatusDetail detail(c.configuration);
        EXPECT_EQ(ModuleNames(detail), c.modules);
        EXPECT_STREQ(detail.ConfigKey(), c.configuration);
    }
}

TEST_F(ZolanXmlStatusDetailTest, GettersFindModulesByNameAndKind) {
    SetSlot("Vordel_1", "Vordel2", "Tamber_1");
    ZolanXmlStatusDetail detail("Vordel_1");
    ASSERT_EQ(detail.Modules.size(), 2u);

    EXPECT_EQ(detail.GetIxtalModule("Vordel1", false), detail.Modules[0].get());
    EXPECT_EQ(detail.GetTamberModule("Tamber-2", false), detail.Modules[1].get());
    EXPECT_EQ(detail.GetTamberModule("Tamber-2", true), detail.Modules[1].get());
    EXPECT_EQ(detail.GetFennickModule("Fennick-3", false), nullptr);
    // A module of that name but of another kind is not handed out, nor made again.
    EXPECT_EQ(detail.GetIxtalModule("Tamber-2", false), nullptr);
    // Making a Fennick under the name Tamber-2 would leave two modules of one name, so the count
    // must stay 2.
    EXPECT_EQ(detail.GetFennickModule("Tamber-2", true), nullptr);
    EXPECT_EQ(detail.Modules.size(), 2u);

    RivokXmlStatusDetail* made = detail.GetRivokModule("Rivok", true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ModuleName(), "Rivok");
    EXPECT_EQ(detail.Modules.back().get(), made);
    EXPECT_EQ(detail.GetRivokModule("Rivok", false), made);
}

TEST_F(ZolanXmlStatusDetailTest, ConfigurationTextMakesNoModulesUntilAGetterAsks) {
    std::unique_ptr<ZolanXmlStatusDetail> detail =
        FromConfigText(ConfigText("<Corrin><Enable>true</Enable><Name>Heater</Name></Corrin>"));
    EXPECT_TRUE(detail->Modules.empty());
    EXPECT_TRUE(static_cast<bool>(detail->Config.Corrin.Enable));

    // With false this getter makes nothing even though the configuration enables Corrin; the
    // getter of ZolanMethod would make the module here.
    EXPECT_EQ(detail->GetCorrinModule("Corrin", false), nullptr);
    CorrinXmlStatusDetail* corrin = detail->GetCorrinModule("Corrin", true);
    ASSERT_NE(corrin, nullptr);
    EXPECT_EQ(detail->GetCorrinModule("Corrin", false), corrin);
    EXPECT_EQ(detail->Modules.size(), 1u);

    // A text that does not load falls back to the registry configuration.
    CComBSTR broken("<ZolanConfig><Vordel1>");
    // The rebuilt list holds only Vordel1, so the Corrin module is dropped and corrin must not be
    // used any more.
    detail->ChangeConfig(static_cast<BSTR>(broken));
    EXPECT_EQ(ModuleNames(*detail), std::vector<std::string>{"Vordel1"});
}

TEST_F(ZolanXmlStatusDetailTest, InitializeAddsTheElementsOfPresentModulesWithSchemaDefaults) {
    // With several systems the count decides which slots are present, not Enable: a count of 3
    // gives Vordel1 to Vordel3 and leaves out slot 4. In the first case slot 2 is disabled and has
    // no type, yet it counts as a Tamber like slot 1. With a count of 1 only enabled slots are
    // present.
    struct Case {
        const char* what;
        uint32_t multiPumps;
        std::string slots;
        std::vector<std::string> modules;
    } cases[] = {
        {"two single-pump systems, the second with an empty type",
         2,
         Slot(1, true, "Tamber") + Slot(2, false, ""),
         {"Tamber-1", "Tamber-2"}},
        {"three single-pump systems, only the first enabled",
         3,
         Slot(1, true, "Drevin") + Slot(2, false, "Drevin") + Slot(3, false, "Drevin") +
             Slot(4, false, "Drevin"),
         {"Vordel1", "Vordel2", "Vordel3"}},
        {"one system: only enabled slots", 1, Slot(1, true, "Fennick"), {"Fennick-1"}},
    };
    const char* allPumps[] = {"Vordel1",   "Vordel2",   "Vordel3",   "Vordel4",
                              "Tamber-1",  "Tamber-2",  "Tamber-3",  "Fennick-1",
                              "Fennick-2", "Fennick-3", "Fennick-4", "Rivok"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetMultiPumps(c.multiPumps);
        std::unique_ptr<ZolanXmlStatusDetail> detail = FromConfigText(ConfigText(c.slots));
        ASSERT_TRUE(Load(*detail, StatusText("<State>Idle</State>")));
        std::vector<std::string> present;
        // A configuration text leaves Modules empty, so presence is asked through HasModule. The
        // list also holds names that no case expects, so that an element too many shows up as a
        // difference.
        for (const char* name : allPumps) {
            if (detail->HasModule(name)) present.push_back(name);
        }
        EXPECT_EQ(present, c.modules);
    }

    // The added elements carry the schema's defaults, read through the
    // module classes once the getters make them.
    SetMultiPumps(2);
    auto detail = FromConfigText(ConfigText(Slot(1, true, "Tamber") + Slot(2, false, "")));
    ASSERT_TRUE(Load(*detail, StatusText("<State>Idle</State>")));
    TamberXmlStatusDetail* tamber = detail->GetTamberModule("Tamber-2", true);
    // The second load fills the variables of the module just made. Its text has no Tamber-2
    // element, so the values checked below come from the one that Initialize adds.
    ASSERT_TRUE(Load(*detail, StatusText("<State>Running</State>")));
    EXPECT_EQ(Text(tamber->Alarm), "Idle");
    EXPECT_EQ(static_cast<int>(tamber->CompositionA), 100);
    EXPECT_EQ(Text(tamber->Name), "Tamber");
    EXPECT_EQ(static_cast<int>(detail->State), 2);
}

TEST_F(ZolanXmlStatusDetailTest, InitializeOfATextThatDoesNotLoadAddsNothing) {
    ZolanXmlStatusDetail detail("Vordel_1");
    ASSERT_TRUE(Load(detail, StatusText("<State>Idle</State>")));
    EXPECT_TRUE(detail.HasModule("Vordel1"));
    // A good text was loaded first, so the null document afterwards shows that a failed load also
    // discards the earlier content.
    EXPECT_FALSE(Load(detail, "<ZolanStatusDetail><State>"));
    EXPECT_FALSE(detail.DomPtr());
    // Without a text the document stays as it is.
    ASSERT_TRUE(Load(detail, StatusText("<State>Idle</State>")));
    EXPECT_TRUE(detail.Initialize(static_cast<BSTR>(nullptr)));
    EXPECT_EQ(Text(detail.State), "Idle");
}

TEST_F(ZolanXmlStatusDetailTest, ModuleVariablesReadTheirElements) {
    SetSlot("Vordel_1", "Rivok", "Rivok_1");
    SetSlot("Vordel_1", "Pexin", "Pexin_1");
    PutRegistry(kConfigurationsKey + "\\Pexin_1\\A", "Enable", RegistryValue::FromDword(1));
    ZolanXmlStatusDetail detail("Vordel_1");
    ASSERT_TRUE(
        detail.Initialize(tolk::testing::FixturePath("AllModulesStatusDetail.xml").c_str()));

    EXPECT_EQ(static_cast<int>(detail.State), 2);
    EXPECT_FLOAT_EQ(static_cast<float>(detail.Flow), 12.0f);
    EXPECT_EQ(static_cast<int>(detail.Pressure), 1450);
    EXPECT_EQ(Text(detail.FlowUnits), "mL/min");

    PexinXmlStatusDetail* pexin = detail.GetPexinModule("Pexin", false);
    ASSERT_NE(pexin, nullptr);
    // Pexin numbers its switches from 0, so index and element name agree; Rivok numbers them from
    // 1, so its index 5 is Switch6.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pexin->Switch[i].VariableName(), "Switch" + std::to_string(i));
        EXPECT_EQ(static_cast<int>(pexin->Switch[i]), i == 0 ? 1 : 0) << i;
    }
    EXPECT_FLOAT_EQ(static_cast<float>(pexin->Flow[1]), 2.0f);
    EXPECT_EQ(Text(pexin->Name[2]), "PumpC");

    RivokXmlStatusDetail* rivok = detail.GetRivokModule("Rivok", false);
    ASSERT_NE(rivok, nullptr);
    EXPECT_EQ(rivok->Switch[5].VariableName(), "Switch6");
    EXPECT_EQ(Text(rivok->Valve[0]), "Position 2");
    EXPECT_EQ(static_cast<int>(rivok->Valve[2]), 11);
}

TEST_F(ZolanXmlStatusDetailTest, RivokValvesTakeTheirChoicesFromTheRegistry) {
    SetSlot("Vordel_1", "Rivok", "Rivok_1");
    ZolanXmlStatusDetail detail("Vordel_1");
    ASSERT_TRUE(
        detail.Initialize(tolk::testing::FixturePath("AllModulesStatusDetail.xml").c_str()));
    RivokXmlStatusDetail* rivok = detail.GetRivokModule("Rivok", false);
    ASSERT_NE(rivok, nullptr);
    size_t schemaChoices = rivok->Valve[0].GetChoices(0)->size();

    // Without an organizer slot in the configuration nothing changes.
    detail.AdaptToRegistry("Other");
    EXPECT_EQ(rivok->Valve[0].GetChoices(0)->size(), schemaChoices);

    // The registry numbers the valves from 1, so V1 is Valve[0]. Valve[2] gets no key and shows
    // below what an unconfigured valve offers.
    std::string valve1 = kConfigurationsKey + "\\Rivok_1\\V1";
    PutRegistry(valve1, "", RegistryValue::FromString("Column Select"));
    PutRegistry(valve1, "Type", RegistryValue::FromString("2-Position Valve"));
    PutRegistry(valve1, "Position 2", RegistryValue::FromString("Prep"));
    detail.AdaptToRegistry("Vordel_1");
    EXPECT_STREQ(detail.ConfigKey(), "Vordel_1");

    // Writes each choice as text:value, so that one comparison covers the order, the display text
    // and the number, which need not equal the index.
    auto choices = [](HalvorXmlEnum& valve) {
        std::vector<std::string> out;
        for (const ListedChoice& c : *valve.GetChoices(0)) {
            out.push_back(c.DisplayText().ToUtf8() + ":" + std::to_string(c.value));
        }
        return out;
    };
    // What the organizer may report beyond the configured positions stays
    // readable: the states that are no position, and the other positions.
    std::vector<std::string> positions;
    for (int p = 3; p <= 10; ++p)
        positions.push_back("Position " + std::to_string(p) + ":" + std::to_string(p));
    // The configured positions come first, a name from the registry replacing the usual text:
    // value 2 reads Prep. Position 1 has no name there and keeps its own. The states No Change and
    // Unknown and the positions 3 to 10 follow.
    std::vector<std::string> firstValve = {"Position 1:1", "Prep:2", "No Change:12", "Unknown:0"};
    firstValve.insert(firstValve.end(), positions.begin(), positions.end());
    firstValve.push_back("Not Installed:11");
    EXPECT_EQ(choices(rivok->Valve[0]), firstValve);
    EXPECT_EQ(rivok->Valve[0].Label(), "Column Select");
    EXPECT_EQ(Text(rivok->Valve[0]), "Prep");  // the fixture's "Position 2"
    EXPECT_EQ(static_cast<int>(rivok->Valve[0]), 2);
    // The third valve has no registry key, so no position is configured: the two states lead, and
    // positions 1 and 2 join the others behind them.
    std::vector<std::string> thirdValve = {"No Change:12", "Unknown:0", "Position 1:1",
                                           "Position 2:2"};
    thirdValve.insert(thirdValve.end(), positions.begin(), positions.end());
    thirdValve.push_back("Not Installed:11");
    EXPECT_EQ(choices(rivok->Valve[2]), thirdValve);
    EXPECT_EQ(static_cast<int>(rivok->Valve[2]), 11);
    // The assignment picks by value: 0 is Unknown, which stands at index 3, while index 0 would be
    // Position 1.
    rivok->Valve[0] = 0;
    EXPECT_EQ(Text(rivok->Valve[0]), "Unknown");
    // A position the registry leaves out is written as that position, not
    // as the choice at its place in the list.
    rivok->Valve[2] = 2;
    EXPECT_EQ(Text(rivok->Valve[2]), "Position 2");

    // Adapting again gives the same choices.
    detail.AdaptToRegistry(nullptr);
    // Equal lists show that a second run replaces the choices and does not append to them.
    EXPECT_EQ(choices(rivok->Valve[0]), firstValve);
}

// Asking has a side effect: a missing Enable or Contributor is written to the registry, below
// Pexin_1 when the configuration names no Pexin. Pumps count from 0, so pump 1 has the key B.
TEST_F(ZolanXmlStatusDetailTest, IsContributorReadsAndWritesThePumpsDefaults) {
    // No Pexin slot and no pump key: the pump's defaults are written.
    EXPECT_FALSE(PexinXmlStatusDetail::IsContributor(1, "Vordel_1"));
    EXPECT_EQ(Stored(kConfigurationsKey + "\\Pexin_1\\B", "Enable"), RegistryValue::FromDword(1));
    EXPECT_EQ(Stored(kConfigurationsKey + "\\Pexin_1\\B", "Contributor"),
              RegistryValue::FromString("None"));

    SetSlot("Vordel_1", "Pexin", "Pexin_7");
    // The answer is true for an enabled pump whose Contributor is not exactly None: the missing
    // Enable of pump 0 gets a default that counts as enabled, the 0 of pump 1 rules it out, and
    // the lower-case none is not taken for None.
    struct Case {
        int pump;
        std::optional<uint32_t> enable;
        const char* contributor;
        bool contributes;
    } cases[] = {
        {0, std::nullopt, "%A", true},
        {1, 0, "%B", false},
        {2, 1, "None", false},
        {2, 1, "none", true},
    };
    for (const Case& c : cases) {
        std::string key = kConfigurationsKey + "\\Pexin_7\\" + std::string(1, char('A' + c.pump));
        if (c.enable) PutRegistry(key, "Enable", RegistryValue::FromDword(*c.enable));
        PutRegistry(key, "Contributor", RegistryValue::FromString(c.contributor));
        EXPECT_EQ(PexinXmlStatusDetail::IsContributor(c.pump, "Vordel_1"), c.contributes)
            << c.pump << " " << c.contributor;
        EXPECT_TRUE(Stored(key, "Enable"));
    }
    // For index 3 the answer is false and no default is written: key D stays without Enable.
    EXPECT_FALSE(PexinXmlStatusDetail::IsContributor(3, "Vordel_1"));
    EXPECT_FALSE(Stored(kConfigurationsKey + "\\Pexin_7\\D", "Enable"));
}

TEST_F(ZolanXmlStatusDetailTest, StatusFileFillsInWhatTheTextLacksUnlessItIsHalfWritten) {
    ZolanXmlStatusDetail detail("Vordel_1");
    std::string file = StatusText("<State>Idle</State><Pressure>77</Pressure>");
    WriteFile(StatusFilePath(), file);
    ASSERT_TRUE(Load(detail, StatusText("<State>Running</State>")));
    // Pressure is only in the file, State in both: the file adds what is missing, and the loaded
    // text wins where both have a value.
    EXPECT_EQ(static_cast<int>(detail.Pressure), 77);
    EXPECT_EQ(static_cast<int>(detail.State), 2);

    // Cut off mid-value, or not yet written at all.
    for (const std::string& damaged : {file.substr(0, file.find("77") + 1), std::string()}) {
        // The position of "77" plus 1 keeps the first 7, so the first damaged file ends inside the
        // Pressure value. Merging it could bring in a Pressure of 7, which the check for a missing
        // element would catch.
        WriteFile(StatusFilePath(), damaged);
        ASSERT_TRUE(Load(detail, StatusText("<State>Running</State>")));
        EXPECT_FALSE(detail.DomPtr().SelectSingleNode("/ZolanStatusDetail/Pressure"));
        EXPECT_TRUE(detail.HasModule("Vordel1"));
    }
}

TEST_F(ZolanXmlStatusDetailTest, LoadWaitsForTheStatusFileWriter) {
    ZolanXmlStatusDetail detail("Vordel_1");
    WriteFile(StatusFilePath(), StatusText("<Pressure>77</Pressure>"));
    std::unique_ptr<tolk::NamedMutex> writer = tolk::NamedMutex::Open("ZOLANSTATUSFILELOCK");
    ASSERT_EQ(writer->Wait(0), tolk::WaitResult::Obtained);

    // The writer keeps the lock: the load waits its 3 s, then reads anyway.
    EXPECT_TRUE(WhileTimeMoves([&] { return Load(detail, StatusText("<State>Idle</State>")); }));
    // The test clock moves during the call above, which lets the 3 s wait end although the lock is
    // never released meanwhile.
    EXPECT_GE(Clock().Elapsed(), std::chrono::milliseconds(3000));
    EXPECT_EQ(static_cast<int>(detail.Pressure), 77);
    writer->Release();

    auto before = Clock().Elapsed();
    ASSERT_TRUE(Load(detail, StatusText("<State>Idle</State>")));
    EXPECT_EQ(Clock().Elapsed(), before);
}

TEST_F(ZolanXmlStatusDetailTest, LoadingTheStatusFileItselfWaitsUntilItIsWrittenWhole) {
    ZolanXmlStatusDetail detail("Vordel_1");
    std::string whole = StatusText("<State>Idle</State><Pressure>77</Pressure>");
    std::unique_ptr<tolk::NamedMutex> writer = tolk::NamedMutex::Open("ZOLANSTATUSFILELOCK");
    ASSERT_EQ(writer->Wait(0), tolk::WaitResult::Obtained);
    WriteFile(StatusFilePath(), whole.substr(0, whole.find("77") + 1));

    // launch::async forces a second thread; a deferred call would start only at get, after the
    // file is complete, and show nothing. detail belongs to that thread until get returns.
    auto loading =
        std::async(std::launch::async, [&] { return detail.Initialize(StatusFilePath().c_str()); });
    // 1 s is below the 3 s after which a load reads anyway, so the loader cannot have given up
    // waiting when the file is completed.
    Clock().Advance(std::chrono::milliseconds(1000));
    // The whole file has to be in place before Release; the other order would let the loader in on
    // the cut-off text.
    WriteFile(StatusFilePath(), whole);
    writer->Release();
    EXPECT_TRUE(loading.get());
    EXPECT_EQ(static_cast<int>(detail.Pressure), 77);
}

}  // namespace
