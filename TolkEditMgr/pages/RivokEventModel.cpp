/*
 * Gives the shared event model the Rivok module's valves and column name, and keeps hidden valves
 * on "No Change". The valve positions live in the core's position list behind the six switches, so
 * ModuleValues has to append the valves in the order that ValvePosition expects. Each activation
 * applies the valve-1 rule again after the base class has done its part.
 */
#include "TolkEditMgr/pages/RivokEventModel.h"

#include "Platform/text/Format.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/ZolanMethod.h"

namespace {

constexpr const char* kColumnInstrument = "Zolan";
constexpr const char* kColumnList = "Columns";
constexpr const char* kColumnListTitle = "Edit Column Name List:";
constexpr const char16_t* kNoChange = u"No Change";

// A valve's name as its label shows it: the schema's own "Valve <n>" as no
// name, any other with ":" appended.
std::string ShownValveLabel(const std::string& name, int valve) {
    // `valve` counts from 0: for valve 2 the name "Valve 3" gives an empty label, while "Waste"
    // gives "Waste:".
    if (name.empty() || name == tolk::Format("Valve %d", valve + 1)) return {};
    return name + ":";
}

}  // namespace

RivokEventModel::RivokEventModel(PageOwner& owner, int /*slot*/)
    : EventPageModel(owner, EventGrid::kRivok, 0, kSwitchCount + kValveCount) {
    m_columnNames.AddTail(&m_columnList);
}

RivokParameters& RivokEventModel::Module() {
    return *Method().GetRivokModule(true);
}

EventPageValues RivokEventModel::ModuleValues() {
    RivokParameters& module = Module();
    EventPageValues values = SwitchesAndEvents(module);
    // Appended behind the switches, where ValvePosition looks for them.
    for (HalvorXmlEnum& valve : module.InitialValve) values.choices.push_back(&valve);
    return values;
}

int& RivokEventModel::ValvePosition(int valve) {
    // The third valve, index 2, is at position 6 + 2 = 8, the last of the nine.
    return Core().Positions().at(static_cast<size_t>(kFirstValve + valve));
}

void RivokEventModel::SetUp() {
    EventPageModel::SetUp();
    m_columnNames.GetRegistryStringList(kColumnInstrument, kColumnList);
}

void RivokEventModel::LoadOwnValues() {
    RivokParameters& module = Module();
    for (int valve = 0; valve < kValveCount; ++valve) {
        ValveLabel(valve) = ShownValveLabel(module.InitialValve[valve].Label(), valve);
    }
    m_columnName = static_cast<const char*>(module.ColumnName);
}

void RivokEventModel::OnSetActive() {
    // The base class goes first because it loads the positions on the first activation, and the
    // valve-1 rule depends on them.
    EventPageModel::OnSetActive();
    OnValve1Changed();
}

int RivokEventModel::NoChangePosition(int valve) {
    HalvorXmlEnum& variable = Module().InitialValve[valve];
    const ChoiceList* choices = variable.GetChoices(0);
    if (!choices) return -1;
    // Searched from the end, where "No Change" normally stands; if the text occurs twice, the
    // later one is taken.
    for (int position = static_cast<int>(choices->size()) - 1; position >= 0; --position) {
        const OLECHAR* text = variable.GetChoiceString(position, 0);
        // A choice without text is passed over.
        if (text && std::u16string_view(text) == kNoChange) return position;
    }
    return -1;
}

void RivokEventModel::SetNoChange(int valve) {
    const int position = NoChangePosition(valve);
    if (position >= 0) ValvePosition(valve) = position;
}

void RivokEventModel::OnValve1Changed() {
    switch (ValvePosition(0)) {
        case 0:
            // The flags stand for valves 1, 2 and 3, while SetNoChange takes an index from 0, so 2
            // means valve 3. The valve that becomes visible keeps its position, which is still "No
            // Change" if it was hidden before.
            m_valveShown = {true, true, false};
            SetNoChange(2);
            break;
        case 1:
            m_valveShown = {true, false, true};
            SetNoChange(1);
            break;
        case 2:
            m_valveShown = {true, false, false};
            SetNoChange(1);
            SetNoChange(2);
            break;
        // Any other position, such as -1 for no selection, leaves the flags and positions as they
        // are.
        default:
            break;
    }
}

void RivokEventModel::OnColumnNameKillFocus() {
    // The order matters: the name is first read from the control, then put into the list, and the
    // list is then written to the registry.
    UpdateData(true);
    m_columnNames.UpdateComboLists();
    m_columnNames.UpdateRegistryStringList();
}

void RivokEventModel::OnEditColumnNames() {
    m_columnNames.SetDlgTitle(kColumnListTitle);
    m_columnNames.EditMruList();
}

bool RivokEventModel::OwnValuesDiffer() {
    // Only the column name is compared here, since the valves are already among the choices that
    // ModuleValues hands over.
    return m_columnName != static_cast<const char*>(Module().ColumnName);
}

void RivokEventModel::SaveMore() {
    Module().ColumnName = m_columnName.c_str();
}
