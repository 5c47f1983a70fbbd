// The Fennick pump's pages: the mobile phase (limits in the locale's unit,
// the row an empty gradient table gains, the solvent list stored only when
// combo A is left and with both names when the edit completes, no write
// without a change, a failed transfer keeping the edit open) and the events
// through their widgets with the Fennick event grid.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>

#include "TolkCommon/controls/RegistryList.h"
#include "TolkEditMgr/grids/EventGridView.h"
#include "TolkEditMgr/pages/FennickEventPage.h"
#include "TolkEditMgr/pages/FennickMobilePhasePage.h"
#include "TolkEditMgr/tests/PageFixture.h"

namespace editor_testing {
namespace {

class FennickPagesTest : public PageWidgetFixture {
protected:
    void SetUp() override {
        PageWidgetFixture::SetUp();
        FillSlot("Vordel2", "Fennick_1");
        RemakeMethod();
    }
    std::unique_ptr<FennickMobilePhaseModel> Model() {
        auto page = std::make_unique<FennickMobilePhaseModel>(*owner, kSlot);
        page->SetWindow(&window);
        page->SetUp();
        page->Grid().SetShown(true);
        page->OnSetActive();
        return page;
    }
    FennickParameters& Module() { return *method->GetFennickModule(kSlot, true); }
    static std::vector<std::string> StoredSolvents() {
        RegistryList stored;
        stored.Load("Zolan", "Solvents");
        return stored.Entries();
    }

    static constexpr int kSlot = 1;
};

TEST_F(FennickPagesTest, AnEmptyGradientTableGainsOneRowAndNothingElseIsWritten) {
    Module().Gradient.RemoveAll(nullptr);
    auto page = Model();
    EXPECT_EQ(Module().Gradient.GetRowCount(true, nullptr), 1);
    EXPECT_EQ(page->Grid().RowCount(), 1u);
    const std::string before = Xml();
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 0);
    EXPECT_EQ(Xml(), before);
}

// A locale of factor 2 shows the stored 100 psi as 200 and, unchanged, does
// not write it; a changed limit is stored in psi.
TEST_F(FennickPagesTest, LimitsAreShownInTheLocaleUnit) {
    PutPressureLocale("kPa", "2");
    Module().LowPressureLimit = 100;
    auto page = Model();
    EXPECT_EQ(page->Core().PressureUnit(), "kPa");
    EXPECT_EQ(page->lowLimit, 200);
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 0);

    page->lowLimit = 300;
    page->solventB = "Ethanol";
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 1);
    EXPECT_NE(Xml().find("<LowPressureLimit>150</LowPressureLimit>"), std::string::npos);
    EXPECT_STREQ(static_cast<const char*>(Module().SolventNameB), "Ethanol");
}

TEST_F(FennickPagesTest, AFailedTransferKeepsThePageAndTheEditOpen) {
    auto page = Model();
    page->highLimit = 1000;
    window.failReads = true;
    EXPECT_FALSE(page->CompleteEdit());
    EXPECT_FALSE(page->OnKillActive());
    EXPECT_EQ(owner->modifiedCalls, 0);
}

// Leaving combo B stores nothing; leaving A stores both names; completing
// the edit puts both at the head, B first.
TEST_F(FennickPagesTest, OnlySolventALeftOrTheCompletedEditStoresTheList) {
    Module().SolventNameA = "Water";
    Module().SolventNameB = "Methanol";
    auto page = Show<FennickMobilePhasePage>(kSlot);
    EXPECT_EQ(page->windowTitle(), "Mobile Phase");
    EXPECT_EQ(page->Model().Grid().Kind(), GradientGrid::kFennick);
    auto* solventA = Find<QComboBox>(page.get(), 412);
    auto* solventB = Find<QComboBox>(page.get(), 413);
    EXPECT_EQ(solventA->currentText(), "Water");

    solventB->setFocus();
    ProcessEvents();
    const std::vector<std::string> before = StoredSolvents();
    solventB->setEditText("Hexane");
    Find<QLineEdit>(page.get(), 393)->setFocus();
    ProcessEvents();
    EXPECT_EQ(StoredSolvents(), before);

    EXPECT_TRUE(page->CompleteEdit());
    const std::vector<std::string> stored = StoredSolvents();
    ASSERT_GE(stored.size(), 2u);
    EXPECT_EQ(stored[0], "Hexane");
    EXPECT_EQ(stored[1], "Water");
    EXPECT_STREQ(static_cast<const char*>(Module().SolventNameB), "Hexane");
    EXPECT_EQ(lastOwner->modifiedCalls, 1);

    solventA->setFocus();
    solventA->setEditText("Acetone");
    Find<QLineEdit>(page.get(), 393)->setFocus();
    ProcessEvents();
    EXPECT_EQ(StoredSolvents()[1], "Acetone");
}

TEST_F(FennickPagesTest, TheEventPageLoadsEditsAndConfirmsThroughItsControls) {
    auto page = Show<FennickEventPage>(kSlot);
    EXPECT_EQ(page->windowTitle(), "Events");
    EXPECT_EQ(page->Model().Grid().ModuleKindOf(), EventGrid::kFennick);
    EXPECT_FALSE(Find(page.get(), 400));  // no vent valve
    const std::string before = Xml();
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(lastOwner->modifiedCalls, 0);
    EXPECT_EQ(Xml(), before);

    Find<QComboBox>(page.get(), 398)->setCurrentIndex(1);
    EXPECT_TRUE(page->OnKillActive());
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(lastOwner->modifiedCalls, 1);
    EXPECT_STREQ(static_cast<const char*>(Module().InitialSwitch[2]), "On");
}

}  // namespace
}  // namespace editor_testing
