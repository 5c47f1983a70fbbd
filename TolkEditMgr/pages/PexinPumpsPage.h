// PexinPumpsPage: the "Lusk Pumps" page of the Pexin module (template 231,
// `CPexinPage` of the design) over its PexinPumpsModel. Per pump A, B, C a
// group box titled with the pump's name, the initial flow edit, the solvent
// combo, the low and high limit edits with their unit texts and the flow
// contribution text; a disabled pump's four editable controls are
// disabled.
//
// Each of the nine edits is checked when it loses the focus, in a queued
// call after the focus moved, while the editor dialog's check-on-leaving
// flag is set (a press on Cancel clears it first): an entry outside its
// variable's limits is explained and the focus goes back to it. Qt's own
// tooltips and help.
#pragma once

#include <array>
#include <memory>

#include "TolkEditMgr/pages/ModelPage.h"
#include "TolkEditMgr/pages/PexinPumpsModel.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class PexinPumpsPage : public ModelPage {
    Q_OBJECT

public:
    static constexpr unsigned kTemplate = 231;
    // Per pump A, B, C.
    struct PumpControls {
        unsigned group, flow, solvent, lowLimit, lowUnit, highLimit, highUnit, contribution;
    };
    static constexpr PumpControls kControls[kPexinPumpCount] = {
        {442, 417, 418, 419, 452, 395, 455, 499},
        {443, 394, 413, 396, 453, 397, 456, 500},
        {444, 399, 414, 398, 454, 400, 457, 501},
    };

    // `unused` keeps the makers' form: the page belongs to no pump slot.
    PexinPumpsPage(std::unique_ptr<PageOwner> owner, QDialog* dialog, int unused = 0);

    PexinPumpsModel& Model() { return static_cast<PexinPumpsModel&>(BaseModel()); }

    bool OnKillActive() override { return UpdateData(true); }

protected:
    void OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;

private:
    struct PumpWidgets {
        QGroupBox* group;
        QLineEdit* flow;
        QComboBox* solvent;
        QLineEdit* lowLimit;
        QLineEdit* highLimit;
        QLabel* lowUnit;
        QLabel* highUnit;
        QLabel* contribution;
    };
    void BuildPump(PageTemplate& layout, int pump, int top);

    std::array<PumpWidgets, kPexinPumpCount> m_pumps{};
    FieldCheckOnLeaving m_fieldCheck;
};
