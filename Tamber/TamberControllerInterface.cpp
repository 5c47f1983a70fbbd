/*
 * Turns method records and run requests into the controller's ASCII commands and sends them one
 * after another, stopping at the first failure with one exception in the method download. Status
 * and configuration travel the other way: query tables fill two held records, and callers get
 * pointers into this object. The alarm lookup uses the held status alone, so a refreshing status
 * read has to come before it.
 */
#include "Tamber/TamberControllerInterface.h"

#include "Platform/text/Format.h"
#include "Tamber/TamberReplies.h"

namespace {

struct AlarmText {
    int statusType;
    const char* text;
};

// The controller's alarm status types. The texts are the controller's own.
constexpr AlarmText kAlarms[] = {
    {3, "STOP INT line shutdown"},
    {4, "Pump status fault shutdown"},
    {5, "Attemped to use invalid pump"},
    {6, "Tried to set temperature without heater"},
    {8, "Pump high pressure shutdown"},
    {16, "Pump low  pressure shutdown"},
    {32, "Column temperature exceeded High Limit"},
};

// Tests a range, so 2 and 3 pass although the enumeration gives them no name; the end marker -1
// and the sparge event 6 do not.
bool IsOutput(EventTypeEnum type) {
    return type >= EventTypeOutput1 && type <= EventTypeOutput4;
}

}  // namespace

CTamberControllerInterface::CTamberControllerInterface(Remote* remote)
    : AsciiBusController(remote, "TamberController") {}

const CTamberConfig* CTamberControllerInterface::GetConfig(bool refresh) {
    // The queries write straight into the held record, so after a failed refresh a call without
    // refresh still returns it, possibly with new and old values mixed.
    if (refresh && !ReadAll(TamberConfigQueries(), m_Config)) return nullptr;
    return &m_Config;
}

const CTamberStatus* CTamberControllerInterface::GetStatus(bool refresh) {
    if (refresh && !ReadAll(TamberStatusQueries(), m_Status)) return nullptr;
    return &m_Status;
}

bool CTamberControllerInterface::SendAll(std::initializer_list<std::string> commands) {
    for (const std::string& command : commands) {
        if (!sendBuffer(command)) return false;
    }
    return true;
}

bool CTamberControllerInterface::SetMethod(CTamberMethod& method) {
    if (!SendAll({tolk::Format("%s,%f", "PU,S,7", method.m_fHighPressureLimit),
                  tolk::Format("%s,%f", "PU,S,8", method.m_fLowPressureLimit)})) {
        return false;
    }
    // A negative value leaves the controller's setting alone. 0 is sent, and since Clear stores 0,
    // a cleared method does write both temperature values.
    if (method.m_fColumnTemperatureLimit >= 0 &&
        !sendBuffer(tolk::Format("%s,%f", "PU,S,5", method.m_fColumnTemperatureLimit))) {
        return false;
    }
    if (method.m_fColumnTemperature >= 0 &&
        !sendBuffer(tolk::Format("%s,%f", "PU,S,6", method.m_fColumnTemperature))) {
        return false;
    }
    if (!sendBuffer(tolk::Format("%s,%d", "SP,F", method.m_nSpargeRate))) return false;
    // Solvents count from 1 on the bus and from 0 in the array. Each one gets an explicit Y or N,
    // so no sparge state from an earlier method stays behind.
    for (int solvent = 1; solvent <= 4; ++solvent) {
        const char* command = method.m_bSparge[solvent - 1] ? "SP,Y" : "SP,N";
        if (!sendBuffer(tolk::Format("%s,%d", command, solvent))) return false;
    }
    // The result is kept rather than returned at once, so that the analog output and both tables
    // are still sent when an output state fails.
    const bool switches = SetSwitches(method.m_eOutput[0], method.m_eOutput[1], method.m_eOutput[2],
                                      method.m_eOutput[3]);
    if (!sendBuffer(tolk::Format("%s,%d", "PA,X,CO", method.m_nAnalogOutput))) return false;
    // The kept result is tested last; placed first, a false value would skip the gradient and the
    // events.
    return SendGradient(method) && SendEvents(method) && switches;
}

bool CTamberControllerInterface::SendGradient(const CTamberMethod& method) {
    for (const CTamberGradientRow& row : method.m_Gradient) {
        // A flow of 0 is an ordinary row; only a negative flow ends the table. Flows of 1, 0 and
        // -1 send two rows. A full table has no marker and ends with the array.
        if (row.m_fFlow < 0) break;
        // Time 2.5, flow 1, percentages 60, 40, 0, 0 and curve 6 give "PM,P,
        // 2.50,01.00,60,40,0,0,06".
        const std::string command = tolk::Format(
            "%s,%8.2f,%05.2f,%d,%d,%d,%d,%02d", "PM,P", row.m_fTime, row.m_fFlow, row.m_nPercent[0],
            row.m_nPercent[1], row.m_nPercent[2], row.m_nPercent[3], row.m_nCurve);
        if (!sendBuffer(command)) return false;
    }
    return true;
}

bool CTamberControllerInterface::SendEvents(const CTamberMethod& method) {
    for (const CTamberEventRow& row : method.m_Events) {
        if (row.m_eType == EventTypeEnd) break;
        std::string command;
        if (row.m_eType == EventTypeSparge) {
            // The parameter loses its fraction here; time 1.5 with parameter 0 gives
            // "EP,X,SP,00001.50,+,0".
            command = tolk::Format("%s,%08.2f,+,%d", "EP,X,SP", row.m_fTime,
                                   static_cast<int>(row.m_fParameter));
        } else if (IsOutput(row.m_eType) && row.m_eAction == EventActionOpen) {
            command =
                tolk::Format("%s,%08.2f,+,%d", "EP,F", row.m_fTime, static_cast<int>(row.m_eType));
        } else if (IsOutput(row.m_eType) && row.m_eAction == EventActionClose) {
            command =
                tolk::Format("%s,%08.2f,+,%d", "EP,T", row.m_fTime, static_cast<int>(row.m_eType));
        } else if (IsOutput(row.m_eType) && row.m_eAction == EventActionPulse) {
            // Of the output events only the pulse sends the row's parameter: output 2 at 1.5 with
            // parameter 0.5 gives "EP,P,00001.50, 0.50,+,2".
            command = tolk::Format("%s,%08.2f,%5.2f,+,%d", "EP,P", row.m_fTime, row.m_fParameter,
                                   static_cast<int>(row.m_eType));
        } else {
            // A row with another type or action is passed over without failing the download, and
            // the rows after it are still sent.
            continue;
        }
        if (!sendBuffer(command)) return false;
    }
    return true;
}

bool CTamberControllerInterface::ClearMethod(CTamberMethod& method) {
    return method.Clear();
}

bool CTamberControllerInterface::StopFlow() {
    return sendBuffer("PM,Q");
}

bool CTamberControllerInterface::HoldFlow() {
    return sendBuffer("PM,H");
}

bool CTamberControllerInterface::ResumeFlow() {
    return sendBuffer("PM,R");
}

bool CTamberControllerInterface::PumpInitialization(bool pumpOn) {
    if (!SendAll({"CL,Q,0", "CL,Z,0"})) return false;
    // When the pump is not wanted, the stopped and zeroed clock alone counts as success.
    return !pumpOn || sendBuffer("PM,O");
}

bool CTamberControllerInterface::PumpClear() {
    return SendAll({"PM,H", "CL,Q,0", "CL,Z,0", "ZD", "PM,C", "PM,H", "EP,C"});
}

bool CTamberControllerInterface::EnableTrigger(TriggerSource source) {
    if (!SendAll({"CL,Q,0", "CL,Z,0"})) return false;
    return source != TriggerGpib || sendBuffer("@D,CL,G,0");
}

bool CTamberControllerInterface::SetSwitches(EventActionEnum output1, EventActionEnum output2,
                                             EventActionEnum output3, EventActionEnum output4) {
    const EventActionEnum states[] = {output1, output2, output3, output4};
    for (int n = 1; n <= 4; ++n) {
        const EventActionEnum state = states[n - 1];
        // Other states, among them the cleared value 3, send nothing and do not count as failures.
        if (state != EventActionOpen && state != EventActionClose) continue;
        // Output n is parameter 10 + n, so closing output 3 sends "PU,S,13,1".
        if (!sendBuffer(tolk::Format("%s,%d,%d", "PU,S", 10 + n, static_cast<int>(state)))) {
            return false;
        }
    }
    return true;
}

bool CTamberControllerInterface::SetIsocraticFlow(int first, int second, float flow, float value1,
                                                  float value2, float value3, float value4,
                                                  EventActionEnum output1, EventActionEnum output2,
                                                  EventActionEnum output3,
                                                  EventActionEnum output4) {
    const std::string command = tolk::Format("%s,%d,%d,%05.2f,%.1f,%.1f,%.1f,%.1f", "PM,G", first,
                                             second, flow, value1, value2, value3, value4);
    if (!sendBuffer(command)) return false;
    // The flow command has already been accepted here, so false can also mean that the flow was
    // set and only an output state failed.
    return SetSwitches(output1, output2, output3, output4);
}

bool CTamberControllerInterface::DisablePump() {
    return true;
}

const char* CTamberControllerInterface::GetAlarm() const {
    for (const AlarmText& alarm : kAlarms) {
        // The whole value must match: 0, 1 and unlisted values such as 7 give null.
        if (alarm.statusType == m_Status.m_nStatusType) return alarm.text;
    }
    return nullptr;
}
