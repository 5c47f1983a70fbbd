// A model of an Ixtal binary gradient pump on an EthernetInstrument.
//
//   21 status     the 25-byte status: state, remote alarms (set while an
//                 alarm is queued), flow and composition from the loaded
//                 gradient at the run time (the first row while idle with
//                 the pump on, no flow with it off), run time
//   18 alarm      the oldest queued alarm (level 0, no text when none)
//   22 load       decodes the method and keeps it; an undecodable payload is
//                 refused (reply code 1)
//   15 start      the run starts on the clock; it ends by itself once the
//                 method's run time (when above 0) has passed
//   16 stop       the run ends
//   1005, 1006    pump on, pump off
//
// States: 0 initializing, 1 idle, 2 running, 3 error, 4 and 5 diagnostic,
// 6 priming. A test sets the state (the error state, say) with SetState;
// while a run is on the status says 2 unless another state was set.
#pragma once

#include <vector>

#include "Simulators/ethernet/InstrumentModel.h"
#include "TolkInstr/ixtal/IxtalTransmittedMethod.h"

namespace tolk::sim {

class IxtalPumpModel : public InstrumentModel {
public:
    IxtalPumpModel();

    void SetState(uint8_t state);
    void SetPressure(float pressure);
    // The last method loaded (the default method before any).
    CIxtalTransmittedMethod Method() const;
    bool MethodLoaded() const;
    bool PumpOn() const;

protected:
    std::string Answer(int command, CInstrMsg& request) override;

private:
    std::string Status();
    std::string LoadMethod(CInstrMsg& request);
    // Flow and composition B of the gradient at `minutes`, linear between
    // rows.
    void GradientAt(float minutes, float* flow, float* compositionB) const;

    uint8_t m_state = 1;
    float m_pressure = 0;
    bool m_pumpOn = false;
    bool m_methodLoaded = false;
    CIxtalTransmittedMethod m_method;
};

}  // namespace tolk::sim
