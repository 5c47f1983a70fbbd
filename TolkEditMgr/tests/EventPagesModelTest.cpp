// The Ixtal event and analog pages without their windows: choices shown by
// position (a stored value that is no listed choice shows none and stays
// unwritten unless the user chooses one), the run-events box enabling the
// grid while its rows are saved either way, and no write without a change.
#include <gtest/gtest.h>

#include "TolkEditMgr/pages/AnalogModel.h"
#include "TolkEditMgr/pages/IxtalEventModel.h"
#include "TolkEditMgr/tests/PageFixture.h"

namespace editor_testing {
namespace {

class EventPagesModelTest : public PageFixture {
protected:
    std::unique_ptr<IxtalEventModel> Events() {
        auto page = std::make_unique<IxtalEventModel>(*owner, 0);
        page->SetWindow(&window);
        page->SetUp();
        page->OnSetActive();
        return page;
    }
    std::unique_ptr<AnalogModel> Analog() {
        auto page = std::make_unique<AnalogModel>(*owner, 0);
        page->SetWindow(&window);
        page->OnSetActive();
        return page;
    }
    IxtalParameters& Module() { return *method->GetIxtalModule(0, true); }
    // The element's text as the method stores it.
    std::string Stored(const std::string& element) {
        tolk::XmlNode node = method->DomPtr().SelectSingleNode("//Vordel1/" + element);
        return node ? node.Text() : "(none)";
    }
    void Store(const std::string& element, const std::string& text) {
        tolk::XmlNode node = method->DomPtr().SelectSingleNode("//Vordel1/" + element);
        ASSERT_TRUE(node);
        node.SetText(text);
    }
    void PutEvent(float time, const char* event, const char* action) {
        ZolanEvents& events = Module().Events;
        const int row = events.GetRowCount(true, nullptr);
        ASSERT_TRUE(events.AppendRow(false, nullptr));
        events.Time[row] = time;
        events.Event[row] = event;
        events.Parameter1[row] = action;
        events.Parameter2[row] = 0.0f;
    }
};

TEST_F(EventPagesModelTest, ChoicesLoadByPositionAndSaveWhatTheUserChose) {
    Store("InitialSwitch2", "On");
    Store("VentValve", "Closed");
    auto page = Events();
    EXPECT_EQ(page->Core().Positions(), (std::vector<int>{2, 1, 2, 2, 1}));
    page->Core().Positions()[0] = 0;  // Off
    page->Core().Positions()[4] = 2;  // System
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 1);
    EXPECT_EQ(Stored("InitialSwitch1"), "Off");
    EXPECT_EQ(Stored("InitialSwitch2"), "On");
    EXPECT_EQ(Stored("VentValve"), "System");
}

// A stored value that is no listed choice: no selection, no change and no
// write while the user leaves it; a choice there is a change of its own.
TEST_F(EventPagesModelTest, UnlistedValuesStayUnwrittenUnlessTheUserChooses) {
    Store("InitialSwitch3", "Halfway");
    Store("Analog1", "Temperature");
    auto events = Events();
    auto analog = Analog();
    EXPECT_EQ(events->Core().Positions()[2], -1);
    EXPECT_EQ(analog->Positions()[0], -1);
    EXPECT_TRUE(events->CompleteEdit());
    EXPECT_TRUE(analog->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 0);
    EXPECT_EQ(Stored("InitialSwitch3"), "Halfway");
    EXPECT_EQ(Stored("Analog1"), "Temperature");

    events->Core().Positions()[2] = 1;
    analog->Positions()[0] = 1;
    EXPECT_TRUE(events->CompleteEdit());
    EXPECT_TRUE(analog->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 2);
    EXPECT_EQ(Stored("InitialSwitch3"), "On");
    EXPECT_EQ(Stored("Analog1"), "Flow");
    EXPECT_EQ(Stored("Analog2"), "Pressure");  // unchanged, written as it was
}

// With run events off the grid is greyed, but its rows stay and are saved
// with the other values.
TEST_F(EventPagesModelTest, RowsOfADisabledGridAreSavedToo) {
    Module().RunEvents = false;
    PutEvent(1, "Switch 1", "On");
    PutEvent(2, "Switch 2", "Off");
    auto page = Events();
    EventGrid& grid = page->Grid();
    EXPECT_EQ(page->Core().RunEvents(), 0);
    EXPECT_EQ(grid.RowCount(), 2u);
    EXPECT_FALSE(grid.Cell(1, EventGrid::kTimeColumn)->enabled);

    page->Core().Positions()[1] = 1;
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(Module().Events.GetRowCount(true, nullptr), 2);
    EXPECT_FALSE(static_cast<bool>(Module().RunEvents));

    page->Core().RunEvents() = 1;
    page->Core().OnRunEventsClicked();
    EXPECT_TRUE(grid.Cell(1, EventGrid::kTimeColumn)->enabled);
    EXPECT_TRUE(grid.Cell(3, EventGrid::kTimeColumn)->enabled);  // the first empty row
    EXPECT_FALSE(grid.Cell(4, EventGrid::kTimeColumn)->enabled);
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_TRUE(static_cast<bool>(Module().RunEvents));
}

TEST_F(EventPagesModelTest, AnEmptyTableStaysEmptyAndNothingIsWritten) {
    Module().Events.RemoveAll(nullptr);
    const std::string before = Xml();
    auto events = Events();
    auto analog = Analog();
    EXPECT_EQ(events->Grid().RowCount(), 0u);
    EXPECT_TRUE(events->CompleteEdit());
    EXPECT_TRUE(analog->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 0);
    EXPECT_EQ(Module().Events.GetRowCount(true, nullptr), 0);
    EXPECT_EQ(Xml(), before);
}

TEST_F(EventPagesModelTest, AFailedTransferKeepsTheEditOpen) {
    auto events = Events();
    auto analog = Analog();
    window.failReads = true;
    EXPECT_FALSE(events->CompleteEdit());
    EXPECT_FALSE(analog->CompleteEdit());
    EXPECT_FALSE(events->OnKillActive());
}

}  // namespace
}  // namespace editor_testing
