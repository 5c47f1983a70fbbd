// CCorrinControllerInterface: the command layer of the Corrin column heater
// on the IEEE-488 bus, on the remote library's ASCII bus controller:
// it reads the heater's status and configuration (CorrinReplies.h) into the
// records it holds and sends the temperature settings. The heater has no
// run control: no flow, clock, trigger or clearing command.
//
// Every public operation answers true on success, false (or null) when one of
// its transactions failed; the commands after a failed one are not sent.
// Nothing is thrown. Owned by the Corrin connection; one caller at a time.
#pragma once

#include "Corrin/CorrinRecords.h"
#include "TolkRemote/gpib/AsciiBusController.h"

class CCorrinControllerInterface : public AsciiBusController {
public:
    explicit CCorrinControllerInterface(Remote* remote);
    ~CCorrinControllerInterface() override = default;

    // With `refresh` "ID", "PA,Q,Z1U", "PA,Q,Z1O", "PA,Q,Z1S", else nothing:
    // the held record, or null when a refreshing read failed.
    const CCorrinConfig* GetConfig(bool refresh);
    // With `refresh` "PA,Q,Z1M", "PA,Q,Z1S", "PA,Q,Z1U", "PA,Q,Z1O", then the
    // alarm state from a measured temperature above 0 (2 over the upper
    // limit, 1 under the lower, else 0; 0 or below keeps it). The held
    // record, or null when a refreshing read failed.
    const CCorrinStatus* GetStatus(bool refresh);
    // Sends the upper limit, the lower limit and the set point, in tenths
    // ("PA,X,Z1O<n>E", "PA,X,Z1U<n>E", "PA,X,Z1S<n>E"). A set point that
    // comes to 0 tenths switches the heater off: the limits go as 600 and
    // 200 then.
    bool SetTemperature(float upper, float lower, float setPoint);
    // Enabled: the method's temperatures; else the heater off.
    bool SetMethod(CCorrinMethod& method);
    // Sends nothing: clears the given method.
    bool ClearMethod(CCorrinMethod& method);
    // The text of the held alarm state ("No alarm" for 0), null for a state
    // outside the table.
    const char* GetAlarm() const;

private:
    CCorrinStatus m_Status;
    CCorrinConfig m_Config;
};
