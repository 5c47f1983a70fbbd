// The window of a table grid: a QTableView over a TableGridItemModel with
// the grids' mouse rules and context menus.
//
// Mouse: a press on a row number selects that row (dragging over the row
// numbers extends the block); Shift with a click, on a row number or a cell,
// extends the block from the row where it started to the clicked row and
// starts no other selection; a plain click on a cell drops the block. A
// right click anywhere asks the grid for its menu (header row: row 0,
// row numbers: column 0, below the rows: no row) and pops it up without
// blocking; the chosen command goes to TableGridModel::RunCommand. The
// headers never become current.
//
// Columns keep the grid's widths unless their title or a shown cell's text
// needs more, in the view's font; then they grow to it.
#pragma once

#include <QTableView>
#include <memory>

#include "TolkEditMgr/grids/TableGridItemModel.h"

class QComboBox;
class QMenu;

// The drop-down editor of a cell: a combo box of the cell's choices whose
// list is as wide as its longest choice needs.
QComboBox* MakeChoiceEditor(QWidget* parent, const QModelIndex& index);

class TableGridView : public QTableView {
    Q_OBJECT

public:
    // Shows the grid, which must outlive the view.
    explicit TableGridView(TableGridModel& grid, QWidget* parent = nullptr);
    ~TableGridView() override;

    TableGridModel& Grid() const { return m_model->Grid(); }
    TableGridItemModel* ItemModel() const { return m_model; }
    // The context menu of the last right click (null before one); it is
    // replaced by the next.
    QMenu* ContextMenu() const { return m_menu.get(); }
    // The right click at a grid cell, the menu popped up at `globalPos`.
    void RightClick(unsigned row, unsigned column, const QPoint& globalPos);
    // The height, at most `height` (and at least one row), at which the
    // view's last visible row shows whole.
    int WholeRowsHeight(int height) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool RowNumberEvent(QEvent* event);
    bool ColumnHeaderEvent(QEvent* event);
    void ShowRowSelection();
    void ShowCurrentCell();
    void ApplySizes();
    // The grid's column widths are the least the columns take: a column
    // whose title or shown cell text is wider grows to it.
    void FitColumns();
    // The width a column's title takes: its longest line and the header's
    // margins beside it.
    int TitleWidth(int column) const;

    TableGridItemModel* m_model;
    std::unique_ptr<QMenu> m_menu;
    bool m_draggingRows = false;
    bool m_showing = false;
};
