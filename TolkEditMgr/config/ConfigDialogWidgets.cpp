/*
 * Creates labels and lists as children of the given parent, which then owns them, and fills lists
 * without sending signals.
 */
#include "TolkEditMgr/config/ConfigDialogWidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/QtDialogControls.h"

QLabel* AddLabel(QWidget* parent, const tolk::DialogUnits& units, const char* text, int x, int y,
                 int width, int height) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    units.Place(label, x, y, width, height);
    return label;
}

QComboBox* AddList(QWidget* parent, const tolk::DialogUnits& units, unsigned id, int x, int y,
                   int width, int height) {
    auto* list = new QComboBox(parent);
    tolk::SetControlId(list, id);
    units.Place(list, x, y, width, height);
    return list;
}

void ShowEntries(QComboBox* list, const std::vector<std::string>& entries, int index) {
    // Clearing and refilling change the current index, which would otherwise reach connected slots
    // as if the user had chosen something.
    const QSignalBlocker quiet(list);
    list->clear();
    for (const std::string& entry : entries) list->addItem(QString::fromStdString(entry));
    // Qt selects the first item added to an empty list, so -1 must be set explicitly.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}
