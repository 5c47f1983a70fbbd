/*
 * Builds two drop-down lists, fills each from its module variable and exchanges the selections
 * with the model's positions: index 0 belongs to the first list, index 1 to the second.
 */
#include "TolkEditMgr/pages/AnalogPage.h"

#include <QComboBox>

#include "TolkCommon/xml/HalvorXmlEnum.h"
#include "TolkEditMgr/pages/PageRegistration.h"
#include "TolkXML/ModuleParameters.h"

namespace {

// Initialising this constant does the registering; nothing reads it, hence the attribute.
[[maybe_unused]] const bool analogPageRegistered = RegisterPage<AnalogPage>("CAnalogPage");

}  // namespace

AnalogPage::AnalogPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot)
    : ModelPage(kTemplate, dialog, std::move(owner), MakerOf<AnalogModel>(slot)) {
    PageTemplate layout(this, "Analog", 324, 190);
    layout.Static("Chart Out 1:", 10, 15, 50, 8);
    m_chartOut1 = layout.DropList(kChartOut1, 10, 25, 75);
    layout.Static("Chart Out 2:", 115, 15, 50, 8);
    m_chartOut2 = layout.DropList(kChartOut2, 115, 25, 75);
}

// Offers choice list 0, the same list the stored positions are counted in, so position and entry
// agree.
void AnalogPage::OnInitDialog() {
    IxtalParameters& module = Model().Module();
    module.Analog1.SetChoices(PageCombo(*this, kChartOut1), 0, false);
    module.Analog2.SetChoices(PageCombo(*this, kChartOut2), 0, false);
}

void AnalogPage::DoDataExchange(CDataExchange* exchange) {
    ExchangeSelection(exchange, m_chartOut1, Model().Positions()[0]);
    ExchangeSelection(exchange, m_chartOut2, Model().Positions()[1]);
}
