// RivokEventModel: the values of the Rivok organizer's "Events" page
// (template 230, `CRivokEventPage` of the design; the widget is
// RivokEventPage), all in the module "Rivok": the initial positions of the
// three valves, the initial states of the six switches, the column in use,
// the run-events box and the event grid of the module's event table
// (EventPageModel).
//
// - The valves offer the positions the editor gave them from the registry
//   configuration (named positions, "Automatic" for a regeneration valve,
//   "No Change" last) and show the configured valve names; a name that is
//   the schema's own "Valve <n>" shows as an empty label.
// - Valve 1 decides which of valves 2 and 3 the page shows (they share one
//   place): its first position valve 2, its second valve 3, its third
//   neither. A hidden valve is set to its "No Change" choice, found by its
//   text; a valve without one keeps its position.
// - The column name is one of the registry list "Columns" of "Zolan":
//   leaving the combo puts the chosen name at the head of the list and
//   stores it; the list can be edited as text.
#pragma once

#include <array>
#include <string>

#include "TolkCommon/controls/MruList.h"
#include "TolkEditMgr/pages/EventPageModel.h"

class RivokParameters;

namespace tolk {
class ComboBoxControl;
}

class RivokEventModel : public EventPageModel {
public:
    static constexpr int kSwitchCount = 6;
    static constexpr int kValveCount = 3;
    // The positions: 0-5 the switches 1-6, then the valves 1-3.
    static constexpr int kFirstValve = kSwitchCount;

    // The organizer has no pump slot; `slot` is not used.
    RivokEventModel(PageOwner& owner, int slot);

    RivokParameters& Module();
    EventPageValues ModuleValues() override;

    // Valve `valve` (0 to 2): its selected entry and whether it is shown.
    int& ValvePosition(int valve);
    bool ValveShown(int valve) const { return m_valveShown.at(static_cast<size_t>(valve)); }
    // The label of valve `valve` as the page shows it.
    std::string& ValveLabel(int valve) { return m_valveLabels.at(static_cast<size_t>(valve)); }
    std::string& ColumnName() { return m_columnName; }

    // The column-name combo (not owned), attached by the widget once made.
    void AttachColumnNameCombo(tolk::ComboBoxControl* combo) { m_columnList.Attach(combo); }

    // The grid bound to the event table, and the list of column names.
    void SetUp() override;
    // Loads the first time, then applies the valve-1 rule.
    void OnSetActive() override;

    // Valve 1's position was chosen: valves 2 and 3 shown or hidden by it,
    // a hidden one set to "No Change".
    void OnValve1Changed();
    // The column-name combo lost the focus: the controls are read and the
    // chosen name goes to the head of the stored list.
    void OnColumnNameKillFocus();
    // The list editor of the column names; on OK the combo keeps its choice.
    void OnEditColumnNames();

protected:
    // The valves' labels and the column name.
    void LoadOwnValues() override;
    bool OwnValuesDiffer() override;
    void SaveMore() override;

private:
    // The position of the last "No Change" choice of valve `valve`; -1 none.
    int NoChangePosition(int valve);
    void SetNoChange(int valve);

    std::array<std::string, kValveCount> m_valveLabels;
    std::array<bool, kValveCount> m_valveShown{true, true, true};
    std::string m_columnName;
    MruList m_columnList;
    MruListCollection m_columnNames;
};
