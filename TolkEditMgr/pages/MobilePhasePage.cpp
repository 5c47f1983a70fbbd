/*
 * Builds the controls that the mobile-phase pages share, in two stages. The Add functions create
 * them from a page's placement tables and keep pointers to those needed later: the solvent combos,
 * the list button and the two unit labels. SetUpMobilePhase then ties the controls to the model
 * and creates the grid. It has to come last, because it looks up the combos by identifier and
 * writes through the stored label pointers.
 */
#include "TolkEditMgr/pages/MobilePhasePage.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "TolkCommon/controls/GrowToText.h"
#include "TolkCommon/controls/Label.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/grids/GradientGridView.h"

namespace {

QLabel* AddStatic(PageTemplate& layout, const char* text, const TemplateRect& place,
                  unsigned id = 0) {
    return layout.Static(text, place.x, place.y, place.width, place.height, id);
}

QLineEdit* AddEdit(PageTemplate& layout, unsigned id, const TemplateRect& place) {
    return layout.Edit(id, place.x, place.y, place.width, place.height);
}

}  // namespace

void MobilePhasePage::AddSolventNames(PageTemplate& layout, const SolventNamesPlaces& places,
                                      unsigned listButtonId) {
    const TemplateRect& group = places.group;
    layout.Group("Solvent Names", group.x, group.y, group.width, group.height);
    AddStatic(layout, "A:", places.labelA, kSolventALabel);
    m_solventA = layout.DropDown(kSolventA, places.comboA.x, places.comboA.y, places.comboA.width);
    const TemplateRect& button = places.listButton;
    m_listButton =
        layout.Button(listButtonId, "...", button.x, button.y, button.width, button.height);
    AddStatic(layout, "B:", places.labelB, kSolventBLabel);
    m_solventB = layout.DropDown(kSolventB, places.comboB.x, places.comboB.y, places.comboB.width);
}

void MobilePhasePage::AddPressureLimits(PageTemplate& layout, const PressureLimitsPlaces& places) {
    const TemplateRect& group = places.group;
    layout.Group("Pressure Limits", group.x, group.y, group.width, group.height);
    AddStatic(layout, "Low:", places.lowLabel);
    AddEdit(layout, kLowLimit, places.lowEdit);
    // The unit labels are kept, unlike the edits beside them, because SetUpMobilePhase replaces
    // "psi" with the model's own unit.
    m_lowUnit = AddStatic(layout, "psi", places.lowUnit, kLowUnit);
    AddStatic(layout, "High:", places.highLabel);
    AddEdit(layout, kHighLimit, places.highEdit);
    m_highUnit = AddStatic(layout, "psi", places.highUnit, kHighUnit);
}

void MobilePhasePage::AddGradientLabel(PageTemplate& layout, const TemplateRect& place) {
    Label* label = layout.LabelControl(kGradientLabel, "Gradient:", place.x, place.y, place.width,
                                       place.height);
    label->SetFontSize(10);
    label->SetVerticalAlignment(tolk::kAlignBottom);
}

void MobilePhasePage::SetUpMobilePhase(std::initializer_list<unsigned> solventIds,
                                       const TemplateRect& grid) {
    MobilePhaseModel& model = MobileModel();
    int index = 0;
    // The place in the list is the solvent index: the first identifier is attached as 0, the
    // second as 1, so the order of `solventIds` matters.
    for (unsigned id : solventIds) model.Core().AttachSolventCombo(index++, PageCombo(*this, id));
    model.SetUp();
    m_gridView = new GradientGridView(model.Grid(), this);
    tolk::SetControlId(m_gridView, kGrid);
    tolk::DialogUnits(font()).Place(m_gridView, grid.x, grid.y, grid.width, grid.height);
    // Place has just set the template's height in pixels; the grid turns that into its height for
    // whole rows, and the width stays.
    m_gridView->resize(m_gridView->width(), m_gridView->WholeRowsHeight(m_gridView->height()));
    m_gridView->setFocusPolicy(Qt::ClickFocus);
    m_gridView->show();
    const QString unit = QString::fromStdString(model.Core().PressureUnit());
    // Both labels must exist by now, so AddPressureLimits has to run first. The new unit may be
    // wider than the "psi" the template left room for.
    for (QLabel* label : {m_lowUnit, m_highUnit}) {
        label->setText(unit);
        tolk::GrowToText(*label);
    }
}
