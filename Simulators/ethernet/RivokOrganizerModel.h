// A model of the Rivok column and valve organizer on an EthernetInstrument.
//
//   21 status     the 46-byte status: state, run time, remote alarms (set
//                 while an alarm is queued), switches and valves
//   18 alarm      the oldest queued alarm (level 0, no text when none)
//   22 load       reads the method (RivokMethodRequest.h) and keeps it; the
//                 valves move to the method's initial positions (1 to 11; 12
//                 leaves a valve) and the switches are set (0 or 1; 4 leaves
//                 a switch); a payload that ends early is refused (reply
//                 code 1)
//   15 start      the run starts on the clock; with run events on, each
//                 event row acts once its time has come (events 1 to 6 set
//                 a switch, 7 to 9 move a valve); the run ends by itself
//                 once the method's run time (when above 0) has passed
//   16 stop       the run ends
//
// and the commands of the diagnostics program (the remote library's
// packets: a text is counted with its zero byte). Every packet is written
// and read from its wire layout (ModelPackets.h), with no record of the
// pump-system server or of the diagnostics program; the status and the
// method are kept in the server's value types, which tests compare with
// what the server sent:
//
//   12 reset method   the run ends, back to idle
//   20 information    serial number and the three valve types
//   1009 information  firmware version and checksum
//   1010 statistics   power-on time, cycles and errors of the three valves
//   2 serial          takes the new serial number
//   40, 41            identify on (for the seconds sent), off
//   1000              toggles valve 1 (Analytical/Prep) between 1 and 2
//   1001              moves valve 2 (column selector) to its next position
//                     (1 to its type's position count)
//   1002              toggles valve 3 (column selection) between 1 and 2
//   1003 to 1008      toggle switches 1 to 6
//
// A toggle counts a cycle of its valve. Tests script the status (state,
// valves, switches; the errors byte follows the queued alarms), the alarms
// (PushAlarm), the service values and stalls (SetFault).
//
// States: 0 initializing, 1 idle, 2 running, 3 run complete, 4 error.
#pragma once

#include <string>
#include <vector>

#include "Simulators/ethernet/InstrumentModel.h"
#include "TolkInstr/rivok/RivokMethod.h"
#include "TolkInstr/rivok/RivokStatus.h"

namespace tolk::sim {

class RivokOrganizerModel : public InstrumentModel {
public:
    // What the diagnostics program reads besides the status.
    struct ServiceValues {
        std::string serialNumber = "RV-0001";
        uint32_t valveTypes[3] = {2, 6, 11};  // positions; 11 regeneration
        std::string firmwareVersion = "1.00";
        uint32_t checksum = 0x5A17C0DE;
        uint32_t powerOnMinutes = 0;
        uint32_t cycles[3] = {};
        uint32_t errors[3] = {};
    };

    void SetState(uint32_t state);
    // The status as the next status reply would carry it (before the run
    // clock is looked at).
    CRivokStatus Status() const;
    void SetValve(int valve, uint32_t position);
    CRivokMethod Method() const;

    void SetServiceValues(const ServiceValues& values);
    ServiceValues Service() const;
    // The seconds of the last identify on; 0 while not identifying.
    uint32_t IdentifySeconds() const;

protected:
    std::string Answer(int command, WireReader& request) override;

private:
    std::string LoadMethod(WireReader& request);
    // Ends the run once its time has passed and carries out the events due.
    void FollowRun();
    // The answer to a command of the diagnostics program; empty when
    // `command` is none (RivokOrganizerService.cpp).
    std::string ServiceAnswer(int command, WireReader& request);
    void Toggle(int command);
    // The 46-byte status payload of the status reply.
    WireWriter StatusPayload();

    CRivokStatus m_status;
    CRivokMethod m_method;
    int m_eventsDone = 0;
    ServiceValues m_service;
    uint32_t m_identifySeconds = 0;
};

}  // namespace tolk::sim
