/*
 * Builds one group of controls per pump and exchanges them with PexinPumpsModel. The constructor
 * makes the controls; OnInitDialog ties them to the module's variables and the solvent lists,
 * reads the configuration and shows the result. DoDataExchange has two modes: with a field check
 * pending it validates that one edit without touching the model, otherwise it moves all pump
 * values in the direction asked. Leaving the page runs the same exchange in the saving direction.
 */
#include "TolkEditMgr/pages/PexinPumpsPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/xml/DataExchange.h"
#include "TolkCommon/xml/HalvorXmlDataExchange.h"
#include "TolkEditMgr/pages/PageRegistration.h"
#include "TolkXML/ModuleParameters.h"

namespace {

// The initializer does the registering while the program starts; the variable itself is not read
// here.
[[maybe_unused]] const bool pexinPumpsPageRegistered =
    RegisterPage<PexinPumpsPage>("CPexinPage", false);

}  // namespace

PexinPumpsPage::PexinPumpsPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int)
    : ModelPage(kTemplate, dialog, std::move(owner), MakerOf<PexinPumpsModel>()) {
    PageTemplate layout(this, "Lusk Pumps", 324, 190);
    // Each group is 58 high, so the tops 0, 62 and 125 keep the groups apart, and the last one
    // ends at 183 of the page's 190.
    BuildPump(layout, 0, 0);
    BuildPump(layout, 1, 62);
    BuildPump(layout, 2, 125);
}

void PexinPumpsPage::BuildPump(PageTemplate& layout, int pump, int top) {
    const PumpControls& ids = kControls[pump];
    PumpWidgets& widgets = m_pumps[static_cast<size_t>(pump)];
    // The letter is only a first title: OnInitDialog replaces it with the pump's configured name.
    const char letter[2] = {PexinPumpLetter(pump), 0};
    widgets.group = layout.Group(letter, 5, top, 310, 58, ids.group);
    layout.Static("Initial Flow Rate:", 19, top + 13, 69, 8);
    widgets.flow = layout.Edit(ids.flow, 20, top + 23, 30, 12);
    layout.Static("mL/min", 53, top + 25, 33, 8);
    layout.Static("Solvent Name:", 111, top + 13, 94, 8);
    widgets.solvent = layout.DropDown(ids.solvent, 112, top + 23, 95);
    layout.Static("Pressure Limits:", 223, top + 13, 65, 8);
    layout.Static("Low:", 223, top + 25, 16, 8);
    widgets.lowLimit = layout.Edit(ids.lowLimit, 245, top + 23, 30, 12);
    // The unit labels are kept as members because OnInitDialog replaces "psi" with the unit read
    // from the registry.
    widgets.lowUnit = layout.Static("psi", 278, top + 25, 28, 8, ids.lowUnit);
    layout.Static("High:", 223, top + 41, 18, 8);
    widgets.highLimit = layout.Edit(ids.highLimit, 245, top + 39, 30, 12);
    widgets.highUnit = layout.Static("psi", 278, top + 41, 28, 8, ids.highUnit);
    widgets.contribution =
        layout.Static("Flow Contribution: None", 19, top + 41, 92, 9, ids.contribution);
    // DoDataExchange has a branch for each of these three edits when a check is pending; a further
    // watched edit needs its own branch there.
    for (QLineEdit* edit : {widgets.flow, widgets.lowLimit, widgets.highLimit}) {
        m_fieldCheck.Watch(*this, edit);
    }
}

void PexinPumpsPage::OnInitDialog() {
    PexinParameters& module = Model().Module();
    for (int pump = 0; pump < kPexinPumpCount; ++pump) {
        const PumpControls& ids = kControls[pump];
        const PexinPumpMembers members = PexinPump(module, pump);
        // Ties each edit's id to its module variable ahead of the first exchange, since the DDX
        // calls pass only an id and a value.
        Associate(members.flow, ids.flow);
        Associate(members.lowPressureLimit, ids.lowLimit);
        Associate(members.highPressureLimit, ids.highLimit);
        // The combos have to be attached before ReadConfiguration, which populates the lists.
        Model().SolventList(pump).Attach(PageCombo(*this, ids.solvent));
    }
    Model().ReadConfiguration();
    // Taken only after ReadConfiguration; before it the model still has its default "psi".
    const QString unit = QString::fromStdString(Model().PressureUnit());
    for (int pump = 0; pump < kPexinPumpCount; ++pump) {
        PumpWidgets& widgets = m_pumps[static_cast<size_t>(pump)];
        const PexinPumpsModel::Pump& values = Model().PumpAt(pump);
        widgets.group->setTitle(QString::fromStdString(values.name));
        // The casts give the braced list a single element type, which the loop needs: line edits
        // and combo box are different classes.
        for (QWidget* control :
             {static_cast<QWidget*>(widgets.flow), static_cast<QWidget*>(widgets.lowLimit),
              static_cast<QWidget*>(widgets.highLimit), static_cast<QWidget*>(widgets.solvent)}) {
            control->setEnabled(values.enabled);
        }
        widgets.lowUnit->setText(unit);
        widgets.highUnit->setText(unit);
    }
    UpdateData(false);
}

void PexinPumpsPage::DoDataExchange(CDataExchange* exchange) {
    // The id of the edit whose check is due, or 0 for an ordinary exchange.
    const unsigned pending = m_fieldCheck.Pending();
    if (pending != 0) {
        if (!Owner().CheckOnLeaving()) return;
        // A separate exchange in the saving direction, so that the edit is read and validated
        // whatever direction the caller asked for. The values land in the two locals and are
        // dropped, which leaves the model unchanged.
        CDataExchange check(this, true);
        for (const PumpControls& ids : kControls) {
            float flow = 0;
            int limit = 0;
            // At most one of these tests holds for an id. A pending 396, for example, matches only
            // the low limit of pump B and is checked as a whole number.
            if (pending == ids.flow) DDX_HalvorXmlFloat(&check, int(ids.flow), flow);
            if (pending == ids.lowLimit) DDX_HalvorXmlInt(&check, int(ids.lowLimit), limit);
            if (pending == ids.highLimit) {
                DDX_HalvorXmlInt(&check, int(ids.highLimit), limit);
            }
        }
    } else {
        for (int pump = 0; pump < kPexinPumpCount; ++pump) {
            const PumpControls& ids = kControls[pump];
            PexinPumpsModel::Pump& values = Model().PumpAt(pump);
            PumpWidgets& widgets = m_pumps[static_cast<size_t>(pump)];
            DDX_HalvorXmlFloat(exchange, int(ids.flow), values.flow);
            DDX_HalvorXmlInt(exchange, int(ids.highLimit), values.highLimit);
            DDX_HalvorXmlInt(exchange, int(ids.lowLimit), values.lowLimit);
            ExchangeText(exchange, widgets.solvent, values.solvent);
        }
    }
    // Runs after either branch, but not when the check was skipped above.
    for (int pump = 0; pump < kPexinPumpCount; ++pump) {
        ExchangeText(exchange, m_pumps[static_cast<size_t>(pump)].contribution,
                     Model().PumpAt(pump).contributionText);
    }
}
