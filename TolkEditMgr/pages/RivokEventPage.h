// RivokEventPage: the "Events" page of the Rivok organizer (template 230,
// `CRivokEventPage` of the design) over its RivokEventModel: the valve
// lists 401, 405 and 406 under their names 446 to 448 (valve 3 in valve 2's
// place: the two are never shown together), the six switch lists, the
// column-name list 408 with its "..." button 493, the run-events box 396
// with its label 407 and the event grid 254 of the Rivok kind.
//
// Choosing valve 1's position shows or hides valves 2 and 3; leaving the
// column-name list stores the name list. Activation puts the focus on the
// grid. No Alt+E on this page.
#pragma once

#include <array>

#include "TolkEditMgr/pages/EventPageWidget.h"
#include "TolkEditMgr/pages/RivokEventModel.h"

class QComboBox;
class QLabel;

class RivokEventPage : public EventPageWidget {
    Q_OBJECT

public:
    static constexpr unsigned kTemplate = 230;
    enum Control : unsigned {
        kValve1 = 401,
        kValve2 = 405,
        kValve3 = 406,
        kValve1Label = 446,
        kValve2Label = 447,
        kValve3Label = 448,
        kColumnName = 408,
        kColumnNamesButton = 493,
        kRunEventsLabel = 407,
        kGrid = 254,
    };

    RivokEventPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot);

    RivokEventModel& Model() { return static_cast<RivokEventModel&>(EventModel()); }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    // The focus on the grid; the valves as valve 1 has them.
    void OnActivated() override;

private:
    void OnValve1Changed();
    // Valves 2 and 3: their selections and whether they show.
    void ShowValves();
    void ExchangeColumnName(CDataExchange* exchange);

    std::array<QLabel*, RivokEventModel::kValveCount> m_valveLabels{};
    std::array<QComboBox*, RivokEventModel::kValveCount> m_valves{};
    QComboBox* m_columnName = nullptr;
};
