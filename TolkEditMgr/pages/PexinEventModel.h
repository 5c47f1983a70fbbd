// PexinEventModel: the values of the Pexin module's "Events" page (template
// 253, `CEventPexinPage` of the design; the widget is PexinEventPage): the
// initial states of the module's four switches, the run-events box and the
// event grid of the module's event table (EventPageCore), with the flow
// events: every Lusk pump that the configuration enables and whose flow is
// no chromatographic contributor is offered "Set Flow <letter>" (events 7
// to 9), whose action is the pump's new flow.
//
// Completing the edit applies the pump configuration first
// (PexinPumpsModel::ApplyPumpConfiguration); when that withdrew the run
// events, the page takes the module's box and rows again before it saves,
// so that they stay withdrawn. Saving a change also writes the pumps'
// flow contributions read at set-up.
//
// The configuration is that of the editor's system (PageOwner); a pump key
// read here without `Enable` gets 0 (the pumps page writes 1).
#pragma once

#include <array>
#include <string>

#include "TolkEditMgr/pages/EventPageModel.h"
#include "TolkEditMgr/pages/PexinConfiguration.h"

class PexinParameters;

class PexinEventModel : public EventPageModel {
public:
    static constexpr int kSwitchCount = 4;

    // `moduleIndex` goes to the event grid only.
    PexinEventModel(PageOwner& owner, int moduleIndex);

    const std::string& FlowContribution(int pump) const {
        return m_contributions.at(static_cast<size_t>(pump));
    }
    PexinParameters& Module();
    EventPageValues ModuleValues() override;

    // The page's set-up: the contributions, the event choices from the
    // schema and the flow events of the pumps that take them.
    void SetUp() override;
    // The contributions become the pumps' `Contributor` values.
    void ReadFlowContributions();

    // Whether pump `pump` (0 for A) of the system's Pexin configuration
    // takes flow events: `Enable` exactly 1 (written 0 when missing) and
    // `Contributor` exactly "None" (the Pexin key written "Pexin_1" when
    // missing).
    static bool IsFlowEventPump(int pump, const std::string& system);

protected:
    // The pump configuration applied; withdrawn run events reloaded.
    void BeforeSave() override;
    // The flow contributions read at set-up.
    void SaveMore() override;

private:
    std::array<std::string, kPexinPumpCount> m_contributions;
};
