// The dialog controls of TolkCommon/xml/DialogControl.h over Qt widgets.
// A control's identifier stays on its widget (SetControlId), as does the
// variable kept with it, so that every adapter of one widget sees the same
// binding. QtEditControl serves a QLineEdit, and any other widget as a
// control without text; QtComboBoxControl a QComboBox (its edit field when
// it is editable). WidgetControls gives a widget tree's controls by
// identifier, which is what a page hands to HalvorXmlVariable::Associate.
//
// Adapters hold the widget weakly: once it is gone, HasWindow is false and
// every operation does nothing.
#pragma once

#include <QPointer>
#include <algorithm>
#include <array>
#include <map>
#include <memory>

#include "TolkCommon/xml/DialogControl.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace tolk {

// The identifier of a dialog control, kept on its widget (0: none).
void SetControlId(QWidget* widget, unsigned int id);
unsigned int ControlId(const QWidget* widget);
// The descendant of `root` with that identifier; null when none (or id 0).
QWidget* FindControl(const QWidget* root, unsigned int id);
// The place of control `id` in a dialog's table of like controls (the
// buttons of a column, the fields of a row); -1 when it is none of them.
template <size_t N>
int IndexOfControl(const std::array<unsigned int, N>& table, unsigned int id) {
    const auto found = std::find(table.begin(), table.end(), id);
    return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}

class QtEditControl final : public DialogControl {
public:
    explicit QtEditControl(QWidget* widget) : m_widget(widget) {}

    bool HasWindow() const override { return !m_widget.isNull(); }
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SelectAll() override;
    void SetFocus() override;
    HalvorXmlVariable* Association() const override;
    void SetAssociation(HalvorXmlVariable* variable) override;

    QWidget* Widget() const;

private:
    QLineEdit* Edit() const;
    QPointer<QWidget> m_widget;
};

class QtComboBoxControl final : public ComboBoxControl {
public:
    explicit QtComboBoxControl(QComboBox* box);

    bool HasWindow() const override { return !m_box.isNull(); }
    std::string Text() const override;
    void SetText(const std::string& text) override;
    void SelectAll() override;
    void SetFocus() override;
    HalvorXmlVariable* Association() const override;
    void SetAssociation(HalvorXmlVariable* variable) override;

    void ResetContent() override;
    void AddString(const std::string& text) override;
    void DeleteSelectedText() override;
    int Count() const override;
    int CurrentSelection() const override;
    std::string ItemText(int index) const override;
    void SetCurrentSelection(int index) override;
    int SelectString(const std::string& prefix) override;
    int TextWidth(const std::string& text) const override;
    int ScrollArrowWidth() const override;
    void SetDroppedWidth(int pixels) override;

    QWidget* Widget() const;

private:
    QPointer<QComboBox> m_box;
};

// The adapter for a widget: a combo box's or the edit control.
std::unique_ptr<DialogControl> MakeDialogControl(QWidget* widget);
// The widget behind an adapter of this file; null for another control or
// once the widget is gone.
QWidget* WidgetOf(DialogControl& control);

// The controls of a widget tree by identifier; adapters are made on first
// use and kept.
class WidgetControls : public DialogControls {
public:
    explicit WidgetControls(QWidget* root) : m_root(root) {}
    DialogControl* Control(unsigned int id) override;

private:
    QWidget* m_root;
    std::map<unsigned int, std::unique_ptr<DialogControl>> m_controls;
};

}  // namespace tolk
