// IxtalMobilePhasePage: the "Mobile Phase" page of an Ixtal pump slot
// (template 202, `CGeneralPage` of the design) over its
// IxtalMobilePhaseModel: line valves A1/A2 (388/389) and B1/B2 (390/391),
// solvent combos A 412 and B 413 with their list editor "..." 493, pressure
// limits low 393 and high 394 with their unit texts 450 and 451, the seal
// wash period 392, the gradient label 401 and grid 379, and on the first
// pump slot the comment 502 with its editor "..." 495 and the views
// "System" 414 and "Pump Only" 415 (hidden on the other slots).
//
// The only page with the page base's tooltips (the schema prompts of 502,
// 392, 393, 394) and F1 help. Leaving a solvent combo stores the solvent
// list at once.
#pragma once

#include <memory>

#include "TolkEditMgr/pages/IxtalMobilePhaseModel.h"
#include "TolkEditMgr/pages/MobilePhasePage.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

class IxtalMobilePhasePage : public MobilePhasePage {
    Q_OBJECT

public:
    // The template and its controls besides the shared ones.
    enum : unsigned {
        kTemplate = 202,
        kLineBLabel = 374,
        kLineALabel = 382,
        kLineA1 = 388,
        kLineA2 = 389,
        kLineB1 = 390,
        kLineB2 = 391,
        kSealWash = 392,
        kSystem = 414,
        kPumpOnly = 415,
        kSolventListButton = 493,
        kCommentButton = 495,
        kComment = 502,
        kCommentLabel = 503,
    };

    IxtalMobilePhasePage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int slot);

    IxtalMobilePhaseModel& Model() { return static_cast<IxtalMobilePhaseModel&>(BaseModel()); }

    bool CompleteEdit() override;

    // "..." 495: the comment in the channel description dialog.
    void OnEditComment();
    // "..." 493: the solvent list editor.
    void OnEditSolventList();
    void OnPumpOnly();
    void OnSystem();

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    // Every activation shows the System view.
    void OnActivated() override { ShowView(); }

private:
    // The view buttons show the model's view.
    void ShowView();

    QRadioButton* m_lineA[2];
    QRadioButton* m_lineB[2];
    QLineEdit* m_comment;
    QRadioButton* m_system;
    QRadioButton* m_pumpOnly;
};
