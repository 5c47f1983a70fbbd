// TamberEventPage: the "Events" page of a Tamber pump slot (template 242,
// `CEventTamberPage` of the design) over its TamberEventModel: the four
// switch lists in one column, the chart output list 465, the column
// temperature set point 481 and high limit 482, the run-events box and the
// Tamber event grid 254.
//
// The two temperature edits are plain whole numbers in the page's exchange;
// each is checked against its schema variable when the user leaves it, in a
// queued field check, while the editor dialog's check-on-leaving flag is
// set (a press on Cancel clears it first, so that press shows no message).
#pragma once

#include "TolkEditMgr/pages/EventPageWidget.h"
#include "TolkEditMgr/pages/TamberEventModel.h"

class TamberEventPage : public EventPageWidget {
    Q_OBJECT

public:
    static constexpr unsigned kTemplate = 242;
    static constexpr unsigned kGrid = 254;
    static constexpr unsigned kChartOut = 465;
    static constexpr unsigned kSetPoint = 481;
    static constexpr unsigned kHighLimit = 482;

    TamberEventPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot);

    TamberEventModel& Model() { return static_cast<TamberEventModel&>(EventModel()); }

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;

private:
    QLineEdit* m_setPoint;
    QLineEdit* m_highLimit;
    FieldCheckOnLeaving m_fieldCheck;
};
