/*
 * Shows a table grid in a Qt table view and turns mouse input into calls on the grid. The grid
 * owns the row selection and the current cell: clicks change them there, and the model's signals
 * bring the change back to be drawn by ShowRowSelection and ShowCurrentCell. While these two write
 * to the selection model, m_showing stops the new current index from being sent to the grid again.
 * Grid rows and columns count from 1 and Qt's from 0, so each crossing adds or subtracts one.
 */
#include "TolkEditMgr/grids/TableGridView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// Edits drop-down cells in a combo box of their choices; the other cells in
// the line edit of the default delegate.
class GridCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Both kinds of editor go through this delegate; the two methods below tell them apart by
    // casting the editor to a combo box.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.data(TableGridItemModel::KindRole).toInt() != int(CellKind::DropDown)) {
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        return MakeChoiceEditor(parent, index);
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // A value that is not among the choices gives index -1, which leaves the box without a
            // selected entry.
            box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The text, not the index, is handed to the model, as for a typed cell.
            model->setData(index, box->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

QPoint GlobalPosition(const QMouseEvent* event) {
    return event->globalPosition().toPoint();
}

}  // namespace

// The parent owns the box. Its first choice is current until setEditorData picks the cell's value.
QComboBox* MakeChoiceEditor(QWidget* parent, const QModelIndex& index) {
    auto* box = new QComboBox(parent);
    box->addItems(index.data(TableGridItemModel::ChoicesRole).toStringList());
    // The list drops down as wide as its longest choice needs, however
    // narrow the cell.
    box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0));
    return box;
}

// The order counts: setModel creates the selection model that is connected further down. The three
// calls at the end show the state the grid already has, since the signals report only later
// changes.
TableGridView::TableGridView(TableGridModel& grid, QWidget* parent)
    : QTableView(parent), m_model(new TableGridItemModel(grid, this)) {
    setModel(m_model);
    // A view does not take ownership of its delegate, so the delegate gets the view as its parent.
    setItemDelegate(new GridCellDelegate(this));
    // The grid keeps the selection; the view only shows it.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Column titles keep their normal weight while rows are selected.
    horizontalHeader()->setHighlightSections(false);
    // Mouse events of a header arrive at its viewport, so the filters are installed there and not
    // on the header itself.
    verticalHeader()->viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
    connect(m_model, &TableGridItemModel::RowSelectionChanged, this,
            &TableGridView::ShowRowSelection);
    connect(m_model, &TableGridItemModel::CurrentCellChanged, this,
            &TableGridView::ShowCurrentCell);
    connect(m_model, &TableGridItemModel::SizesChanged, this, &TableGridView::ApplySizes);
    // New text can need a wider column, so the widths are worked out again after each change of
    // data.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &TableGridView::FitColumns);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Only moves made by the user through the view, by mouse or keyboard, are passed
                // on.
                if (m_showing || !current.isValid()) return;
                Grid().SetCurrentCell(unsigned(current.row()) + 1, unsigned(current.column()) + 1);
            });
    ApplySizes();
    ShowRowSelection();
    ShowCurrentCell();
}

TableGridView::~TableGridView() = default;

void TableGridView::RightClick(unsigned row, unsigned column, const QPoint& globalPos) {
    const GridMenu menu = Grid().PrepareContextMenu(row, column);
    // popup returns at once, so the menu has to live on in a member; the next right click replaces
    // it.
    m_menu = std::make_unique<QMenu>(this);
    for (const auto& item : menu.items) {
        if (item.command == 0) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(QString::fromStdString(item.text));
        // The action carries the command number, which the triggered handler reads back and gives
        // to RunCommand.
        action->setData(item.command);
        action->setEnabled(item.enabled);
    }
    m_menu->setProperty("menuId", menu.id);
    connect(m_menu.get(), &QMenu::triggered, this,
            [this](QAction* action) { Grid().RunCommand(action->data().toUInt()); });
    m_menu->popup(globalPos);
}

// A right click is kept from the base class, so that the grid decides whether the cell becomes
// current. A plain left click drops the row selection and then lets the base class set the current
// cell, which reaches the grid through currentChanged.
void TableGridView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    const unsigned row = index.isValid() ? unsigned(index.row()) + 1 : TableGridModel::kNoRow;
    if (event->button() == Qt::RightButton) {
        const unsigned column =
            index.isValid() ? unsigned(index.column()) + 1 : TableGridModel::kNoColumn;
        RightClick(row, column, GlobalPosition(event));
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier)) {
        // Shift never starts a selection of cells; it extends the rows.
        if (index.isValid()) Grid().ExtendRowSelection(row);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton) Grid().ClearSelection();
    QTableView::mousePressEvent(event);
}

bool TableGridView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalHeader()->viewport()) return RowNumberEvent(event);
    if (watched == horizontalHeader()->viewport()) return ColumnHeaderEvent(event);
    return QTableView::eventFilter(watched, event);
}

// The four mouse events are used up here, so the header never does its own selecting; all other
// events, such as painting, go on to it. A double click counts as a press, because Qt sends it in
// place of the second press.
bool TableGridView::RowNumberEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            break;
        default:
            return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    const int section = verticalHeader()->logicalIndexAt(mouse->position().toPoint());
    const unsigned row = section >= 0 ? unsigned(section) + 1 : TableGridModel::kNoRow;
    if (event->type() == QEvent::MouseButtonRelease) {
        m_draggingRows = false;
    } else if (event->type() == QEvent::MouseMove) {
        // Dragging from row 3 to row 5 extends the block that the press on row 3 began. Positions
        // beyond the last row have section -1 and change nothing.
        if (m_draggingRows && (mouse->buttons() & Qt::LeftButton) && section >= 0) {
            Grid().ExtendRowSelection(row);
        }
    } else if (mouse->button() == Qt::RightButton) {
        // Column 0 stands for the row numbers; below the last row the row is kNoRow, which gives
        // the table menu.
        RightClick(row, 0, GlobalPosition(mouse));
    } else if (mouse->button() == Qt::LeftButton && section >= 0) {
        if (mouse->modifiers() & Qt::ShiftModifier) {
            Grid().ExtendRowSelection(row);
        } else {
            Grid().SelectRows(row, row);
        }
        m_draggingRows = true;
    }
    return true;
}

bool TableGridView::ColumnHeaderEvent(QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick &&
        event->type() != QEvent::MouseButtonRelease) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
        const int section = horizontalHeader()->logicalIndexAt(mouse->position().toPoint());
        // Row 0 tells the grid that the header row was clicked.
        RightClick(0, section >= 0 ? unsigned(section) + 1 : TableGridModel::kNoColumn,
                   GlobalPosition(mouse));
    }
    // The header row never becomes current nor selects columns.
    return true;
}

// Grid rows 3 to 5 become model rows 2 to 4 over all columns. NoSelection only stops the user's
// input from selecting; the selection model can still be set from here.
void TableGridView::ShowRowSelection() {
    const TableGridModel& grid = Grid();
    m_showing = true;
    if (grid.SelectedRowCount() == 0 || grid.ColumnTotal() == 0) {
        selectionModel()->clearSelection();
    } else {
        const int first = int(grid.FirstSelectedRow()) - 1;
        const int last = first + int(grid.SelectedRowCount()) - 1;
        const QItemSelection rows(m_model->index(first, 0),
                                  m_model->index(last, int(grid.ColumnTotal()) - 1));
        selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    }
    m_showing = false;
}

void TableGridView::ShowCurrentCell() {
    unsigned row = 0;
    unsigned column = 0;
    if (!Grid().GetCurrentCell(row, column)) return;
    const QModelIndex index = m_model->CellIndex(row, column);
    if (!index.isValid()) return;
    m_showing = true;
    // NoUpdate moves the current index without touching the selected rows.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_showing = false;
    scrollTo(index);
}

void TableGridView::ApplySizes() {
    const TableGridModel& grid = Grid();
    if (grid.HeaderHeight() > 0) horizontalHeader()->setFixedHeight(grid.HeaderHeight());
    if (grid.RowHeight() > 0) {
        // The minimum is set first because a header allows no section smaller than it, and a
        // style's own minimum may exceed the grid's row height.
        verticalHeader()->setMinimumSectionSize(grid.RowHeight());
        verticalHeader()->setDefaultSectionSize(grid.RowHeight());
    }
    FitColumns();
    // A change of the grid's size resets the model, which empties the selection model, so both are
    // shown again.
    ShowRowSelection();
    ShowCurrentCell();
}

// The grid's width is a lower limit: with 60 set, a title needing 74 gives 74 and one needing 40
// gives 60. Columns with no positive width are left as they are.
void TableGridView::FitColumns() {
    const TableGridModel& grid = Grid();
    for (unsigned c = 1; c <= grid.ColumnTotal(); ++c) {
        if (grid.ColumnWidth(c) <= 0) continue;
        const int column = int(c) - 1;
        const int text = std::max(TitleWidth(column), sizeHintForColumn(column));
        setColumnWidth(column, std::max(grid.ColumnWidth(c), text));
    }
}

int TableGridView::TitleWidth(int column) const {
    const QHeaderView* header = horizontalHeader();
    const QString title = m_model->headerData(column, Qt::Horizontal).toString();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // With flags 0 a line break in the title starts a new line, so the width is that of the
    // longest line.
    return header->fontMetrics().size(0, title).width() + 2 * margin;
}

// Rounds a height down to whole rows, but to at least one. With a frame of 1, a header of 30 and
// rows of 18, 32 pixels lie around the rows: a height of 100 leaves 68, so 3 rows and 86 pixels,
// while a height of 20 gives one row and 50.
int TableGridView::WholeRowsHeight(int height) const {
    const QHeaderView* header = horizontalHeader();
    const int headerHeight =
        header->isHidden()
            ? 0
            : std::min(std::max(header->minimumHeight(), header->sizeHint().height()),
                       header->maximumHeight());
    const int rowHeight = verticalHeader()->defaultSectionSize();
    const int around = 2 * frameWidth() + headerHeight;
    const int rows = std::max(1, (height - around) / rowHeight);
    return around + rows * rowHeight;
}
