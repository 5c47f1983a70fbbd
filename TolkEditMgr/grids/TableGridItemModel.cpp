/*
 * Presents the grid to Qt views as a flat table, leaving out the grid's header row and number
 * column, so model index (0, 0) is grid cell (1, 1). Views pull texts, colours and flags from the
 * grid on request, and edits go to StoreEditedText. Changes come back through GridChanged, which
 * turns the grid's bits into Qt signals. The model keeps its own copy of the row and column
 * totals, the sizes last announced to the views.
 */
#include "TolkEditMgr/grids/TableGridItemModel.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

TableGridItemModel::TableGridItemModel(TableGridModel& grid, QObject* parent)
    : QAbstractTableModel(parent),
      m_grid(grid),
      m_rows(grid.RowTotal()),
      m_columns(grid.ColumnTotal()) {
    // The grid holds one observer, so this replaces an earlier one.
    m_grid.SetObserver(this);
}

TableGridItemModel::~TableGridItemModel() {
    // Keeps the grid from calling a destroyed model. The grid is used here, so it must outlive the
    // model.
    m_grid.SetObserver(nullptr);
}

QModelIndex TableGridItemModel::CellIndex(unsigned row, unsigned column) const {
    // Zero is ruled out before the subtraction: header cells have no index, and grid cell (3, 2)
    // becomes index (2, 1).
    if (row < 1 || column < 1 || row > m_grid.RowTotal() || column > m_grid.ColumnTotal()) {
        return {};
    }
    return index(int(row) - 1, int(column) - 1);
}

const GridCell* TableGridItemModel::CellAt(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    return m_grid.Cell(unsigned(index.row()) + 1, unsigned(index.column()) + 1);
}

int TableGridItemModel::rowCount(const QModelIndex& parent) const {
    // Answers with the announced size, not the grid's current one, because views may see a new
    // size just within a model reset. Cells have no children, hence 0 for a valid parent.
    return parent.isValid() ? 0 : int(m_rows);
}

int TableGridItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns);
}

QVariant TableGridItemModel::data(const QModelIndex& index, int role) const {
    const GridCell* cell = CellAt(index);
    if (!cell) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            std::string text;
            m_grid.GetCellText(unsigned(index.row()) + 1, unsigned(index.column()) + 1, text);
            return QString::fromStdString(text);
        }
        case Qt::TextAlignmentRole:
            return int(Qt::AlignVCenter | (cell->format.numeric ? Qt::AlignRight : Qt::AlignLeft));
        case Qt::ForegroundRole:
            // fromRgb ignores the alpha byte, so 0x646464 is an opaque grey although its top byte
            // is 0.
            return QColor::fromRgb(cell->textColour);
        case Qt::BackgroundRole:
            // The palette is read at each request, so a new colour scheme takes effect at the next
            // repaint.
            return QGuiApplication::palette().color(
                cell->background == CellBackground::Window ? QPalette::Base : QPalette::Button);
        case ChoicesRole:
            // Empty lines offer no choice: "a\n\nb\n" gives "a" and "b".
            return QString::fromStdString(cell->format.choices).split('\n', Qt::SkipEmptyParts);
        case KindRole:
            return int(cell->format.kind);
        default:
            return {};
    }
}

bool TableGridItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Emits no dataChanged itself; that signal comes from GridChanged when the grid reports
    // changed cells.
    if (role != Qt::EditRole || !CellAt(index)) return false;
    return m_grid.StoreEditedText(unsigned(index.row()) + 1, unsigned(index.column()) + 1,
                                  value.toString().toStdString());
}

Qt::ItemFlags TableGridItemModel::flags(const QModelIndex& index) const {
    const GridCell* cell = CellAt(index);
    if (!cell) return Qt::NoItemFlags;
    // A disabled cell cannot become current; it still shows a row selection.
    if (!cell->enabled) return Qt::ItemIsSelectable;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (cell->format.kind != CellKind::ReadOnly) flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant TableGridItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0) return {};
    // Row numbers are computed from the section, not read from the grid's column 0.
    if (orientation == Qt::Vertical) return section + 1;
    const GridCell* header = m_grid.Cell(0, unsigned(section) + 1);
    return header ? QString::fromStdString(header->value) : QString();
}

void TableGridItemModel::GridChanged(unsigned what) {
    if (what & kGridLayoutChanged) {
        // Row heights and column widths also report a layout change. Resetting just for new totals
        // spares the views losing their selection and current index over a width.
        if (m_rows != m_grid.RowTotal() || m_columns != m_grid.ColumnTotal()) {
            beginResetModel();
            // The copied totals must change between the begin and end calls, so that views never
            // meet a size they were not told about.
            m_rows = m_grid.RowTotal();
            m_columns = m_grid.ColumnTotal();
            endResetModel();
        }
        emit SizesChanged();
    }
    // An empty table has no valid corner indexes to announce.
    if ((what & kGridCellsChanged) && rowCount() > 0 && columnCount() > 0) {
        // The grid does not say which cells changed, so the whole table and its column headers are
        // announced.
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }
    if (what & kGridSelectionChanged) emit RowSelectionChanged();
    if (what & kGridCurrentCellChanged) emit CurrentCellChanged();
}
