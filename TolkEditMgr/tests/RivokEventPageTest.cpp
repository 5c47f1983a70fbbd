// The Rivok organizer's "Events" page: the valves with the configured
// positions and names, valve 1 showing one of valves 2 and 3 and setting a
// hidden one to "No Change" (found by its text, also with renamed
// positions), the run-events box enabling the grid, a shortened table saved
// whole, no write without a change, the failed transfer and the grid check
// keeping the page and the edit open; through the widget the valve lists
// and the column-name list with its editor.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <map>

#include "Platform/text/Utf.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/DialogTextEdit.h"
#include "TolkCommon/controls/EditMruListDlg.h"
#include "TolkCommon/controls/RegistryList.h"
#include "TolkEditMgr/pages/RivokEventPage.h"
#include "TolkEditMgr/tests/PageFixture.h"
#include "TolkXML/ZolanRegistry.h"

namespace editor_testing {
namespace {

using Texts = std::vector<std::string>;

class RivokEventPageTest : public PageWidgetFixture {
protected:
    void SetUp() override {
        PageWidgetFixture::SetUp();
        FillSlot("Rivok", "Rivok_1");
        // The organizer's default valves, valve 2 without a name of its own.
        PutValve(1, {{"", "Analytical/Prep Valve"},
                     {"Type", "2-Position Valve"},
                     {"Position 1", "Analytical"},
                     {"Position 2", "Prep"}});
        PutValve(2, {{"Type", "3-Position Valve"},
                     {"Position 1", "Analytic Column 1"},
                     {"Position 2", "Analytic Column 2"},
                     {"Position 3", "Analytic Column 3"}});
        PutValve(3, {{"", "Prep Selection Valve"},
                     {"Type", "Regeneration Valve"},
                     {"Position 1", "Prep Column 1"},
                     {"Position 2", "Prep Column 2"}});
    }
    static void PutValve(int valve, const std::map<std::string, std::string>& values) {
        for (const auto& [name, text] : values) {
            PutText(ZolanModuleKey("Rivok_1") + "\\V" + std::to_string(valve), name, text);
        }
    }
    // The method of the registry as it stands, adapted as the editor does.
    void Adapt() {
        RemakeMethod();
        method->GetRivokModule(true);
        method->AdaptToRegistry("Vordel_1");
    }
    std::unique_ptr<RivokEventModel> Model() {
        auto page = std::make_unique<RivokEventModel>(*owner, 0);
        page->SetWindow(&window);
        page->SetUp();
        page->OnSetActive();
        return page;
    }
    RivokParameters& Module() { return *method->GetRivokModule(true); }
    std::string Stored(const std::string& element) {
        tolk::XmlNode node = method->DomPtr().SelectSingleNode("//Rivok/" + element);
        return node ? node.Text() : "(none)";
    }
    void Store(const std::string& element, const std::string& text) {
        tolk::XmlNode node = method->DomPtr().SelectSingleNode("//Rivok/" + element);
        ASSERT_TRUE(node) << element;
        node.SetText(text);
    }
    Texts Choices(int valve) {
        HalvorXmlEnum& variable = Module().InitialValve[valve];
        Texts texts;
        for (size_t i = 0; i < variable.GetChoices(0)->size(); ++i) {
            texts.push_back(tolk::Utf16ToUtf8(variable.GetChoiceString(int(i), 0)));
        }
        return texts;
    }
    void PutEvents(int count) {
        ZolanEvents& events = Module().Events;
        events.RemoveAll(nullptr);
        for (int row = 0; row < count; ++row) {
            ASSERT_TRUE(events.AppendRow(false, nullptr));
            events.Time[row] = float(row + 1);
            events.Event[row] = "Switch 1";
            events.Parameter1[row] = row % 2 ? "Off" : "On";
            events.Parameter2[row] = 0.0f;
        }
    }
    static void PutColumnNames(const Texts& names) {
        for (size_t i = 0; i < names.size(); ++i) {
            PutText(InstrumentKey("Zolan\\Columns"), std::to_string(i + 1), names[i]);
        }
    }
    static Texts StoredColumnNames() {
        RegistryList stored;
        stored.Load("Zolan", "Columns");
        return stored.Entries();
    }
};

// The names of the configured positions, "Automatic" for the regeneration
// valve, "No Change" last; a valve without a name of its own keeps the
// schema's, which shows as no label.
TEST_F(RivokEventPageTest, TheValvesOfferTheConfiguredPositionsUnderTheirNames) {
    Adapt();
    EXPECT_EQ(Choices(0), (Texts{"Analytical", "Prep", "No Change"}));
    EXPECT_EQ(Choices(1),
              (Texts{"Analytic Column 1", "Analytic Column 2", "Analytic Column 3", "No Change"}));
    EXPECT_EQ(Choices(2), (Texts{"Prep Column 1", "Prep Column 2", "Automatic", "No Change"}));
    EXPECT_EQ(Module().InitialValve[1].Label(), "Valve 2");
    auto page = Model();
    EXPECT_EQ(page->ValveLabel(0), "Analytical/Prep Valve:");
    EXPECT_EQ(page->ValveLabel(1), "");
    EXPECT_EQ(page->ValveLabel(2), "Prep Selection Valve:");
}

// Valve 1's position shows valve 2, valve 3 or neither; a hidden valve is
// saved as "No Change", a shown one keeps its position.
TEST_F(RivokEventPageTest, ValveOneShowsOneOfTheOtherValves) {
    const struct {
        const char* valve1;
        bool shown2, shown3;
        const char* stored2;
        const char* stored3;
    } cases[] = {{"Analytical", true, false, "Analytic Column 2", "No Change"},
                 {"Prep", false, true, "No Change", "Prep Column 1"},
                 {"No Change", false, false, "No Change", "No Change"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.valve1);
        Adapt();
        Store("InitialValve1", c.valve1);
        Store("InitialValve2", "Analytic Column 2");
        Store("InitialValve3", "Prep Column 1");
        auto page = Model();
        EXPECT_TRUE(page->ValveShown(0));
        EXPECT_EQ(page->ValveShown(1), c.shown2);
        EXPECT_EQ(page->ValveShown(2), c.shown3);
        EXPECT_TRUE(page->CompleteEdit());
        EXPECT_EQ(Stored("InitialValve1"), c.valve1);
        EXPECT_EQ(Stored("InitialValve2"), c.stored2);
        EXPECT_EQ(Stored("InitialValve3"), c.stored3);
    }
}

TEST_F(RivokEventPageTest, RenamedPositionsStillFindNoChange) {
    PutValve(2, {{"Type", "4-Position Valve"}, {"Position 4", "Waste"}});
    Adapt();
    ASSERT_EQ(Choices(1).size(), 5u);
    Store("InitialValve1", "Analytical");
    Store("InitialValve2", "Waste");
    auto page = Model();
    EXPECT_EQ(page->ValvePosition(1), 3);
    page->ValvePosition(0) = 2;
    page->OnValve1Changed();
    EXPECT_EQ(page->ValvePosition(1), 4);
    EXPECT_EQ(page->ValvePosition(2), 3);
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(Stored("InitialValve2"), "No Change");
}

// Clearing the box greys the whole table and takes its input; setting it
// enables the filled rows and the first empty one. The rows are saved
// either way.
TEST_F(RivokEventPageTest, RunEventsEnableTheGridAndItsRowsAreSavedEitherWay) {
    Adapt();
    Module().RunEvents = false;
    PutEvents(2);
    auto page = Model();
    EventGrid& grid = page->Grid();
    EXPECT_EQ(grid.ModuleKindOf(), EventGrid::kRivok);
    EXPECT_FALSE(grid.Cell(1, EventGrid::kTimeColumn)->enabled);
    const struct {
        int runEvents;
        bool rowEnabled[4];
    } clicks[] = {{1, {true, true, true, false}}, {0, {false, false, false, false}}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.runEvents);
        page->Core().RunEvents() = click.runEvents;
        page->Core().OnRunEventsClicked();
        for (unsigned row = 1; row <= 4; ++row) {
            const GridCell* cell = grid.Cell(row, EventGrid::kTimeColumn);
            EXPECT_EQ(cell->enabled, click.rowEnabled[row - 1]) << row;
            EXPECT_EQ(cell->background,
                      click.runEvents ? CellBackground::Window : CellBackground::Face)
                << row;
        }
    }
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_FALSE(static_cast<bool>(Module().RunEvents));
    EXPECT_EQ(Module().Events.GetRowCount(true, nullptr), 2);
}

TEST_F(RivokEventPageTest, AShortenedTableIsRewrittenWhole) {
    Adapt();
    PutEvents(3);
    auto page = Model();
    page->Grid().DeleteRows(2, 2);
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 1);
    ZolanEvents& events = Module().Events;
    ASSERT_EQ(events.GetRowCount(true, nullptr), 2);
    EXPECT_FLOAT_EQ(float(events.Time[0]), 1.0f);
    EXPECT_FLOAT_EQ(float(events.Time[1]), 3.0f);
}

// Loading with valve 1 on "No Change" and the other valves there too: the
// valve rule changes nothing, and confirming writes nothing. The column name
// alone, or a choice where the stored value is no listed one, is a change.
TEST_F(RivokEventPageTest, OnlyAChangeIsWritten) {
    Adapt();
    Module().ColumnName = "C18";
    PutEvents(2);
    const std::string before = Xml();
    {
        auto page = Model();
        EXPECT_EQ(page->ColumnName(), "C18");
        EXPECT_TRUE(page->CompleteEdit());
        EXPECT_EQ(owner->modifiedCalls, 0);
        EXPECT_EQ(Xml(), before);
        page->ColumnName() = "Silica";
        EXPECT_TRUE(page->CompleteEdit());
        EXPECT_EQ(owner->modifiedCalls, 1);
        EXPECT_EQ(Stored("ColumnName"), "Silica");
    }
    Store("InitialSwitch5", "Halfway");
    auto page = Model();
    EXPECT_EQ(page->Core().Positions()[4], -1);
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 1);
    page->Core().Positions()[4] = 1;
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(owner->modifiedCalls, 2);
    EXPECT_EQ(Stored("InitialSwitch5"), "On");
}

TEST_F(RivokEventPageTest, AFailedTransferOrABadCellKeepsThePageAndTheEditOpen) {
    Adapt();
    PutEvents(1);
    auto page = Model();
    page->ColumnName() = "Silica";
    window.failReads = true;
    EXPECT_FALSE(page->CompleteEdit());
    EXPECT_FALSE(page->OnKillActive());
    window.failReads = false;

    EventGrid& grid = page->Grid();
    grid.SetWindowShown(true);
    grid.SetCurrentCell(1, EventGrid::kTimeColumn);
    grid.SetEditingText("x");
    EXPECT_FALSE(page->OnKillActive());
    EXPECT_FALSE(page->CompleteEdit());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Time on row 1 is not a valid number.");
    EXPECT_EQ(owner->modifiedCalls, 0);
    EXPECT_NE(Stored("ColumnName"), "Silica");
}

TEST_F(RivokEventPageTest, ThePageShowsTheValvesValveOneChooses) {
    Adapt();
    Store("InitialValve1", "Analytical");
    auto page = Show<RivokEventPage>();
    EXPECT_EQ(page->windowTitle(), "Events");
    EXPECT_TRUE(Find(page.get(), 487) && Find(page.get(), 488));  // switches 5 and 6
    EXPECT_EQ(Find<QLabel>(page.get(), 446)->text(), "Analytical/Prep Valve:");
    auto* valve1 = Find<QComboBox>(page.get(), 401);
    auto* valve2 = Find<QComboBox>(page.get(), 405);
    auto* valve3 = Find<QComboBox>(page.get(), 406);
    ASSERT_EQ(valve1->count(), 3);
    EXPECT_FALSE(valve2->isHidden());
    EXPECT_TRUE(valve3->isHidden());
    EXPECT_EQ(valve3->pos(), valve2->pos());

    valve1->setCurrentIndex(1);
    emit valve1->activated(1);
    EXPECT_TRUE(valve2->isHidden());
    EXPECT_TRUE(Find<QLabel>(page.get(), 447)->isHidden());
    EXPECT_FALSE(valve3->isHidden());
    EXPECT_EQ(valve2->currentText(), "No Change");

    valve1->setCurrentIndex(2);
    emit valve1->activated(2);
    EXPECT_TRUE(valve2->isHidden());
    EXPECT_TRUE(valve3->isHidden());
    EXPECT_EQ(valve3->currentText(), "No Change");
    EXPECT_TRUE(page->OnKillActive());
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(Stored("InitialValve1"), "No Change");
    EXPECT_EQ(Stored("InitialValve3"), "No Change");
}

// A stored name the list lacks is shown and kept; leaving the list puts the
// chosen name first; "..." edits the list and keeps the choice.
TEST_F(RivokEventPageTest, TheColumnNameComesFromTheColumnsList) {
    PutColumnNames({"C18", "Silica"});
    Adapt();
    Module().ColumnName = "Phenyl";
    auto page = Show<RivokEventPage>();
    auto* names = Find<QComboBox>(page.get(), 408);
    EXPECT_EQ(names->currentText(), "Phenyl");
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(lastOwner->modifiedCalls, 0);

    names->setFocus();
    ProcessEvents();
    names->setCurrentIndex(names->findText("Silica"));
    Find(page.get(), 401)->setFocus();
    ProcessEvents();
    EXPECT_EQ(StoredColumnNames(), (Texts{"Silica", "C18"}));

    std::string title;
    tolk::ScopedDialogRunner runner([&](QDialog& dialog) {
        auto& editor = static_cast<EditMruListDlg&>(dialog);
        title = editor.windowTitle().toStdString();
        editor.Edit()->setPlainText("C8\nSilica");
        editor.accept();
        return editor.result();
    });
    Find<QPushButton>(page.get(), 493)->click();
    EXPECT_EQ(title, "Edit Column Name List:");
    EXPECT_EQ(names->count(), 2);
    EXPECT_EQ(names->currentText(), "Silica");
    EXPECT_EQ(StoredColumnNames(), (Texts{"C8", "Silica"}));
    EXPECT_TRUE(page->CompleteEdit());
    EXPECT_EQ(Stored("ColumnName"), "Silica");

    // The page goes while its list has the focus: the list's handler does
    // not run on the half-destroyed page, so the stored list stays.
    ShowActive(page.get());
    names->setFocus();
    ProcessEvents();
    ASSERT_EQ(QApplication::focusWidget(), names);
    PutColumnNames({"C8", "C18"});
    page.reset();
    ProcessEvents();
    EXPECT_EQ(StoredColumnNames(), (Texts{"C8", "C18"}));
}

}  // namespace
}  // namespace editor_testing
