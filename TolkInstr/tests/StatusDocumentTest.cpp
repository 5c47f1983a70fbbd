// The system status document: the records of every module family into the
// status-detail document and back.
#include <cstdio>
#include <memory>
#include <string>

#include "BuildTreePaths.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/paths/Paths.h"
#include "Platform/text/Utf.h"
#include "Platform/xml/XmlSchemaValidator.h"
#include "TolkCommon/packets/HStream.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkInstr/tests/SystemFixture.h"
#include "TolkXML/InstalledData.h"

namespace tolk::testing {
namespace {

// A status text with the twelve system-level elements; the module elements
// of the configuration are added by the load.
const std::string kStatusText = R"(<?xml version="1.0"?>
<ZolanStatusDetail version="1" xmlns:xsi="http://www.w3.org/2000/10/XMLSchema-instance" xsi:noNamespaceSchemaLocation="Zolan-StatusDetail-r101.xsd">
<State>Idle</State><Flow>0.00</Flow><FlowUnits>mL/min</FlowUnits><CompositionA>0.0</CompositionA>
<CompositionB>0.0</CompositionB><CompositionC>0.0</CompositionC><CompositionD>0.0</CompositionD>
<RunTime>0.00</RunTime><Pressure>0</Pressure><FlowSourceA>1</FlowSourceA><FlowSourceB>1</FlowSourceB>
<VentState>System</VentState></ZolanStatusDetail>)";

// The tests share one sequence: fill the registry, load a document, set its records, call
// CopyIntoXML and read the elements back. The registry comes first because the load decides from
// it which module elements the document gets.
class StatusDocumentTest : public SystemTest {
protected:
    // Ixtal pumps in slots 1 and 2, a Tamber pump in slot 3 and a Fennick
    // pump in slot 4, the organizer, the Pexin module (none of its pumps
    // contributing), the sample manager and the heater.
    void ConfigureEveryFamily() {
        FillSlot("Vordel1", "Drevin_1");
        FillSlot("Vordel2", "Drevin_2");
        FillSlot("Vordel3", "Tamber_3");
        FillSlot("Vordel4", "Fennick_4");
        FillSlot("Rivok", "Rivok_1");
        FillSlot("Keldon", "Corrin_1");
        ConfigurePexin("ABC");
        PutRegistry(ZolanModuleKey("Pexin_1") + "\\A", "Name", RegistryValue::FromString("Makeup"));
        // The sample manager is switched on by a value under another key, not by filling a slot.
        PutRegistry("Software\\Dunmere\\Vozodo\\Hollin\\Instruments", "AUTOSAMPLER",
                    RegistryValue::FromString("HalvorBrannock"));
        PutRegistry(ZolanModuleKey("Drevin_1"), "Name", RegistryValue::FromString("Main Pump"));
        PutRegistry(ZolanModuleKey("Tamber_3"), "Name", RegistryValue::FromString("Solvent Pump"));
        PutRegistry(ZolanModuleKey("Rivok_1"), "Name", RegistryValue::FromString("Organizer"));
    }
    // A status document of "Vordel_1" loaded with `text`.
    std::unique_ptr<CZolanStatusDocument> Loaded(const std::string& text = kStatusText) {
        auto document = std::make_unique<CZolanStatusDocument>("Vordel_1");
        CComBSTR xml(text);
        // The helper returns a value, so it cannot use ASSERT, which needs a void function; a
        // failed load is recorded and the document is returned all the same.
        EXPECT_TRUE(document->LoadFromXML(xml.m_str));
        return document;
    }
    // The text of the element at `path` below the root; "(none)" without one.
    static std::string Text(CZolanStatusDocument& document, const std::string& path) {
        XmlNode node = document.GetDomPtr().SelectSingleNode("/ZolanStatusDetail/" + path);
        // A missing element is reported as "(none)" to keep it apart from an element that is
        // present but empty.
        return node ? node.Text() : "(none)";
    }
    static std::string Generated(CZolanStatusDocument& document) {
        CComBSTR xml;
        // The text is made from the DOM, so record changes show up only after CopyIntoXML has
        // carried them there. The tests that use this helper make that call first.
        EXPECT_TRUE(document.GenerateXML(&xml, document.GetDomPtr()));
        return xml.ToUtf8();
    }
    static void FillEveryRecord(CZolanStatusDocument& d) {
        // All four slots of the three pump families are filled, whatever the registry has
        // configured, so a copy that ignored the configuration would show up. Values multiplied by
        // the slot number reveal a mix-up of slots.
        for (int slot = 0; slot < 4; ++slot) {
            const float n = static_cast<float>(slot + 1);
            // The pressure has a fraction to tell cutting from rounding: 1450.9 must appear as
            // 1450, and slot 2 with 2901.8 as 2901.
            d.m_ixtal[slot] = {2, 10.0f * n, 60.0f, 40.0f, 1.5f, 1450.9f * n, 1, 2, 1};
            d.m_tamber[slot].m_nStatusType = 8;
            d.m_tamber[slot].m_fFlow = 3.0f * n;
            d.m_tamber[slot].m_nPercent[0] = 70;
            d.m_tamber[slot].m_nPercent[3] = 30;
            d.m_tamber[slot].m_fRunClock = 2.25f;
            // A negative value shows the direction of the cut: -99.7 becomes -99, towards zero.
            d.m_tamber[slot].m_fPressure = -99.7f;
            d.m_tamber[slot].m_fColumnTemperature = 35.5f;
            d.m_tamber[slot].m_nSpargeRate = 60;
            d.m_tamber[slot].m_bSparge[2] = true;
            d.m_tamber[slot].m_bOutput[1] = true;
            d.m_fennick[slot] = {0, 1, 0, 4.0f * n, 25.0f, 75.0f, 800.0f, 1};
        }
        d.m_rivok.m_state = 2;
        d.m_rivok.m_runTime = 4.5f;
        // The document shows alarms only as true or false, so the number 3 itself does not come
        // back after a load.
        d.m_rivok.m_remoteAlarms = 3;
        d.m_rivok.m_switch[5] = 1;
        d.m_rivok.m_valve[0] = 2;
        // Position 11 is shown as "Not Installed", unlike valve 1, whose 2 is shown as a position.
        d.m_rivok.m_valve[2] = 11;
        d.m_pexin.state = 2;
        // Set although the copy leaves the element alone: the tests expect "false" in the
        // document, and the true here is what makes that visible. The output below serves the same
        // purpose.
        d.m_pexin.error = true;
        d.m_pexin.flow[1] = 2.5f;
        d.m_pexin.pressure[2] = 300.6f;
        d.m_pexin.outputs[0] = 1;
        d.m_rightValve = 1;
        d.m_leftValve = 2;
        d.m_corrin.m_nAlarmState = 2;
        d.m_corrin.m_fMeasured = 71.5f;
        d.m_corrin.m_fSetPoint = 60.0f;
        d.m_corrin.m_fLowerLimit = 18.0f;
        d.m_corrin.m_fUpperLimit = 70.0f;
        d.m_firstFennickRunTime = 3.0f;
    }
};

TEST_F(StatusDocumentTest, OneSystemWritesEveryPresentModuleByItsName) {
    ConfigureEveryFamily();
    auto document = Loaded();
    CZolanStatusDocument& d = *document;
    FillEveryRecord(d);
    ASSERT_TRUE(d.CopyIntoXML());

    const struct {
        const char* path;
        const char* text;
    } expected[] = {
        // The pump in slot 1 gives the system level; whole numbers are cut.
        {"State", "Running"},
        {"Flow", "10.00"},
        {"CompositionA", "60.0"},
        {"CompositionC", "0.0"},
        {"Pressure", "1450"},
        {"FlowSourceB", "2"},
        {"VentState", "Closed"},
        {"Vordel1/Name", "Main Pump"},
        {"Vordel1/Pressure", "1450"},
        {"Vordel2/Flow", "20.00"},
        {"Vordel2/Pressure", "2901"},
        {"Tamber-3/Alarm", "High Pressure"},
        {"Tamber-3/Flow", "9.00"},
        {"Tamber-3/CompositionD", "30"},
        {"Tamber-3/Pressure", "-99"},
        {"Tamber-3/Temperature", "35.5"},
        {"Tamber-3/SpargeC", "true"},
        {"Tamber-3/Switch2", "On"},
        {"Tamber-3/Name", "Solvent Pump"},
        // The fourth slot has a record of its own.
        {"Fennick-4/Flow", "16.00"},
        {"Fennick-4/State", "Running"},
        {"Fennick-4/Switch1", "On"},
        {"Rivok/State", "Running"},
        {"Rivok/Error", "true"},
        {"Rivok/Switch6", "On"},
        {"Rivok/Valve1", "Position 2"},
        {"Rivok/Valve3", "Not Installed"},
        {"Rivok/Name", "Organizer"},
        {"Pexin/State", "Ready"},
        {"Pexin/FlowB", "2.50"},
        {"Pexin/PressureC", "300"},
        {"Pexin/NameA", "Makeup"},
        // Never written: the error flag and the switches.
        {"Pexin/Error", "false"},
        {"Pexin/Switch0", "Off"},
        {"Brannock/RightValve", "Load"},
        {"Brannock/LeftValve", "Inject"},
        {"Corrin/Alarm", "Over Limit"},
        {"Corrin/Temperature", "71.5"},
        {"Corrin/HighLimit", "70.0"},
    };
    for (const auto& e : expected) EXPECT_EQ(Text(d, e.path), e.text) << e.path;
    // Each slot holds one pump, so exactly one of the three families may be marked present for it:
    // Ixtal in the first two slots, Tamber in the third and Fennick in the fourth.
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(d.m_ixtalPresent[slot], slot < 2) << slot;
        EXPECT_EQ(d.m_tamberPresent[slot], slot == 2) << slot;
        EXPECT_EQ(d.m_fennickPresent[slot], slot == 3) << slot;
    }
    EXPECT_TRUE(d.m_rivokPresent && d.m_pexinPresent && d.m_brannockPresent && d.m_corrinPresent);
}

// The records of modules not read since Identify, as their adapters write
// them: each shows its error state, and the state reads back.
// The names are read once per version of the registry file: a change made
// by this process, the file replaced by another process's writer and a
// damaged file are each seen at the next copy.
TEST_F(StatusDocumentTest, ModuleNamesFollowEveryChangeOfTheRegistry) {
    ConfigureEveryFamily();
    auto document = Loaded();
    CZolanStatusDocument& d = *document;
    ASSERT_TRUE(d.CopyIntoXML());
    EXPECT_EQ(Text(d, "Vordel1/Name"), "Main Pump");

    // A change through this process's own registry calls has to be noticed although the same
    // document has already copied its names once.
    PutRegistry(ZolanModuleKey("Drevin_1"), "Name", RegistryValue::FromString("Gradient Pump"));
    ASSERT_TRUE(d.CopyIntoXML());
    EXPECT_EQ(Text(d, "Vordel1/Name"), "Gradient Pump");

    const std::string path = RegistryFilePath();
    std::string text = ReadFile(path);
    const std::string written = "Gradient Pump";
    const size_t at = text.find(written);
    // Stops the test if the name is not in the file, since replacing at npos would throw.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, written.size(), "Loading Pump");
    WriteFile(path + ".next", text);
    // The new content is written beside the registry file and then renamed over it, so the file is
    // exchanged as a whole without this process's registry functions taking part.
    ASSERT_EQ(std::rename((path + ".next").c_str(), path.c_str()), 0);
    ASSERT_TRUE(d.CopyIntoXML());
    EXPECT_EQ(Text(d, "Vordel1/Name"), "Loading Pump");
    // A name that was not edited must survive the reread.
    EXPECT_EQ(Text(d, "Tamber-3/Name"), "Solvent Pump");

    // A dword with letters that are not hexadecimal makes the file unreadable as a registry. The
    // copy still succeeds and shows "Error" as the name instead of keeping the last good one.
    WriteFile(path, text + "\"Broken\"=dword:zz\n");
    ASSERT_TRUE(d.CopyIntoXML());
    EXPECT_EQ(Text(d, "Vordel1/Name"), "Error");
}

TEST_F(StatusDocumentTest, UnreadModulesShowTheirErrorState) {
    ConfigureEveryFamily();
    auto document = Loaded();
    CZolanStatusDocument& d = *document;
    // Only the records of configured slots matter here: the Tamber pump is in slot 3, index 2, and
    // the Fennick pump in slot 4, index 3.
    d.m_tamber[2].m_nStatusType = kTamberNotRead;
    d.m_fennick[3].error = 1;
    d.m_pexin.state = kPexinErrorState;
    d.m_corrin.m_nAlarmState = kCorrinNotRead;
    ASSERT_TRUE(d.CopyIntoXML());
    const struct {
        const char* path;
        const char* text;
    } expected[] = {
        {"Tamber-3/Alarm", "Pump Fault"},
        {"Fennick-4/State", "Error"},
        {"Pexin/State", "Error"},
        {"Corrin/Alarm", "Under Limit"},
    };
    for (const auto& e : expected) EXPECT_EQ(Text(d, e.path), e.text) << e.path;

    // A reader that validates the file against the shipped schema takes it.
    const std::string written = Generated(d);
    XmlSchemaValidator validator;
    // Without the schema the validation would mean nothing, so the test stops here and prints the
    // validator's own message.
    ASSERT_TRUE(validator.Load(JoinPath(InstalledDataFolder(), "Zolan-StatusDetail-r101.xsd")))
        << validator.Error();
    for (const XmlSchemaProblem& problem : validator.Validate(Utf8ToUtf16(written)))
        ADD_FAILURE() << "line " << problem.line << ": " << problem.message;

    // The error texts have to lead back to the same values. "Pump Fault" must be read as the
    // not-read state of the Tamber pump and "Under Limit" as that of the heater.
    auto again = Loaded(written);
    EXPECT_EQ(again->m_tamber[2].m_nStatusType, kTamberNotRead);
    EXPECT_EQ(again->m_corrin.m_nAlarmState, kCorrinNotRead);
}

TEST_F(StatusDocumentTest, SinglePumpModeWritesSlotOneOnly) {
    ConfigureEveryFamily();
    auto document = Loaded();
    CZolanStatusDocument& d = *document;
    FillEveryRecord(d);
    // Selects the pump by an index that counts from zero, so 0 means the slot shown as Vordel1.
    d.SetPumpIndex("Vordel_1", 0);
    ASSERT_TRUE(d.CopyIntoXML());
    EXPECT_EQ(Text(d, "Vordel1/Flow"), "10.00");
    EXPECT_EQ(Text(d, "Flow"), "10.00");
    // The record of slot 2 holds 20.0, so "0.00" shows that the element was left as the load made
    // it.
    EXPECT_EQ(Text(d, "Vordel2/Flow"), "0.00");
    EXPECT_EQ(Text(d, "Tamber-3/Flow"), "0.00");
    EXPECT_EQ(Text(d, "Fennick-4/Flow"), "0.00");
    // The organizer is written in either mode.
    EXPECT_EQ(Text(d, "Rivok/State"), "Running");
}

TEST_F(StatusDocumentTest, TamberAndFennickInSlotOneGiveTheSystemState) {
    // One row sets up the records of both families, and the pump in slot 1 decides which of them
    // counts. The unused family's fields are simply zero.
    struct Case {
        const char* pump;
        int tamberType;
        float runClock;
        int fennickError;
        int fennickState;
        const char* systemState;
        const char* moduleState;  // Fennick only
    } cases[] = {
        {"Tamber_1", 0, 0.005f, 0, 0, "Idle", nullptr},
        {"Tamber_1", 0, 0.02f, 0, 0, "Running", nullptr},
        // A run in progress reads as status type 1: running, not an error.
        {"Tamber_1", 1, 0.5f, 0, 0, "Running", nullptr},
        {"Tamber_1", 8, 0.0f, 0, 0, "Error", nullptr},
        {"Fennick_1", 0, 0, 1, 1, "Error", "Error"},
        {"Fennick_1", 0, 0, 0, 2, "Idle", "Gradient Complete"},
        {"Fennick_1", 0, 0, 0, 3, "Running", "Waiting For Trigger"},
    };
    // A Tamber run clock of 0.005 still counts as idle and 0.02 as running, so the limit lies
    // between them. For the Fennick pump the error flag outweighs the state: state 1 with an error
    // gives "Error", while state 2 means a finished gradient and an idle system.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pump + std::string(" ") + c.systemState);
        // The slot is overwritten and a new document loaded for each row, because the pump's
        // element belongs to the loaded document and would otherwise still be that of the row
        // before.
        FillSlot("Vordel1", c.pump);
        auto document = Loaded();
        CZolanStatusDocument& d = *document;
        d.m_tamber[0].m_nStatusType = c.tamberType;
        d.m_tamber[0].m_fRunClock = c.runClock;
        d.m_fennick[0].error = c.fennickError;
        d.m_fennick[0].state = c.fennickState;
        ASSERT_TRUE(d.CopyIntoXML());
        EXPECT_EQ(Text(d, "State"), c.systemState);
        if (c.moduleState) {
            EXPECT_EQ(Text(d, "Fennick-1/State"), c.moduleState);
            EXPECT_EQ(Text(d, "Fennick-1/Error"), c.fennickError ? "true" : "false");
        }
    }
}

TEST_F(StatusDocumentTest, ContributingPexinPumpsAddTheirFlowToTheSystem) {
    ConfigurePexin("ABC");
    // A pump adds to the system flow only if it has a contributor and is enabled. B meets both
    // conditions, A lacks the contributor and C is disabled.
    PutRegistry(ZolanModuleKey("Pexin_1") + "\\B", "Contributor", RegistryValue::FromString("%B"));
    PutRegistry(ZolanModuleKey("Pexin_1") + "\\C", "Contributor", RegistryValue::FromString("%A"));
    PutRegistry(ZolanModuleKey("Pexin_1") + "\\C", "Enable", RegistryValue::FromDword(0));
    auto document = Loaded();
    CZolanStatusDocument& d = *document;
    d.m_pexin.flow[0] = 1.5f;  // enabled, contributes nothing
    d.m_pexin.flow[1] = 2.0f;
    d.m_pexin.flow[2] = 4.0f;  // a contributor, but not enabled
    d.m_ixtal[0].flow = 10.0f;
    ASSERT_TRUE(d.CopyIntoXML());
    // 10.0 from the pump in slot 1 plus 2.0 from pump B. Adding A would give 13.50 and adding C
    // 16.00.
    EXPECT_EQ(Text(d, "Flow"), "12.00");
    // The sum goes to the system level only; the element of the pump keeps its own flow.
    EXPECT_EQ(Text(d, "Vordel1/Flow"), "10.00");
    EXPECT_EQ(Text(d, "Pexin/FlowA"), "1.50");
}

TEST_F(StatusDocumentTest, UnitFactorsApplyToTheirElementsOnly) {
    ConfigurePexin("A");
    FillSlot("Vordel2", "Drevin_2");
    FillSlot("Vordel3", "Drevin_3");
    FillSlot("Vordel4", "Fennick_4");
    auto document = Loaded();
    CZolanStatusDocument& d = *document;
    for (int slot = 0; slot < 3; ++slot) d.m_ixtal[slot].pressure = 100.0f;
    d.m_pexin.pressure[0] = 100.0f;
    d.m_fennick[3].flow = 4.0f;
    // The factor of 0.5 reaches slots 1 and 2 and the Pexin module, where 100 becomes 50. Slot 3
    // and the system-level pressure keep 100, so the factor must not be applied to pressures in
    // general.
    d.SetPressureUnits(0.5f);
    // The head size scales the flow by size / 100: 4.0 at 225 is shown as 9.00. This is the
    // reverse of the scaling used when a method is downloaded.
    d.SetFennickHeadSize(3, 225);
    d.SetFennickHeadSize(2, 0);  // ignored
    ASSERT_TRUE(d.CopyIntoXML());
    EXPECT_EQ(Text(d, "Vordel1/Pressure"), "50");
    EXPECT_EQ(Text(d, "Vordel2/Pressure"), "50");
    EXPECT_EQ(Text(d, "Vordel3/Pressure"), "100");
    EXPECT_EQ(Text(d, "Pexin/PressureA"), "50");
    EXPECT_EQ(Text(d, "Pressure"), "100");
    EXPECT_EQ(Text(d, "Fennick-4/Flow"), "9.00");
    // Slot 1 holds an Ixtal pump with no flow set, and the Fennick pump in slot 4 does not add to
    // the system flow.
    EXPECT_EQ(Text(d, "Flow"), "0.00");
    // A new pressure equal to the value the document now holds is still
    // converted and written.
    d.m_ixtal[0].pressure = 50.0f;
    ASSERT_TRUE(d.CopyIntoXML());
    // The element held 50 before this copy, and the record now holds 50 as well. Comparing the two
    // without the factor would skip the write; the right result is 50 * 0.5 = 25.
    EXPECT_EQ(Text(d, "Vordel1/Pressure"), "25");
    // Put back to 100 and copied again, so that the document holds 50 for this slot when it is
    // generated below.
    d.m_ixtal[0].pressure = 100.0f;
    ASSERT_TRUE(d.CopyIntoXML());

    // Loaded back, the pressures are the pump's own again.
    CComBSTR xml;
    ASSERT_TRUE(d.GenerateXML(&xml, d.GetDomPtr()));
    // The same document is loaded because it knows the factors. The load undoes them: 50 / 0.5
    // gives 100 and 9.00 / 2.25 gives 4.0, while slot 3 is read unchanged.
    ASSERT_TRUE(d.LoadFromXML(xml.m_str));
    EXPECT_FLOAT_EQ(d.m_ixtal[0].pressure, 100.0f);
    EXPECT_FLOAT_EQ(d.m_ixtal[2].pressure, 100.0f);
    EXPECT_FLOAT_EQ(d.m_pexin.pressure[0], 100.0f);
    EXPECT_FLOAT_EQ(d.m_fennick[3].flow, 4.0f);

    // The system flow of a Fennick pump in slot 1.
    FillSlot("Vordel1", "Fennick_1");
    // A new document starts without the factors set above, so the head size is set again for its
    // own slot.
    auto fennick = Loaded();
    fennick->m_fennick[0].flow = 2.0f;
    fennick->SetFennickHeadSize(0, 50);
    ASSERT_TRUE(fennick->CopyIntoXML());
    // 2.0 * 50 / 100 is 1.00. With the Fennick pump in slot 1 the system flow is scaled too,
    // unlike the system pressure, which stayed unscaled above.
    EXPECT_EQ(Text(*fennick, "Flow"), "1.00");
    EXPECT_EQ(Text(*fennick, "Fennick-1/Flow"), "1.00");
}

TEST_F(StatusDocumentTest, WrittenDocumentLoadsBackIntoTheSameRecords) {
    ConfigureEveryFamily();
    auto written = Loaded();
    FillEveryRecord(*written);
    ASSERT_TRUE(written->CopyIntoXML());
    auto read = Loaded(Generated(*written));
    CZolanStatusDocument& w = *written;
    CZolanStatusDocument& r = *read;
    // Only slots 1 and 2 hold Ixtal pumps. The other two records were filled but have no element,
    // so there is nothing to compare.
    for (int slot = 0; slot < 2; ++slot) {
        const IxtalStatusEntry& a = w.m_ixtal[slot];
        const IxtalStatusEntry& b = r.m_ixtal[slot];
        EXPECT_EQ(b.state, a.state);
        EXPECT_FLOAT_EQ(b.flow, a.flow);
        EXPECT_FLOAT_EQ(b.compositionA, a.compositionA);
        EXPECT_FLOAT_EQ(b.runTime, a.runTime);
        // The document carries whole pressures, so the expected value is cut in the same way:
        // 1450.9 comes back as 1450.
        EXPECT_FLOAT_EQ(b.pressure, static_cast<float>(static_cast<int>(a.pressure)));
        EXPECT_EQ(b.flowSourceB, a.flowSourceB);
        EXPECT_EQ(b.ventState, a.ventState);
    }
    const CTamberStatus& ta = w.m_tamber[2];
    const CTamberStatus& tb = r.m_tamber[2];
    EXPECT_EQ(tb.m_nStatusType, ta.m_nStatusType);
    EXPECT_FLOAT_EQ(tb.m_fFlow, ta.m_fFlow);
    EXPECT_EQ(tb.m_nPercent[3], ta.m_nPercent[3]);
    EXPECT_FLOAT_EQ(tb.m_fPressure, -99.0f);
    EXPECT_FLOAT_EQ(tb.m_fColumnTemperature, ta.m_fColumnTemperature);
    EXPECT_EQ(tb.m_nSpargeRate, ta.m_nSpargeRate);
    EXPECT_TRUE(tb.m_bSparge[2]);
    EXPECT_TRUE(tb.m_bOutput[1]);
    EXPECT_FALSE(tb.m_bOutput[0]);
    const FennickStatusEntry& fa = w.m_fennick[3];
    const FennickStatusEntry& fb = r.m_fennick[3];
    EXPECT_EQ(fb.error, fa.error);
    EXPECT_EQ(fb.switch1, fa.switch1);
    EXPECT_FLOAT_EQ(fb.flow, fa.flow);
    EXPECT_FLOAT_EQ(fb.compositionB, fa.compositionB);
    EXPECT_FLOAT_EQ(fb.pressure, fa.pressure);
    EXPECT_EQ(r.m_rivok.m_state, 2u);
    // Asks for the error as a yes or no, because the count of 3 is not part of the document.
    EXPECT_TRUE(r.m_rivok.HasErrors());
    EXPECT_FLOAT_EQ(r.m_rivok.m_runTime, 4.5f);
    EXPECT_EQ(r.m_rivok.m_switch[5], 1u);
    EXPECT_EQ(r.m_rivok.m_valve[0], 2u);
    EXPECT_EQ(r.m_rivok.m_valve[2], 11u);
    EXPECT_EQ(r.m_pexin.state, 2);
    EXPECT_FLOAT_EQ(r.m_pexin.flow[1], 2.5f);
    EXPECT_FLOAT_EQ(r.m_pexin.pressure[2], 300.0f);
    // The written record had the flag set, so the false here shows that the loss on writing
    // carries through to the reader. The output in the next line behaves alike.
    EXPECT_FALSE(r.m_pexin.error);
    EXPECT_EQ(r.m_pexin.outputs[0], 0);
    EXPECT_EQ(r.m_rightValve, 1);
    EXPECT_EQ(r.m_leftValve, 2);
    EXPECT_EQ(r.m_corrin.m_nAlarmState, 2);
    EXPECT_FLOAT_EQ(r.m_corrin.m_fMeasured, 71.5f);
    EXPECT_FLOAT_EQ(r.m_corrin.m_fLowerLimit, 18.0f);
}

TEST_F(StatusDocumentTest, RivokValveStatesSurviveTheRegistryValveChoices) {
    // A six-position valve 1 whose registry names its positions.
    FillSlot("Rivok", "Rivok_1");
    PutRegistry(ZolanModuleKey("Rivok_1") + "\\V1", "Type",
                RegistryValue::FromString("6-Position Valve"));
    // Position 1 of valve 1 gets a name of its own, so the texts for this valve depend on the
    // registry. The special states 11 and 0 must not be confused with such a name when they are
    // read back.
    PutRegistry(ZolanModuleKey("Rivok_1") + "\\V1", "Position 1",
                RegistryValue::FromString("Bypass"));
    auto written = Loaded();
    written->m_rivok.m_valve[0] = 11;  // not installed
    written->m_rivok.m_valve[1] = 0;   // never read
    written->m_rivok.m_valve[2] = 1;
    ASSERT_TRUE(written->CopyIntoXML());
    auto read = Loaded(Generated(*written));
    EXPECT_EQ(read->m_rivok.m_valve[0], 11u);
    EXPECT_EQ(read->m_rivok.m_valve[1], 0u);
    EXPECT_EQ(read->m_rivok.m_valve[2], 1u);
    // Copies the records that were read back, to show that the special values also produce their
    // texts the second time.
    ASSERT_TRUE(read->CopyIntoXML());
    EXPECT_EQ(Text(*read, "Rivok/Valve1"), "Not Installed");
    EXPECT_EQ(Text(*read, "Rivok/Valve2"), "Unknown");
}

TEST_F(StatusDocumentTest, ModulesTheDocumentLacksAreSkippedAndTextsThatDoNotLoadChangeNothing) {
    auto document = Loaded();
    CZolanStatusDocument& d = *document;
    // The flags are set by hand for modules that have no element in this document. CopyIntoXML
    // must clear them again instead of adding elements or failing.
    d.m_ixtalPresent[1] = d.m_rivokPresent = d.m_corrinPresent = true;
    d.m_rivok.m_state = 4;
    ASSERT_TRUE(d.CopyIntoXML());
    // Slot 1 is present although this test has configured no module itself.
    EXPECT_TRUE(d.m_ixtalPresent[0]);
    EXPECT_FALSE(d.m_ixtalPresent[1]);
    EXPECT_FALSE(d.m_rivokPresent);
    EXPECT_FALSE(d.m_corrinPresent);
    EXPECT_EQ(Text(d, "Rivok"), "(none)");

    d.m_ixtal[0].flow = 5.0f;
    // Both elements are left open, so the text is not well-formed XML. The load has to fail before
    // it touches a record, which the flow of 5.0 and the presence flag then confirm.
    CComBSTR broken("<ZolanStatusDetail><Vordel1>");
    EXPECT_FALSE(d.LoadFromXML(broken.m_str));
    EXPECT_FLOAT_EQ(d.m_ixtal[0].flow, 5.0f);
    EXPECT_TRUE(d.m_ixtalPresent[0]);
}

TEST_F(StatusDocumentTest, DefaultStatusFileOfSeveralPumpsLeavesTheErrorFlagsClear) {
    // Two single-pump systems: a Fennick pump and an Ixtal pump, with the
    // organizer and the Pexin module.
    PutRegistry("Software\\Dunmere\\Vozodo", "MultiPumps", RegistryValue::FromDword(2));
    FillSlot("Vordel1", "Fennick_1");
    // The second system's pump is in that system's own first slot, yet it appears as index 1 of
    // this document. With several single-pump systems the index follows the system and not the
    // slot.
    PutRegistry(ZolanModuleKey("Vordel_2") + "\\Vordel1", "",
                RegistryValue::FromString("Drevin_1"));
    FillSlot("Rivok", "Rivok_1");
    ConfigurePexin("A");
    auto document = std::make_unique<CZolanStatusDocument>("Vordel_1");
    // The three error values are set beforehand, so finding them clear afterwards shows that the
    // load overwrote them.
    document->m_fennick[0].error = 1;
    document->m_rivok.m_remoteAlarms = 1;
    document->m_pexin.error = true;
    // The status file in the XML folder, as the COM object reads it.
    const char* file = "Zolan-StatusDetail-~Current.xml";
    // The test data is copied to the XML folder because LoadFromXML is given just the file name
    // below.
    WriteFile(InstrumentXmlFolder() + "/" + file,
              ReadFile(std::string(TOLK_INSTR_TEST_DATA_DIR) + "/DefaultStatusDetail.xml"));
    ASSERT_TRUE(document->LoadFromXML(file));
    EXPECT_TRUE(document->m_fennickPresent[0]);
    EXPECT_TRUE(document->m_ixtalPresent[1]);
    // The flag of the Fennick pump is a number here, while the Pexin flag is a bool and the
    // organizer's is derived from its alarm count.
    EXPECT_EQ(document->m_fennick[0].error, 0);
    EXPECT_FLOAT_EQ(document->m_fennick[0].pressure, 0.0f);
    EXPECT_FALSE(document->m_rivok.HasErrors());
    EXPECT_TRUE(document->m_pexinPresent);
    EXPECT_FALSE(document->m_pexin.error);
}

TEST(RivokStatusRecord, ReplyPayloadFillsTheRecord) {
    // After one leading byte come the little-endian state, the run time as a 4-byte float
    // (0x40200000 is 2.5) and one alarm byte. Then follow nine 4-byte numbers, six switches and
    // three valves: 1 + 4 + 4 + 1 + 36 = 46 bytes.
    const unsigned char payload[46] = {0x00, 0x02, 0x00, 0x00, 0x00,  // state 2
                                       0x00, 0x00, 0x20, 0x40,        // run time 2.5
                                       0x01,                          // remote alarms
                                       1,    0,    0,    0,    0,    0, 0, 0, 1, 0, 0, 0,
                                       0,    0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0,
                                       11,   0,    0,    0,    2,    0, 0, 0, 1, 0, 0, 0};
    HStream stream(false, 128);
    // The payload starts at byte 4 of the buffer, behind the packet's header.
    for (size_t i = 0; i < sizeof payload; ++i) stream.GetBufferPtr()[4 + i] = payload[i];
    // The length covers the whole packet, six bytes more than the payload, so 52 here.
    stream.InterpretPacket(sizeof payload + 6);
    CRivokStatus status;
    status.EncodeDecode(stream);
    EXPECT_FALSE(stream.Failed());
    // Exactly 46 bytes must be consumed; a field of the wrong width would change this count even
    // if the first values still looked right.
    EXPECT_EQ(stream.BytesEncoded(), 46);
    EXPECT_EQ(status.m_state, 2u);
    EXPECT_FLOAT_EQ(status.m_runTime, 2.5f);
    EXPECT_TRUE(status.HasErrors());
    EXPECT_EQ(status.m_switch[0], 1u);
    EXPECT_EQ(status.m_switch[2], 1u);
    EXPECT_EQ(status.m_valve[0], 11u);
    EXPECT_EQ(status.m_valve[1], 2u);
}

}  // namespace
}  // namespace tolk::testing
