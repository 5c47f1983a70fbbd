// What the tests of the remote library's dialogs share: the instrument table
// filled by hand, the UI timers on the virtual clock, the message boxes
// shown, and a look at the search dialog's list and buttons.
#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/tests/RemoteFixture.h"
#include "TolkRemoteDialogs/RemoteResources.h"
#include "TolkRemoteDialogs/ScanDialog.h"

namespace dialogs_testing {

// A Remote that adds entries to the table as a bus scan does.
class TableFiller : public Remote {
public:
    using Remote::AddInstrument;
};

inline InstrumentInfo Entry(const char* name, const char* serialNumber, const char* version,
                            const std::string& address,
                            CommunicationType type = CommunicationType::Ethernet) {
    InstrumentInfo entry;
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    std::snprintf(entry.serialNumber, sizeof entry.serialNumber, "%s", serialNumber);
    std::snprintf(entry.version, sizeof entry.version, "%s", version);
    entry.address = address;
    entry.communicationType = type;
    return entry;
}

class RemoteDialogsTest : public tolk::testing::QtWidgetTest {
protected:
    void SetUp() override {
        QtWidgetTest::SetUp();
        m_remote.FindInstruments(1, 0);  // an empty table
        m_boxes = std::make_unique<remote_testing::ShownBoxes>();
    }
    void TearDown() override {
        m_boxes.reset();
        QtWidgetTest::TearDown();
    }

    // One tick of the search dialog's timer.
    void Tick() { Clock().Advance(std::chrono::milliseconds(500)); }

    // The texts of one column, row by row as shown.
    static std::vector<std::string> Column(const ScanDialog& dialog, ScanColumn column) {
        std::vector<std::string> texts;
        QTreeWidget* list = dialog.List();
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            texts.push_back(list->topLevelItem(row)->text(static_cast<int>(column)).toStdString());
        }
        return texts;
    }
    static QPushButton* Button(const QWidget& dialog, unsigned id) {
        return qobject_cast<QPushButton*>(tolk::FindControl(&dialog, id));
    }
    // A click on the column's heading.
    static void ClickHeading(const ScanDialog& dialog, ScanColumn column) {
        QHeaderView* header = dialog.List()->header();
        const int section = static_cast<int>(column);
        const QPoint middle(
            header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }
    // A right-click at a point of the list's rows area.
    static void RightClick(const ScanDialog& dialog, const QPoint& point) {
        QWidget* viewport = dialog.List()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
    }
    static QPoint RowCentre(const ScanDialog& dialog, int row) {
        QTreeWidget* list = dialog.List();
        return list->visualItemRect(list->topLevelItem(row)).center();
    }
    // The instrument menu and its command of that identifier.
    static QMenu* Menu(const ScanDialog& dialog) { return dialog.findChild<QMenu*>(); }
    static QAction* MenuCommand(const ScanDialog& dialog, unsigned command) {
        for (QAction* action : Menu(dialog)->actions()) {
            if (!action->isSeparator() && action->data().toUInt() == command) return action;
        }
        return nullptr;
    }
    static void SelectRow(const ScanDialog& dialog, int row) {
        dialog.List()->setCurrentItem(dialog.List()->topLevelItem(row));
    }

    std::vector<std::string> BoxTexts() const { return m_boxes->Texts(); }

    TableFiller m_remote;

private:
    std::unique_ptr<remote_testing::ShownBoxes> m_boxes;
};

}  // namespace dialogs_testing
