// The window of an event grid: a TableGridView whose cells are edited in a
// numeric line edit (Time, Parameter, a numeric Action), a combo box of the
// cell's choices (Event, a choice Action) or not at all (a read-only
// Action). While the user types or chooses, the editor tells the grid
// (EventGrid::CellModified, through an editing control) and what it holds
// (EventGrid::SetEditingText). Leaving an editor whose text the grid refuses
// shows the grid's warning and keeps the editor open.
//
// Tab and the right arrow, Shift+Tab and the left arrow move as
// EventGrid::HandleKey does; Copy Field and Paste Field use the system
// clipboard. The window tells the grid whether it is shown and, at its first
// showing, fits its width to the columns.
#pragma once

#include <memory>

#include "TolkEditMgr/grids/EventGrid.h"
#include "TolkEditMgr/grids/TableGridView.h"

class EventGridView : public TableGridView {
    Q_OBJECT

public:
    // Shows the grid (which must outlive the view) after its initial update.
    explicit EventGridView(EventGrid& grid, QWidget* parent = nullptr);
    ~EventGridView() override;

    EventGrid& Events() const { return m_grid; }
    // Keeps the height; the width takes the columns, the row numbers, a
    // vertical scroll bar and the frame.
    void FitToColumns();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    EventGrid& m_grid;
    class SystemClipboard;
    std::unique_ptr<SystemClipboard> m_clipboard;
};
