// A model of an Ixtal binary gradient pump on an EthernetInstrument.
//
//   21 status     the 25-byte status: state, remote alarms (set while an
//                 alarm is queued), flow and composition from the loaded
//                 gradient at the run time (the first row while idle with
//                 the pump on, no flow with it off), run time
//   18 alarm      the oldest queued alarm (level 0, no text when none)
//   22 load       reads the method (IxtalMethodRequest.h) and keeps it; a
//                 payload that ends early is refused (reply code 1)
//   15 start      the run starts on the clock; it ends by itself once the
//                 method's run time (when above 0) has passed
//   16 stop       the run ends
//   1005, 1006    pump on, pump off
//
// and the service commands of the diagnostics program (the remote library's
// packets: a text is counted with its zero byte). Every packet is written
// and read from its wire layout (ModelPackets.h), with no record of the
// pump-system server or of the diagnostics program:
//
//   6 system info   the identity record with the serial number
//   2 serial        takes the new serial number
//   3 reset         back to idle
//   40, 41          identify on (for the seconds sent), off
//   1000 manual     the selector and three values, kept in order; the
//                   vent valve (2) and solvent valves (3) move, prime flow
//                   and time (10) are kept, prime start/stop (11) turns
//                   priming (state 6) on, or off back to idle
//   1001 detail     the detail record a test sets
//   20              the prime flow and time
//   1002, 1003      the leak-test progress and result a test sets
//   1004, 1007      life counters, pressure offsets: fixed plausible values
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

    // The leak-test progress of command 1002.
    struct LeakTestProgress {
        int32_t state = 1;  // 0 while a test runs; 2 ended without results
        float leftPressure = 0;
        float rightPressure = 0;
        std::string status = "Idle";
    };
    // The leak-test result of command 1003.
    struct LeakTestResult {
        int32_t result = 1;  // 1 passed, 2 failed with measurements, 0 failed
        float compressedVolume = 0.125f;
        float compressedPercent = 12.5f;
        int32_t decayValid = 1;
        float decayRate = 3.0f;
        float finalPressure = 4900.0f;
        float otherMaxPressure = 120.0f;
        int32_t leakValid = 1;
        float leakRate = 0.5f;
        float capacitance = 2.25f;
        std::string diagnosis = "No leak found";
    };

    IxtalPumpModel();

    void SetState(uint8_t state);
    void SetPressure(float pressure);
    // The last method loaded (the default method before any).
    CIxtalTransmittedMethod Method() const;
    bool MethodLoaded() const;
    // How many methods were loaded.
    int MethodLoads() const;
    bool PumpOn() const;

    void SetDetail(const Detail& detail);
    // 0 vent, 1 closed, 2 system.
    void SetVentValve(uint8_t position);
    void SetSolventValves(uint8_t solventA, uint8_t solventB);
    void SetPrimeParameters(float flow, float minutes);
    void SetLeakTestProgress(const LeakTestProgress& progress);
    void SetLeakTestResult(const LeakTestResult& result);
    void SetSerialNumber(const std::string& serialNumber);
    std::string SerialNumber() const;
    // `command` is answered with reply code `code` and no payload from now
    // on; code 0 answers it as usual again.
    void SetErrorReply(int command, uint16_t code);
    // The seconds of the last identify on; 0 while not identifying.
    uint32_t IdentifySeconds() const;
    std::vector<ManualControl> ManualControls() const;

protected:
    std::string Answer(int command, WireReader& request) override;

private:
    std::string Status();
    std::string LoadMethod(WireReader& request);
    // The answer to a service command of the diagnostics program; empty
    // when `command` is none (IxtalPumpService.cpp).
    std::string ServiceAnswer(int command, WireReader& request);
    std::string SystemInfo();
    // The payloads of the detail record (1001) and the leak-test result
    // (1003).
    WireWriter DetailPayload() const;
    WireWriter LeakTestResultPayload() const;
    // What a manual-control request changes in the pump.
    void ApplyManualControl(const ManualControl& control);
    // Flow and composition B of the gradient at `minutes`, linear between
    // rows.
    void GradientAt(float minutes, float* flow, float* compositionB) const;

    uint8_t m_state = 1;
    float m_pressure = 0;
    bool m_pumpOn = false;
    int m_methodLoads = 0;
    CIxtalTransmittedMethod m_method;
    Detail m_detail;
    uint8_t m_ventValve = 2;
    float m_primeFlow = 5.0f;
    float m_primeMinutes = 2.0f;
    LeakTestProgress m_leakProgress;
    LeakTestResult m_leakResult;
    std::string m_serialNumber = "IX-0001";
    std::map<int, uint16_t> m_errorReplies;
    uint32_t m_identifySeconds = 0;
    std::vector<ManualControl> m_manualControls;
};

}  // namespace tolk::sim
