/*
 * Builds the dialog's widgets, passes user actions to a SystemConfigModel and copies the model's
 * row states back with Refresh. The instrument lists are the exception: the model fills and reads
 * them directly through adapters, so widgets and adapters exist before the model is made. The
 * "..." buttons open further dialogs on values the model reads, and write accepted results
 * straight to the configuration.
 */
#include "TolkEditMgr/config/SystemConfigDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>

#include "TolkCommon/controls/DialogButtons.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/MethodEditorHooks.h"
#include "TolkEditMgr/config/ConfigDialogWidgets.h"
#include "TolkEditMgr/config/PexinModuleDialog.h"
#include "TolkEditMgr/config/PumpModelDialog.h"

namespace {

// One row of the template: box text and identifiers (0: none).
struct RowTemplate {
    const char* text;
    unsigned box;
    unsigned edit;
    unsigned list;
    unsigned button;
};
// The order is that of the model's row numbers, since BuildRows and the handlers use one index for
// both. The first six rows need a list identifier, because the constructor wraps their lists for
// the model.
constexpr std::array<RowTemplate, SystemConfigModel::kRowCount> kRowTemplates{{
    {"Pump (1)", 420, 428, 434, 471},
    {"Pump (2)", 421, 429, 435, 472},
    {"Pump (3)", 424, 441, 442, 474},
    {"Rivok", 422, 430, 436, 0},
    {"Col Heater", 423, 440, 437, 0},
    {"Lusk (A)", 425, 431, 438, 473},
    {"Lusk (B)", 426, 432, 0, 0},
    {"Lusk (C)", 427, 433, 0, 0},
}};
constexpr std::array<unsigned, kSystemCount> kRadioIds{414, 490, 491, 492};
constexpr unsigned kSystemGroup = 496;
constexpr unsigned kScan = 439;
// The model's lists in AssociationLists order: pumps 1 to 3, organizer,
// heater, Pexin (rows 0 to 5).
constexpr int kRowsWithLists = AssociationLists::kListCount;

// The method editor runs the dialog from Config and from its system menu,
// without a parent, as it always has.
bool RunForEditor(QWidget& /*editor*/, int clientOptions, int pumpCount) {
    return RunSystemConfigDialog(clientOptions, pumpCount);
}
// Static initialisation installs the hook, through which the method editor reaches the dialog. The
// comma expression only supplies a value for the constant.
[[maybe_unused]] const bool systemConfigDialogRegistered =
    (EditorHooks().runSystemConfiguration = RunForEditor, true);

// The style draws a group's frame below its title, where the template
// has it through the title's middle: a control placed inside the frame
// moves down (never up, its height kept) to the middle of what the frame
// encloses, so that the frame's line does not cross it.
void WithinFrame(QWidget& control, const QGroupBox& group) {
    // The contents rectangle is in the group's own coordinates, while the control is a sibling of
    // the group; moving it by the group's position puts both in the dialog's coordinates.
    const QRect inside = group.contentsRect().translated(group.pos());
    QRect place = control.geometry();
    // With the frame's middle at 30 and a control 10 high, the top becomes 25, unless the control
    // already stands lower.
    place.moveTop(std::max(place.top(), inside.center().y() - place.height() / 2));
    control.setGeometry(place);
}

}  // namespace

SystemConfigDialog::SystemConfigDialog(int clientOptions, int systemCount, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Tolkware Configuration");
    tolk::DialogUnits units(font());
    setFixedSize(units.X(343), units.Y(198));

    m_group = new QGroupBox("System", this);
    tolk::SetControlId(m_group, kSystemGroup);
    // The style draws the frame below the title, not through it: the frame
    // reaches down to just above the column titles, so that it holds the
    // radio buttons whole.
    units.Place(m_group, 7, 1, 329, 26);
    for (int system = 0; system < kSystemCount; ++system) {
        // The ampersand makes the digit the button's keyboard shortcut, so system 0 is shown as 1
        // and reached with Alt+1.
        auto* radio = new QRadioButton(QString("&%1").arg(system + 1), this);
        tolk::SetControlId(radio, kRadioIds[static_cast<size_t>(system)]);
        units.Place(radio, 72 + 64 * system, 8, 20, 10);
        WithinFrame(*radio, *m_group);
        // The handler uses m_model, which does not exist yet at this point. That works because
        // clicks arrive only after the constructor has finished.
        connect(radio, &QRadioButton::clicked, this, [this, system] {
            m_model->OnRadioClicked(system);
            Refresh();
        });
        m_radios[static_cast<size_t>(system)] = radio;
    }
    AddLabel(this, units, "Enable:", 11, 29, 50);
    AddLabel(this, units, "Module Name:", 69, 29, 100);
    AddLabel(this, units, "Associate with an instrument: ", 189, 29, 110);
    AddLabel(this, units, "Configure:", 303, 29, 36);
    BuildRows(units);

    m_scan = AddButton(this, units, "Scan", kScan, 11, 177);
    connect(m_scan, &QPushButton::clicked, this, [this] {
        m_model->OnScan();
        Refresh();
    });
    const DialogButtons buttons = AddOkCancel(this, units, 229, 286, 177);
    connect(buttons.ok, &QPushButton::clicked, this, &SystemConfigDialog::accept);

    std::array<tolk::ComboBoxControl*, AssociationLists::kListCount> lists{};
    for (int row = 0; row < kRowsWithLists; ++row) {
        const auto at = static_cast<size_t>(row);
        // Adapter and row share the index, so the rows with lists have to come first in the table
        // and in the order of AssociationLists.
        m_lists[at] = std::make_unique<tolk::QtComboBoxControl>(m_rows[at].list);
        lists[at] = m_lists[at].get();
    }
    // The model keeps pointers to the adapters. As the last member declared it is destroyed first,
    // so they outlive it.
    m_model = std::make_unique<SystemConfigModel>(clientOptions, systemCount, lists);
    // Fills the lists and loads the records, so the question about the system choice and the first
    // Refresh come after it.
    m_model->OnInitDialog();
    const bool choice = m_model->ShowsSystemChoice();
    m_group->setVisible(choice);
    for (QRadioButton* radio : m_radios) radio->setVisible(choice);
    Refresh();
}

// Defined here, where the adapter type is complete; the header only declares it, and the
// unique_ptr members need the full type to delete it.
SystemConfigDialog::~SystemConfigDialog() = default;

void SystemConfigDialog::BuildRows(const tolk::DialogUnits& units) {
    for (int row = 0; row < SystemConfigModel::kRowCount; ++row) {
        const RowTemplate& shape = kRowTemplates[static_cast<size_t>(row)];
        RowWidgets& widgets = m_rows[static_cast<size_t>(row)];
        // Rows are 16 dialog units apart: row 0 stands at 39 and row 7 at 151, above the buttons
        // at 177.
        const int y = 39 + 16 * row;
        widgets.box = new QCheckBox(shape.text, this);
        tolk::SetControlId(widgets.box, shape.box);
        units.Place(widgets.box, 11, y, 56, 10);
        connect(widgets.box, &QCheckBox::clicked, this, [this, row](bool checked) {
            m_model->OnBoxClicked(row, checked);
            Refresh();
        });
        widgets.name = new QLineEdit(this);
        tolk::SetControlId(widgets.name, shape.edit);
        units.Place(widgets.name, 69, y - 1, 110, 12);
        // The textEdited signal does not fire for setText, so a name that Refresh writes is not
        // sent back to the model.
        connect(widgets.name, &QLineEdit::textEdited, this,
                [this, row](const QString& text) { m_model->SetName(row, text.toStdString()); });
        if (shape.list != 0) {
            widgets.list = AddList(this, units, shape.list, 189, y - 1, 110);
            // The organizer and heater lists also end in OnPumpListChanged, which ignores rows
            // that are not pumps.
            connect(widgets.list, &QComboBox::activated, this, [this, row] {
                if (row == SystemConfigModel::LuskA) {
                    m_model->OnPexinListChanged();
                } else {
                    m_model->OnPumpListChanged(row);
                }
                Refresh();
            });
        }
        if (shape.button != 0) {
            widgets.button = new QPushButton("...", this);
            tolk::SetControlId(widgets.button, shape.button);
            units.Place(widgets.button, 313, y - 1, 14, 12);
            connect(widgets.button, &QPushButton::clicked, this,
                    [this, row] { OnModelButton(row); });
        }
    }
}

void SystemConfigDialog::Refresh() {
    for (int row = 0; row < SystemConfigModel::kRowCount; ++row) {
        const SystemConfigModel::RowState& state = m_model->State(row);
        const RowWidgets& widgets = m_rows[static_cast<size_t>(row)];
        // Keeps the box from signalling while it takes over a state the model already has.
        const QSignalBlocker quietBox(widgets.box);
        widgets.box->setChecked(state.checked);
        widgets.box->setEnabled(state.boxEnabled);
        const QString name = QString::fromStdString(state.name);
        // Setting the text would move the cursor to the end and clear the undo history, so an
        // unchanged name is left alone.
        if (widgets.name->text() != name) widgets.name->setText(name);
        widgets.name->setEnabled(state.nameEnabled);
        if (widgets.list) widgets.list->setEnabled(state.listEnabled);
        if (widgets.button) widgets.button->setEnabled(state.buttonEnabled);
    }
    for (int system = 0; system < kSystemCount; ++system) {
        const QSignalBlocker quiet(m_radios[static_cast<size_t>(system)]);
        m_radios[static_cast<size_t>(system)]->setChecked(m_model->CheckedRadio() == system);
    }
}

void SystemConfigDialog::OnModelButton(int row) {
    if (row == SystemConfigModel::LuskA) {
        // Without a usable module key there are no values, and the button does nothing.
        const auto values = m_model->ReadPexinValues();
        if (!values) return;
        PexinModuleForm form;
        form.Setup(values->enabled, values->headSizes, values->contributions);
        PexinModuleDialog dialog(form, this);
        if (tolk::RunModal(dialog) == QDialog::Accepted) {
            // Written as soon as the inner dialog is accepted, under the key read before it
            // opened; cancelling this dialog afterwards does not take it back.
            SystemConfigModel::StorePexinValues(values->key, dialog.Form());
        }
        return;
    }
    const auto request = m_model->PumpModelRequestFor(row);
    if (!request) return;
    // The row number doubles as the pump number, which the dialog's caption shows plus one.
    PumpModelDialog dialog(row, request->headSize, request->type, this);
    if (tolk::RunModal(dialog) == QDialog::Accepted) {
        SystemConfigModel::StorePumpModel(*request, dialog.HeadSize(), dialog.ModelName());
    }
}

void SystemConfigDialog::accept() {
    // A refused configuration leaves the dialog open with the user's entries, so that they can be
    // corrected.
    if (m_model->OnOK()) QDialog::accept();
    Refresh();
}

bool RunSystemConfigDialog(int clientOptions, int systemCount, QWidget* parent) {
    // The dialog lives only for this call; leaving the function destroys it and its model, which
    // ends the suspension of communications.
    SystemConfigDialog dialog(clientOptions, systemCount, parent);
    return tolk::RunModal(dialog) == QDialog::Accepted;
}
