/*
 * Gives the page widgets their building blocks. PageTemplate makes the controls, and each goes
 * through Place, which sets identifier and geometry. The Exchange functions copy one value between
 * control and variable, with m_bSaveAndValidate choosing the direction: true reads the control,
 * false fills it. FieldCheckOnLeaving builds on OnFocusLost to run a page's exchange for one
 * field, and DeleteChildren takes the focus watches down before the controls they observe.
 */
#include "TolkEditMgr/pages/PageWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/controls/EditorPage.h"
#include "TolkCommon/controls/Label.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/xml/DataExchange.h"

namespace {

constexpr int kComboHeight = 12;
constexpr const char* kFocusWatchName = "focusWatch";

// An event filter that is also a child of the widget it watches, so Qt deletes it with that widget
// and no one else has to hold it. Its object name is how DeleteChildren finds it.
class FocusWatch final : public QObject {
public:
    FocusWatch(QWidget* widget, std::function<void()> handler)
        : QObject(widget), m_handler(std::move(handler)) {
        setObjectName(kFocusWatchName);
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Opening a popup, such as a combo's own list, also takes the focus away, but the user has
        // not left the control then, so that reason is skipped.
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            m_handler();
        }
        // The base class does not consume the event, so the widget still handles its own loss of
        // focus.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

}  // namespace

PageTemplate::PageTemplate(QWidget* page, const char* caption, int width, int height)
    : m_page(page), m_units(page->font()) {
    page->setWindowTitle(QString::fromUtf8(caption));
    page->setMinimumSize(m_units.X(width), m_units.Y(height));
}

template <class Widget>
Widget* PageTemplate::Place(Widget* widget, unsigned id, int x, int y, int width, int height) {
    if (id != 0) tolk::SetControlId(widget, id);
    m_units.Place(widget, x, y, width, height);
    return widget;
}

QLabel* PageTemplate::Static(const char* text, int x, int y, int width, int height, unsigned id) {
    return Place(new QLabel(QString::fromUtf8(text), m_page), id, x, y, width, height);
}

QLabel* PageTemplate::RightStatic(const char* text, int x, int y, int width, int height,
                                  unsigned id) {
    auto* label = new QLabel(QString::fromUtf8(text), m_page);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    return Place(label, id, x, y, width, height);
}

QGroupBox* PageTemplate::Group(const char* title, int x, int y, int width, int height,
                               unsigned id) {
    return Place(new QGroupBox(QString::fromUtf8(title), m_page), id, x, y, width, height);
}

QLineEdit* PageTemplate::Edit(unsigned id, int x, int y, int width, int height) {
    return Place(new QLineEdit(m_page), id, x, y, width, height);
}

QComboBox* PageTemplate::DropDown(unsigned id, int x, int y, int width) {
    // Starts as a drop-down list and becomes editable. NoInsert keeps a text the user types and
    // confirms from being added to the list as a new item.
    QComboBox* combo = DropList(id, x, y, width);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QComboBox* PageTemplate::DropList(unsigned id, int x, int y, int width) {
    return Place(new QComboBox(m_page), id, x, y, width, kComboHeight);
}

QRadioButton* PageTemplate::Radio(unsigned id, const char* text, int x, int y, int width,
                                  int height) {
    return Place(new QRadioButton(QString::fromUtf8(text), m_page), id, x, y, width, height);
}

QCheckBox* PageTemplate::Check(unsigned id, const char* text, int x, int y, int width, int height) {
    return Place(new QCheckBox(QString::fromUtf8(text), m_page), id, x, y, width, height);
}

QPushButton* PageTemplate::Button(unsigned id, const char* text, int x, int y, int width,
                                  int height) {
    return Place(new QPushButton(QString::fromUtf8(text), m_page), id, x, y, width, height);
}

Label* PageTemplate::LabelControl(unsigned id, const char* text, int x, int y, int width,
                                  int height) {
    return Place(new Label(QString::fromUtf8(text), tolk::kStaticLeft, m_page), id, x, y, width,
                 height);
}

bool EditorPageWindow::HasWindow() const {
    return m_page.HasWindow();
}

bool EditorPageWindow::UpdateData(bool save) {
    return m_page.UpdateData(save);
}

void EditorPageWindow::FocusControl(unsigned id) {
    // An identifier without a control on the page leaves the focus where it is.
    if (QWidget* control = tolk::FindControl(&m_page, id)) control->setFocus(Qt::OtherFocusReason);
}

tolk::ComboBoxControl* PageCombo(EditorPage& page, unsigned id) {
    return dynamic_cast<tolk::ComboBoxControl*>(page.Control(id));
}

void ExchangeRadio(CDataExchange* exchange, QAbstractButton* first, QAbstractButton* second,
                   int& index) {
    if (exchange->m_bSaveAndValidate) {
        // With neither button checked the index becomes -1, so a caller must be ready for that
        // value after a save.
        index = first->isChecked() ? 0 : second->isChecked() ? 1 : -1;
    } else {
        first->setChecked(index == 0);
        second->setChecked(index == 1);
    }
}

void ExchangeCheck(CDataExchange* exchange, QAbstractButton* box, int& checked) {
    if (exchange->m_bSaveAndValidate) {
        checked = box->isChecked() ? 1 : 0;
    } else {
        box->setChecked(checked != 0);
    }
}

void ExchangeText(CDataExchange* exchange, QComboBox* combo, std::string& text) {
    if (exchange->m_bSaveAndValidate) {
        text = combo->currentText().toStdString();
    } else {
        // setEditText works on an editable combo, so this exchange suits the combos of DropDown,
        // not those of DropList.
        combo->setEditText(QString::fromStdString(text));
    }
}

void ExchangeText(CDataExchange* exchange, QLineEdit* edit, std::string& text) {
    if (exchange->m_bSaveAndValidate) {
        text = edit->text().toStdString();
    } else {
        edit->setText(QString::fromStdString(text));
    }
}

void ExchangeText(CDataExchange* exchange, QLabel* label, std::string& text) {
    if (exchange->m_bSaveAndValidate) {
        text = label->text().toStdString();
    } else {
        label->setText(QString::fromStdString(text));
    }
}

void ExchangeSelection(CDataExchange* exchange, QComboBox* list, int& position) {
    if (exchange->m_bSaveAndValidate) {
        position = list->currentIndex();
    } else {
        // A position outside the list clears the selection instead of picking a neighbour: with 3
        // items, position 2 selects the last one, while 3 or -1 selects nothing.
        list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
    }
}

void ExchangeInteger(CDataExchange* exchange, QLineEdit* edit, int& value) {
    if (!exchange->m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    bool whole = false;
    // Outer blanks are allowed, so " 12 " reads as 12. An empty text, "1.5" or a number too large
    // for an int leaves `whole` false, and `value` then keeps what it held before.
    const int read = edit->text().trimmed().toInt(&whole);
    if (whole) {
        value = read;
        return;
    }
    tolk::ShowMessageBox("Please enter an integer.", "", tolk::MessageBoxIcon::Warning);
    // The edit is named before Fail is called, so that the failure is tied to this field.
    exchange->PrepareEditCtrl(int(tolk::ControlId(edit)));
    exchange->Fail();
}

void FieldCheckOnLeaving::Watch(EditorPage& page, QLineEdit* edit) {
    const unsigned id = tolk::ControlId(edit);
    QPointer<EditorPage> guard(&page);
    // The handler captures the identifier, not the edit, and guards the page with a QPointer. The
    // zero timer lets the focus change finish before the exchange runs, and as the page is the
    // timer's context, the call is dropped if the page goes first. `this` is captured bare, so
    // this object must live as long as the page.
    OnFocusLost(edit, [this, guard, id] {
        QTimer::singleShot(0, guard, [this, guard, id] {
            if (guard) Run(*guard, id);
        });
    });
}

void FieldCheckOnLeaving::Run(EditorPage& page, unsigned id) {
    // The identifier is set just around this exchange; going back to 0 makes the next one a full
    // exchange again.
    m_pending = id;
    page.UpdateData(true);
    m_pending = 0;
}

// The watches are searched at every depth, since each sits below its own control. The loop takes
// the first child afresh each time because deleting a child removes it from the list and may take
// other children with it; walking a copy of the list could reach an object already deleted.
void DeleteChildren(QWidget* page) {
    // A control that loses the focus while it goes tells nobody.
    qDeleteAll(page->findChildren<QObject*>(kFocusWatchName));
    while (!page->children().isEmpty()) delete page->children().first();
}

// The widget owns the watch, so the pointer is not kept. A second call for the same widget adds a
// second watch, and both handlers then run.
void OnFocusLost(QWidget* widget, std::function<void()> handler) {
    new FocusWatch(widget, std::move(handler));
}
