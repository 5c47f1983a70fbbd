/*
 * Connects a gradient grid to its Qt window: cell editing, arrow keys, the system clipboard and
 * the shown state. An edit goes from the line edit through the delegate's Commit to the model's
 * setData, and only an accepted text lets the key or focus event go on to close the editor. The
 * view lends the grid its clipboard and sets the shown flag that ValidateTable reads; the
 * destructor withdraws both because the grid outlives the view.
 */
#include "TolkEditMgr/grids/GradientGridView.h"

#include <algorithm>
#include <optional>

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

// Edits a cell in a line edit and stores its text through the grid's check;
// a commit the check refuses keeps the editor open.
class GradientCellDelegate : public QStyledItemDelegate {
public:
    explicit GradientCellDelegate(QAbstractItemView* view)
        : QStyledItemDelegate(view), m_view(view) {}

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) return;
        m_refused = !model->setData(index, line->text());
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (!editor) return QStyledItemDelegate::eventFilter(object, event);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool commits = key == Qt::Key_Return || key == Qt::Key_Enter ||
                                 key == Qt::Key_Tab || key == Qt::Key_Backtab;
            // Returning true swallows the key, so the base class does not close the editor. After
            // an accepted text the base filter commits once more, so setModelData can run twice
            // for one edit.
            if (commits && !Commit(editor)) return true;
        } else if (event->type() == QEvent::FocusOut) {
            // The message box takes the focus while it is shown.
            if (m_checking || !Commit(editor)) return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // Runs the check on the editor's text; false when it refused.
    bool Commit(QLineEdit* editor) {
        const QModelIndex index = m_view->currentIndex();
        if (!index.isValid()) return true;
        // Set for the whole check, so that a focus loss during it does not start a second check of
        // the same text.
        m_checking = true;
        setModelData(editor, m_view->model(), index);
        m_checking = false;
        return !m_refused;
    }

    QAbstractItemView* m_view;
    // setModelData returns nothing, so it leaves the model's answer here for Commit to read. It is
    // mutable because that override is const.
    mutable bool m_refused = false;
    bool m_checking = false;
};

}  // namespace

// Copy Field and Paste Field through the system clipboard.
class GradientGridView::SystemClipboard : public FieldClipboard {
public:
    std::string Text() const override { return QGuiApplication::clipboard()->text().toStdString(); }
    void SetText(const std::string& text) override {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    }
};

GradientGridView::GradientGridView(GradientGrid& grid, QWidget* parent)
    : TableGridView(grid, parent), m_grid(grid), m_clipboard(std::make_unique<SystemClipboard>()) {
    setItemDelegate(new GradientCellDelegate(this));
    m_grid.SetFieldClipboard(m_clipboard.get());
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resize(FittedWidth(), height());
}

GradientGridView::~GradientGridView() {
    // The grid holds a plain pointer to m_clipboard, which is destroyed right after this body.
    m_grid.SetFieldClipboard(nullptr);
    m_grid.SetShown(false);
}

int GradientGridView::FittedWidth() const {
    int width = verticalHeader()->sizeHint().width();
    // Grid columns count from 1 and the view's from 0, hence the shift.
    for (unsigned c = 1; c <= m_grid.ColumnCount(); ++c) width += columnWidth(int(c) - 1);
    return width + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * frameWidth();
}

void GradientGridView::keyPressEvent(QKeyEvent* event) {
    ArrowKey key = ArrowKey::Up;
    switch (event->key()) {
        case Qt::Key_Up:
            key = ArrowKey::Up;
            break;
        case Qt::Key_Right:
            key = ArrowKey::Right;
            break;
        case Qt::Key_Left:
            key = ArrowKey::Left;
            break;
        default:
            TableGridView::keyPressEvent(event);
            return;
    }
    unsigned row = 0;
    unsigned column = 0;
    // The first empty row can be reached too, as typing there appends: 3 filled rows give 4, while
    // a full grid of 16 stays at 16.
    const unsigned lastRow = std::min(m_grid.RowCount() + 1, m_grid.MaxRows());
    const auto to = m_grid.GetCurrentCell(row, column)
                        ? GradientArrowMove(key, row, column, lastRow, m_grid.ColumnCount())
                        : std::nullopt;
    if (!to) {
        TableGridView::keyPressEvent(event);
        return;
    }
    m_grid.SetCurrentCell(to->first, to->second);
    event->accept();
}

void GradientGridView::showEvent(QShowEvent* event) {
    m_grid.SetShown(true);
    TableGridView::showEvent(event);
}

void GradientGridView::hideEvent(QHideEvent* event) {
    m_grid.SetShown(false);
    TableGridView::hideEvent(event);
}
