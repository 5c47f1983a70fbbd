// IxtalMobilePhaseModel: the values of an Ixtal pump's "Mobile Phase" page
// (template 202, `CGeneralPage` of the design; the widget is
// IxtalMobilePhasePage): the solvent selection valve of lines A and B (A1
// or A2, B1 or B2), the solvent names, the pressure limits, the seal wash
// period and the gradient table of the module "Vordel<slot+1>"; on the
// first pump slot also the method's comment and two views of the gradient.
//
// Views (first pump slot): "System" shows the gradient as the method stores
// it, for the whole system, editable; "Pump Only" shows, greyed, what this
// pump alone delivers once the flows that the Pexin module's contributing
// pumps add to lines A and B are taken off (SystemGradient.h). The check
// behind Pump Only (and behind completing the edit) stores changed grid rows
// into the gradient table first, which the next save counts as a change;
// the grid is refilled from the table when the System view returns while it
// shows pump values (and only then, so that edits not yet stored stay).
//
// The gradient of the first slot is checked against the Pexin flows when
// the edit completes; a row that the pump cannot deliver keeps the edit
// open with one of four messages and the row selected.
#pragma once

#include <string>
#include <vector>

#include "TolkEditMgr/pages/MobilePhaseModel.h"
#include "TolkEditMgr/pages/SystemGradient.h"

class IxtalParameters;

class IxtalMobilePhaseModel : public MobilePhaseModel {
public:
    static constexpr int kCommentLength = 250;

    IxtalMobilePhaseModel(PageOwner& owner, int slot)
        : MobilePhaseModel(owner, GradientGrid::kIxtal, slot, 2) {}

    IxtalParameters& Module();

    // The page's values (local pressure units).
    int highLimit = 6000;
    int lowLimit = 0;
    float sealWashPeriod = 0;
    int lineAValve = 0;  // 0 A1, 1 A2
    int lineBValve = 0;  // 0 B1, 1 B2
    std::string solventA;
    std::string solventB;
    std::string comment;  // the stored form, "<cr>" for each line break

    // What the Pexin pumps add to lines A and B (first slot; 0 elsewhere).
    float PexinIntoA() const { return m_pexinIntoA; }
    float PexinIntoB() const { return m_pexinIntoB; }
    bool PumpOnly() const { return m_pumpOnly; }
    // Whether the grid shows the greyed pump values.
    bool ShowsPumpValues() const { return m_gridShowsPumpValues; }

    // The page's set-up, with the System view.
    void SetUp() override;

    void LoadFromMethod() override;
    void SaveToMethod() override;
    bool CompleteEdit() override;
    // Every activation returns to the System view, then loads the first
    // time.
    void OnSetActive() override;

    // The grid again holds the table's rows.
    void ReloadGradient();
    // Checks the System gradient against the Pexin flows (after storing the
    // grid's rows into the table); with `convert` the grid then shows the
    // Pump Only values. With `skipWhenPumpOnly`, true at once while Pump
    // Only is shown.
    bool ValidateSystemGradient(bool convert, bool skipWhenPumpOnly);
    void OnPumpOnly();
    void OnSystem();

private:
    bool Differs(IxtalParameters& module);
    void AddPexinFlows();
    std::vector<GradientPoint> TableRows(IxtalParameters& module);

    float m_pexinIntoA = 0;
    float m_pexinIntoB = 0;
    bool m_pumpOnly = false;
    // Set while a failed check returns to the System view (the view
    // buttons are then left alone).
    bool m_viewReturn = false;
    bool m_gridShowsPumpValues = false;
    // The check stored changed grid rows into the table: the next save
    // counts them as a change.
    bool m_gradientStored = false;
};
