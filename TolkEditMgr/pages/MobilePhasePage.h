// MobilePhasePage: the base of the mobile-phase page widgets (Ixtal, Fennick
// and Tamber pumps) over their MobilePhaseModel. It holds what the three
// have alike: the controls their templates share, by the same identifiers;
// the group of pressure limits, the group of solvent names A and B and the
// gradient label, each placed where the page's template puts it; and, once
// the window exists, the solvent combos attached to the model's shared
// list, the model's set-up, the gradient grid's window on its template
// rectangle (it takes clicks, not the tab focus) and the locale's pressure
// unit in both unit texts. Leaving the page is the model's.
#pragma once

#include <initializer_list>
#include <memory>

#include "TolkEditMgr/pages/MobilePhaseModel.h"
#include "TolkEditMgr/pages/ModelPage.h"

class GradientGridView;
class QComboBox;
class QLabel;
class QPushButton;

// The controls of the mobile-phase templates that share their identifiers;
// each page names its other controls in a table of its own.
struct MobilePhaseControlIds {
    // Solvents A and B: label and combo.
    static constexpr unsigned kSolventALabel = 381, kSolventA = 412;
    static constexpr unsigned kSolventBLabel = 373, kSolventB = 413;
    // Pressure limits: edit and unit text.
    static constexpr unsigned kLowLimit = 393, kLowUnit = 450;
    static constexpr unsigned kHighLimit = 394, kHighUnit = 451;
    static constexpr unsigned kGradientLabel = 401, kGrid = 379;
};

// Where a template puts the group "Pressure Limits": the group, then the
// label, the edit and the unit text of the low limit and of the high limit.
struct PressureLimitsPlaces {
    TemplateRect group;
    TemplateRect lowLabel, lowEdit, lowUnit;
    TemplateRect highLabel, highEdit, highUnit;
};

// Where a template puts the group "Solvent Names" of solvents A and B: the
// group, the label and combo of A, the list editor "...", the label and
// combo of B.
struct SolventNamesPlaces {
    // A drop-down combo: its height is the template's.
    struct Combo {
        int x, y, width;
    };
    TemplateRect group;
    TemplateRect labelA;
    Combo comboA;
    TemplateRect listButton;
    TemplateRect labelB;
    Combo comboB;
};

class MobilePhasePage : public ModelPage, public MobilePhaseControlIds {
    Q_OBJECT

public:
    // Null until the window exists.
    GradientGridView* GridView() const { return m_gridView; }

    bool OnKillActive() override { return MobileModel().OnKillActive(); }

protected:
    using ModelPage::ModelPage;

    MobilePhaseModel& MobileModel() { return static_cast<MobilePhaseModel&>(BaseModel()); }

    // Places the group "Solvent Names" with the list editor `listButtonId`.
    void AddSolventNames(PageTemplate& layout, const SolventNamesPlaces& places,
                         unsigned listButtonId);
    // Places the group "Pressure Limits".
    void AddPressureLimits(PageTemplate& layout, const PressureLimitsPlaces& places);
    // Places the gradient label (10 points, at the bottom of its rectangle).
    void AddGradientLabel(PageTemplate& layout, const TemplateRect& place);
    // Once the window exists: the solvent combos `solventIds` are those of
    // solvents A, B, ... in turn; the grid's window becomes a child of the
    // page.
    void SetUpMobilePhase(std::initializer_list<unsigned> solventIds, const TemplateRect& grid);

    // The controls of AddSolventNames (null without it).
    QComboBox* SolventA() const { return m_solventA; }
    QComboBox* SolventB() const { return m_solventB; }
    QPushButton* ListButton() const { return m_listButton; }

private:
    QComboBox* m_solventA = nullptr;
    QComboBox* m_solventB = nullptr;
    QPushButton* m_listButton = nullptr;
    QLabel* m_lowUnit = nullptr;
    QLabel* m_highUnit = nullptr;
    GradientGridView* m_gridView = nullptr;
};
