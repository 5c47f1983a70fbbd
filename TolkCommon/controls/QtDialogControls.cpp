/*
 * Adapts Qt widgets to the DialogControl interface, so that code using it works with identifiers
 * and texts instead of widget classes. The identifier and the bound variable are dynamic
 * properties of the widget, so they outlive an adapter and are shared by adapters of the same
 * widget. WidgetControls looks a widget up by its identifier, has MakeDialogControl choose the
 * adapter and keeps that for later calls. SetControlId must therefore have tagged a widget before
 * it can be found.
 */
#include "TolkCommon/controls/QtDialogControls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace tolk {

namespace {

constexpr const char* kIdProperty = "tolkControlId";
constexpr const char* kVariableProperty = "tolkVariable";

// A widget without the property gives an invalid QVariant, whose value is a null pointer: no
// variable bound.
HalvorXmlVariable* VariableOn(const QWidget* widget) {
    if (!widget) return nullptr;
    return static_cast<HalvorXmlVariable*>(widget->property(kVariableProperty).value<void*>());
}

// Stores the bare pointer as void*, the same type VariableOn reads back. The widget does not own
// the variable, which must outlive its binding; passing null removes the binding.
void KeepVariable(QWidget* widget, HalvorXmlVariable* variable) {
    if (widget) widget->setProperty(kVariableProperty, QVariant::fromValue<void*>(variable));
}

void Focus(QWidget* widget) {
    if (widget) widget->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// The widget must not be null here, unlike in ControlId.
void SetControlId(QWidget* widget, unsigned int id) {
    widget->setProperty(kIdProperty, id);
}

unsigned int ControlId(const QWidget* widget) {
    return widget ? widget->property(kIdProperty).toUInt() : 0;
}

// An untagged widget reads as 0, so a search for 0 would return the first untagged child; hence
// the early exit. The search covers all levels below the root but not the root itself, and the
// first match wins when an identifier occurs twice.
QWidget* FindControl(const QWidget* root, unsigned int id) {
    if (!root || id == 0) return nullptr;
    for (QWidget* child : root->findChildren<QWidget*>()) {
        if (ControlId(child) == id) return child;
    }
    return nullptr;
}

// Null when the widget is gone or is no QLineEdit. The text operations then do nothing, while
// focus and association still work on any living widget.
QLineEdit* QtEditControl::Edit() const {
    return qobject_cast<QLineEdit*>(m_widget.data());
}

std::string QtEditControl::Text() const {
    QLineEdit* edit = Edit();
    return edit ? edit->text().toStdString() : std::string();
}

void QtEditControl::SetText(const std::string& text) {
    if (QLineEdit* edit = Edit()) edit->setText(QString::fromStdString(text));
}

void QtEditControl::SelectAll() {
    if (QLineEdit* edit = Edit()) edit->selectAll();
}

void QtEditControl::SetFocus() {
    Focus(m_widget);
}

HalvorXmlVariable* QtEditControl::Association() const {
    return VariableOn(m_widget);
}

void QtEditControl::SetAssociation(HalvorXmlVariable* variable) {
    KeepVariable(m_widget, variable);
}

QtComboBoxControl::QtComboBoxControl(QComboBox* box) : m_box(box) {}

std::string QtComboBoxControl::Text() const {
    return m_box ? m_box->currentText().toStdString() : std::string();
}

void QtComboBoxControl::SetText(const std::string& text) {
    if (!m_box) return;
    // Setting the edit text leaves the current index alone. A box that is not editable can show
    // just its own items, so the exact, case-sensitive match is selected; without one, index -1
    // clears the selection.
    if (m_box->isEditable()) {
        m_box->setEditText(QString::fromStdString(text));
    } else {
        m_box->setCurrentIndex(m_box->findText(QString::fromStdString(text)));
    }
}

void QtComboBoxControl::SelectAll() {
    if (m_box && m_box->lineEdit()) m_box->lineEdit()->selectAll();
}

void QtComboBoxControl::SetFocus() {
    Focus(m_box);
}

HalvorXmlVariable* QtComboBoxControl::Association() const {
    return VariableOn(m_box);
}

void QtComboBoxControl::SetAssociation(HalvorXmlVariable* variable) {
    KeepVariable(m_box, variable);
}

void QtComboBoxControl::ResetContent() {
    if (!m_box) return;
    m_box->clear();
    m_box->clearEditText();
}

void QtComboBoxControl::AddString(const std::string& text) {
    if (m_box) m_box->addItem(QString::fromStdString(text));
}

// Without a selection del() would remove the character to the right of the cursor, hence the check
// for selected text.
void QtComboBoxControl::DeleteSelectedText() {
    if (m_box && m_box->lineEdit() && m_box->lineEdit()->hasSelectedText())
        m_box->lineEdit()->del();
}

int QtComboBoxControl::Count() const {
    return m_box ? m_box->count() : 0;
}

int QtComboBoxControl::CurrentSelection() const {
    return m_box ? m_box->currentIndex() : -1;
}

std::string QtComboBoxControl::ItemText(int index) const {
    return m_box ? m_box->itemText(index).toStdString() : std::string();
}

// An index out of range is ignored. In particular -1 does not clear the selection, which
// SelectString relies on when it finds nothing.
void QtComboBoxControl::SetCurrentSelection(int index) {
    if (m_box && index >= 0 && index < m_box->count()) m_box->setCurrentIndex(index);
}

// The first match in item order wins: with the items "Ethanol", "Methanol" and "Methyl", the
// prefix "meth" selects and returns 1. Without a match the result is -1 and the selection stays.
int QtComboBoxControl::SelectString(const std::string& prefix) {
    if (!m_box) return -1;
    // Without Qt::MatchCaseSensitive the match ignores case.
    const int found = m_box->findText(QString::fromStdString(prefix), Qt::MatchStartsWith);
    SetCurrentSelection(found);
    return found;
}

int QtComboBoxControl::TextWidth(const std::string& text) const {
    return m_box ? m_box->fontMetrics().horizontalAdvance(QString::fromStdString(text)) : 0;
}

int QtComboBoxControl::ScrollArrowWidth() const {
    return m_box ? m_box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_box) : 0;
}

// Sets a minimum for the popup list alone, so long entries can be wider than the box itself.
void QtComboBoxControl::SetDroppedWidth(int pixels) {
    if (m_box) m_box->view()->setMinimumWidth(pixels);
}

// A null widget ends in a QtEditControl whose HasWindow is false, so the result is never null.
std::unique_ptr<DialogControl> MakeDialogControl(QWidget* widget) {
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return std::make_unique<QtComboBoxControl>(box);
    return std::make_unique<QtEditControl>(widget);
}

QWidget* QtEditControl::Widget() const {
    return m_widget;
}

QWidget* QtComboBoxControl::Widget() const {
    return m_box;
}

QWidget* WidgetOf(DialogControl& control) {
    if (auto* edit = dynamic_cast<QtEditControl*>(&control)) return edit->Widget();
    if (auto* box = dynamic_cast<QtComboBoxControl*>(&control)) return box->Widget();
    return nullptr;
}

// The adapter stays owned by this object. A kept one is reused while its widget lives; after that
// the tree is searched again, so a rebuilt widget with the same identifier is picked up. Replacing
// the slot destroys the old adapter, so callers should not hold the pointer across a rebuild.
DialogControl* WidgetControls::Control(unsigned int id) {
    auto kept = m_controls.find(id);
    if (kept != m_controls.end() && kept->second->HasWindow()) return kept->second.get();
    QWidget* widget = FindControl(m_root, id);
    if (!widget) return nullptr;
    // The slot is made after the widget is found, so the map holds no empty entries for the check
    // above to dereference.
    auto& slot = m_controls[id];
    slot = MakeDialogControl(widget);
    return slot.get();
}

}  // namespace tolk
