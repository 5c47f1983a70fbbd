/*
 * Puts the described system fields on the dialog and gives out or takes in their values as text.
 * The constructor only reads the registry; CreateControls makes the widgets later, and until then
 * GetControl treats each field as absent. User changes go to the dialog by field id, as does the
 * loss of focus of an edit. TakeStartValue and RecordChange end in UpdateVisibility, which applies
 * the rules to all fields again. The widgets are children of the dialog's controls area; m_fields
 * only points to them.
 */
#include "TolkEditMgr/SystemControls.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/MethodEditorDialog.h"

namespace {

constexpr unsigned int kStaticId = 0xFFFF;
// The gaps and the measuring width are pixels, not dialog units: they are combined with a
// rectangle that ToPixels has already converted.
constexpr int kUnitsGap = 8;
constexpr int kPromptGap = 2;
constexpr int kPromptMeasureWidth = 200;

QLabel* MakeLabel(const std::string& text, Qt::Alignment alignment, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    tolk::SetControlId(label, kStaticId);
    label->setAlignment(alignment | Qt::AlignVCenter);
    // Qt keeps a child hidden when it is added to a parent that is already visible, so it needs
    // its own show.
    label->show();
    return label;
}

// Installs the system controls of every editor dialog.
[[maybe_unused]] const bool systemControlsRegistered = (
    EditorHooks().makeSystemControls =
        [](MethodEditorDialog& dialog) { return std::make_unique<CSystemControls>(dialog); },
    true);

}  // namespace

CSystemControls::CSystemControls(MethodEditorDialog& dialog) : m_dialog(dialog) {
    Load();
}

CSystemControls::~CSystemControls() = default;

void CSystemControls::Load() {
    // The type comes first because the header and the fields are looked up under its key.
    m_systemType = ReadSystemType();
    LoadHeader();
    for (int i = 0; i < kSystemControlCount; ++i) LoadControl(i);
}

void CSystemControls::LoadHeader() {
    // The "::" is needed: the member of the same name hides the free function, and the call would
    // not compile without it. The same holds in LoadControl.
    m_header = ::LoadHeader(m_systemType);
}

void CSystemControls::LoadControl(int index) {
    m_fields[index].description = ::LoadControl(m_systemType, index);
}

void CSystemControls::CreateControls() {
    bool created = false;
    // One existing window shows that the fields were made. Making them again would overwrite the
    // pointers while the old widgets stayed in the area under the new ones.
    for (const Field& field : m_fields) created = created || field.field;
    if (created) {
        ShowControls(true);
        return;
    }
    for (int i = 0; i < kSystemControlCount; ++i) {
        if (m_fields[i].description.MakesWindow()) CreateField(i);
    }
    // Runs after the whole loop because a rule can name a choice with a higher index, which must
    // exist by then.
    UpdateVisibility();
    m_dialog.update();
}

void CSystemControls::CreateField(int index) {
    Field& entry = m_fields[index];
    const SystemControl& control = entry.description;
    QWidget* area = m_dialog.SystemControlsArea();
    const UnitRect units = FieldRectangle(control);
    const QRect rect =
        tolk::DialogUnits(m_dialog.font())
            .ToPixels(units.left, units.top, units.right - units.left, units.bottom - units.top);
    const unsigned int id = MethodEditorDialog::kSystemFields[static_cast<size_t>(index)];
    if (control.IsEdit()) {
        auto* edit = new QLineEdit(area);
        // textEdited comes only from the user's typing, not from setText, so start values and
        // rewritten texts are not reported as changes.
        QObject::connect(edit, &QLineEdit::textEdited, this,
                         [this, id] { m_dialog.SystemFieldChanged(id); });
        edit->installEventFilter(this);
        entry.field = edit;
    } else {
        auto* choice = new QComboBox(area);
        for (const std::string& item : control.choices) {
            choice->addItem(QString::fromStdString(item));
        }
        // Qt selects the first item added to an empty box. Clearing that leaves the box blank
        // until a start value or the user picks an entry.
        choice->setCurrentIndex(-1);
        choice->setMaxVisibleItems(std::max(1, choice->count()));
        QObject::connect(choice, &QComboBox::activated, this,
                         [this, id] { m_dialog.SystemFieldChanged(id); });
        entry.field = choice;
    }
    tolk::SetControlId(entry.field, id);
    entry.field->setGeometry(rect);
    entry.field->show();
    if (!control.units.empty()) {
        entry.units = MakeLabel(control.units, Qt::AlignLeft, area);
        // QRect::right() is left + width - 1, hence the + 1: a field at 100 with width 50 has its
        // units at 158.
        entry.units->setGeometry(rect.right() + 1 + kUnitsGap, rect.top(), rect.width(),
                                 rect.height());
    }
    if (!control.prompt.empty()) {
        const QFontMetrics metrics(m_dialog.font());
        const int width = metrics
                              .boundingRect(QRect(0, 0, kPromptMeasureWidth, rect.height()),
                                            Qt::AlignRight | Qt::TextWordWrap,
                                            QString::fromStdString(control.prompt))
                              .width();
        entry.prompt = MakeLabel(control.prompt, Qt::AlignRight, area);
        // Placed backwards from the field by the measured width: with the field at 100 and a width
        // of 40 the prompt covers 58 to 98.
        entry.prompt->setGeometry(rect.left() - width - kPromptGap, rect.top(), width,
                                  rect.height());
    }
}

void CSystemControls::ShowControls(bool show) {
    for (int i = 0; i < kSystemControlCount; ++i) ShowControl(i, show);
}

void CSystemControls::ShowControl(int index, bool show) {
    const Field& entry = m_fields[index];
    if (!entry.field) return;
    for (QWidget* window : {entry.field, entry.prompt, entry.units}) {
        if (window) window->setVisible(show);
    }
}

const SystemControl* CSystemControls::GetControl(int index) const {
    // The range check comes before the array access, so callers may pass on an index that matches
    // no field and get null.
    if (index < 0 || index >= kSystemControlCount || !m_fields[index].field) return nullptr;
    return &m_fields[index].description;
}

const SystemControl* CSystemControls::FindControl(unsigned int id) const {
    return GetControl(tolk::IndexOfControl(MethodEditorDialog::kSystemFields, id));
}

QWidget* CSystemControls::FieldWindow(int index) const {
    return GetControl(index) ? m_fields[index].field : nullptr;
}

QLineEdit* CSystemControls::Edit(int index) const {
    // Null for a choice as well as for a missing window, so callers use Edit and Choice as a test
    // of the field's kind.
    return qobject_cast<QLineEdit*>(FieldWindow(index));
}

QComboBox* CSystemControls::Choice(int index) const {
    return qobject_cast<QComboBox*>(FieldWindow(index));
}

EditorSystemControls::FieldKind CSystemControls::KindOf(unsigned int id) const {
    const SystemControl* control = FindControl(id);
    if (!control) return FieldKind::None;
    return control->IsEdit() ? FieldKind::Edit : FieldKind::Choice;
}

std::string CSystemControls::FieldName(int index) const {
    const SystemControl* control = GetControl(index);
    return control ? control->name : std::string();
}

std::string CSystemControls::FieldValue(int index) const {
    if (const QLineEdit* edit = Edit(index)) return edit->text().toStdString();
    const QComboBox* choice = Choice(index);
    if (!choice) return {};
    const int selected = choice->currentIndex();
    const std::vector<std::string>& stored = m_fields[index].description.storedItems;
    // The method gets the stored item, not the shown one: with Off and On stored as 0 and 1, On
    // gives "1". No selection, or an entry beyond the stored list, gives an empty text.
    if (selected < 0 || selected >= static_cast<int>(stored.size())) return {};
    return stored[static_cast<size_t>(selected)];
}

void CSystemControls::TakeStartValue(int index, const std::optional<std::string>& text) {
    const SystemControl* control = GetControl(index);
    if (!control) return;
    if (QLineEdit* edit = Edit(index)) {
        // Only a missing text falls back to the default; a text that is present but empty is shown
        // as empty.
        edit->setText(QString::fromStdString(text.value_or(control->defaultValue)));
    } else if (QComboBox* choice = Choice(index)) {
        const std::optional<int> entry =
            ChoiceIndexOf(*control, text.value_or(control->defaultValue));
        // A value that matches no item leaves the selection as it was.
        if (entry) choice->setCurrentIndex(*entry);
    }
    // setCurrentIndex does not emit activated, so fields that depend on this choice would not
    // follow without this call.
    UpdateVisibility();
}

// The id is not needed: one choice can steer several other fields, so all rules are applied again.
void CSystemControls::RecordChange(unsigned int) {
    UpdateVisibility();
}

bool CSystemControls::ValidateControl(unsigned int id, std::string& message) {
    const int index = tolk::IndexOfControl(MethodEditorDialog::kSystemFields, id);
    const SystemControl* control = GetControl(index);
    QLineEdit* edit = control ? Edit(index) : nullptr;
    if (!edit) return true;
    const FieldCheck check = CheckFieldText(*control, edit->text().toStdString());
    if (!check.ok) {
        message = check.message;
        return false;
    }
    // The user sees the number as it was understood, for example "12abc" turned into "12".
    if (check.rewritten) edit->setText(QString::fromStdString(*check.rewritten));
    return true;
}

void CSystemControls::UpdateVisibility() {
    std::array<const SystemControl*, kSystemControlCount> withWindow{};
    std::array<std::string, kSystemControlCount> selected;
    for (int i = 0; i < kSystemControlCount; ++i) {
        withWindow[i] = GetControl(i);
        // Rules compare with the shown text, unlike FieldValue, which gives the stored one. With
        // no selection the text is empty.
        if (const QComboBox* choice = Choice(i)) selected[i] = choice->currentText().toStdString();
    }
    const auto showing = ApplyVisibilityRules(withWindow, selected);
    for (int i = 0; i < kSystemControlCount; ++i) {
        const Field& entry = m_fields[i];
        // A value is set only for a field whose window was passed in, so the pointer is not null
        // here.
        if (showing[i].field) entry.field->setVisible(*showing[i].field);
        if (!showing[i].labels) continue;
        for (QWidget* label : {entry.prompt, entry.units}) {
            if (label) label->setVisible(*showing[i].labels);
        }
    }
}

std::vector<std::string> CSystemControls::GetChoices(int index) const {
    // Reads the description directly, so the items are also available before the window exists;
    // GetControl would give null then.
    if (index < 0 || index >= kSystemControlCount) return {};
    return m_fields[index].description.choices;
}

std::vector<std::string> CSystemControls::GetXmlChoices(int index) const {
    if (index < 0 || index >= kSystemControlCount) return {};
    return m_fields[index].description.storedItems;
}

bool CSystemControls::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A box or menu taking the focus is no leaving of the field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The cast holds because the filter is installed on the line edits alone; leaving a
            // choice is not reported here.
            m_dialog.SystemFieldLeft(tolk::ControlId(static_cast<QWidget*>(watched)));
        }
    }
    // The base class returns false, so the edit still handles its own focus loss.
    return QObject::eventFilter(watched, event);
}
