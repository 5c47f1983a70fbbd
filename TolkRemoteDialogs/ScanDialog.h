// The search dialog: lists the instruments of Remote's table while a search
// fills it, and lets the user pick one. Every 500 ms (a UI timer) it reads
// the table's count and adds a row for each entry not yet listed, reading no
// entry beyond the count (the bus scan may still be adding entries). A
// heading click sorts the rows by that column (the first click descending);
// each row keeps its table index, so sorting never changes which instrument
// it stands for. A right-click on a row opens the instrument menu (serial
// number and visual identify); its commands reach the row's instrument
// through a Remote of their own.
//
// OK takes the selected row's table index when the user is to pick one
// (without a row it says "You must select an instrument" and stays open)
// and sets the user action OK; Cancel sets Cancel unless the dialog closes
// itself automatically. When no pick is wanted, OK is one centred "Close".
//
// Everything runs on the GUI thread; the dialog never closes by itself.
#pragma once

#include <QDialog>
#include <memory>
#include <vector>

#include "TolkRemoteDialogs/ScanRows.h"

class QLabel;
class QMenu;
class QPoint;
class QProgressBar;
class QTreeWidget;
class Remote;

namespace tolk {
class UiTimer;
}

class ScanDialog : public QDialog {
    Q_OBJECT

public:
    // Sets every column's sort direction to ascending and starts the timer.
    ScanDialog(Remote& remote, int autoClose, int wantUserSelection, QWidget* parent = nullptr);
    ~ScanDialog() override;

    // The chosen table index, -1 when none.
    int Selection() const { return m_selection; }
    // The rows in the order shown.
    const std::vector<ScanRow>& Rows() const { return m_rows; }
    QTreeWidget* List() const { return m_list; }

    // One timer tick: steps the progress bar and lists the new entries.
    void OnTimer();
    // Cancel: see above.
    void reject() override;

private:
    void OnOK();
    void OnColumnClick(int column);
    void OnRightClick(const QPoint& position);
    void OnMenuCommand(unsigned command);
    void AddRow(ScanRow row);
    // Fills the list from the rows and selects the row of that table index.
    void ShowRows(int selectedIndex);
    // The position of the selected row, -1 when none.
    int SelectedRow() const;

    Remote& m_remote;
    const int m_autoClose;
    const int m_wantUserSelection;
    int m_selection = -1;
    std::vector<ScanRow> m_rows;
    std::unique_ptr<tolk::UiTimer> m_timer;

    QTreeWidget* m_list;
    QLabel* m_status;
    QProgressBar* m_progress;
    QMenu* m_menu;
};
