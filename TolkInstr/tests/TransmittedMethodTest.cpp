// The Ixtal and Rivok transmitted methods: their load-method payloads and
// their conversion from and to the modules of the method document, with the
// Ixtal pump's combination with the Pexin module.
#include <memory>
#include <stdexcept>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/packets/HStream.h"
#include "TolkInstr/ixtal/IxtalTransmittedMethod.h"
#include "TolkInstr/rivok/RivokTransmittedMethod.h"
#include "TolkInstr/tests/SystemFixture.h"
#include "TolkXML/ZolanMethod.h"

namespace tolk::testing {
namespace {

// Checks the methods sent to the Ixtal and Rivok modules: how many bytes they encode to and how
// they convert to and from the method document. Assigning a module to a transmitted method reads
// the document, and the operator ^= writes the method back into the module. CombineWithPexin comes
// after the assignment, because it reworks the gradient already taken from the module, and it may
// also change the Pexin module's events. The branch here is chosen at compile time, so each method
// type needs only the encoding call that is used for it.
template <class Method>
int PayloadBytes(Method& method) {
    HStream stream(true, 4096);
    if constexpr (std::is_base_of_v<CRivokMethod, Method>) {
        method.Encode(stream);
    } else {
        method.EncodeDecode(stream);
    }
    return stream.BytesEncoded();
}

TEST(TransmittedMethodPayload, DefaultMethodsHaveTheirPayloadSizes) {
    CIxtalTransmittedMethod ixtal;
    EXPECT_EQ(PayloadBytes(ixtal), 49);
    ASSERT_EQ(ixtal.m_gradient.Count(), 1);
    EXPECT_EQ(ixtal.m_gradient[0].m_curve, 1);
    CRivokTransmittedMethod rivok;
    EXPECT_EQ(PayloadBytes(rivok), 43);
    // Each Rivok event row adds ten bytes; a method without rows sends no
    // event count.
    rivok.m_eventCount = 2;
    // The fixed part is 42 bytes and the event count one more: 42 + 1 = 43 with no events in use,
    // and 42 + 1 + 2 * 10 = 63 with two. Resize(0) takes away the rows themselves, and with them
    // the count byte.
    EXPECT_EQ(PayloadBytes(rivok), 63);
    rivok.Resize(0);
    EXPECT_EQ(PayloadBytes(rivok), 42);
}

TEST(TransmittedMethodPayload, IxtalSolventNamesAreCutToTheirField) {
    CIxtalTransmittedMethod ixtal;
    std::string name(40, 'x');
    tolk::CopyText(ixtal.m_solventNameA, name.c_str());
    // Of the 40 characters 31 are sent on top of the default 49 bytes; the other nine are dropped.
    EXPECT_EQ(PayloadBytes(ixtal), 49 + 31);
}

class MethodModulesTest : public SystemTest {
protected:
    void SetUp() override {
        SystemTest::SetUp();
        FillSlot("Rivok", "Rivok_1");
        // Enables the Pexin pumps A and C but not B. This is done before the method document is
        // created.
        ConfigurePexin("AC");
        m_method = std::make_unique<ZolanMethod>("Vordel_1", nullptr);
        ASSERT_TRUE(m_method->Initialize(CComBSTR("")));
        m_ixtal = m_method->GetIxtalModule(0, false);
        m_pexin = m_method->GetPexinModule(false);
        m_rivok = m_method->GetRivokModule(false);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // three pointers unchecked.
        ASSERT_NE(m_ixtal, nullptr);
        ASSERT_NE(m_pexin, nullptr);
        ASSERT_NE(m_rivok, nullptr);
    }

    // The Ixtal gradient becomes these rows (time, flow, %B, curve).
    void SetGradient(std::initializer_list<IxtalGradientRow> rows) {
        ZolanGradient& gradient = m_ixtal->Gradient;
        // Old rows go first, so the module ends up with exactly the given rows, numbered from 0.
        gradient.RemoveAll(nullptr);
        int row = 0;
        for (const IxtalGradientRow& step : rows) {
            // A failed assertion leaves only this helper, not the test that called it; the test is
            // still marked as failed.
            ASSERT_TRUE(gradient.AppendRow(false, nullptr));
            gradient.Time[row] = step.m_time;
            gradient.Flow[row] = step.m_flow;
            gradient.CompositionB[row] = step.m_compositionB;
            gradient.Curve[row] = step.m_curve;
            ++row;
        }
    }
    // Pexin pumps A to C deliver these flows to these parts.
    void SetPexin(float a, const char* partA, float b, const char* partB) {
        m_pexin->FlowA = a;
        m_pexin->FlowContributionA = partA;
        m_pexin->FlowB = b;
        m_pexin->FlowContributionB = partB;
        m_pexin->FlowC = 0.0f;
        m_pexin->FlowContributionC = "None";
    }
    // The text `call` throws; empty when it throws nothing.
    template <class Call>
    static std::string Thrown(Call call) {
        // Only std::runtime_error is turned into text. An exception of another type passes through
        // and fails the test.
        try {
            call();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "";
    }

    std::unique_ptr<ZolanMethod> m_method;
    // Plain pointers to modules taken from m_method; they are used only while it lives.
    IxtalParameters* m_ixtal = nullptr;
    PexinParameters* m_pexin = nullptr;
    RivokParameters* m_rivok = nullptr;
};

TEST_F(MethodModulesTest, IxtalModuleBecomesTheMethodAndGoesBack) {
    m_ixtal->FlowSourceB = 2;
    m_ixtal->SolventNameA = "Water";
    m_ixtal->HighPressureLimit = 4500;
    m_ixtal->LowPressureLimit = 50;
    m_ixtal->SealWashPeriod = 2.5f;
    m_ixtal->InitialSwitch[2] = 1;
    m_ixtal->VentValve = 0;
    m_ixtal->Analog2 = 5;
    m_ixtal->RunEvents = true;
    // The curves are chosen for the conversion: 0 and 12 lie outside what is sent as it is, 9 lies
    // inside.
    SetGradient({{0, 2.0f, 5.0f, 0}, {3.0f, 4.0f, 60.0f, 12}, {6.0f, 4.0f, 100.0f, 9}});
    ZolanEvents& events = m_ixtal->Events;
    ASSERT_TRUE(events.AppendRow(false, nullptr));
    events.Time[0] = 1.5f;
    events.Event[0] = 2;
    events.Parameter1[0] = 2;
    events.Parameter2[0] = 0.25f;

    CIxtalTransmittedMethod method;
    method = *m_ixtal;
    EXPECT_EQ(method.m_flowSourceB, 2);
    EXPECT_STREQ(method.m_solventNameA, "Water");
    EXPECT_FLOAT_EQ(method.m_highPressureLimit, 4500.0f);
    EXPECT_FLOAT_EQ(method.m_lowPressureLimit, 50.0f);
    EXPECT_FLOAT_EQ(method.m_sealWashPeriod, 2.5f);
    EXPECT_EQ(method.m_initialSwitch[2], 1);
    EXPECT_EQ(method.m_initialSwitch[0], 4);  // "No Change"
    EXPECT_EQ(method.m_ventValve, 0);
    EXPECT_EQ(method.m_analog2, 5);
    EXPECT_EQ(method.m_runEvents, 1);
    ASSERT_EQ(method.m_gradient.Count(), 3);
    EXPECT_EQ(method.m_gradient.Capacity(), 25);
    // The initial row's curve ("Initial", 0) and a curve above 11 go out as 6.
    EXPECT_EQ(method.m_gradient[0].m_curve, 6);
    EXPECT_EQ(method.m_gradient[1].m_curve, 6);
    EXPECT_EQ(method.m_gradient[2].m_curve, 9);
    EXPECT_FLOAT_EQ(method.m_gradient[1].m_compositionB, 60.0f);
    ASSERT_EQ(method.m_events.Count(), 1);
    EXPECT_EQ(method.m_events[0].m_event, 2);
    EXPECT_FLOAT_EQ(method.m_events[0].m_parameter1, 2.0f);
    EXPECT_FLOAT_EQ(method.m_events[0].m_parameter2, 0.25f);

    // Back into a module holding other rows: the module takes the method's.
    method.m_highPressureLimit = 3999.9f;
    SetGradient({{0, 1.0f, 0, 0}});
    // Together with the earlier event this makes four rows, and the gradient is down to one, so
    // the write-back has to remove rows in one table and add them in the other.
    for (int i = 0; i < 3; ++i) events.AppendRow(false, nullptr);
    method ^= *m_ixtal;
    // The fraction is cut off, not rounded: 3999.9 becomes 3999.
    EXPECT_EQ(static_cast<int>(m_ixtal->HighPressureLimit), 3999);
    EXPECT_STREQ(static_cast<const char*>(m_ixtal->SolventNameA), "Water");
    EXPECT_EQ(static_cast<int>(m_ixtal->VentValve), 0);
    ASSERT_EQ(m_ixtal->Gradient.GetRowCount(true, nullptr), 3);
    EXPECT_FLOAT_EQ(m_ixtal->Gradient.Time[2], 6.0f);
    EXPECT_EQ(static_cast<int>(m_ixtal->Gradient.Curve[2]), 9);
    ASSERT_EQ(events.GetRowCount(true, nullptr), 1);
    // One cell answers both ways: as the number 2 and as the text that the event's action list
    // gives for it.
    EXPECT_EQ(static_cast<int>(events.Parameter1[0]), 2);
    EXPECT_STREQ(static_cast<const char*>(events.Parameter1[0]), "Pulse");
}

TEST_F(MethodModulesTest, PexinFlowsAreTakenOutOfTheFirstIxtalGradient) {
    // Each part is reduced by its own pump and the share of B is worked out anew. In the first row
    // B is 50 % of 10, so 5 mL/min; less 2 that leaves 3 of a total of 8, or 37.5 %. In the second
    // row A and B both drop from 5 to 3, giving 6 mL/min at 50 %. A pump whose part is "None" is
    // not subtracted.
    struct Case {
        float total;
        float compositionB;
        float pexinA;
        const char* partA;
        float pexinB;
        const char* partB;
        float flow;  // the Ixtal row
        float remainingB;
        std::string thrown;
    } cases[] = {
        {10.0f, 50.0f, 0, "None", 2.0f, "%B", 8.0f, 37.5f, ""},
        {10.0f, 50.0f, 2.0f, "%A", 2.0f, "%B", 6.0f, 50.0f, ""},
        {10.0f, 50.0f, 2.0f, "None", 0, "None", 10.0f, 50.0f, ""},
        // The Pexin pumps deliver everything: the row's own composition.
        {2.0f, 40.0f, 0, "None", 2.0f, "%B", 0, 40.0f, ""},
        {1.0f, 50.0f, 0, "None", 2.0f, "%B", 0, 0, "Invalid Flow Rate"},
        {10.0f, 10.0f, 0, "None", 2.0f, "%B", 0, 0, "Illegal Gradient Composition"},
        {10.0f, 90.0f, 2.0f, "%A", 0, "None", 0, 0, "Illegal Gradient Composition"},
        // Within 0.05 %B of 0: 0.
        {10.0f, 20.0f, 0, "None", 2.0f, "%B", 8.0f, 0, ""},
    };
    // The three failing rows: 1 - 2 makes the total negative; 10 % of 10 is 1 mL/min of B, from
    // which 2 cannot be taken; at 90 % B the same happens to A.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.total << " mL/min at " << c.compositionB << " %B");
        SetGradient({{0, c.total, c.compositionB, 1}, {4.0f, c.total, c.compositionB, 6}});
        SetPexin(c.pexinA, c.partA, c.pexinB, c.partB);
        CIxtalTransmittedMethod method;
        method = *m_ixtal;
        EXPECT_EQ(Thrown([&] { method.CombineWithPexin(*m_ixtal, *m_pexin); }), c.thrown);
        // After a throw nothing is said about the gradient, so the row checks are skipped.
        if (!c.thrown.empty()) continue;
        ASSERT_EQ(method.m_gradient.Count(), 2);
        EXPECT_NEAR(method.m_gradient[1].m_flow, c.flow, 1e-4);
        EXPECT_NEAR(method.m_gradient[1].m_compositionB, c.remainingB, 1e-4);
        // Time and curve pass through the combination unchanged; only flow and composition are
        // reworked.
        EXPECT_EQ(method.m_gradient[1].m_curve, 6);
        EXPECT_FLOAT_EQ(method.m_gradient[1].m_time, 4.0f);
    }
}

TEST_F(MethodModulesTest, AGradientEndingWithoutFlowStopsTheEnabledPexinPumps) {
    // Pumps A and C are enabled, B is not.
    SetPexin(1.0f, "%A", 0, "None");
    // The last row has no flow. Although pump A is set to 1 mL/min, this does not throw "Invalid
    // Flow Rate"; the pumps are switched off by events instead.
    SetGradient({{0, 5.0f, 0, 1}, {10.0f, 0.0f, 0, 6}});
    ZolanEvents& events = m_pexin->Events;
    ASSERT_TRUE(events.AppendRow(false, nullptr));  // dropped: run events were off
    m_pexin->RunEvents = false;
    CIxtalTransmittedMethod method;
    method = *m_ixtal;
    method.CombineWithPexin(*m_ixtal, *m_pexin);

    // The combination writes into the Pexin module itself: it turns run events on, since the added
    // stops would have no effect otherwise.
    EXPECT_TRUE(static_cast<bool>(m_pexin->RunEvents));
    ASSERT_EQ(events.GetRowCount(true, nullptr), 2);
    const struct {
        float time;
        int event;
        const char* text;
    } expected[] = {{10.0f, 7, "Set Flow A"}, {10.02f, 9, "Set Flow C"}};
    // The stops start at the time of the last gradient row and follow each other by 0.02 minutes.
    // Pump C gets one although its flow is 0 and its part "None": what counts is that it is
    // enabled, and B, which is not, gets none.
    for (int row = 0; row < 2; ++row) {
        EXPECT_FLOAT_EQ(events.Time[row], expected[row].time);
        EXPECT_EQ(static_cast<int>(events.Event[row]), expected[row].event);
        EXPECT_STREQ(static_cast<const char*>(events.Event[row]), expected[row].text);
        EXPECT_EQ(static_cast<int>(events.Parameter1[row]), 0);
        EXPECT_STREQ(static_cast<const char*>(events.Parameter1[row]), "Off");
        EXPECT_FLOAT_EQ(events.Parameter2[row], 0.0f);
    }

    // Events that were on stay and the new ones follow them, until fewer
    // than three rows are left.
    method.CombineWithPexin(*m_ixtal, *m_pexin);
    // Run events are on since the first call, so this time the two rows stay and two more follow:
    // 2 + 2 = 4.
    EXPECT_EQ(events.GetRowCount(true, nullptr), 4);
    while (events.GetRowCount(true, nullptr) < 12) events.AppendRow(false, nullptr);
    EXPECT_EQ(Thrown([&] { method.CombineWithPexin(*m_ixtal, *m_pexin); }),
              "Event table too long to add events");
    // The room is checked before anything is added, so a refused call leaves the table as it was.
    EXPECT_EQ(events.GetRowCount(true, nullptr), 12);
}

TEST_F(MethodModulesTest, RivokActionsAreReadAndWrittenUnderTheListOfTheirEvent) {
    // The checks sit at the edges of the ranges: events 1 and 6 use list 0, events 7 and 9 use
    // list 1, and 0 and 10 have no list.
    EXPECT_EQ(CRivokTransmittedMethod::ActionList(1), 0);
    EXPECT_EQ(CRivokTransmittedMethod::ActionList(6), 0);
    EXPECT_EQ(CRivokTransmittedMethod::ActionList(7), 1);
    EXPECT_EQ(CRivokTransmittedMethod::ActionList(9), 1);
    EXPECT_EQ(CRivokTransmittedMethod::ActionList(10), -1);
    EXPECT_EQ(CRivokTransmittedMethod::ActionList(0), -1);

    m_rivok->InitialSwitch[4] = 1;
    m_rivok->InitialValve[1] = 3;
    m_rivok->RunEvents = true;
    ZolanEvents& events = m_rivok->Events;
    // The action value 2 occurs under two lists, as "Pulse" for a switch and as "Column 2" for the
    // prep column, so a conversion that ignored the event would give a wrong text.
    const struct {
        const char* event;
        const char* action;
        int eventValue;
        int actionValue;
    } rows[] = {{"Switch 2", "Pulse", 2, 2},
                {"Set Prep Column", "Column 2", 9, 2},
                {"Switch 6", "On", 6, 1},
                {"Set Prep Column", "Column 1", 9, 1}};
    int row = 0;
    for (const auto& r : rows) {
        ASSERT_TRUE(events.AppendRow(false, nullptr));
        events.Time[row] = 1.0f + static_cast<float>(row);
        // The event is set before its action, whose text belongs to the list of that event.
        events.Event[row] = r.event;
        events.Parameter1[row] = r.action;
        events.Parameter2[row] = 0.5f;
        ++row;
    }

    CRivokTransmittedMethod method;
    method = *m_rivok;
    EXPECT_EQ(method.m_initialSwitch[4], 1u);
    // A switch that was not set keeps the default 4.
    EXPECT_EQ(method.m_initialSwitch[0], 4u);
    EXPECT_EQ(method.m_initialValve[1], 3u);
    EXPECT_EQ(method.m_runEvents, 1);
    ASSERT_EQ(method.m_eventCount, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(method.Row(i).m_event, rows[i].eventValue) << i;
        EXPECT_EQ(method.Row(i).m_action, rows[i].actionValue) << i;
    }
    EXPECT_FLOAT_EQ(method.Row(3).m_parameter, 0.5f);

    // Back: the same texts, whatever rows the module held; run events stay.
    m_rivok->RunEvents = false;
    // A fifth row, which the write-back has to remove again to reach the method's four.
    events.AppendRow(false, nullptr);
    method ^= *m_rivok;
    // The method still carries m_runEvents as 1 from the assignment, but writing back leaves the
    // module's own setting alone.
    EXPECT_FALSE(static_cast<bool>(m_rivok->RunEvents));
    EXPECT_EQ(static_cast<int>(m_rivok->InitialSwitch[4]), 1);
    ASSERT_EQ(events.GetRowCount(true, nullptr), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(static_cast<const char*>(events.Event[i]), rows[i].event) << i;
        EXPECT_STREQ(static_cast<const char*>(events.Parameter1[i]), rows[i].action) << i;
    }

    // Clearing brings back the defaults of every field and row.
    method.Clear();
    EXPECT_EQ(method.m_eventCount, 0);
    EXPECT_EQ(method.m_initialValve[1], 12u);
    // Row 0 can still be read after Clear although the event count is 0: the count says how many
    // rows are in use, and an unused row has the time -1.
    EXPECT_FLOAT_EQ(method.Row(0).m_time, -1.0f);
}

}  // namespace
}  // namespace tolk::testing
