/*
 * Runs the window that follows a search and turns the user's pick into a table index. A timer tick
 * copies new table entries into m_rows and the list, a heading click sorts m_rows and fills the
 * list again, and the menu acts on the selected row. All of this depends on m_rows and the list
 * having the same rows in the same order, because the selected position is used directly as an
 * index into m_rows. The dialog ends through OnOK or reject, both of which stop the timer first.
 */
#include "TolkRemoteDialogs/ScanDialog.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <chrono>

#include "Platform/ui/MessageBox.h"
#include "Platform/ui/UiTimer.h"
#include "TolkCommon/controls/DialogButtons.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkRemote/Packets.h"
#include "TolkRemote/Remote.h"
#include "TolkRemoteDialogs/InstrumentCommands.h"
#include "TolkRemoteDialogs/RemoteResources.h"
#include "TolkRemoteDialogs/SerialNumberDialog.h"
#include "TolkRemoteDialogs/VisualIdentifyDialog.h"

namespace res = remote_resources;

namespace {

constexpr std::chrono::milliseconds kTick{500};
// At one step per 500 ms tick the bar needs 60 ticks, or 30 seconds, to fill.
constexpr int kProgressSteps = 60;

// The headings and the sample texts their widths are measured on (one and
// a half times the sample).
struct ColumnLook {
    const char* heading;
    const char* sample;
};
constexpr std::array<ColumnLook, kScanColumnCount> kColumns{{
    {"Instrument Type", "Instrument Type"},
    {"Serial Number", "Serial Number"},
    {"Version", "1.00.1000"},
    {"Address", "192.168.0.2"},
}};

// The sort direction of each column, for the process; every dialog starts
// them ascending. GUI thread only.
std::array<bool, kScanColumnCount> g_ascending;

// Pop-up 0 or 1 of the instrument menu, owned by `owner`; each action
// carries its command.
QMenu* MakeInstrumentMenu(int popup, QWidget* owner) {
    auto* menu = new QMenu(owner);
    auto add = [menu](const char* text, unsigned command) {
        // The command travels as the action's data, and the constructor's triggered handler reads
        // it back with toUInt.
        menu->addAction(text)->setData(command);
    };
    if (popup == res::kControlPopup) {
        add("Set Serial Number", res::kSetSerialNumber);
        menu->addSeparator();
    }
    add("Enable Visual Identification", res::kEnableVisualIdentify);
    add("Disable Visual Identification", res::kDisableVisualIdentify);
    return menu;
}

}  // namespace

// The widgets and the menu are children of the dialog, which deletes them, so their members are
// plain pointers. The Remote is only referred to and must outlive the dialog.
ScanDialog::ScanDialog(Remote& remote, int autoClose, int wantUserSelection, QWidget* parent)
    : QDialog(parent),
      m_remote(remote),
      m_autoClose(autoClose),
      m_wantUserSelection(wantUserSelection),
      m_list(new QTreeWidget(this)),
      m_status(new QLabel("Static", this)),
      m_progress(new QProgressBar(this)),
      m_menu(MakeInstrumentMenu(wantUserSelection ? res::kControlPopup : res::kVisualPopup, this)) {
    g_ascending.fill(true);
    setWindowTitle("Halvor Instruments");
    // CustomizeWindowHint drops the default title bar buttons, leaving just the title. The Escape
    // key still ends the dialog through reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    tolk::DialogUnits units(font());
    setFixedSize(units.X(301), units.Y(175));

    tolk::SetControlId(m_list, res::kInstrumentList);
    units.Place(m_list, 7, 7, 287, 142);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setColumnCount(kScanColumnCount);
    QStringList headings;
    for (const ColumnLook& column : kColumns) headings << column.heading;
    m_list->setHeaderLabels(headings);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QFontMetrics metrics(m_list->font());
    for (int i = 0; i < kScanColumnCount; ++i) {
        // Multiplying before dividing keeps the half: a sample 81 pixels wide gives 121, whereas 3
        // / 2 taken first would give 81.
        m_list->setColumnWidth(i, metrics.horizontalAdvance(kColumns[i].sample) * 3 / 2);
    }
    // With this policy the list emits customContextMenuRequested, which OnRightClick depends on.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);

    // The status line and the progress bar are kept up but not shown.
    tolk::SetControlId(m_status, res::kScanStatus);
    m_status->setAlignment(Qt::AlignCenter);
    units.Place(m_status, 7, 7, 287, 8);
    m_status->hide();
    tolk::SetControlId(m_progress, res::kScanProgress);
    m_progress->setRange(0, kProgressSteps);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    units.Place(m_progress, 7, 23, 287, 14);
    m_progress->hide();

    const DialogButtons buttons = AddOkCancel(this, units, 99, 153, 154);
    AddButton(this, units, "Cancel", res::kSpareCancel, 221, 154)->hide();
    if (!m_wantUserSelection) {
        buttons.ok->setText("Close");
        // Centred by pixels after Place has set the button's size; its height in the window stays
        // as placed.
        buttons.ok->move((width() - buttons.ok->width()) / 2, buttons.ok->y());
        buttons.cancel->hide();
    }

    connect(buttons.ok, &QPushButton::clicked, this, &ScanDialog::OnOK);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, &ScanDialog::OnColumnClick);
    connect(m_list, &QWidget::customContextMenuRequested, this, &ScanDialog::OnRightClick);
    connect(m_menu, &QMenu::triggered, this,
            [this](QAction* action) { OnMenuCommand(action->data().toUInt()); });

    m_status->setText("Scanning...");
    // Started last, when the list, the bar and the buttons that a tick or a click may use are all
    // in place.
    m_timer = tolk::MakeUiTimer([this] { OnTimer(); });
    m_timer->Start(kTick, false);
}

// Defined here because the unique_ptr can delete a tolk::UiTimer only where that type is complete;
// the header merely declares it.
ScanDialog::~ScanDialog() = default;

void ScanDialog::OnTimer() {
    // The bar starts over once it is full.
    m_progress->setValue(m_progress->value() < kProgressSteps ? m_progress->value() + 1 : 0);
    // The cap keeps the loop inside the table whatever count comes back.
    const int count = std::min(m_remote.FindInstruments(0, 0), Remote::kMaxInstruments);
    // The rows listed so far stand for table indexes 0 up to their number, in whatever order
    // sorting left them, so their number is the next index to read. With 3 rows and a count of 5,
    // entries 3 and 4 are added. They go to the end, even after a sort.
    for (int index = static_cast<int>(m_rows.size()); index < count; ++index) {
        AddRow(MakeScanRow(m_remote.GetInstrument(index), index));
    }
}

// Adds to the list and to m_rows together, which keeps their positions equal. The tree's own
// sorting must stay off, as it would move items without moving the records.
void ScanDialog::AddRow(ScanRow row) {
    auto* item = new QTreeWidgetItem(m_list);
    for (int column = 0; column < kScanColumnCount; ++column) {
        const QString text = QString::fromStdString(row.texts[column]);
        item->setText(column, text);
        item->setToolTip(column, text);
    }
    m_rows.push_back(std::move(row));
}

void ScanDialog::ShowRows(int selectedIndex) {
    // The rows are moved out first because AddRow appends to m_rows while this loop runs.
    std::vector<ScanRow> rows = std::move(m_rows);
    m_rows.clear();
    m_list->clear();
    for (ScanRow& row : rows) {
        // Taken before the row is moved away. An index of -1 matches no row, so nothing is
        // selected.
        const bool select = row.tableIndex == selectedIndex;
        AddRow(std::move(row));
        if (select) m_list->setCurrentItem(m_list->topLevelItem(m_list->topLevelItemCount() - 1));
    }
}

int ScanDialog::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.front());
}

void ScanDialog::OnColumnClick(int column) {
    if (column < 0 || column >= kScanColumnCount) return;
    const int selected = SelectedRow();
    // The selection is remembered by table index, since sorting changes the row's position.
    const int selectedIndex = selected < 0 ? -1 : m_rows[selected].tableIndex;
    // Flipped before sorting: a column that starts ascending is sorted descending by its first
    // click and ascending by its second.
    g_ascending[column] = !g_ascending[column];
    SortScanRows(m_rows, static_cast<ScanColumn>(column), g_ascending[column]);
    ShowRows(selectedIndex);
}

void ScanDialog::OnRightClick(const QPoint& position) {
    // Only a click on a row opens the menu; it is about that row.
    QTreeWidgetItem* item = m_list->itemAt(position);
    if (!item || !m_list->visualItemRect(item).contains(position)) return;
    // OnMenuCommand takes its row from the selection, so the clicked row has to be selected before
    // the menu opens. popup returns at once, and the command arrives later through triggered.
    m_list->setCurrentItem(item);
    m_menu->popup(m_list->viewport()->mapToGlobal(position));
}

void ScanDialog::OnMenuCommand(unsigned command) {
    const int row = SelectedRow();
    if (row < 0) return;
    // Held by value, so the command keeps its instrument even if the rows or the table change
    // while a dialog is open.
    const InstrumentInfo instrument = m_remote.GetInstrument(m_rows[row].tableIndex);
    if (command == res::kSetSerialNumber) {
        SerialNumberDialog dialog(instrument, this);
        if (tolk::RunModal(dialog) != QDialog::Accepted) return;
        // The instrument is listed again under its new number.
        m_rows.clear();
        // Emptied together with m_rows, so the next tick counts from index 0 and lists the table
        // afresh. The selection is lost with the rows.
        m_list->clear();
        m_remote.FindInstruments(1, 0);
    } else if (command == res::kEnableVisualIdentify) {
        VisualIdentifyDialog dialog(this);
        if (tolk::RunModal(dialog) != QDialog::Accepted) return;
        VisualIdentifyPacket packet(true, dialog.Seconds());
        SendToInstrument(instrument, kVisualIdentifyOnCommand, packet);
    } else if (command == res::kDisableVisualIdentify) {
        // Switching off needs no duration, so no dialog is shown and the seconds are 0.
        VisualIdentifyPacket packet(false, 0);
        SendToInstrument(instrument, kVisualIdentifyOffCommand, packet);
    }
}

void ScanDialog::OnOK() {
    if (m_wantUserSelection) {
        // The count is compared with the row's place in the list.
        const int row = SelectedRow();
        if (row < 0 || m_remote.FindInstruments(0, 0) < row) {
            tolk::ShowMessageBox("You must select an instrument", "",
                                 tolk::MessageBoxIcon::Default);
            return;
        }
        // Set only when a pick was wanted; after "Close" Selection() still gives -1.
        m_selection = m_rows[row].tableIndex;
    }
    m_timer->Stop();
    m_remote.SetUserAction(Remote::UserActionOK);
    QDialog::accept();
}

// Reached from the Cancel button and from Escape, even when the button is hidden. m_selection is
// left at -1, and with m_autoClose set the user action is not touched.
void ScanDialog::reject() {
    m_timer->Stop();
    if (!m_autoClose) m_remote.SetUserAction(Remote::UserActionCancel);
    QDialog::reject();
}
