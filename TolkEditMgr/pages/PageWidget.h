// What the page widgets share: the builder of a page's dialog template (its
// controls placed in dialog units, with their control identifiers), the
// page widget as its model's window, the exchanges of plain controls
// (radio groups, check boxes, texts, list selections) and a watch on a
// control losing the focus.
#pragma once

#include <functional>
#include <string>

#include "TolkCommon/controls/DialogUnits.h"
#include "TolkEditMgr/pages/PageModel.h"

class CDataExchange;
class EditorPage;
class Label;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace tolk {
class ComboBoxControl;
}

// A rectangle of a page's template, in dialog units.
struct TemplateRect {
    int x, y, width, height;
};

// A page's dialog template: every control is a child of the page placed
// on its template rectangle (x, y, width, height in dialog units of the
// page's font) and carries its identifier (0: none). Controls stack in the
// order they are made, so a group box made first stays behind the controls
// in it.
class PageTemplate {
public:
    // Sizes the page to the template (dialog units) and gives its caption.
    PageTemplate(QWidget* page, const char* caption, int width, int height);

    QLabel* Static(const char* text, int x, int y, int width, int height, unsigned id = 0);
    QLabel* RightStatic(const char* text, int x, int y, int width, int height, unsigned id = 0);
    QGroupBox* Group(const char* title, int x, int y, int width, int height, unsigned id = 0);
    QLineEdit* Edit(unsigned id, int x, int y, int width, int height);
    // A drop-down combo (an edit field with a list) or a drop-down list.
    QComboBox* DropDown(unsigned id, int x, int y, int width);
    QComboBox* DropList(unsigned id, int x, int y, int width);
    QRadioButton* Radio(unsigned id, const char* text, int x, int y, int width, int height);
    QCheckBox* Check(unsigned id, const char* text, int x, int y, int width, int height);
    QPushButton* Button(unsigned id, const char* text, int x, int y, int width, int height);
    // A self-painting label (CLabel of the design).
    Label* LabelControl(unsigned id, const char* text, int x, int y, int width, int height);

    const tolk::DialogUnits& Units() const { return m_units; }

private:
    template <class Widget>
    Widget* Place(Widget* widget, unsigned id, int x, int y, int width, int height);

    QWidget* m_page;
    tolk::DialogUnits m_units;
};

// The page widget as its model's window.
class EditorPageWindow final : public PageWindow {
public:
    explicit EditorPageWindow(EditorPage& page) : m_page(page) {}
    bool HasWindow() const override;
    bool UpdateData(bool save) override;
    void FocusControl(unsigned id) override;

private:
    EditorPage& m_page;
};

// The combo-box control of the page's combo `id` (null when it has none).
tolk::ComboBoxControl* PageCombo(EditorPage& page, unsigned id);

// Exchanges of plain controls, in the direction of the exchange.
// A group of two radio buttons with its index (0 or 1; -1 none).
void ExchangeRadio(CDataExchange* exchange, QAbstractButton* first, QAbstractButton* second,
                   int& index);
void ExchangeCheck(CDataExchange* exchange, QAbstractButton* box, int& checked);
void ExchangeText(CDataExchange* exchange, QComboBox* combo, std::string& text);
void ExchangeText(CDataExchange* exchange, QLineEdit* edit, std::string& text);
void ExchangeText(CDataExchange* exchange, QLabel* label, std::string& text);
void ExchangeSelection(CDataExchange* exchange, QComboBox* list, int& position);
// The plain integer exchange of an edit: a text that is no whole number
// fails the exchange with the message "Please enter an integer." and the
// focus back on the edit.
void ExchangeInteger(CDataExchange* exchange, QLineEdit* edit, int& value);

// The check of a field when the user leaves it: a watched edit that loses
// the focus gets, in a queued call after the focus moved (and only while
// the page exists), one data exchange of the page during which Pending()
// names it; the page's exchange then checks that field alone.
class FieldCheckOnLeaving {
public:
    void Watch(EditorPage& page, QLineEdit* edit);
    // The edit being checked; 0 outside a field check (the full exchange).
    unsigned Pending() const { return m_pending; }

private:
    void Run(EditorPage& page, unsigned id);

    unsigned m_pending = 0;
};

// Deletes the page's children (controls, grid windows, shortcuts), the
// focus-lost watches first, so that no handler runs while the page goes: a
// page does so in its destructor, while the model they show still exists.
void DeleteChildren(QWidget* page);

// Calls `handler` each time `widget` loses the focus to another widget of
// the application (not to its own drop-down). The watch goes with `widget`.
void OnFocusLost(QWidget* widget, std::function<void()> handler);
