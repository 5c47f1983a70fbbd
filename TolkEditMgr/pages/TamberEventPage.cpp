/*
 * Lays out the Tamber event page and exchanges its two temperature fields with the model. The base
 * widget handles the switches, the run-events box and the grid, and this page adds the chart
 * output list and the temperatures. DoDataExchange has two paths: while a field check is pending
 * it validates only that field, and otherwise it exchanges the whole page.
 */
#include "TolkEditMgr/pages/TamberEventPage.h"

#include <QLineEdit>

#include "TolkCommon/xml/DataExchange.h"
#include "TolkCommon/xml/HalvorXmlDataExchange.h"
#include "TolkEditMgr/pages/PageRegistration.h"
#include "TolkXML/ModuleParameters.h"

namespace {

// Initialising this constant is what registers the page under its class name; its value is not
// used.
[[maybe_unused]] const bool tamberEventPageRegistered =
    RegisterPage<TamberEventPage>("CEventTamberPage");

// The schema's -1 leaves the controller's setting: it shows as an empty
// field (no value set), and an empty field reads as -1. Any other value is
// a plain integer.
constexpr int kLeaveSetting = -1;

bool LeavesSetting(const QLineEdit* edit) {
    // Text of blanks alone counts as empty too.
    return edit->text().trimmed().isEmpty();
}

void ExchangeTemperature(CDataExchange* exchange, QLineEdit* edit, int& value) {
    // The direction decides which side is tested: on saving the text, on loading the value. So -1
    // loads as a blank field and a blank field saves as -1, while a 40 passes through
    // ExchangeInteger both ways.
    if (exchange->m_bSaveAndValidate && LeavesSetting(edit)) {
        value = kLeaveSetting;
    } else if (!exchange->m_bSaveAndValidate && value == kLeaveSetting) {
        edit->clear();
    } else {
        ExchangeInteger(exchange, edit, value);
    }
}

EventPageLayout TamberLayout() {
    return {{5, 4, 109, 76},
            {{EventPageControls::kSwitchLists[0], "1:", 16, 16, 29, 14},
             {EventPageControls::kSwitchLists[1], "2:", 16, 32, 29, 30},
             {EventPageControls::kSwitchLists[2], "3:", 16, 48, 29, 46},
             {EventPageControls::kSwitchLists[3], "4:", 16, 64, 29, 62}},
            {5, 94, 8, 10},
            EventPageControls::kRunEventsLabel,
            {15, 89, 75, 13},
            {10, 104, 250, 76}};
}

}  // namespace

TamberEventPage::TamberEventPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot)
    : EventPageWidget(kTemplate, dialog, std::move(owner), MakerOf<TamberEventModel>(slot), kGrid,
                      TamberLayout()) {
    PageTemplate& layout = Layout();
    layout.Static("Chart Out:", 237, 3, 50, 8);
    // Choice lists go by position, so this one has to follow the four switch lists of TamberLayout
    // to become position 4.
    Controls().AddChoiceList(layout.DropList(kChartOut, 237, 13, 75));
    layout.Group("Column Temperature", 125, 4, 103, 58);
    layout.Static("Set Point:", 132, 22, 40, 8);
    layout.Static("High Limit:", 132, 41, 40, 8);
    m_setPoint = layout.Edit(kSetPoint, 173, 20, 30, 12);
    layout.Static("°C", 209, 22, 8, 8);
    m_highLimit = layout.Edit(kHighLimit, 173, 39, 30, 12);
    layout.Static("°C", 209, 41, 8, 8);
    m_fieldCheck.Watch(*this, m_setPoint);
    m_fieldCheck.Watch(*this, m_highLimit);
}

void TamberEventPage::OnInitDialog() {
    EventPageWidget::OnInitDialog();
    TamberParameters& module = Model().Module();
    Associate(&module.ColumnTemperature, kSetPoint);
    Associate(&module.ColumnTemperatureLimit, kHighLimit);
}

void TamberEventPage::DoDataExchange(CDataExchange* exchange) {
    if (const unsigned pending = m_fieldCheck.Pending()) {
        // Only the two temperature edits are watched, so a pending number other than kSetPoint
        // means the high limit.
        const QLineEdit* left = pending == kSetPoint ? m_setPoint : m_highLimit;
        if (Owner().CheckOnLeaving() && !LeavesSetting(left)) {
            // The check reads into a throwaway integer, so checking one field leaves the model's
            // value as it was.
            int scratch = 0;
            DDX_HalvorXmlInt(exchange, int(pending), scratch);
        }
        // Returns even when no check was made, so a pending field check does not run the exchange
        // of the whole page.
        return;
    }
    EventPageWidget::DoDataExchange(exchange);
    ExchangeTemperature(exchange, m_setPoint, Model().setPoint);
    ExchangeTemperature(exchange, m_highLimit, Model().highLimit);
}
