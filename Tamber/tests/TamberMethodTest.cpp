// The controller's method: its row tables and their limits, and its
// conversion from and to the Tamber module of the method document.
#include <limits>
#include <memory>

#include "Platform/com/CComBSTR.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/testsupport/TolkTest.h"
#include "Tamber/TamberTransmittedMethod.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanMethod.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace tolk::testing {
namespace {

// Fills both tables to their limit and checks the edges: the first gradient row's forced time and
// curve, the last valid index, and the indexes just outside.
TEST(TamberMethodRows, TablesHoldFifteenRowsAndTheFirstGradientRowStartsTheRun) {
    CTamberMethod method;
    EXPECT_TRUE(method.AddGradientRow(2.0f, 5.0f, 10, 20, 30, 3));
    // Started at -1, a value none of the checks expects, so a field that GetGradientRow did not
    // fill would show.
    float time = -1, flow = -1;
    int b = -1, c = -1, d = -1, curve = -1;
    ASSERT_TRUE(method.GetGradientRow(0, time, flow, b, c, d, curve));
    EXPECT_EQ(time, 0.0f);
    EXPECT_EQ(curve, 1);
    EXPECT_EQ(method.m_Gradient[0].m_nPercent[0], 40);
    EXPECT_TRUE(method.AddEventRow(1.0f, EventTypeOutput1, EventActionClose, 0));
    // Fourteen more rows, each with its index as time, bring the table to fifteen. The row at
    // index 14 can then be recognised by its time of 14.
    for (int row = 1; row < 15; ++row) {
        EXPECT_TRUE(method.AddGradientRow(static_cast<float>(row), 1.0f, 0, 0, 0, 6));
    }
    // The sixteenth row is refused and the count stays at 15; the rows already stored are not
    // pushed out.
    EXPECT_FALSE(method.AddGradientRow(20.0f, 1.0f, 0, 0, 0, 6));
    EXPECT_EQ(method.GradientRowCount(), 15);
    EXPECT_EQ(method.EventRowCount(), 1);
    ASSERT_TRUE(method.GetGradientRow(14, time, flow, b, c, d, curve));
    EXPECT_EQ(time, 14.0f);
    EXPECT_EQ(curve, 6);
    EXPECT_FALSE(method.GetGradientRow(15, time, flow, b, c, d, curve));
    EXPECT_FALSE(method.GetGradientRow(-1, time, flow, b, c, d, curve));
    EventTypeEnum type{};
    EventActionEnum action{};
    float parameter = 0;
    // One event row is stored, so index 1 is already out of range: the limit is the number of rows
    // held and not the size of the table.
    EXPECT_FALSE(method.GetEventRow(1, time, type, action, parameter));
    // Fourteen rows join the one added earlier, and the next is refused. The full gradient table
    // does not get in the way, as each table has its own count.
    for (int row = 1; row < 15; ++row) EXPECT_TRUE(method.AddEventRow(1.0f, type, action, 0));
    EXPECT_FALSE(method.AddEventRow(1.0f, type, action, 0));
}

// %A is what B, C and D leave, for any compositions the host's method holds:
// never below 0 or above 100, and no overflow however large they are.
TEST(TamberMethodRows, PercentAIsWhatTheOtherSolventsLeaveOfTheWhole) {
    struct Case {
        int b, c, d, a;
    };
    // The plain sum fails in several of these: 60 + 60 + 60 would leave -80, -5 would leave 105,
    // and two largest ints do not fit in an int at all. The expected %A is held at 0 or 100
    // instead.
    const Case cases[] = {
        {10, 20, 30, 40},
        {0, 0, 0, 100},
        {0, 0, 100, 0},
        {60, 60, 60, 0},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 0, 0},
        {std::numeric_limits<int>::max(), std::numeric_limits<int>::max(),
         std::numeric_limits<int>::max(), 0},
        {-5, 0, 0, 100},
        {std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 0, 100},
    };
    for (const Case& row : cases) {
        // A new method for each case, so that the row under test is at index 0.
        CTamberMethod method;
        ASSERT_TRUE(method.AddGradientRow(0, 1.0f, row.b, row.c, row.d, 6));
        EXPECT_EQ(method.m_Gradient[0].m_nPercent[0], row.a)
            << row.b << " " << row.c << " " << row.d;
        // Only %A is limited; %B is stored as given, even when it is negative or far above 100.
        EXPECT_EQ(method.m_Gradient[0].m_nPercent[1], row.b);
    }
}

// Sets up an installed system with a method document and takes its Tamber module, which the tests
// convert to the controller's method and back.
class TamberMethodTest : public TolkTest {
protected:
    // The model ID, registry key, installed data and slot are put in place before the document is
    // created and initialized. A failed check stops the set-up, and the test body is then not run
    // with a null module.
    void SetUp() override {
        TolkTest::SetUp();
        SetInstrumentModelID("Zolan");
        CreateRegistryKey(kInstrumentsRegistryKey);
        ASSERT_TRUE(ProvideInstalledData());
        FillSlot("Vordel2", "Tamber_2");
        m_method = std::make_unique<ZolanMethod>("Vordel_1", nullptr);
        ASSERT_TRUE(m_method->Initialize(CComBSTR("")));
        m_module = m_method->GetTamberModule(1, false);
        ASSERT_NE(m_module, nullptr);
    }
    // The module's gradient becomes `rows` rows: row i at time 3 + i with
    // curve 4.
    void FillGradient(int rows) {
        TamberGradient& gradient = m_module->Gradient;
        // Emptied first, so the module ends up with exactly the number of rows asked for, whatever
        // the document started with.
        gradient.RemoveAll(nullptr);
        for (int row = 0; row < rows; ++row) {
            ASSERT_TRUE(gradient.AppendRow(false, nullptr));
            // The first row gets time 3 and curve 4 on purpose: the conversion has to turn them
            // into 0 and 1, which would not show if they had those values already.
            gradient.Time[row] = 3.0f + static_cast<float>(row);
            gradient.Flow[row] = 2.0f;
            gradient.CompositionB[row] = 10;
            gradient.CompositionC[row] = 20;
            gradient.CompositionD[row] = 30;
            gradient.Curve[row] = 4;
        }
    }
    // Row i is at time 1 + i with event 2 and parameter 1, which the conversion reads as type 2
    // and action Close.
    void FillEvents(int rows) {
        ZolanEvents& events = m_module->Events;
        events.RemoveAll(nullptr);
        for (int row = 0; row < rows; ++row) {
            ASSERT_TRUE(events.AppendRow(false, nullptr));
            events.Time[row] = 1.0f + static_cast<float>(row);
            events.Event[row] = 2;
            events.Parameter1[row] = 1;
        }
    }

    std::unique_ptr<ZolanMethod> m_method;
    // Obtained from m_method and never deleted here; it is set again for each test by SetUp.
    TamberParameters* m_module = nullptr;
};

TEST_F(TamberMethodTest, ModuleBecomesTheControllersMethod) {
    m_module->HighPressureLimit = 4000;
    m_module->LowPressureLimit = 100;
    m_module->ColumnTemperature = 35;
    m_module->ColumnTemperatureLimit = 60;
    m_module->SpargeRate = 2;
    m_module->SpargeB = true;
    m_module->InitialSwitch[1] = 1;
    // One row more than the controller's method can hold, to show that the surplus is dropped
    // while the rest of the conversion goes on.
    FillGradient(16);
    m_module->RunEvents = true;
    FillEvents(2);

    CTamberTransmittedMethod transmitted;
    transmitted = *m_module;
    const CTamberMethod& method = transmitted.m_Method;
    EXPECT_FLOAT_EQ(method.m_fHighPressureLimit, 4000.0f);
    EXPECT_FLOAT_EQ(method.m_fLowPressureLimit, 100.0f);
    EXPECT_FLOAT_EQ(method.m_fColumnTemperature, 35.0f);
    EXPECT_FLOAT_EQ(method.m_fColumnTemperatureLimit, 60.0f);
    EXPECT_EQ(method.m_nSpargeRate, 2);
    EXPECT_TRUE(method.m_bSparge[1]);
    EXPECT_FALSE(method.m_bSparge[0]);
    EXPECT_EQ(method.m_eOutput[1], EventActionClose);
    // Sixteen rows give fifteen; the first starts the run; events stay.
    EXPECT_EQ(method.GradientRowCount(), 15);
    EXPECT_EQ(method.m_Gradient[0].m_fTime, 0.0f);
    EXPECT_EQ(method.m_Gradient[0].m_nCurve, 1);
    EXPECT_EQ(method.m_Gradient[0].m_nPercent[0], 40);
    // Only the first row is altered: the second keeps its time 3 + 1 = 4 and its curve 4.
    EXPECT_EQ(method.m_Gradient[1].m_fTime, 4.0f);
    EXPECT_EQ(method.m_Gradient[1].m_nCurve, 4);
    ASSERT_EQ(method.EventRowCount(), 2);
    EXPECT_EQ(method.m_Events[1].m_fTime, 2.0f);
    EXPECT_EQ(method.m_Events[1].m_eType, 2);
    EXPECT_EQ(method.m_Events[1].m_eAction, EventActionClose);

    // The module still has its two event rows, but with the switch off none is taken. The rows of
    // the first conversion are gone too, so assigning again does not add to the old table.
    m_module->RunEvents = false;
    transmitted = *m_module;
    EXPECT_EQ(transmitted.m_Method.EventRowCount(), 0);
}

TEST_F(TamberMethodTest, WriteBackReplacesTheTables) {
    CTamberTransmittedMethod transmitted;
    CTamberMethod& method = transmitted.m_Method;
    // The fractions are chosen to tell cutting from rounding: 3500.7 must become 3500 and 41.9
    // must become 41.
    method.m_fHighPressureLimit = 3500.7f;
    method.m_fColumnTemperature = 41.9f;
    method.m_bSparge[3] = true;
    method.m_eOutput[0] = EventActionOpen;
    method.AddGradientRow(0, 1.5f, 5, 0, 0, 6);
    method.AddGradientRow(7.5f, 3.0f, 50, 10, 0, 6);
    // Five gradient and three event rows are already there, and RunEvents is off, so rows left
    // behind or a switch left alone would be noticed.
    FillGradient(5);
    m_module->RunEvents = false;
    FillEvents(3);

    transmitted ^= *m_module;
    EXPECT_EQ(static_cast<int>(m_module->HighPressureLimit), 3500);
    EXPECT_EQ(static_cast<int>(m_module->ColumnTemperature), 41);
    EXPECT_TRUE(static_cast<bool>(m_module->SpargeD));
    EXPECT_EQ(static_cast<int>(m_module->InitialSwitch[0]), 0);
    TamberGradient& gradient = m_module->Gradient;
    // Two rows, not seven: the old ones are removed before the method's are written. Checked with
    // ASSERT because row 1 is read next.
    ASSERT_EQ(gradient.GetRowCount(true, nullptr), 2);
    EXPECT_FLOAT_EQ(static_cast<float>(gradient.Time[1]), 7.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(gradient.Flow[1]), 3.0f);
    EXPECT_EQ(static_cast<int>(gradient.CompositionB[1]), 50);
    EXPECT_EQ(static_cast<int>(gradient.CompositionC[1]), 10);
    // Set even though the method has no event rows, so the switch does not tell whether the event
    // table holds anything.
    EXPECT_TRUE(static_cast<bool>(m_module->RunEvents));
    EXPECT_EQ(m_module->Events.GetRowCount(true, nullptr), 0);
}

}  // namespace
}  // namespace tolk::testing
