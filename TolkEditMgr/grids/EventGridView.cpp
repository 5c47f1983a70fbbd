/*
 * Connects an EventGrid to Qt's table editing. The delegate opens an editor suited to the cell,
 * reports each change to the grid while the user types, and hands the final text to the model when
 * the editor is committed. Its event filter holds back leaving keys and focus changes until the
 * grid accepts the text. The view turns Qt's cursor actions into the grid's keys, lends it the
 * system clipboard and tells it when the window is shown. The text being edited lives in the grid,
 * so it must be set when an editor loads and cleared when it goes.
 */
#include "TolkEditMgr/grids/EventGridView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

#include "Platform/ui/MessageBox.h"
#include "TolkCommon/xml/HalvorXmlVariable.h"

// Kept in this source file so that the header needs only a forward declaration. Texts cross
// between std::string and QString as UTF-8.
class EventGridView::SystemClipboard final : public FieldClipboard {
public:
    void SetText(const std::string& text) override {
        QApplication::clipboard()->setText(QString::fromStdString(text));
    }
    std::string Text() const override { return QApplication::clipboard()->text().toStdString(); }
};

namespace {

// Digits, one sign first and the user's decimal character.
QValidator* NumberValidator(QObject* parent) {
    const QString point =
        QRegularExpression::escape(QString(QChar(HalvorXmlVariable::DecimalChar())));
    // Every part is optional, so half-typed texts such as "-" or "5." are let through; whether the
    // value is allowed is for the grid to decide.
    return new QRegularExpressionValidator(QRegularExpression("[+-]?[0-9]*(" + point + "[0-9]*)?"),
                                           parent);
}

// Qt counts rows and columns from 0, the grid from 1.
unsigned GridRow(const QModelIndex& index) {
    return unsigned(index.row()) + 1;
}

unsigned GridColumn(const QModelIndex& index) {
    return unsigned(index.column()) + 1;
}

class EventCellDelegate : public QStyledItemDelegate {
public:
    EventCellDelegate(EventGrid& grid, QObject* parent)
        : QStyledItemDelegate(parent), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const GridCell* cell = m_grid.Cell(GridRow(index), GridColumn(index));
        // Without an editor widget Qt leaves the cell as it is, which makes it read-only.
        if (!cell || cell->format.kind == CellKind::ReadOnly) return nullptr;
        // A plain model index may go stale when the grid changes during the edit; the persistent
        // one follows its cell or becomes invalid.
        const QPersistentModelIndex at(index);
        QWidget* editor = nullptr;
        if (cell->format.kind == CellKind::DropDown) {
            QComboBox* box = MakeChoiceEditor(parent, index);
            // This signal, like textEdited below, fires only for the user's own choice, so loading
            // the editor does not count as a change.
            QObject::connect(box, &QComboBox::activated, box,
                             [this, box, at] { Changed(at, box->currentText()); });
            editor = box;
        } else {
            auto* line = new QLineEdit(parent);
            if (cell->format.numeric) line->setValidator(NumberValidator(line));
            QObject::connect(line, &QLineEdit::textEdited, line,
                             [this, at](const QString& text) { Changed(at, text); });
            editor = line;
        }
        // The event filter receives just the widget and no index, so the cell's position travels
        // with the editor.
        editor->setProperty("gridRow", GridRow(index));
        editor->setProperty("gridColumn", GridColumn(index));
        return editor;
    }

    // Fills the editor once: the grid's changes while the user types (a row
    // started, an Action restyled) must not overwrite what the editor holds.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (editor->property("gridLoaded").toBool()) return;
        editor->setProperty("gridLoaded", true);
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // A text missing from the choices gives index -1, which leaves the box without a
            // selection.
            box->setCurrentIndex(box->findText(text));
        } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setText(text);
        }
        // From here on CurrentText answers with the editor's content, even before the user has
        // typed.
        m_grid.SetEditingText(text.toStdString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, EditorText(editor));
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // Otherwise CurrentText would go on returning the closed editor's text for whichever cell
        // is current next.
        m_grid.SetEditingText(std::nullopt);
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    // Leaving the editor by key or focus: a text the grid refuses shows its
    // warning and the editor stays.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && IsLeaving(editor, event) && !Acceptable(editor)) {
            if (event->type() == QEvent::FocusOut) {
                // The focus change is still under way here, so taking it back waits for the event
                // loop. With the editor as context, the call is dropped if the editor is destroyed
                // first.
                QTimer::singleShot(0, editor, [editor] { editor->setFocus(); });
            }
            // Swallowing the event keeps the base class from committing the text and closing the
            // editor.
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    static QString EditorText(QWidget* editor) {
        if (auto* box = qobject_cast<QComboBox*>(editor)) return box->currentText();
        if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
        return {};
    }

    // Escape is not among the keys, so an edit can be cancelled even while its text is
    // unacceptable.
    static bool IsLeaving(QWidget* editor, QEvent* event) {
        if (event->type() == QEvent::FocusOut) {
            // A popup of the editor's own (the combo list), another window
            // or the grid being hidden is no leaving.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            return editor->isVisible() && reason != Qt::PopupFocusReason &&
                   reason != Qt::ActiveWindowFocusReason;
        }
        if (event->type() != QEvent::KeyPress) return false;
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Enter:
            case Qt::Key_Return:
                return true;
            default:
                return false;
        }
    }

    bool Acceptable(QWidget* editor) const {
        std::string warning;
        const unsigned row = editor->property("gridRow").toUInt();
        const unsigned column = editor->property("gridColumn").toUInt();
        if (m_grid.ValidateCell(row, column, EditorText(editor).toStdString(), warning)) {
            return true;
        }
        tolk::ShowMessageBox(warning, "", tolk::MessageBoxIcon::Warning);
        return false;
    }

    // The grid learns the editor's text before it reacts to the change. Passing true marks a
    // change through the cell's own control, which lets StartRow keep a choice made there.
    void Changed(const QPersistentModelIndex& at, const QString& text) const {
        if (!at.isValid()) return;
        m_grid.SetEditingText(text.toStdString());
        m_grid.CellModified(GridRow(at), GridColumn(at), text.toStdString(), true);
    }

    EventGrid& m_grid;
};

}  // namespace

EventGridView::EventGridView(EventGrid& grid, QWidget* parent)
    : TableGridView(grid, parent), m_grid(grid), m_clipboard(std::make_unique<SystemClipboard>()) {
    // The view is the delegate's parent and deletes it; the view's setter does not take ownership.
    setItemDelegate(new EventCellDelegate(grid, this));
    grid.SetFieldClipboard(m_clipboard.get());
    grid.OnInitialGridUpdate();
    // A column that grows to a longer text widens the shown view with it.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // Before the first showing there is no need to fit, as showEvent does it.
        if (isVisible()) FitToColumns();
    });
}

// The grid outlives the view, so it must let go of the clipboard before m_clipboard is destroyed,
// and no longer count as shown or being edited.
EventGridView::~EventGridView() {
    m_grid.SetFieldClipboard(nullptr);
    m_grid.SetWindowShown(false);
    m_grid.SetEditingText(std::nullopt);
}

void EventGridView::FitToColumns() {
    // The row numbers' width is known once laid out; before, their hint.
    const int rowNumbers =
        std::max(verticalHeader()->width(), verticalHeader()->sizeHint().width());
    // The frame counts on both sides. A scroll bar of 16, a frame of 1, row numbers of 30 and four
    // columns of 80 give 16 + 2 + 30 + 2 + 320 = 370.
    int width = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 2 * frameWidth() +
                rowNumbers + 2;
    for (int c = 0; c < model()->columnCount(); ++c) width += columnWidth(c);
    resize(width, height());
}

QModelIndex EventGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    GridKey key;
    switch (cursorAction) {
        case MoveNext:
            key = GridKey::Tab;
            break;
        case MoveRight:
            key = GridKey::Right;
            break;
        case MovePrevious:
            key = GridKey::BackTab;
            break;
        case MoveLeft:
            key = GridKey::Left;
            break;
        default:
            return TableGridView::moveCursor(cursorAction, modifiers);
    }
    // HandleKey has already moved the grid's current cell when it returns true; the lines below
    // only read the new position back as the index Qt expects. Without a current cell the base
    // class decides.
    if (!m_grid.HandleKey(key)) return TableGridView::moveCursor(cursorAction, modifiers);
    unsigned row = 0;
    unsigned column = 0;
    m_grid.GetCurrentCell(row, column);
    return ItemModel()->CellIndex(row, column);
}

// The grid is marked as shown on every showing, which is what makes ValidateTable check and sort
// again. The width is fitted each time too.
void EventGridView::showEvent(QShowEvent* event) {
    TableGridView::showEvent(event);
    m_grid.SetWindowShown(true);
    FitToColumns();
}

void EventGridView::hideEvent(QHideEvent* event) {
    // Cleared before the base class handles the hiding, so a ValidateTable call from then on
    // passes without a check.
    m_grid.SetWindowShown(false);
    TableGridView::hideEvent(event);
}
