// The system method: the host's method XML into the transmitted methods of
// the configured modules, and back into the method document.
#include <functional>
#include <memory>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkInstr/tests/SystemFixture.h"

namespace tolk::testing {
namespace {

// Sends method XML through CZolanSystemMethod in both directions. Loading spreads the text over
// the records of the modules, indexed by slot for the pumps, and CopyIntoXML puts changed records
// back into the document that GetDomPtr returns. MethodText builds its input from the registry, so
// the slots must be configured before it is called, and an edit may touch just the modules
// configured by then. Several tests put marker values into records by hand to show which ones a
// load overwrites and which it leaves alone.
class SystemMethodTest : public SystemTest {
protected:
    // Ixtal pumps in slots 1, 3 and 4, a Tamber pump in slot 2, the
    // organizer (its valve 1 with six positions) and the heater.
    void ConfigureSystem() {
        // Slot keys count from 1 and the records from 0, so the pump in Vordel4 is m_ixtal[3] and
        // the Tamber pump in Vordel2 is m_tamber[1].
        FillSlot("Vordel1", "Drevin_1");
        FillSlot("Vordel2", "Tamber_2");
        FillSlot("Vordel3", "Drevin_3");
        FillSlot("Vordel4", "Drevin_4");
        FillSlot("Rivok", "Rivok_1");
        PutRegistry(ZolanModuleKey("Rivok_1") + "\\V1", "Type",
                    RegistryValue::FromString("6-Position Valve"));
        FillSlot("Keldon", "Corrin_1");
    }
    // A method text of the configuration: the default method with every
    // configured module, as `edit` leaves it.
    static std::string MethodText(const std::function<void(ZolanMethod&)>& edit) {
        ZolanMethod method("Vordel_1", nullptr);
        // The empty string asks for the default method; the edit has to run after this and before
        // GenerateXML to reach the text. EXPECT is used because an ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(method.Initialize(CComBSTR("")));
        edit(method);
        CComBSTR xml;
        EXPECT_TRUE(method.GenerateXML(&xml));
        return xml.ToUtf8();
    }
    static bool Load(CZolanSystemMethod& method, const std::string& text) {
        // Owns the string during the call, as LoadFromXML is handed the bare pointer.
        CComBSTR xml(text);
        return method.LoadFromXML(xml.m_str);
    }
    static void SetIxtalGradient(IxtalParameters& ixtal, float flow, float compositionB) {
        // Writes row 0, which the default gradient already has. Further rows need AppendRow first.
        ixtal.Gradient.Flow[0] = flow;
        ixtal.Gradient.CompositionB[0] = compositionB;
    }
};

TEST_F(SystemMethodTest, RunTimeAndModulesReachTheirTransmittedMethods) {
    ConfigureSystem();
    const std::string text = MethodText([](ZolanMethod& m) {
        m.RunTime = 12.5f;
        SetIxtalGradient(*m.GetIxtalModule(0, false), 3.0f, 10.0f);
        m.GetIxtalModule(3, false)->HighPressureLimit = 4444;
        m.GetTamberModule(1, false)->SpargeRate = 3;
        m.GetRivokModule(false)->InitialSwitch[5] = 1;
        m.GetCorrinModule(false)->Temperature = 45.0f;
    });
    CZolanSystemMethod method("Vordel_1");
    ASSERT_TRUE(Load(method, text));
    EXPECT_FLOAT_EQ(method.RunTime(), 12.5f);
    // The run time goes to the Ixtal records of all four slots, even index 1, whose slot holds a
    // Tamber pump.
    for (int slot = 0; slot < 4; ++slot) EXPECT_FLOAT_EQ(method.m_ixtal[slot].m_runTime, 12.5f);
    EXPECT_FLOAT_EQ(method.m_rivok.m_runTime, 12.5f);
    // Without a Pexin module the first pump's gradient is its own.
    EXPECT_FLOAT_EQ(method.m_ixtal[0].m_gradient[0].m_flow, 3.0f);
    EXPECT_FLOAT_EQ(method.m_ixtal[3].m_highPressureLimit, 4444.0f);
    EXPECT_EQ(method.m_tamber[1].m_Method.m_nSpargeRate, 3);
    EXPECT_EQ(method.m_rivok.m_initialSwitch[5], 1u);
    EXPECT_FLOAT_EQ(method.m_corrin.m_Method.m_fSetPoint, 45.0f);
    // Slot 2 holds a Tamber pump: its Ixtal record keeps its defaults.
    EXPECT_FLOAT_EQ(method.m_ixtal[1].m_highPressureLimit, 6000.0f);
}

TEST_F(SystemMethodTest, FourthTamberPumpHasAMethodOfItsOwn) {
    FillSlot("Vordel3", "Tamber_3");
    FillSlot("Vordel4", "Tamber_4");
    const std::string text = MethodText([](ZolanMethod& m) {
        // Different values in the two slots would reveal a record shared between them or an index
        // off by one.
        m.GetTamberModule(2, false)->SpargeRate = 2;
        m.GetTamberModule(3, false)->SpargeRate = 4;
    });
    CZolanSystemMethod method("Vordel_1");
    ASSERT_TRUE(Load(method, text));
    EXPECT_EQ(method.m_tamber[2].m_Method.m_nSpargeRate, 2);
    EXPECT_EQ(method.m_tamber[3].m_Method.m_nSpargeRate, 4);
}

TEST_F(SystemMethodTest, FennickPumpsReachTheirOwnMethodsAndGoBack) {
    ConfigureSystem();
    // Filling a slot again replaces its pump: the Drevin pumps that ConfigureSystem put into slots
    // 3 and 4 give way to Fennick pumps.
    FillSlot("Vordel3", "Fennick_3");
    FillSlot("Vordel4", "Fennick_4");
    CZolanSystemMethod method("Vordel_1");
    ASSERT_TRUE(Load(method, MethodText([](ZolanMethod& m) {
                         m.GetFennickModule(2, false)->HighPressureLimit = 3000;
                         m.GetFennickModule(3, false)->HighPressureLimit = 4000;
                     })));
    EXPECT_FLOAT_EQ(method.m_fennick[2].m_Method.maximumSystemPressureLimitPsi, 3000.0f);
    EXPECT_FLOAT_EQ(method.m_fennick[3].m_Method.maximumSystemPressureLimitPsi, 4000.0f);

    method.m_fennick[3].m_Method.maximumSystemPressureLimitPsi = 2500.0f;
    ASSERT_TRUE(method.CopyIntoXML());
    // The element is named after the slot number, so record 3 is found under Fennick-4.
    XmlNode limit = method.GetDomPtr().SelectSingleNode("/ZolanMethod/Fennick-4/HighPressureLimit");
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit.Text(), "2500");
}

TEST_F(SystemMethodTest, PexinModuleTakesItsFlowsOutOfTheFirstPump) {
    ConfigureSystem();
    ConfigurePexin("B");
    auto edit = [](float ixtalFlow) {
        // The flow is captured by value because the returned edit outlives the call that made it.
        return [ixtalFlow](ZolanMethod& m) {
            SetIxtalGradient(*m.GetIxtalModule(0, false), ixtalFlow, 50.0f);
            PexinParameters& pexin = *m.GetPexinModule(false);
            pexin.FlowB = 2.0f;
            pexin.FlowContributionB = "%B";
        };
    };
    CZolanSystemMethod method("Vordel_1");
    ASSERT_TRUE(Load(method, MethodText(edit(10.0f))));
    // The Ixtal pump gives up what Pexin pump B delivers. Of a total flow of 10 at 50 % B, 5 is B;
    // pump B supplies 2 of that, which leaves a flow of 8 with 3 of B, and 3 / 8 is 37.5 %.
    EXPECT_FLOAT_EQ(method.m_ixtal[0].m_gradient[0].m_flow, 8.0f);
    EXPECT_FLOAT_EQ(method.m_ixtal[0].m_gradient[0].m_compositionB, 37.5f);
    // Index 1 is pump B, as the Pexin arrays follow the letters A, B, C.
    EXPECT_FLOAT_EQ(method.m_pexin.m_Method.initialFlow[1], 2.0f);
    EXPECT_EQ(method.m_pexin.m_Method.flowContribution[1], "%B");
    EXPECT_FALSE(method.m_pexin.m_Method.eventsEnabled);

    // A gradient that ends without flow: the Pexin method is taken again
    // with the flow-off event of its enabled pump B.
    ASSERT_TRUE(Load(method, MethodText([](ZolanMethod& m) {
                         IxtalParameters& ixtal = *m.GetIxtalModule(0, false);
                         SetIxtalGradient(ixtal, 10.0f, 50.0f);
                         // The second row must exist before its time and flow are set. It brings
                         // the flow to 0 at 8.0, and that is what calls for the flow-off event.
                         ASSERT_TRUE(ixtal.Gradient.AppendRow(false, nullptr));
                         ixtal.Gradient.Time[1] = 8.0f;
                         ixtal.Gradient.Flow[1] = 0.0f;
                         m.GetPexinModule(false)->FlowB = 2.0f;
                     })));
    const Pexin_Method& pexin = method.m_pexin.m_Method;
    EXPECT_TRUE(pexin.eventsEnabled);
    ASSERT_EQ(pexin.eventCount, 1);
    // The event comes 0.01 after the last gradient row: 8.0 + 0.01 = 8.01.
    EXPECT_FLOAT_EQ(pexin.events[0].time, 8.01f);
    EXPECT_EQ(pexin.events[0].target, 8);
    EXPECT_FLOAT_EQ(pexin.events[0].parameter, 0.0f);

    // "Invalid Flow Rate" ends the load; the rows made before stay.
    method.m_rivok.m_initialSwitch[0] = 1;
    // A total flow of 1 cannot contain the 2 that pump B delivers: the rest would be -1, so the
    // load fails. The marker in the Rivok record survives it.
    EXPECT_FALSE(Load(method, MethodText(edit(1.0f))));
    EXPECT_EQ(method.m_rivok.m_initialSwitch[0], 1u);
}

TEST_F(SystemMethodTest, ModulesTheDocumentLacksKeepTheirMethods) {
    // The configuration holds one Ixtal pump only.
    const std::string text = MethodText([](ZolanMethod& m) {
        m.RunTime = 5.0f;
        SetIxtalGradient(*m.GetIxtalModule(0, false), 3.0f, 10.0f);
    });
    CZolanSystemMethod method("Vordel_1");
    // These markers stand for modules absent from the text. The load must leave them as they are,
    // though the Rivok record still receives the run time.
    method.m_pexin.m_Method.initialFlow[0] = 3.0f;
    method.m_rivok.m_initialValve[2] = 2;
    method.m_tamber[1].m_Method.m_nSpargeRate = 7;
    method.m_corrin.m_Method.m_fSetPoint = 33.0f;
    ASSERT_TRUE(Load(method, text));
    EXPECT_EQ(method.m_rivok.m_initialValve[2], 2u);
    EXPECT_FLOAT_EQ(method.m_rivok.m_runTime, 5.0f);
    // Without a Pexin module the first pump's gradient is its own.
    EXPECT_FLOAT_EQ(method.m_ixtal[0].m_gradient[0].m_flow, 3.0f);
    EXPECT_FLOAT_EQ(method.m_pexin.m_Method.initialFlow[0], 3.0f);
    EXPECT_EQ(method.m_tamber[1].m_Method.m_nSpargeRate, 7);
    EXPECT_FLOAT_EQ(method.m_corrin.m_Method.m_fSetPoint, 33.0f);
}

TEST_F(SystemMethodTest, TextWithoutTheFirstPumpSendsTheDefaultMethodsPump) {
    CZolanSystemMethod method("Vordel_1");
    // Unlike the records of other absent modules, the first pump's are not kept: 1234 and 9 must
    // give way to the default limit of 6000 and a single gradient row with flow 1. The run time
    // still comes from the text.
    method.m_ixtal[0].m_highPressureLimit = 1234.0f;
    method.m_ixtal[0].m_gradient[0].m_flow = 9.0f;
    const std::string text =
        R"(<?xml version="1.0"?><ZolanMethod version="3" xmlns:xsi="http://www.w3.org/2000/10/XMLSchema-instance" xsi:noNamespaceSchemaLocation="Zolan-Method-r102.xsd"><RunTime>2.00</RunTime></ZolanMethod>)";
    ASSERT_TRUE(Load(method, text));
    EXPECT_FLOAT_EQ(method.m_ixtal[0].m_highPressureLimit, 6000.0f);
    ASSERT_EQ(method.m_ixtal[0].m_gradient.Count(), 1);
    EXPECT_FLOAT_EQ(method.m_ixtal[0].m_gradient[0].m_flow, 1.0f);
    EXPECT_FLOAT_EQ(method.m_ixtal[0].m_runTime, 2.0f);
}

TEST_F(SystemMethodTest, TextThatDoesNotLoadChangesNothing) {
    ConfigureSystem();
    CZolanSystemMethod method("Vordel_1");
    ASSERT_TRUE(Load(method, MethodText([](ZolanMethod& m) { m.RunTime = 7.0f; })));
    method.m_ixtal[2].m_sealWashPeriod = 3.0f;
    // Neither an unclosed document nor a null pointer may alter a record. The seal wash marker and
    // the run time of 7 from the good load before show that a failed load leaves both standing.
    EXPECT_FALSE(Load(method, "<ZolanMethod><RunTime>1.0"));
    EXPECT_FALSE(method.LoadFromXML(static_cast<const OLECHAR*>(nullptr)));
    EXPECT_FLOAT_EQ(method.m_ixtal[2].m_sealWashPeriod, 3.0f);
    EXPECT_FLOAT_EQ(method.RunTime(), 7.0f);
}

TEST_F(SystemMethodTest, TransmittedMethodsGoBackIntoTheDocument) {
    ConfigureSystem();
    ConfigurePexin("A");
    CZolanSystemMethod method("Vordel_1");
    ASSERT_TRUE(Load(method, MethodText([](ZolanMethod& m) {
                         m.RunTime = 4.0f;
                         m.GetTamberModule(1, false)->RunEvents = false;
                         m.GetRivokModule(false)->RunEvents = true;
                     })));
    // The document's run time is taken from the first pump's record, so this 6.5 replaces the 4.0
    // that was loaded.
    method.m_ixtal[0].m_runTime = 6.5f;
    method.m_ixtal[3].m_lowPressureLimit = 250.7f;
    method.m_tamber[1].m_Method.m_nSpargeRate = 5;
    method.m_rivok.m_initialValve[0] = 2;
    // Differs from the loaded value on purpose: the document keeps "true", which shows that this
    // field is not written back.
    method.m_rivok.m_runEvents = 0;
    method.m_corrin.m_Method.m_fUpperLimit = 65.0f;
    // Pump B is disabled here, since the configuration enables just A, but its flow is written
    // back all the same.
    method.m_pexin.m_Method.initialFlow[1] = 1.5f;
    ASSERT_TRUE(method.CopyIntoXML());

    XmlDocument dom = method.GetDomPtr();
    auto text = [&](const std::string& path) {
        XmlNode node = dom.SelectSingleNode("/ZolanMethod/" + path);
        // A missing element yields a readable text, so the check fails with a message and no empty
        // node is read.
        return node ? node.Text() : std::string("(none)");
    };
    EXPECT_EQ(text("RunTime"), "6.50");
    // The pressure limit is cut to a whole number, not rounded: 250.7 becomes 250, and the
    // reloaded method below therefore has 250 as well. Run time and flow are written with two
    // decimals, the temperature limit with one.
    EXPECT_EQ(text("Vordel4/LowPressureLimit"), "250");
    EXPECT_EQ(text("Tamber-2/SpargeRate"), "5");
    EXPECT_EQ(text("Tamber-2/RunEvents"), "true");  // the Tamber write-back sets it
    EXPECT_EQ(text("Rivok/InitialValve1"), "Position 2");
    EXPECT_EQ(text("Rivok/RunEvents"), "true");  // not written back
    EXPECT_EQ(text("Corrin/HighTemperatureLimit"), "65.0");
    EXPECT_EQ(text("Pexin/FlowB"), "1.50");

    // Loaded again, the document gives the same methods.
    CZolanSystemMethod again("Vordel_1");
    CComBSTR xml;
    ASSERT_TRUE(method.GenerateXML(&xml, dom));
    ASSERT_TRUE(again.LoadFromXML(xml.m_str));
    EXPECT_FLOAT_EQ(again.RunTime(), 6.5f);
    EXPECT_FLOAT_EQ(again.m_ixtal[3].m_lowPressureLimit, 250.0f);
    EXPECT_EQ(again.m_tamber[1].m_Method.m_nSpargeRate, 5);
    EXPECT_EQ(again.m_rivok.m_initialValve[0], 2u);
    EXPECT_FLOAT_EQ(again.m_corrin.m_Method.m_fUpperLimit, 65.0f);
    EXPECT_FLOAT_EQ(again.m_pexin.m_Method.initialFlow[1], 1.5f);
}

}  // namespace
}  // namespace tolk::testing
