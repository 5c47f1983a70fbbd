// Small builders the configuration dialogs share: a text label and a
// drop-down list placed on a template rectangle (dialog units) with their
// control identifiers, and filling a list from texts.
#pragma once

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QWidget;

namespace tolk {
class DialogUnits;
}

QLabel* AddLabel(QWidget* parent, const tolk::DialogUnits& units, const char* text, int x, int y,
                 int width, int height = 8);
// A drop-down list without edit field; `height` is its closed height.
QComboBox* AddList(QWidget* parent, const tolk::DialogUnits& units, unsigned id, int x, int y,
                   int width, int height = 12);
// Replaces the list's entries and selects `index` (nothing outside them).
void ShowEntries(QComboBox* list, const std::vector<std::string>& entries, int index);
