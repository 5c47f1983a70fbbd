// A model of the Rivok column and valve organizer on an EthernetInstrument.
//
//   21 status     the 46-byte status: state, run time, remote alarms (set
//                 while an alarm is queued), switches and valves
//   18 alarm      the oldest queued alarm (level 0, no text when none)
//   22 load       decodes the method and keeps it; the valves move to the
//                 method's initial positions (1 to 11; 12 leaves a valve)
//                 and the switches are set (0 or 1; 4 leaves a switch); an
//                 undecodable payload is refused (reply code 1)
//   15 start      the run starts on the clock; with run events on, each
//                 event row acts once its time has come (events 1 to 6 set
//                 a switch, 7 to 9 move a valve); the run ends by itself
//                 once the method's run time (when above 0) has passed
//   16 stop       the run ends
//
// States: 0 initializing, 1 idle, 2 running, 3 run complete, 4 error.
#pragma once

#include <vector>

#include "Simulators/ethernet/InstrumentModel.h"
#include "TolkInstr/rivok/RivokMethod.h"
#include "TolkInstr/rivok/RivokStatus.h"

namespace tolk::sim {

class RivokOrganizerModel : public InstrumentModel {
public:
    void SetState(uint32_t state);
    // The status as the next status reply would carry it (before the run
    // clock is looked at).
    CRivokStatus Status() const;
    void SetValve(int valve, uint32_t position);
    CRivokMethod Method() const;

protected:
    std::string Answer(int command, CInstrMsg& request) override;

private:
    std::string LoadMethod(CInstrMsg& request);
    // Ends the run once its time has passed and carries out the events due.
    void FollowRun();

    CRivokStatus m_status;
    CRivokMethod m_method;
    int m_eventsDone = 0;
};

}  // namespace tolk::sim
