/*
 * Creates the labelled, numbered widgets of the service dialogs and keeps two kinds of them up to
 * date: value fields and solvent radios. The widgets are made without a parent, so the caller must
 * place them in a layout or otherwise take ownership.
 */
#include "IxtalDiagnostics/dialogs/DialogParts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "TolkCommon/controls/QtDialogControls.h"

namespace ixtal {

namespace {
// Returns the pointer with its own type, so a widget can be created and numbered in one
// expression.
template <typename Widget>
Widget* WithId(Widget* widget, int id) {
    tolk::SetControlId(widget, static_cast<unsigned>(id));
    return widget;
}
}  // namespace

QPushButton* MakeButton(const char* text, int id) {
    return WithId(new QPushButton(text), id);
}

QRadioButton* MakeRadio(const char* text, int id) {
    return WithId(new QRadioButton(text), id);
}

QLineEdit* MakeEdit(int id, int maxLength) {
    auto* edit = WithId(new QLineEdit, id);
    edit->setMaxLength(maxLength);
    return edit;
}

QComboBox* MakeCombo(int id, const char* const* items, size_t count) {
    auto* box = WithId(new QComboBox, id);
    for (size_t i = 0; i < count; ++i) box->addItem(items[i]);
    return box;
}

namespace {
constexpr int kValueWidth = 80;
}  // namespace

QLabel* MakeValue(int id) {
    auto* label = WithId(new QLabel("---"), id);
    label->setMinimumWidth(kValueWidth);
    label->setFrameShape(QFrame::StyledPanel);
    return label;
}

void ShowValue(QLabel* value, const QString& text) {
    value->setText(text);
    // The width is measured after the new text is set and compared with the constant, not the
    // previous minimum. A hint of 130 gives 130, and a later hint of 50 brings it back to 80.
    value->setMinimumWidth(std::max(kValueWidth, value->sizeHint().width()));
}

QGroupBox* MakeGroup(const char* title, QLayout* layout) {
    auto* box = new QGroupBox(title);
    box->setLayout(layout);
    return box;
}

SolventRadios MakeSolventRadios(QObject* owner, const char* const (&texts)[4],
                                const int (&ids)[4]) {
    SolventRadios radios{};
    QButtonGroup* groups[] = {new QButtonGroup(owner), new QButtonGroup(owner)};
    for (int i = 0; i < 4; ++i) {
        radios[i] = MakeRadio(texts[i], ids[i]);
        // Indexes 0 and 1 go to the first group, 2 and 3 to the second.
        groups[i / 2]->addButton(radios[i]);
    }
    return radios;
}

void CheckSolventRadios(const SolventRadios& radios, int solventA, int solventB) {
    for (int i = 0; i < 4; ++i) {
        const int solvent = i < 2 ? solventA : solventB;
        // A radio of a group is cleared only with the group's exclusivity off.
        QButtonGroup* group = radios[i]->group();
        group->setExclusive(false);
        // i % 2 + 1 runs 1, 2, 1, 2, so solventA 2 with solventB 0 checks only radios[1].
        radios[i]->setChecked(solvent == i % 2 + 1);
        group->setExclusive(true);
    }
}

}  // namespace ixtal
