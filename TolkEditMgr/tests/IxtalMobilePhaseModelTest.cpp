// The Ixtal mobile-phase page without its window: loading and saving the
// module's values (only what differs, in local pressure units), the row a
// gradient table gains, the System and Pump Only views against the Pexin
// flows, completing the edit in either view, and the solvent list stored
// when a solvent combo is left.
#include "TolkEditMgr/pages/IxtalMobilePhaseModel.h"

#include <gtest/gtest.h>

#include "TolkCommon/controls/RegistryList.h"
#include "TolkCommon/tests/FakeDialogControls.h"
#include "TolkEditMgr/tests/PageFixture.h"

namespace editor_testing {
namespace {

class IxtalMobilePhaseModelTest : public PageFixture {
protected:
    std::unique_ptr<IxtalMobilePhaseModel> Page(int slot = 0) {
        auto page = std::make_unique<IxtalMobilePhaseModel>(*owner, slot);
        page->Core().AttachSolventCombo(0, &solventA);
        page->Core().AttachSolventCombo(1, &solventB);
        page->SetWindow(&window);
        page->SetUp();
        page->Grid().SetShown(true);
        page->OnSetActive();
        return page;
    }
    IxtalParameters& Module(int slot = 0) { return *method->GetIxtalModule(slot, true); }
    // Replaces the module's gradient rows (time, flow, %B, curve).
    void PutGradient(const std::vector<GradientPoint>& rows, int slot = 0) {
        ZolanGradient& table = Module(slot).Gradient;
        table.RemoveAll(nullptr);
        for (size_t i = 0; i < rows.size(); ++i) {
            ASSERT_TRUE(table.AppendRow(false, nullptr));
            const int row = int(i);
            table.Time[row] = rows[i].time;
            table.Flow[row] = rows[i].flow;
            table.CompositionB[row] = rows[i].compositionB;
            table.Curve[row] = rows[i].curve;
        }
    }
    // A Pexin module whose pump A puts 2 mL/min into A and B 3 into B.
    void PexinTwoIntoAThreeIntoB() {
        PexinParameters& pexin = AddPexin();
        PutPexinPump('A', 1, "%A");
        PutPexinPump('B', 1, "%B");
        PutPexinPump('C', 1, "None");
        pexin.FlowA = 2.0f;
        pexin.FlowB = 3.0f;
        pexin.FlowC = 7.0f;
    }
    std::string Cell(IxtalMobilePhaseModel& page, unsigned row, unsigned column) {
        std::string text;
        page.Grid().GetCellText(row, column, text);
        return text;
    }

    FakeComboBox solventA;
    FakeComboBox solventB;
};

TEST_F(IxtalMobilePhaseModelTest, LoadsTheModuleAndWritesNothingUnchanged) {
    Module().SolventNameA = "Water";
    Module().FlowSourceB = 2;
    Module().SealWashPeriod = 1.5f;
    auto page = Page();
    EXPECT_TRUE(page->IsLoaded());
    EXPECT_EQ(page->solventA, "Water");
    EXPECT_EQ(page->lineAValve, 0);
    EXPECT_EQ(page->lineBValve, 1);
    EXPECT_FLOAT_EQ(page->sealWashPeriod, 1.5f);
    EXPECT_EQ(window.writes, 1);
    const std::string before = Xml();

    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 0);
    EXPECT_EQ(Xml(), before);

    page->solventB = "Methanol";
    page->lineAValve = 1;
    page->comment = "first<cr>second";
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 1);
    EXPECT_STREQ(static_cast<const char*>(Module().SolventNameB), "Methanol");
    EXPECT_EQ(static_cast<int>(Module().FlowSourceA), 2);
    EXPECT_STREQ(static_cast<const char*>(method->Comment), "first<cr>second");

    // A change of the gradient alone is a change too.
    ASSERT_TRUE(page->Grid().StoreEditedText(1, 2, "3"));
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 2);
    EXPECT_FLOAT_EQ(static_cast<float>(Module().Gradient.Flow[0]), 3);
}

// A locale of factor 2 shows the stored 6000 psi as 12000 and, unchanged,
// does not write it; a typed 10000 is stored as 5000.
TEST_F(IxtalMobilePhaseModelTest, LimitsAreShownInTheLocaleUnit) {
    PutPressureLocale("kPa", "2");
    Module().HighPressureLimit = 6000;
    auto page = Page();
    EXPECT_EQ(page->Core().PressureUnit(), "kPa");
    EXPECT_EQ(page->highLimit, 12000);
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 0);

    page->highLimit = 10000;
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_NE(Xml().find("<HighPressureLimit>5000</HighPressureLimit>"), std::string::npos);
}

TEST_F(IxtalMobilePhaseModelTest, AnEmptyGradientTableGainsOneRow) {
    Module().Gradient.RemoveAll(nullptr);
    auto page = Page();
    EXPECT_EQ(Module().Gradient.GetRowCount(true, nullptr), 1);
    EXPECT_EQ(page->Grid().RowCount(), 1u);
    EXPECT_EQ(Cell(*page, 1, 1), "Initial");
}

TEST_F(IxtalMobilePhaseModelTest, PumpOnlyShowsWhatThePumpDeliversGreyed) {
    PexinTwoIntoAThreeIntoB();
    PutGradient({{0, 10, 50, 0}});
    auto page = Page();
    EXPECT_FLOAT_EQ(page->PexinIntoA(), 2);
    EXPECT_FLOAT_EQ(page->PexinIntoB(), 3);

    page->OnPumpOnly();
    EXPECT_TRUE(page->PumpOnly());
    EXPECT_TRUE(page->ShowsPumpValues());
    EXPECT_EQ(Cell(*page, 1, 2), "5.00");
    EXPECT_EQ(Cell(*page, 1, 3), "60.0");
    EXPECT_EQ(Cell(*page, 1, 4), "40.0");
    EXPECT_FALSE(page->Grid().Cell(1, 2)->enabled);
    EXPECT_TRUE(boxes.empty());

    // Back to System: the stored values again.
    page->OnSystem();
    EXPECT_FALSE(page->PumpOnly());
    EXPECT_EQ(Cell(*page, 1, 2), "10.00");
    EXPECT_EQ(Cell(*page, 1, 4), "50.0");
}

TEST_F(IxtalMobilePhaseModelTest, AFailingPumpOnlyStaysInSystemWithTheRowSelected) {
    PexinTwoIntoAThreeIntoB();
    PutGradient({{0, 10, 50, 0}, {2, 4, 50, 0}});
    auto page = Page();
    page->OnPumpOnly();
    EXPECT_FALSE(page->PumpOnly());
    EXPECT_FALSE(page->ShowsPumpValues());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "System flow must be at least 5.00 ml/min");
    EXPECT_TRUE(page->Grid().IsRowSelected(2));
    EXPECT_EQ(Cell(*page, 2, 2), "4.00");
}

// Returning to System keeps grid edits that have not reached the table,
// unless the grid shows pump values.
TEST_F(IxtalMobilePhaseModelTest, SystemKeepsEditsNotYetStored) {
    PutGradient({{0, 10, 50, 0}});
    auto page = Page();
    ASSERT_TRUE(page->Grid().StoreEditedText(1, 2, "7"));
    page->OnSystem();
    page->OnSetActive();
    EXPECT_EQ(Cell(*page, 1, 2), "7.00");
}

TEST_F(IxtalMobilePhaseModelTest, ConfirmingInPumpOnlySavesTheSystemValues) {
    PexinTwoIntoAThreeIntoB();
    PutGradient({{0, 10, 50, 0}});
    auto page = Page();
    page->OnPumpOnly();
    ASSERT_TRUE(page->PumpOnly());
    page->sealWashPeriod = 2;
    EXPECT_TRUE(page->CompleteEdit());
    ZolanGradient& table = Module().Gradient;
    ASSERT_EQ(table.GetRowCount(true, nullptr), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(table.Flow[0]), 10);
    EXPECT_FLOAT_EQ(static_cast<float>(table.CompositionB[0]), 50);
    EXPECT_FLOAT_EQ(static_cast<float>(Module().SealWashPeriod), 2);
    EXPECT_EQ(Cell(*page, 1, 2), "10.00");
}

TEST_F(IxtalMobilePhaseModelTest, CompletingChecksTheSystemGradientOnTheFirstSlotOnly) {
    FillSlot("Vordel2", "Drevin_2");
    RemakeMethod();
    PexinTwoIntoAThreeIntoB();
    PutGradient({{0, 4, 50, 0}});
    PutGradient({{0, 4, 50, 0}}, 1);
    auto first = Page(0);
    EXPECT_FALSE(first->CompleteEdit());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "System flow must be at least 5.00 ml/min");

    boxes.clear();
    auto second = Page(1);
    EXPECT_FLOAT_EQ(second->PexinIntoA(), 0);
    EXPECT_TRUE(second->CompleteEdit());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(IxtalMobilePhaseModelTest, AFailedTransferKeepsTheEditOpenAndWritesNothing) {
    auto page = Page();
    page->solventA = "Hexane";
    window.failReads = true;
    EXPECT_FALSE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 0);
    // Without a window the page completes at once.
    window.failReads = false;
    window.hasWindow = false;
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 0);
}

// Leaving a solvent combo puts both names at the head of the list (B's
// first) and stores it before the edit is confirmed.
TEST_F(IxtalMobilePhaseModelTest, LeavingASolventComboStoresTheList) {
    auto page = Page();
    solventA.text = "Acetonitrile";
    solventB.text = "Water";
    page->OnSolventKillFocus();
    RegistryList stored;
    stored.Load("Zolan", "Solvents");
    ASSERT_GE(stored.Entries().size(), 2u);
    EXPECT_EQ(stored.Entries()[0], "Water");
    EXPECT_EQ(stored.Entries()[1], "Acetonitrile");
    EXPECT_EQ(owner->modifiedCalls, 0);
}

}  // namespace
}  // namespace editor_testing
