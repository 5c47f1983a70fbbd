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
// and the service commands of the diagnostics program (the remote library's
// packets: a text is counted with its zero byte):
//
//   6 system info   the identity record with the serial number
//   2 serial        takes the new serial number
//   3 reset         back to idle
//   40, 41          identify on (for the seconds sent), off
//   1000 manual     the selector and three values, kept in order
//   1001 detail     the detail record a test sets
//   20, 1002, 1003, 1004, 1007
//                   prime parameters, leak-test progress and result, life
//                   counters, pressure offsets: fixed plausible values
//
// A test makes any command answer an error code with SetErrorReply.
//
// States: 0 initializing, 1 idle, 2 running, 3 error, 4 and 5 diagnostic,
// 6 priming. A test sets the state (the error state, say) with SetState;
// while a run is on the status says 2 unless another state was set.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Simulators/ethernet/InstrumentModel.h"
#include "TolkInstr/ixtal/IxtalTransmittedMethod.h"

namespace tolk::sim {

class IxtalPumpModel : public InstrumentModel {
public:
    // The detail record of command 1001.
    struct Detail {
        uint8_t switches[4] = {};
        uint8_t inputs[4] = {};
        uint8_t buttons[2] = {};
        uint8_t chartA = 0;
        uint8_t chartB = 0;
        float pumpALeft = 0;
        float pumpARight = 0;
        uint32_t pumpARipple = 0;
        float pumpBLeft = 0;
        float pumpBRight = 0;
        uint32_t pumpBRipple = 0;
    };
    // A manual-control request (1000).
    struct ManualControl {
        int32_t selector = 0;
        float values[3] = {};
    };

    IxtalPumpModel();

    void SetState(uint8_t state);
    void SetPressure(float pressure);
    // The last method loaded (the default method before any).
    CIxtalTransmittedMethod Method() const;
    bool MethodLoaded() const;
    bool PumpOn() const;

    void SetDetail(const Detail& detail);
    void SetSerialNumber(const std::string& serialNumber);
    std::string SerialNumber() const;
    // `command` is answered with reply code `code` and no payload from now
    // on; code 0 answers it as usual again.
    void SetErrorReply(int command, uint16_t code);
    // The seconds of the last identify on; 0 while not identifying.
    uint32_t IdentifySeconds() const;
    std::vector<ManualControl> ManualControls() const;

protected:
    std::string Answer(int command, CInstrMsg& request) override;

private:
    std::string Status();
    std::string LoadMethod(CInstrMsg& request);
    // The answer to a service command of the diagnostics program; empty
    // when `command` is none (IxtalPumpService.cpp).
    std::string ServiceAnswer(int command, CInstrMsg& request);
    std::string SystemInfo();
    // Flow and composition B of the gradient at `minutes`, linear between
    // rows.
    void GradientAt(float minutes, float* flow, float* compositionB) const;

    uint8_t m_state = 1;
    float m_pressure = 0;
    bool m_pumpOn = false;
    bool m_methodLoaded = false;
    CIxtalTransmittedMethod m_method;
    Detail m_detail;
    std::string m_serialNumber = "IX-0001";
    std::map<int, uint16_t> m_errorReplies;
    uint32_t m_identifySeconds = 0;
    std::vector<ManualControl> m_manualControls;
};

}  // namespace tolk::sim
