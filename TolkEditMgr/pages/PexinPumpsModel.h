// PexinPumpsModel: the values of the "Lusk Pumps" page (template 231,
// `CPexinPage` of the design; the widget is PexinPumpsPage). For each Lusk
// pump A, B, C of the method's Pexin module: the initial flow, the solvent
// name and the low and high pressure limits (in the locale's unit), and what
// the system configuration says of the pump: its name, whether it is
// enabled (a disabled pump keeps its values but cannot be edited) and its
// flow contribution ("Flow Contribution: %s", empty for "None"), which is
// copied into the module's FlowContribution<letter> when the configuration
// is read.
//
// ApplyPumpConfiguration brings a Pexin module into line with the
// configuration of a system and withdraws its run events when one of them
// sets the flow of a pump that can no longer take flow events; the Pexin
// event page and the Ixtal mobile-phase page call it.
//
// GUI thread; the solvent combos are the widget's.
#pragma once

#include <array>
#include <string>

#include "TolkCommon/controls/MruList.h"
#include "TolkEditMgr/pages/PageModel.h"
#include "TolkEditMgr/pages/PexinConfiguration.h"

class PexinParameters;

class PexinPumpsModel : public PageModel {
public:
    struct Pump {
        float flow = 0;
        int highLimit = 0;
        int lowLimit = 0;
        std::string solvent;
        // From the configuration.
        std::string name;
        bool enabled = true;
        std::string contributionText;
    };

    explicit PexinPumpsModel(PageOwner& owner);

    Pump& PumpAt(int pump) { return m_pumps.at(static_cast<size_t>(pump)); }
    MruList& SolventList(int pump) { return m_solventLists.at(static_cast<size_t>(pump)); }
    const std::string& PressureUnit() const { return m_pressureUnit; }
    PexinParameters& Module();

    // The page's set-up: the pumps' names, enabling and contributions from
    // the configuration (the module's contributions refreshed), the solvent
    // lists, the pressure unit.
    void ReadConfiguration();

    void LoadFromMethod() override;
    void SaveToMethod() override;
    bool CompleteEdit() override;

    // The module's contributions become the configuration's (None for a
    // disabled pump); while run events are on, a run event that sets the
    // flow of a pump that cannot take flow events clears every run event,
    // with the message "Pexin events have been cleared." (once). True; the
    // function says in `cleared` whether it cleared the events.
    static bool ApplyPumpConfiguration(PexinParameters* module, const std::string& system,
                                       bool* cleared = nullptr);

private:
    bool Differs(PexinParameters& module);

    std::array<Pump, kPexinPumpCount> m_pumps;
    std::array<MruList, kPexinPumpCount> m_solventLists;
    std::string m_pressureUnit = "psi";
    float m_pressureFactor = 1;
};
