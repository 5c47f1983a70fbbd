// The column heater's page: the limit checks of completing the edit (their
// messages, the field that gets the focus, nothing saved), the box that
// enables the three edits, the schema's own limit message, and no write
// without a change.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include "TolkEditMgr/pages/ColumnHeaterPage.h"
#include "TolkEditMgr/tests/PageFixture.h"

namespace editor_testing {
namespace {

// The tests work on two levels: some set the fields of a bare ColumnHeaterModel attached to the
// fixture's window, others type into the controls of a real ColumnHeaterPage. In both cases
// CompleteEdit is the step under test, and its effect is read back from the heater module of the
// fixture's method. The limits are compared with each other before the set point is compared with
// them, and a refused edit leaves the module as it was. The owner's count of modified calls tells
// whether a write was reported.
constexpr const char* kInverted = "The temperature limits are inverted";
constexpr const char* kOutside = "The set point is not within the temperature limits";

class ColumnHeaterPageTest : public PageWidgetFixture {
protected:
    // The method is made again after the slot is filled, so that it belongs to a system with a
    // column heater.
    void SetUp() override {
        PageWidgetFixture::SetUp();
        FillSlot("Keldon", "Corrin_1");
        RemakeMethod();
    }
    // Returns a model that is already active, with its fields loaded from the method. The window
    // is attached before the activation.
    std::unique_ptr<ColumnHeaterModel> Model() {
        auto page = std::make_unique<ColumnHeaterModel>(*owner);
        page->SetWindow(&window);
        page->OnSetActive();
        return page;
    }
    // Fetches the module anew on each call, so that it belongs to the current method even after
    // RemakeMethod.
    CorrinParameters& Module() { return *method->GetCorrinModule(true); }
};

TEST_F(ColumnHeaterPageTest, LoadsTheSchemaDefaultsAndWritesNothingUnchanged) {
    auto page = Model();
    EXPECT_EQ(page->enable, 0);
    EXPECT_FLOAT_EQ(page->setPoint, 23.0f);
    EXPECT_FLOAT_EQ(page->lowLimit, 18.0f);
    EXPECT_FLOAT_EQ(page->highLimit, 70.0f);
    // The whole XML is compared, so a write to any part of the method would be noticed, not just
    // one to the heater.
    const std::string before = Xml();
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 0);
    EXPECT_EQ(Xml(), before);
}

// With limits 40 and 30 the set point 45 lies outside too, yet only the inverted limits are
// reported. Both ends of the range belong to it: 40 passes within 30 to 40, and 30 passes when
// both limits are 30.
TEST_F(ColumnHeaterPageTest, CompletingChecksTheLimitsAndTheSetPoint) {
    struct Case {
        float low, high, setPoint;
        const char* message;  // null: accepted
        unsigned focused;
    };
    const Case cases[] = {
        {40, 30, 35, kInverted, ColumnHeaterModel::kLowLimit},
        {40, 30, 45, kInverted, ColumnHeaterModel::kLowLimit},
        {30, 40, 45, kOutside, ColumnHeaterModel::kSetPoint},
        {30, 40, 29.9f, kOutside, ColumnHeaterModel::kSetPoint},
        {30, 30, 30, nullptr, 0},
        {30, 40, 40, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.low << " " << c.high << " " << c.setPoint);
        // Each row starts from a fresh method, no messages and no focused field. Otherwise an
        // accepted row would leave its limits behind, and the checks for the default 18 and for
        // exactly one modified call would depend on the order of the rows.
        RemakeMethod();
        boxes.clear();
        window.focused = 0;
        auto page = Model();
        page->enable = 1;
        page->lowLimit = c.low;
        page->highLimit = c.high;
        page->setPoint = c.setPoint;
        EXPECT_EQ(page->CompleteEdit(), c.message == nullptr);
        EXPECT_EQ(window.focused, c.focused);
        if (c.message) {
            EXPECT_TRUE(Shown(c.message, "Tolkware Editor"));
            EXPECT_EQ(owner->modifiedCalls, 0);
            // The low limit still has the schema's default, not the 40 or 30 of the refused row.
            EXPECT_FLOAT_EQ(static_cast<float>(Module().LowTemperatureLimit), 18.0f);
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(owner->modifiedCalls, 1);
            EXPECT_TRUE(static_cast<bool>(Module().Enable));
            EXPECT_FLOAT_EQ(static_cast<float>(Module().LowTemperatureLimit), c.low);
            EXPECT_FLOAT_EQ(static_cast<float>(Module().HighTemperatureLimit), c.high);
            EXPECT_FLOAT_EQ(static_cast<float>(Module().Temperature), c.setPoint);
        }
    }
}

TEST_F(ColumnHeaterPageTest, AFailedTransferKeepsThePageAndTheEditOpen) {
    auto page = Model();
    // 40 lies within the default limits 18 and 70, so the refusal below can come only from the
    // failed transfer.
    page->setPoint = 40;
    window.failReads = true;
    EXPECT_FALSE(page->CompleteEdit());
    EXPECT_FALSE(page->OnKillActive());
    EXPECT_EQ(owner->modifiedCalls, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(Module().Temperature), 23.0f);
}

TEST_F(ColumnHeaterPageTest, ThePageLoadsEditsAndConfirmsThroughItsControls) {
    // The heater is enabled before the page is shown, so the box starts checked and the single
    // click below clears it.
    Module().Enable = true;
    auto page = Show<ColumnHeaterPage>();
    EXPECT_EQ(page->windowTitle(), "Column Heater");
    EXPECT_EQ(Find<QLineEdit>(page.get(), 480)->text(), "23.0");
    auto* enable = Find<QCheckBox>(page.get(), 482);
    EXPECT_TRUE(enable->isChecked());

    // Clearing the box disables the three edits at once.
    enable->click();
    // 480 is the set point, 478 the low limit and 479 the high limit.
    for (unsigned id : {480u, 478u, 479u}) EXPECT_FALSE(Find(page.get(), id)->isEnabled());
    // Their checks still apply.
    Enter(page.get(), 478, "40");
    Enter(page.get(), 479, "30");
    EXPECT_FALSE(page->CompleteEdit());
    EXPECT_TRUE(Shown(kInverted, "Tolkware Editor"));

    // 45 lies between 20 and 60, so this attempt passes. The refused one before it reported
    // nothing, which is why the count below is 1 and not 2.
    Enter(page.get(), 478, "20");
    Enter(page.get(), 479, "60");
    Enter(page.get(), 480, "45");
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(lastOwner->modifiedCalls, 1);
    // The cleared box is saved along with the numbers: disabling the heater does not keep its
    // values from being written.
    EXPECT_FALSE(static_cast<bool>(Module().Enable));
    EXPECT_FLOAT_EQ(static_cast<float>(Module().Temperature), 45.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(Module().HighTemperatureLimit), 60.0f);
}

// A set point beyond the schema's 90.0 is explained by the schema variable
// before the page's own check refuses it.
TEST_F(ColumnHeaterPageTest, AnEntryBeyondTheSchemasLimitShowsItsMessage) {
    Module().Enable = true;
    auto page = Show<ColumnHeaterPage>();
    Enter(page.get(), 480, "95");
    EXPECT_FALSE(page->CompleteEdit());
    // 95 breaks two rules, the schema's maximum of 90 and the page's high limit of 70, so two
    // messages appear in that order. Afterwards the focus is on the set point, the field to be
    // corrected.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find("90"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[1].text, kOutside);
    EXPECT_EQ(tolk::ControlId(QApplication::focusWidget()), 480u);
}

}  // namespace
}  // namespace editor_testing
