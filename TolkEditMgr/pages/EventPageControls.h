// EventPageControls: the controls every event page shows over its
// EventPageCore, placed by the page's EventPageLayout: the group "Initial
// Switch States" with the switch lists (395, 397, 398, 399 for switches 1
// to 4, and 487, 488 for 5 and 6 where a module has them), the run-events
// box 396 with its label "Run &Events" and the event grid's window. A page
// adds lists of its own (the vent valve, valves, the chart output) with
// AddChoiceList, after the switches.
//
// - A click on the box takes the controls into the model and enables or
//   greys the grid by it.
// - Where the layout says so (label 403): Alt+E (command 32799) toggles only
//   the box's mark, the grid following at the next click on the box or the
//   next save; a click on the label puts the focus on the box.
#pragma once

#include <QPointer>
#include <array>
#include <vector>

#include "TolkCommon/controls/DialogUnits.h"
#include "TolkEditMgr/pages/EventPageCore.h"
#include "TolkEditMgr/pages/PageWidget.h"

class CDataExchange;
class EditorPage;
class EventGridView;
class Label;
class QCheckBox;
class QComboBox;

// Where an event page's template puts its switches, box, label and grid.
struct EventPageLayout {
    struct Switch {
        unsigned id;
        const char* label;  // "1:", ...
        int labelX, labelY, listX, listY;
    };
    TemplateRect group;
    std::vector<Switch> switches;
    TemplateRect box;
    unsigned labelId;
    TemplateRect label;
    TemplateRect grid;
};

// The layout of the pages with four switches in two columns and the grid
// below them (Ixtal, Fennick and Pexin events); the group is `groupWidth`
// wide.
EventPageLayout TwoColumnSwitchLayout(int groupWidth);

class EventPageControls {
public:
    // The controls the event templates share, by the same identifiers.
    static constexpr unsigned kRunEventsBox = 396;
    static constexpr unsigned kRunEventsLabel = 403;
    // The lists of switches 1 to 6.
    static constexpr std::array<unsigned, 6> kSwitchLists{395, 397, 398, 399, 487, 488};
    static constexpr unsigned kToggleRunEvents = 32799;

    // Builds the switch group, the box and its label on the page.
    EventPageControls(EditorPage& page, PageTemplate& layout, EventPageCore& core,
                      const EventPageLayout& places);

    // The grid's window `gridId`, once the grid is bound to its table.
    void CreateGridView(unsigned gridId);

    // A further list of the page (after the switches).
    void AddChoiceList(QComboBox* list);
    // Fills the lists with the display texts of list 0 of the variables, in
    // the lists' order, without widening them.
    void FillChoices(const ChoiceVariables& variables);
    // The lists' selections and the box.
    void Exchange(CDataExchange* exchange);
    // Command 32799: toggles the box's mark; true when handled.
    bool OnCommand(unsigned commandId);
    // Puts the focus on switch 1's list.
    void FocusFirstSwitch();

    QCheckBox* RunEventsBox() const { return m_box; }
    EventGridView* GridView() const { return m_gridView; }
    QComboBox* List(int index) const { return m_lists.at(static_cast<size_t>(index)); }

private:
    void OnRunEventsClicked();

    EditorPage& m_page;
    EventPageCore& m_core;
    tolk::DialogUnits m_units;
    TemplateRect m_gridPlace;
    bool m_runEventsKeys;
    std::vector<QComboBox*> m_lists;
    QCheckBox* m_box = nullptr;
    Label* m_label = nullptr;
    EventGridView* m_gridView = nullptr;
};
