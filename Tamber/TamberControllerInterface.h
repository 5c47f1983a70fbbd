// CTamberControllerInterface: the command layer of the Tamber multi-solvent
// pump controller on the IEEE-488 bus. It sends the controller's two-letter
// ASCII commands through a Remote in bus mode (AsciiBusController), reads
// the replies of the status and configuration queries into the records it
// holds (TamberReplies.h) and downloads a method.
//
// Every public operation answers true on success, false (or null) when one of
// its transactions failed; the commands after a failed one are not sent. A
// refreshing read that fails leaves the fields read before the failure with
// their new values and the read flag as it was. Nothing is thrown.
//
// Owned by the Tamber connection (TamberConnection.h); used by one caller at
// a time. The Remote is not owned.
#pragma once

#include <initializer_list>
#include <string>

#include "Tamber/TamberRecords.h"
#include "TolkRemote/gpib/AsciiBusController.h"

class CTamberControllerInterface : public AsciiBusController {
public:
    explicit CTamberControllerInterface(Remote* remote);
    ~CTamberControllerInterface() override = default;

    // With `refresh` the configuration queries, else nothing: the held
    // record, or null when a refreshing read failed.
    const CTamberConfig* GetConfig(bool refresh);
    // With `refresh` the status queries, else nothing: the held record, or
    // null when a refreshing read failed.
    const CTamberStatus* GetStatus(bool refresh);
    // Downloads the method; a failure inside the output states ends those
    // but not the download, and the result is then false.
    bool SetMethod(CTamberMethod& method);
    // Sends nothing: clears the given method.
    bool ClearMethod(CTamberMethod& method);
    bool StopFlow();
    bool HoldFlow();
    bool ResumeFlow();
    // Stops and zeroes the run clock, then starts the pump when `pumpOn`.
    bool PumpInitialization(bool pumpOn);
    // Holds the flow, stops and zeroes the clock, clears the program and the
    // event table.
    bool PumpClear();
    // Stops and zeroes the clock; for the bus trigger, arms the clock to
    // start at the next device trigger.
    bool EnableTrigger(TriggerSource source);
    // Each output whose state is 0 or 1 is set to it, in order.
    bool SetSwitches(EventActionEnum output1, EventActionEnum output2, EventActionEnum output3,
                     EventActionEnum output4);
    // "PM,G" with the two integers, the flow and the four values, then the
    // output states.
    bool SetIsocraticFlow(int first, int second, float flow, float value1, float value2,
                          float value3, float value4, EventActionEnum output1,
                          EventActionEnum output2, EventActionEnum output3,
                          EventActionEnum output4);
    // Sends nothing.
    bool DisablePump();
    // The text of the held status type's alarm, null when it is none.
    const char* GetAlarm() const;

private:
    // Sends the commands in order until one fails.
    bool SendAll(std::initializer_list<std::string> commands);
    bool SendGradient(const CTamberMethod& method);
    bool SendEvents(const CTamberMethod& method);

    CTamberStatus m_Status;
    CTamberConfig m_Config;
};
