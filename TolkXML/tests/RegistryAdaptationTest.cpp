// AdaptToRegistry: the Tamber and Fennick gradient flow follows the pump's
// head size; the Rivok initial valves offer the positions of the configured
// valves.
#include <climits>
#include <memory>

#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/tests/MethodDocumentFixture.h"

namespace tolk::testing {
namespace {

class RegistryAdaptationTest : public MethodDocumentTest {
protected:
    static void PutValve(int valve, const std::string& name, const std::string& text) {
        PutRegistry(ZolanModuleKey("Rivok_1") + "\\V" + std::to_string(valve), name,
                    RegistryValue::FromString(text));
    }
    // The organizer adapts only through the module's virtual operation.
    static void Adapt(HalvorXmlDocumentModule& module, const char* key) {
        module.AdaptToRegistry(key);
    }
    // The choices of list 0: "text=alias:value", value "pos" for a choice by
    // position.
    static std::vector<std::string> Choices(HalvorXmlEnum& variable) {
        std::vector<std::string> out;
        for (const ListedChoice& c : *variable.GetChoices(0)) {
            std::string text = c.text.ToUtf8();
            if (c.alias.Length()) text += "=" + c.alias.ToUtf8();
            out.push_back(text + ":" + (c.IsByPosition() ? "pos" : std::to_string(c.value)));
        }
        return out;
    }
};

TEST_F(RegistryAdaptationTest, GradientFlowFollowsTheHeadSize) {
    struct Case {
        const char* module;  // module name
        const char* slot;    // the slot whose pump gives the head size
        uint32_t headSize;   // 0: no HeadSize value
        float maximum;       // upper flow limit afterwards (the 99 set before = unchanged)
    } cases[] = {
        {"Tamber-3", "Vordel3", 225, 45.0f},   {"Tamber-1", "Vordel1", 50, 10.0f},
        {"Tamber-2", "Vordel2", 100, 20.0f},   {"Tamber-4", "Vordel4", 500, 150.0f},
        {"Tamber-4", "Vordel4", 1000, 300.0f}, {"Tamber-2", "Vordel2", 75, 99.0f},
        {"Tamber-2", "Vordel2", 0, 99.0f},     {"TamberX", "Vordel1", 225, 45.0f},
        {"Fennick-2", "Vordel2", 100, 20.0f},  {"Fennick-3", "Vordel3", 225, 45.0f},
        {"Fennick-1", "Vordel1", 50, 99.0f},   {"Fennick-1", "Vordel1", 500, 99.0f},
        {"Fennick", "Vordel1", 100, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + std::to_string(c.headSize));
        std::string pump = std::string("Pump_") + c.slot;
        FillSlot(c.slot, pump);
        RegistryKey key;
        ASSERT_EQ(RegistryKey::Create(ZolanModuleKey(pump), key), RegistryStatus::Ok);
        if (c.headSize) {
            key.SetValue("HeadSize", RegistryValue::FromDword(c.headSize));
        } else {
            key.DeleteValue("HeadSize");
        }
        std::unique_ptr<HalvorXmlDocumentModule> module;
        HalvorXmlFloat* flow = nullptr;
        if (std::string(c.module).rfind("Tamber", 0) == 0) {
            auto tamber = std::make_unique<TamberParameters>(&m_document, c.module);
            flow = &tamber->Gradient.Flow;
            module = std::move(tamber);
        } else {
            auto fennick = std::make_unique<FennickParameters>(&m_document, c.module);
            flow = &fennick->Gradient.Flow;
            module = std::move(fennick);
        }
        flow->SetRange(5.0f, 99.0f);
        module->AdaptToRegistry("Vordel_1");
        EXPECT_FLOAT_EQ(flow->MinValue(), 0.0f);
        EXPECT_FLOAT_EQ(flow->MaxValue(), c.maximum);
    }
}

TEST_F(RegistryAdaptationTest, SchemaLimitStaysForAnUnlistedHeadSize) {
    FennickParameters fennick(&m_document, "Fennick-1");
    Load();
    FillSlot("Vordel1", "Fennick_1");
    PutRegistry(ZolanModuleKey("Fennick_1"), "HeadSize", RegistryValue::FromDword(50));
    fennick.AdaptToRegistry("Vordel_1");
    EXPECT_FLOAT_EQ(fennick.Gradient.Flow.MaxValue(), 10.0f);  // the schema's
    EXPECT_FLOAT_EQ(fennick.Gradient.Flow.MinValue(), 0.0f);
}

TEST_F(RegistryAdaptationTest, WithoutPumpConfigurationNothingChanges) {
    TamberParameters tamber(&m_document, "Tamber-2");
    tamber.Gradient.Flow.SetRange(5.0f, 99.0f);
    tamber.AdaptToRegistry("Vordel_1");
    tamber.AdaptToRegistry(nullptr);
    tamber.AdaptToRegistry("..\\Vordel_1");
    EXPECT_FLOAT_EQ(tamber.Gradient.Flow.MinValue(), 5.0f);
    EXPECT_FLOAT_EQ(tamber.Gradient.Flow.MaxValue(), 99.0f);
}

TEST_F(RegistryAdaptationTest, ValvesOfferTheConfiguredPositions) {
    RivokParameters rivok(&m_document, "Rivok");
    Load();
    FillSlot("Rivok", "Rivok_1");
    // Valve 1: six positions, named in part, with a label.
    PutValve(1, "Type", "6-Position Valve");
    PutValve(1, "", "Column Select");
    for (int p : {1, 2, 3, 5, 6})
        PutValve(1, "Position " + std::to_string(p), "C" + std::to_string(p));
    // Valve 2: ten positions is no valve type, yet its positions are offered.
    PutValve(2, "Type", "10-Position Valve");
    // Valve 3: a regeneration valve without position names.
    PutValve(3, "Type", "Regeneration Valve");
    Adapt(rivok, "Vordel_1");

    EXPECT_EQ(rivok.InitialValve[0].Label(), "Column Select");
    EXPECT_EQ(Choices(rivok.InitialValve[0]),
              (std::vector<std::string>{"Position 1=C1:1", "Position 2=C2:2", "Position 3=C3:3",
                                        "Position 4=Position 4:4", "Position 5=C5:5",
                                        "Position 6=C6:6", "No Change:12"}));
    std::vector<std::string> ten;
    for (int p = 1; p <= 10; ++p) {
        ten.push_back("Position " + std::to_string(p) + ":" + (p <= 8 ? std::to_string(p) : "pos"));
    }
    ten.push_back("No Change:12");
    EXPECT_EQ(Choices(rivok.InitialValve[1]), ten);
    EXPECT_EQ(rivok.InitialValve[2].Label(), "Valve 3");  // the schema's prompt stays
    EXPECT_EQ(Choices(rivok.InitialValve[2]),
              (std::vector<std::string>{"Position 1=Position 1:1", "Position 2=Position 2:2",
                                        "Automatic:3", "No Change:12"}));
    // A position is written as the name it shows.
    rivok.InitialValve[0] = 3;
    EXPECT_EQ(Text("//Rivok/InitialValve1"), "C3");
}

TEST_F(RegistryAdaptationTest, ValveFallbacks) {
    RivokParameters rivok(&m_document, "Rivok");
    Load();
    std::vector<std::string> schemaChoices = Choices(rivok.InitialValve[0]);
    ASSERT_EQ(schemaChoices.size(), 9u);
    // No Rivok configuration: the schema's choices stay.
    Adapt(rivok, "Vordel_1");
    EXPECT_EQ(Choices(rivok.InitialValve[0]), schemaChoices);
    // A configuration without valve keys, or with a type it does not know:
    // "No Change" alone.
    FillSlot("Rivok", "Rivok_1");
    PutValve(2, "Type", "Mystery Valve");
    PutValve(3, "Type", std::string(120, 'x') + "-Position Valve");  // too long to read
    Adapt(rivok, "Vordel_1");
    for (HalvorXmlEnum& valve : rivok.InitialValve) {
        EXPECT_EQ(Choices(valve), std::vector<std::string>{"No Change:12"});
    }
    // A valve index outside 0 to 2 gets an empty list.
    RivokParameters::AdaptValveChoices(3, rivok.InitialValve[0], "Rivok_1");
    EXPECT_TRUE(rivok.InitialValve[0].GetChoices(0)->empty());
}

TEST_F(RegistryAdaptationTest, ValvePositionCountIsCappedAndLogged) {
    PutRegistry(kInstrumentsRegistryKey, "Log", RegistryValue::FromDword(4));
    RivokParameters rivok(&m_document, "Rivok");
    Load();
    PutValve(1, "Type", "100000-Position Valve");
    RivokParameters::AdaptValveChoices(0, rivok.InitialValve[0], "Rivok_1");
    std::vector<std::string> choices = Choices(rivok.InitialValve[0]);
    ASSERT_EQ(choices.size(), 65u);
    EXPECT_EQ(choices[63], "Position 64:pos");
    EXPECT_EQ(choices[64], "No Change:12");
    std::string log = ReadFile(HomePath("Log/log.txt"));
    EXPECT_NE(log.find("has 100000 positions; 64 are offered"), std::string::npos) << log;
}

}  // namespace
}  // namespace tolk::testing
