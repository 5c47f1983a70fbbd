// The table grid as a Qt item model: grid row r is model row r - 1 and grid
// column c model column c - 1; row 0 of the grid gives the column headers
// and the vertical header shows the row numbers. The grid (TableGridModel)
// holds every value; this adapter only reads it, passes typed text to
// TableGridModel::StoreEditedText and tells the views about the grid's
// changes. Backgrounds are the palette's Base role (the system's window
// colour) for cells that take input and its Button role (the 3-D face
// colour) for a disabled table, read when drawn.
#pragma once

#include <QAbstractTableModel>

#include "TolkEditMgr/grids/TableGridModel.h"

class TableGridItemModel : public QAbstractTableModel, private TableGridObserver {
    Q_OBJECT

public:
    // The choices of a drop-down cell (QStringList) and the cell's kind
    // (CellKind as int).
    enum Role { ChoicesRole = Qt::UserRole + 1, KindRole };

    // Observes the grid while it lives; the grid must outlive it.
    explicit TableGridItemModel(TableGridModel& grid, QObject* parent = nullptr);
    ~TableGridItemModel() override;

    TableGridModel& Grid() const { return m_grid; }
    // The index of a data cell; invalid for the headers and outside.
    QModelIndex CellIndex(unsigned row, unsigned column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void RowSelectionChanged();
    void CurrentCellChanged();
    void SizesChanged();

private:
    void GridChanged(unsigned what) override;
    const GridCell* CellAt(const QModelIndex& index) const;

    TableGridModel& m_grid;
    // The sizes the views know; a change of the grid's resets the model.
    unsigned m_rows;
    unsigned m_columns;
};
