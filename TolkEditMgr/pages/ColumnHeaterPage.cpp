/*
 * Lays out the enable box and three temperature edits, binds the edits to the module's variables
 * and exchanges all four with the model. Each exchange ends by enabling or greying the edits, so
 * their state follows the box after loading as well as after a click.
 */
#include "TolkEditMgr/pages/ColumnHeaterPage.h"

#include <QCheckBox>

#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/xml/HalvorXmlDataExchange.h"
#include "TolkEditMgr/pages/PageRegistration.h"
#include "TolkXML/ModuleParameters.h"

namespace {

[[maybe_unused]] const bool columnHeaterPageRegistered =
    RegisterPage<ColumnHeaterPage>("CGeneralCorrinPage", false);

}  // namespace

// The slot argument is left unnamed because nothing here depends on it.
ColumnHeaterPage::ColumnHeaterPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int)
    : ModelPage(kTemplate, dialog, std::move(owner), MakerOf<ColumnHeaterModel>()) {
    PageTemplate layout(this, "Column Heater", 324, 190);
    layout.Static("Set Point:", 14, 20, 54, 8);
    layout.Edit(ColumnHeaterModel::kSetPoint, 15, 31, 30, 12);
    layout.Static("°C", 49, 33, 18, 8, ColumnHeaterModel::kSetPointUnit);
    layout.Group("Temperature Limits", 76, 20, 90, 50);
    layout.Static("Low:", 86, 33, 20, 8);
    layout.Edit(ColumnHeaterModel::kLowLimit, 111, 30, 30, 12);
    layout.Static("°C", 145, 32, 18, 8);
    layout.Static("High:", 86, 53, 20, 8);
    layout.Edit(ColumnHeaterModel::kHighLimit, 111, 50, 30, 12);
    layout.Static("°C", 145, 53, 18, 8);
    m_enable =
        layout.Check(ColumnHeaterModel::kEnable, "Enable temperature control", 14, 5, 131, 10);
    // Qt emits clicked for the user's action but not for setChecked, so showing the model's value
    // in the box does not start another read.
    connect(m_enable, &QCheckBox::clicked, this, &ColumnHeaterPage::OnEnableClicked);
}

// The exchange passes just a control identifier for each edit, so the edits are tied to their
// variables here.
void ColumnHeaterPage::OnInitDialog() {
    CorrinParameters& module = Model().Module();
    Associate(&module.Temperature, ColumnHeaterModel::kSetPoint);
    Associate(&module.LowTemperatureLimit, ColumnHeaterModel::kLowLimit);
    Associate(&module.HighTemperatureLimit, ColumnHeaterModel::kHighLimit);
    EnableEdits();
}

void ColumnHeaterPage::OnEnableClicked() {
    // Needs no EnableEdits call of its own: the exchange this starts ends with one.
    UpdateData(true);
}

void ColumnHeaterPage::DoDataExchange(CDataExchange* exchange) {
    ExchangeCheck(exchange, m_enable, Model().enable);
    DDX_HalvorXmlFloat(exchange, ColumnHeaterModel::kHighLimit, Model().highLimit);
    DDX_HalvorXmlFloat(exchange, ColumnHeaterModel::kLowLimit, Model().lowLimit);
    DDX_HalvorXmlFloat(exchange, ColumnHeaterModel::kSetPoint, Model().setPoint);
    // Stands after the box's exchange because EnableEdits looks at the model's flag, not at the
    // box.
    EnableEdits();
}

void ColumnHeaterPage::EnableEdits() {
    for (unsigned id : {ColumnHeaterModel::kSetPoint, ColumnHeaterModel::kLowLimit,
                        ColumnHeaterModel::kHighLimit}) {
        if (QWidget* edit = tolk::FindControl(this, id)) edit->setEnabled(Model().enable != 0);
    }
}
