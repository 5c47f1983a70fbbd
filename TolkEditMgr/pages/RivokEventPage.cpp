/*
 * Adds the valve and column controls to the shared event page and keeps them in step with
 * RivokEventModel. The valve lists are registered with the base class's controls, while their
 * labels and the column name are exchanged here. When the user picks a position for valve 1, the
 * controls are read, the model applies its rule and ShowValves brings the result back to the page.
 * Activation only shows what the model already holds.
 */
#include "TolkEditMgr/pages/RivokEventPage.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "TolkCommon/controls/EditorPage.h"
#include "TolkCommon/xml/DataExchange.h"
#include "TolkEditMgr/grids/EventGridView.h"
#include "TolkEditMgr/pages/PageRegistration.h"

namespace {

[[maybe_unused]] const bool rivokEventPageRegistered =
    RegisterPage<RivokEventPage>("CRivokEventPage", false);

// Two switches share each column, the odd one above the even one: 1 and 2 start at 14, 3 and 4 at
// 110, 5 and 6 at 207.
EventPageLayout RivokLayout() {
    return {{7, 27, 294, 47},
            {{EventPageControls::kSwitchLists[0], "1:", 14, 41, 26, 38},
             {EventPageControls::kSwitchLists[1], "2:", 14, 57, 26, 56},
             {EventPageControls::kSwitchLists[2], "3:", 110, 41, 123, 38},
             {EventPageControls::kSwitchLists[3], "4:", 110, 57, 123, 56},
             {EventPageControls::kSwitchLists[4], "5:", 207, 41, 220, 38},
             {EventPageControls::kSwitchLists[5], "6:", 207, 57, 220, 56}},
            {8, 80, 8, 8},
            RivokEventPage::kRunEventsLabel,
            {20, 79, 52, 10},
            {10, 90, 250, 90}};
}

}  // namespace

RivokEventPage::RivokEventPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot)
    : EventPageWidget(kTemplate, dialog, std::move(owner), MakerOf<RivokEventModel>(slot), kGrid,
                      RivokLayout()) {
    PageTemplate& layout = Layout();
    // Valve 3 shares valve 2's place: valve 1's position shows one of them.
    const struct {
        unsigned labelId, listId;
        const char* name;
        int x;
    } valves[] = {{kValve1Label, kValve1, "Valve 1:", 7},
                  {kValve2Label, kValve2, "Valve 2:", 102},
                  {kValve3Label, kValve3, "Valve 3:", 102}};
    for (size_t valve = 0; valve < m_valves.size(); ++valve) {
        m_valveLabels[valve] =
            layout.Static(valves[valve].name, valves[valve].x, 0, 90, 8, valves[valve].labelId);
        m_valves[valve] = layout.DropList(valves[valve].listId, valves[valve].x, 10, 90);
        // The lists have to be added in the order in which the model's ModuleValues appends the
        // valves, so that each list meets its own position.
        Controls().AddChoiceList(m_valves[valve]);
    }
    auto* listButton = layout.Button(kColumnNamesButton, "...", 286, 10, 12, 12);
    layout.Static("Column Name:", 196, 0, 90, 8);
    m_columnName = layout.DropList(kColumnName, 197, 10, 90);
    // The combo is looked up by its id, so this has to follow its creation.
    Model().AttachColumnNameCombo(PageCombo(*this, kColumnName));

    // Qt emits `activated` only for a choice made by the user, so the setCurrentIndex calls in
    // ShowValves do not come back here.
    connect(m_valves[0], &QComboBox::activated, this, &RivokEventPage::OnValve1Changed);
    connect(listButton, &QPushButton::clicked, this, [this] { Model().OnEditColumnNames(); });
    OnFocusLost(m_columnName, [this] { Model().OnColumnNameKillFocus(); });
}

void RivokEventPage::DoDataExchange(CDataExchange* exchange) {
    EventPageWidget::DoDataExchange(exchange);
    for (size_t valve = 0; valve < m_valveLabels.size(); ++valve) {
        ExchangeText(exchange, m_valveLabels[valve], Model().ValveLabel(int(valve)));
    }
    ExchangeColumnName(exchange);
}

// The list offers the registry's names; a stored name that is none of them
// is offered too, so that it shows and stays unless the user picks another.
void RivokEventPage::ExchangeColumnName(CDataExchange* exchange) {
    std::string& name = Model().ColumnName();
    if (exchange->m_bSaveAndValidate) {
        // The text is taken rather than the index, because the list may hold an inserted name that
        // the registry list lacks.
        name = m_columnName->currentText().toStdString();
        return;
    }
    const QString shown = QString::fromStdString(name);
    // MatchFixedString alone ignores case. With both flags a stored "c18" does not match an
    // offered "C18" and is inserted as a name of its own.
    int index = m_columnName->findText(shown, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    // An empty name is not inserted; the index stays -1 and the list shows no selection. An
    // inserted name is found by the next exchange, so it is not added twice while it remains in
    // the list.
    if (index < 0 && !name.empty()) {
        m_columnName->insertItem(0, shown);
        index = 0;
    }
    m_columnName->setCurrentIndex(index);
}

void RivokEventPage::OnActivated() {
    // The grid pointer can be null, in which case the focus stays where it is.
    if (EventGridView* grid = Controls().GridView()) grid->setFocus(Qt::OtherFocusReason);
    ShowValves();
}

void RivokEventPage::OnValve1Changed() {
    // The controls are read first because the model's rule works on its own copy of valve 1's
    // position, not on the list.
    UpdateData(true);
    Model().OnValve1Changed();
    ShowValves();
}

void RivokEventPage::ShowValves() {
    // Starts at 1 because the first valve is visible in every case and its selection is what the
    // rule is based on.
    for (int valve = 1; valve < RivokEventModel::kValveCount; ++valve) {
        const bool shown = Model().ValveShown(valve);
        // Hidden lists get their selection too. The model may just have set them to "No Change",
        // and a list left on its old entry would bring that entry back at the next read of the
        // controls.
        m_valves[size_t(valve)]->setCurrentIndex(Model().ValvePosition(valve));
        m_valves[size_t(valve)]->setVisible(shown);
        m_valveLabels[size_t(valve)]->setVisible(shown);
    }
}
