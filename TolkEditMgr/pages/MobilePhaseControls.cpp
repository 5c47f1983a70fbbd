/*
 * Finishes a mobile-phase page in a fixed order: the combos are attached before the model's
 * set-up, which fills them from the solvent list and reads the pressure unit that both labels show
 * at the end.
 */
#include "TolkEditMgr/pages/MobilePhaseControls.h"

#include <QLabel>

#include "TolkCommon/controls/EditorPage.h"
#include "TolkCommon/controls/GrowToText.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkEditMgr/grids/GradientGridView.h"
#include "TolkEditMgr/pages/MobilePhaseModel.h"

namespace {

constexpr unsigned kGridId = 379;

}  // namespace

GradientGridView* SetUpMobilePhase(EditorPage& page, MobilePhaseModel& model,
                                   std::initializer_list<unsigned> solventIds,
                                   const TemplateRect& grid, QLabel* lowUnit, QLabel* highUnit) {
    int index = 0;
    // Ids map to solvents by position: {412, 413} makes 412 solvent 0 and 413 solvent 1. More ids
    // than the model has solvents would make the list lookup throw.
    for (unsigned id : solventIds) model.Core().AttachSolventCombo(index++, PageCombo(page, id));
    model.SetUp();
    auto* view = new GradientGridView(model.Grid(), &page);
    tolk::SetControlId(view, kGridId);
    tolk::DialogUnits(page.font()).Place(view, grid.x, grid.y, grid.width, grid.height);
    view->resize(view->width(), view->WholeRowsHeight(view->height()));
    view->setFocusPolicy(Qt::ClickFocus);
    view->show();
    const QString unit = QString::fromStdString(model.Core().PressureUnit());
    for (QLabel* label : {lowUnit, highUnit}) {
        label->setText(unit);
        tolk::GrowToText(*label);
    }
    return view;
}
