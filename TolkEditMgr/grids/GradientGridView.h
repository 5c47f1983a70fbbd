// The window of a gradient grid: a table grid view whose cell editor stores
// a value only when the grid's cell check accepts it. A refused value shows
// the check's message with the warning icon (through the message-box hook)
// and the editor stays open on the cell. Up, Right and Left step over row
// 1's "Initial" cells as GradientArrowMove says; Copy Field and Paste Field
// use the system clipboard. The window is as wide as its columns.
#pragma once

#include <memory>

#include "TolkEditMgr/grids/GradientGrid.h"
#include "TolkEditMgr/grids/TableGridView.h"

class GradientGridView : public TableGridView {
    Q_OBJECT

public:
    // Shows the grid, which must outlive the view.
    explicit GradientGridView(GradientGrid& grid, QWidget* parent = nullptr);
    ~GradientGridView() override;

    GradientGrid& Gradient() const { return m_grid; }
    // The width that shows every column and a vertical scroll bar.
    int FittedWidth() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class SystemClipboard;

    GradientGrid& m_grid;
    std::unique_ptr<SystemClipboard> m_clipboard;
};
