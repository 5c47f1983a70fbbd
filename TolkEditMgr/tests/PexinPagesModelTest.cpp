// The Lusk pumps page and the Pexin event page without their windows: what
// the configuration of the system's Pexin module shows and enables, the
// flows compared at their precision, the pump configuration applied to the
// module (its run events withdrawn once when a flow event's pump can no
// longer take one, and withdrawn for good), the flow events offered, and a
// flow event's flow as the Lusk driver converts it.
#include <gtest/gtest.h>

#include "Lusk/LuskTransmittedMethod.h"
#include "TolkEditMgr/pages/PexinEventModel.h"
#include "TolkEditMgr/pages/PexinPumpsModel.h"
#include "TolkEditMgr/tests/PageFixture.h"

namespace editor_testing {
namespace {

class PexinPagesModelTest : public PageFixture {
protected:
    std::unique_ptr<PexinPumpsModel> Pumps() {
        auto page = std::make_unique<PexinPumpsModel>(*owner);
        page->SetWindow(&window);
        page->ReadConfiguration();
        page->OnSetActive();
        return page;
    }
    std::unique_ptr<PexinEventModel> Events() {
        auto page = std::make_unique<PexinEventModel>(*owner, 0);
        page->SetWindow(&window);
        page->SetUp();
        page->OnSetActive();
        return page;
    }
    std::string Stored(const std::string& element) {
        tolk::XmlNode node = method->DomPtr().SelectSingleNode("//Pexin/" + element);
        return node ? node.Text() : "(none)";
    }
    void PutFlowEvent(PexinParameters& pexin, float time, const char* event, const char* flow) {
        pexin.AddFlowEventChoices();
        ZolanEvents& events = pexin.Events;
        const int row = events.GetRowCount(true, nullptr);
        ASSERT_TRUE(events.AppendRow(false, nullptr));
        events.Time[row] = time;
        events.Event[row] = event;
        events.Parameter1[row] = flow;
        events.Parameter2[row] = 0.0f;
    }
    // The user types into a cell of the grid and leaves it.
    static bool Type(EventGrid& grid, unsigned row, unsigned column, const std::string& text) {
        grid.CellModified(row, column, text, true);
        return grid.StoreEditedText(row, column, text);
    }
};

TEST_F(PexinPagesModelTest, TheConfigurationNamesEnablesAndShowsEachPump) {
    PexinParameters& pexin = AddPexin();
    PutPexinPump('A', 1, "%B");
    PutPexinPump('B', 0, "%A");
    PutPexinPump('C', 1, "None");
    PutText(kCfg + "\\Pexin_1\\A", "Name", "Left");
    pexin.FlowB = 2.5f;
    auto page = Pumps();
    EXPECT_EQ(page->PumpAt(0).name, "Left");
    EXPECT_EQ(page->PumpAt(1).name, "B");
    EXPECT_EQ(page->PumpAt(0).contributionText, "Flow Contribution: %B");
    EXPECT_EQ(page->PumpAt(2).contributionText, "");
    // A disabled pump: its values, not editable, no text, "None" in the module.
    EXPECT_FALSE(page->PumpAt(1).enabled);
    EXPECT_FLOAT_EQ(page->PumpAt(1).flow, 2.5f);
    EXPECT_EQ(page->PumpAt(1).contributionText, "");
    EXPECT_EQ(Stored("FlowContributionA"), "%B");
    EXPECT_EQ(Stored("FlowContributionB"), "None");
    EXPECT_EQ(Stored("FlowContributionC"), "None");
}

// Flows compare at their precision: 0.00001 shows 0 and is not rewritten;
// the contributions written at set-up stay.
TEST_F(PexinPagesModelTest, ATinyStoredFlowShowsZeroAndStaysUnwritten) {
    AddPexin();
    PutPexinPump('A', 1, "%A");
    method->DomPtr().SelectSingleNode("//Pexin/FlowA").SetText("0.00001");
    auto page = Pumps();
    EXPECT_FLOAT_EQ(page->PumpAt(0).flow, 0);
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 0);
    EXPECT_EQ(Stored("FlowA"), "0.00001");
    EXPECT_EQ(Stored("FlowContributionA"), "%A");

    page->PumpAt(2).flow = 1.25f;
    page->PumpAt(1).solvent = "Hexane";
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 1);
    EXPECT_EQ(Stored("FlowC"), "1.25");
    EXPECT_EQ(Stored("SolventNameB"), "Hexane");
}

TEST_F(PexinPagesModelTest, WithoutAPexinKeyThePumpsOfPexin1AreReadAndCreated) {
    method->AddModule("Pexin", "tPexin");
    auto page = Pumps();
    for (char letter : {'A', 'B', 'C'}) {
        const std::string key = kCfg + "\\Pexin_1\\" + letter;
        EXPECT_EQ(StoredText(key, "Name"), std::string(1, letter));
        ASSERT_TRUE(StoredValue(key, "Enable"));
        EXPECT_EQ(StoredValue(key, "Enable")->Dword(), 1u);
        EXPECT_EQ(StoredText(key, "Contributor"), "None");
    }
    EXPECT_TRUE(page->PumpAt(0).enabled);
    EXPECT_FALSE(StoredValue(kCfg + "\\Vordel_1\\Pexin", ""));
}

// The system is the editor's, not always "Vordel_1".
TEST_F(PexinPagesModelTest, TheEditorsSystemGivesThePexinConfiguration) {
    AddPexin();
    PutText(kCfg + "\\Vordel_2\\Pexin", "", "Pexin_2");
    PutDword(kCfg + "\\Pexin_2\\A", "Enable", 0);
    PutPexinPump('A', 1, "None");
    owner->system = "Vordel_2";
    auto page = Pumps();
    EXPECT_FALSE(page->PumpAt(0).enabled);
}

TEST_F(PexinPagesModelTest, OnlyEnabledNonContributorsAreOfferedAFlowEvent) {
    AddPexin();
    PutPexinPump('A', 1, "None");
    PutPexinPump('B', 0, "None");
    PutPexinPump('C', 1, "%A");
    auto page = Events();
    const std::string choices = page->Grid().EventChoices();
    EXPECT_NE(choices.find("Set Flow A"), std::string::npos);
    EXPECT_EQ(choices.find("Set Flow B"), std::string::npos);
    EXPECT_EQ(choices.find("Set Flow C"), std::string::npos);
    EXPECT_EQ(page->FlowContribution(2), "%A");
}

// The event page writes a missing `Enable` as 0 (the pump then takes no
// flow event); the pumps page and ApplyPumpConfiguration write 1.
TEST_F(PexinPagesModelTest, AMissingEnableDependsOnWhoReadsItFirst) {
    AddPexin();
    EXPECT_FALSE(PexinEventModel::IsFlowEventPump(0, "Vordel_1"));
    EXPECT_EQ(StoredValue(kCfg + "\\Pexin_1\\A", "Enable")->Dword(), 0u);
    PexinPumpsModel::ApplyPumpConfiguration(method->GetPexinModule(true), "Vordel_1");
    EXPECT_EQ(StoredValue(kCfg + "\\Pexin_1\\B", "Enable")->Dword(), 1u);
    EXPECT_TRUE(PexinEventModel::IsFlowEventPump(1, "Vordel_1"));
}

TEST_F(PexinPagesModelTest, AFlowEventOfAContributingPumpClearsTheRunEventsOnce) {
    PexinParameters& pexin = AddPexin();
    PutPexinPump('A', 1, "None");
    PutPexinPump('B', 1, "%B");
    PutPexinPump('C', 1, "None");
    pexin.RunEvents = true;
    PutFlowEvent(pexin, 1, "Set Flow A", "1.00");
    PutFlowEvent(pexin, 2, "Set Flow B", "2.00");
    PutFlowEvent(pexin, 3, "Set Flow B", "3.00");
    bool cleared = false;
    EXPECT_TRUE(PexinPumpsModel::ApplyPumpConfiguration(&pexin, "Vordel_1", &cleared));
    EXPECT_TRUE(cleared);
    EXPECT_FALSE(static_cast<bool>(pexin.RunEvents));
    EXPECT_EQ(pexin.Events.GetRowCount(true, nullptr), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Pexin events have been cleared.");
    EXPECT_EQ(Stored("FlowContributionB"), "%B");
}

// The event page that still holds the withdrawn rows does not write them
// back when the edit is confirmed.
TEST_F(PexinPagesModelTest, WithdrawnEventsStayWithdrawnAfterSaving) {
    PexinParameters& pexin = AddPexin();
    PutPexinPump('A', 1, "None");
    PutPexinPump('C', 1, "None");
    pexin.RunEvents = true;
    PutFlowEvent(pexin, 1, "Set Flow C", "1.00");
    auto page = Events();
    ASSERT_EQ(page->Grid().RowCount(), 1u);
    page->Core().Positions()[0] = 1;
    PutPexinPump('C', 1, "%A");  // pump C now contributes
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(static_cast<bool>(pexin.RunEvents));
    EXPECT_EQ(pexin.Events.GetRowCount(true, nullptr), 0);
    EXPECT_EQ(page->Core().RunEvents(), 0);
    EXPECT_EQ(Stored("InitialSwitch1"), "On");  // the user's choice saved
}

TEST_F(PexinPagesModelTest, AFlowEventReachesTheLuskDriverAsItsFlow) {
    PexinParameters& pexin = AddPexin();
    PutPexinPump('A', 1, "None");
    pexin.Events.RemoveAll(nullptr);
    auto page = Events();
    EventGrid& grid = page->Grid();
    page->Core().RunEvents() = 1;
    page->Core().OnRunEventsClicked();
    ASSERT_TRUE(Type(grid, 1, EventGrid::kTimeColumn, "1"));
    ASSERT_TRUE(Type(grid, 1, EventGrid::kEventColumn, "Set Flow A"));
    ASSERT_TRUE(Type(grid, 1, EventGrid::kActionColumn, "1.5"));
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_TRUE(boxes.empty());

    CLuskTransmittedMethod transmitted;
    transmitted = pexin;
    const Pexin_Method& converted = transmitted.m_Method;
    ASSERT_TRUE(converted.eventsEnabled);
    ASSERT_EQ(converted.eventCount, 1);
    EXPECT_EQ(converted.events[0].target, 7);
    EXPECT_FLOAT_EQ(converted.events[0].parameter, 1.5f);
}

}  // namespace
}  // namespace editor_testing
