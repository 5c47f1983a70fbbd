// The Pexin module of the method document as the front end's method and
// back: values, initial outputs, event rows with the flow of a flow event
// where the editor puts it, the fifteen-row limit.
#include <string>

#include "Lusk/LuskTransmittedMethod.h"
#include "Lusk/tests/MethodFixture.h"

namespace lusk::testing {
namespace {

// Tests edit the document's Pexin module through m_pexin, which points into m_method, and check
// the Pexin_Method that comes out. Assignment converts module to method; operator^= goes the other
// way and writes into its right-hand operand, leaving the transmitted method as it was.
class LuskMethodTest : public MethodTest {
protected:
    // The conversion is the assignment operator, hence the separate declaration. A new object each
    // time means no rows or values carry over from an earlier conversion.
    CLuskTransmittedMethod Converted() {
        CLuskTransmittedMethod transmitted;
        transmitted = *m_pexin;
        return transmitted;
    }
};

TEST_F(LuskMethodTest, ModuleValuesBecomeTheMethod) {
    PexinParameters& module = *m_pexin;
    // FlowB and HighPressureLimitA are left alone on purpose, so their defaults can be checked
    // below.
    module.FlowA = 1.25f;
    module.FlowC = 3.5f;
    module.HighPressureLimitB = 4500;
    module.LowPressureLimitC = 120;
    module.FlowContributionA = "%A";
    module.FlowContributionB = "%B";
    module.InitialSwitch[0] = "On";
    module.InitialSwitch[1] = "Off";
    module.InitialSwitch[2] = "No Change";
    module.InitialSwitch[3] = "Halfway";  // no such choice
    module.RunEvents = false;
    // A valid row, so that only RunEvents = false can explain an event count of zero.
    PutEvents(module.Events, {{"1.00", "Switch 1", "On", "0.00"}});

    const CLuskTransmittedMethod transmitted = Converted();
    const Pexin_Method& method = transmitted.m_Method;
    EXPECT_FLOAT_EQ(method.initialFlow[0], 1.25f);
    EXPECT_FLOAT_EQ(method.initialFlow[1], 0.0f);
    EXPECT_FLOAT_EQ(method.initialFlow[2], 3.5f);
    EXPECT_FLOAT_EQ(method.highPressureLimit[1], 4500.0f);
    EXPECT_FLOAT_EQ(method.highPressureLimit[0], 6000.0f);  // the schema's default
    EXPECT_FLOAT_EQ(method.lowPressureLimit[2], 120.0f);
    EXPECT_EQ(method.flowContribution[0], "%A");
    EXPECT_EQ(method.flowContribution[1], "%B");
    // On becomes 1 and Off 0. "No Change" becomes 255, and so does a text that is none of the
    // choices, so an unknown setting leaves the output alone.
    EXPECT_EQ(method.initialOutputs[0], 1);
    EXPECT_EQ(method.initialOutputs[1], 0);
    EXPECT_EQ(method.initialOutputs[2], 255);
    EXPECT_EQ(method.initialOutputs[3], 255);
    // Events off: no rows, whatever the table holds.
    EXPECT_FALSE(method.eventsEnabled);
    EXPECT_EQ(method.eventCount, 0);
}

// A flow event's flow is where the editor writes it, Parameter1; a row whose
// Parameter1 is no number takes Parameter2; with two numbers Parameter1 wins.
TEST_F(LuskMethodTest, FlowEventsTakeTheirFlowWhereTheEditorPutsIt) {
    m_pexin->RunEvents = true;
    // Parameter1 is stored as text but Parameter2 as a number, so only Parameter1 can hold
    // something that isn't a flow. The third row has blanks around 1.75: it still counts as a
    // number and wins over 3.00.
    PutEvents(m_pexin->Events, {{"1.00", "Set Flow A", "2.5", "0.00"},
                                {"2.00", "Set Flow A", "On", "2.50"},
                                {"3.00", "Set Flow B", " 1.75 ", "3.00"},
                                {"4.00", "Set Flow C", "", "0.50"},
                                {"5.00", "Switch 2", "On", "0.00"},
                                {"6.00", "Switch 3", "Off", "0.00"}});
    const CLuskTransmittedMethod transmitted = Converted();
    const Pexin_Method& method = transmitted.m_Method;
    EXPECT_TRUE(method.eventsEnabled);
    // Stops the test here on a wrong count, since the loop below reads six rows.
    ASSERT_EQ(method.eventCount, 6);
    struct Expected {
        float time;
        int target;
        float parameter;
    };
    // Targets are numbered by kind: Switch n is n + 2, so Switch 2 is 4, and Set Flow A, B and C
    // are 7, 8 and 9. Switch rows carry no flow, so their parameter is 0.
    const Expected expected[] = {{1.0f, 7, 2.5f}, {2.0f, 7, 2.5f}, {3.0f, 8, 1.75f},
                                 {4.0f, 9, 0.5f}, {5.0f, 4, 0.0f}, {6.0f, 5, 0.0f}};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FLOAT_EQ(method.events[row].time, expected[row].time);
        EXPECT_EQ(method.events[row].target, expected[row].target);
        EXPECT_FLOAT_EQ(method.events[row].parameter, expected[row].parameter);
    }
    // The action is checked for the switch rows only, where Parameter1 holds the On or Off.
    EXPECT_EQ(method.events[4].action, 1);  // On
    EXPECT_EQ(method.events[5].action, 0);  // Off
}

TEST_F(LuskMethodTest, TheSixteenthRowIsRefused) {
    m_pexin->RunEvents = true;
    ZolanEvents& events = m_pexin->Events;
    events.RemoveAll(nullptr);
    for (int row = 0; row < 16; ++row) {
        // The document's own table accepts all sixteen rows; the limit of fifteen applies in the
        // conversion.
        ASSERT_TRUE(events.AppendRow(false, nullptr));
        // Times run from 1 to 16 so that each row can be told apart.
        WriteCell(events.Time, row, static_cast<float>(row + 1));
        events.Event[row] = "Switch 1";
        events.Parameter1[row] = "On";
        WriteCell(events.Parameter2, row, 0.0f);
    }
    const CLuskTransmittedMethod transmitted = Converted();
    EXPECT_EQ(transmitted.m_Method.eventCount, 15);
    // Index 14 holding time 15 shows that the first fifteen rows are kept in order and the last
    // one is dropped.
    EXPECT_FLOAT_EQ(transmitted.m_Method.events[14].time, 15.0f);
}

// Writing back gives the module what it was converted from; a flow event's
// flow goes into both Parameter1 and Parameter2.
TEST_F(LuskMethodTest, WriteBackRestoresTheModule) {
    PexinParameters& module = *m_pexin;
    module.FlowB = 0.75f;
    module.HighPressureLimitA = 3000;
    module.LowPressureLimitB = 50;
    module.FlowContributionC = "%B";
    module.InitialSwitch[0] = "On";
    module.InitialSwitch[3] = "Off";
    module.RunEvents = true;
    // The first two rows are identical on purpose: both have to survive the round trip, without
    // being merged.
    PutEvents(module.Events, {{"1.00", "Switch 1", "On", "0.00"},
                              {"1.00", "Switch 1", "On", "0.00"},
                              {"2.50", "Set Flow B", "1.25", "0.00"},
                              {"3.00", "Switch 4", "Off", "0.00"}});
    // The method has to hold its own copy of the values, because the module is overwritten before
    // the write-back.
    const CLuskTransmittedMethod transmitted = Converted();

    // Another module's values, replaced by the write-back.
    module.FlowB = 9.0f;
    module.HighPressureLimitA = 10;
    module.FlowContributionC = "";
    module.InitialSwitch[0] = "Off";
    module.RunEvents = false;
    // A single row at 9.00, so finding exactly four rows later shows that the write-back replaces
    // the table and doesn't append to it.
    PutEvents(module.Events, {{"9.00", "Switch 2", "Off", "0.00"}});
    transmitted ^= module;

    EXPECT_FLOAT_EQ(static_cast<float>(module.FlowB), 0.75f);
    EXPECT_EQ(static_cast<int>(module.HighPressureLimitA), 3000);
    EXPECT_EQ(static_cast<int>(module.LowPressureLimitB), 50);
    EXPECT_EQ(std::string(static_cast<const char*>(module.FlowContributionC)), "%B");
    EXPECT_EQ(std::string(static_cast<const char*>(module.InitialSwitch[0])), "On");
    // This switch was never set. It was converted to 255, which is written back as the text "No
    // Change".
    EXPECT_EQ(std::string(static_cast<const char*>(module.InitialSwitch[1])), "No Change");
    EXPECT_EQ(std::string(static_cast<const char*>(module.InitialSwitch[3])), "Off");
    EXPECT_TRUE(static_cast<bool>(module.RunEvents));
    ZolanEvents& events = module.Events;
    // Guards the loop below, which reads four rows.
    ASSERT_EQ(events.GetRowCount(true, nullptr), 4);
    // Only the flow row differs from what was put in: its Parameter2 was 0.00 and comes back as
    // 1.25, the same as Parameter1.
    const char* const texts[4][3] = {{"Switch 1", "On", "0.00"},
                                     {"Switch 1", "On", "0.00"},
                                     {"Set Flow B", "1.25", "1.25"},
                                     {"Switch 4", "Off", "0.00"}};
    const float times[4] = {1.0f, 1.0f, 2.5f, 3.0f};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FLOAT_EQ(static_cast<float>(events.Time[row]), times[row]);
        EXPECT_EQ(std::string(static_cast<const char*>(events.Event[row])), texts[row][0]);
        EXPECT_EQ(std::string(static_cast<const char*>(events.Parameter1[row])), texts[row][1]);
        // Compared as numbers, so the cell's text format doesn't matter.
        EXPECT_FLOAT_EQ(static_cast<float>(events.Parameter2[row]),
                        static_cast<float>(std::atof(texts[row][2])));
    }
    // And the written module converts to the same method.
    const CLuskTransmittedMethod again = Converted();
    EXPECT_EQ(again.m_Method.eventCount, 4);
    EXPECT_EQ(again.m_Method.events[2].target, 8);
    EXPECT_FLOAT_EQ(again.m_Method.events[2].parameter, 1.25f);
}

}  // namespace
}  // namespace lusk::testing
