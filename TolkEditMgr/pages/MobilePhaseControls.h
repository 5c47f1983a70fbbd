// What the mobile-phase page widgets (Ixtal, Fennick and Tamber pumps) do
// alike once their window exists: the solvent combos attached to the
// model's shared list, the model's set-up, the gradient grid's window 379
// on its template rectangle (it takes clicks, not the tab focus) and the
// locale's pressure unit in both unit texts.
#pragma once

#include <initializer_list>

#include "TolkEditMgr/pages/PageWidget.h"

class EditorPage;
class GradientGridView;
class MobilePhaseModel;
class QLabel;

// The solvent combos `solventIds` are those of solvents A, B, ... in turn.
// Returns the grid's window, a child of the page.
GradientGridView* SetUpMobilePhase(EditorPage& page, MobilePhaseModel& model,
                                   std::initializer_list<unsigned> solventIds,
                                   const TemplateRect& grid, QLabel* lowUnit, QLabel* highUnit);
