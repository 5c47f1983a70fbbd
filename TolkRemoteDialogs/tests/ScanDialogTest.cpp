// The search dialog: rows while the table grows, sorting, the buttons and
// the instrument menu.
#include <QLabel>
#include <QProgressBar>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/tests/FakeScanService.h"
#include "TolkRemoteDialogs/RemoteDialogs.h"
#include "TolkRemoteDialogs/tests/RemoteDialogsFixture.h"

namespace {

using namespace dialogs_testing;
namespace res = remote_resources;
using Strings = std::vector<std::string>;

class ScanDialogTest : public RemoteDialogsTest {
protected:
    void SetUp() override {
        RemoteDialogsTest::SetUp();
        InitRemoteDLLResources();
    }
};

const char* const kTwoOnTheNetwork =
    "<HalvorInstruments>"
    "<Instrument><Name>Drevin Vordel</Name><SerialNumber>V-100</SerialNumber>"
    "<Version>2.01</Version><Address>192.168.0.20</Address></Instrument>"
    "<Instrument><Name>Column/Rivok</Name><SerialNumber>R-7</SerialNumber>"
    "<Version>1.4</Version><Address>192.168.0.21</Address></Instrument>"
    "</HalvorInstruments>";

// The Ethernet instruments come first; an instrument that another thread
// adds later appears at the next tick, and an entry not yet counted is
// never read.
TEST_F(ScanDialogTest, RowsAppearWhileTheTableGrows) {
    scan_testing::InstallScanService({kTwoOnTheNetwork});
    std::vector<Strings> types;
    tolk::ScopedDialogRunner runner([&](QDialog& shown) {
        auto& dialog = dynamic_cast<ScanDialog&>(shown);
        auto* status = qobject_cast<QLabel*>(tolk::FindControl(&dialog, res::kScanStatus));
        auto* progress =
            qobject_cast<QProgressBar*>(tolk::FindControl(&dialog, res::kScanProgress));
        EXPECT_EQ(status->text(), "Scanning...");
        EXPECT_FALSE(status->isVisible());
        EXPECT_FALSE(progress->isVisible());
        EXPECT_EQ(dialog.windowTitle(), "Halvor Instruments");
        types.push_back(Column(dialog, ScanColumn::InstrumentType));
        Tick();
        types.push_back(Column(dialog, ScanColumn::InstrumentType));

        std::thread([this] {
            m_remote.AddInstrument(Entry("Tamber Pump", "?", "?", "7", CommunicationType::Gpib),
                                   false);
        }).join();
        // Written beyond the count, as an entry that is being filled.
        Remote::instruments[3] = Entry("half written", "", "", "9");
        types.push_back(Column(dialog, ScanColumn::InstrumentType));
        Tick();
        types.push_back(Column(dialog, ScanColumn::InstrumentType));
        EXPECT_EQ(Column(dialog, ScanColumn::SerialNumber), (Strings{"V-100", "R-7", "?"}));
        EXPECT_EQ(Column(dialog, ScanColumn::Version), (Strings{"2.01", "1.4", "?"}));
        EXPECT_EQ(Column(dialog, ScanColumn::Address),
                  (Strings{"192.168.0.20", "192.168.0.21", "7"}));
        EXPECT_EQ(progress->value(), 2);

        SelectRow(dialog, 2);
        Button(dialog, res::kOk)->click();
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });

    m_remote.SetUserAction(Remote::UserActionCancel);
    EXPECT_EQ(m_remote.FindInstruments(1, 1), 0);
    EXPECT_EQ(types, (std::vector<Strings>{{},
                                           {"Ixtal Vordel", "Rivok"},
                                           {"Ixtal Vordel", "Rivok"},
                                           {"Ixtal Vordel", "Rivok", "Tamber Pump"}}));
    EXPECT_EQ(m_remote.GetSelection(), 2);
    EXPECT_EQ(m_remote.GetUserActionFromScan(), Remote::UserActionOK);
}

// A heading click flips its column's direction, so the first click sorts
// descending; texts compare byte by byte ("1.10" before "1.9"). Every new
// dialog starts ascending again.
TEST_F(ScanDialogTest, HeadingClicksSortDescendingFirst) {
    m_remote.AddInstrument(Entry("Pexin", "B-2", "1.9", "12", CommunicationType::Gpib), false);
    m_remote.AddInstrument(Entry("Drevin Vordel", "a-1", "1.10", "192.168.0.9"), false);
    m_remote.AddInstrument(Entry("Corrin Column Heater", "C-3", "10.0", "3"), false);
    struct Case {
        ScanColumn column;
        Strings descending;
    } cases[] = {
        {ScanColumn::InstrumentType, {"Pexin", "Ixtal Vordel", "Corrin Column Heater"}},
        {ScanColumn::SerialNumber, {"a-1", "C-3", "B-2"}},
        {ScanColumn::Version, {"10.0", "1.9", "1.10"}},
        {ScanColumn::Address, {"3", "192.168.0.9", "12"}},
    };
    for (const Case& c : cases) {
        ScanDialog dialog(m_remote, 0, 1);
        ShowActive(&dialog);
        Tick();
        ClickHeading(dialog, c.column);
        EXPECT_EQ(Column(dialog, c.column), c.descending) << static_cast<int>(c.column);
        ClickHeading(dialog, c.column);
        EXPECT_EQ(Column(dialog, c.column), Strings(c.descending.rbegin(), c.descending.rend()))
            << static_cast<int>(c.column);
    }
}

// Sorting moves whole rows: the selection stays on its instrument, and OK
// answers that instrument's table index.
TEST_F(ScanDialogTest, OkAnswersTheTableIndexOfTheSortedRow) {
    m_remote.AddInstrument(Entry("first", "1", "1", "10.0.0.1"), false);
    m_remote.AddInstrument(Entry("second", "2", "2", "10.0.0.2"), false);
    m_remote.AddInstrument(Entry("third", "3", "3", "10.0.0.3"), false);
    ScanDialog dialog(m_remote, 0, 1);
    ShowActive(&dialog);
    Tick();
    SelectRow(dialog, 0);
    ClickHeading(dialog, ScanColumn::Address);
    EXPECT_EQ(Column(dialog, ScanColumn::InstrumentType), (Strings{"third", "second", "first"}));
    EXPECT_EQ(dialog.List()->currentItem()->text(0), "first");
    SelectRow(dialog, 0);  // "third", which the table holds at index 2
    Button(dialog, res::kOk)->click();
    EXPECT_EQ(dialog.Selection(), 2);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Without a pick wanted there is one centred "Close", which ends the search
// with OK and no selection.
TEST_F(ScanDialogTest, NoPickWantedShowsOneCentredClose) {
    m_remote.AddInstrument(Entry("Pexin", "?", "?", "12", CommunicationType::Gpib), false);
    tolk::ScopedDialogRunner runner([&](QDialog& dialog) {
        QPushButton* close = Button(dialog, res::kOk);
        EXPECT_EQ(close->text(), "Close");
        EXPECT_TRUE(close->isVisible());
        EXPECT_LE(std::abs(close->geometry().center().x() - dialog.width() / 2), 1);
        EXPECT_FALSE(Button(dialog, res::kCancel)->isVisible());
        EXPECT_FALSE(Button(dialog, res::kSpareCancel)->isVisible());
        close->click();
        return dialog.result();
    });
    m_remote.WantUserSelection(0);
    m_remote.SetSelection(5);
    m_remote.FindInstruments(1, 1);
    EXPECT_EQ(m_remote.GetUserActionFromScan(), Remote::UserActionOK);
    EXPECT_EQ(m_remote.GetSelection(), -1);
    EXPECT_TRUE(BoxTexts().empty());
}

// OK without a selected row says so and keeps the dialog; Cancel ends it
// with Cancel, unless the dialog closes itself automatically.
TEST_F(ScanDialogTest, OkNeedsARowAndCancelSetsCancel) {
    struct Case {
        int autoClose;
        Remote::eUserAction action;
    } cases[] = {{0, Remote::UserActionCancel}, {1, Remote::UserActionNone}};
    for (const Case& c : cases) {
        tolk::ScopedDialogRunner runner([&](QDialog& dialog) {
            Strings expected = BoxTexts();
            expected.push_back("You must select an instrument");
            Button(dialog, res::kOk)->click();
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(BoxTexts(), expected);
            Button(dialog, res::kCancel)->click();
            EXPECT_FALSE(dialog.isVisible());
            return dialog.result();
        });
        m_remote.AutoCloseScanningDialog(c.autoClose);
        m_remote.SetUserAction(Remote::UserActionNone);
        m_remote.FindInstruments(1, 1);
        EXPECT_EQ(m_remote.GetUserActionFromScan(), c.action) << c.autoClose;
        EXPECT_EQ(m_remote.GetSelection(), -1);
        m_remote.FindInstruments(1, 0);
    }
}

// The menu opens only on a row: pop-up 0 (with the serial number) when a
// pick is wanted, pop-up 1 otherwise.
TEST_F(ScanDialogTest, RightClickOpensTheMenuOnlyOnARow) {
    m_remote.AddInstrument(Entry("Pexin", "?", "?", "12", CommunicationType::Gpib), false);
    const Strings control{"Set Serial Number", "", "Enable Visual Identification",
                          "Disable Visual Identification"};
    const Strings visual{"Enable Visual Identification", "Disable Visual Identification"};
    for (int want : {1, 0}) {
        ScanDialog dialog(m_remote, 0, want);
        ShowActive(&dialog);
        Tick();
        RightClick(dialog, QPoint(5, dialog.List()->viewport()->height() - 5));
        EXPECT_FALSE(Menu(dialog)->isVisible());
        RightClick(dialog, RowCentre(dialog, 0));
        EXPECT_TRUE(Menu(dialog)->isVisible());
        Strings items;
        for (QAction* action : Menu(dialog)->actions())
            items.push_back(action->text().toStdString());
        EXPECT_EQ(items, want ? control : visual);
        Menu(dialog)->hide();
    }
}

}  // namespace
