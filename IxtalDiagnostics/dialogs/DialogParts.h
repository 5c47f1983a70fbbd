// Small pieces that the service dialogs are built from: widgets that carry
// their control identifier, a group box around a layout, and a value field
// that starts at "---".
#pragma once

#include <QString>
#include <array>
#include <cstddef>

class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QWidget;

namespace ixtal {

QPushButton* MakeButton(const char* text, int id);
QRadioButton* MakeRadio(const char* text, int id);
QLineEdit* MakeEdit(int id, int maxLength = 32767);
// A combo box with `items`.
template <size_t N>
QComboBox* MakeCombo(int id, const char* const (&items)[N]);
QComboBox* MakeCombo(int id, const char* const* items, size_t count);
// A value field: framed text, "---" until it is filled.
QLabel* MakeValue(int id);
// Shows `text` in a value field; the field (and with it its dialog's
// layout) widens when the text needs more room than it has.
void ShowValue(QLabel* value, const QString& text);
QGroupBox* MakeGroup(const char* title, QLayout* layout);

// The solvent radios A1, A2, B1, B2: A1 and A2 exclude each other, as do
// B1 and B2 (button groups owned by `owner`).
using SolventRadios = std::array<QRadioButton*, 4>;
SolventRadios MakeSolventRadios(QObject* owner, const char* const (&texts)[4], const int (&ids)[4]);
// Checks the radio of solvent A (1 or 2) and of solvent B; any other value
// leaves both of its radios clear.
void CheckSolventRadios(const SolventRadios& radios, int solventA, int solventB);

template <size_t N>
QComboBox* MakeCombo(int id, const char* const (&items)[N]) {
    return MakeCombo(id, items, N);
}

}  // namespace ixtal
