// The connection to the Lusk pumps of a Pexin module: a GPIB connection of
// the framework (custom form, comm type 4; the framework's identification
// reads the board and primary address from the registry, and its Configure
// and open clear the interface) that carries the module's front end,
// `HalvorPexin`. The front end has no device until `SetAddress` binds it to
// the connection's address; every later `SetAddress` binds a new device.
//
// The framework's connection table owns the connection once the instrument
// connected with it; its last drop deletes it with the front end. It cannot
// be copied.
#pragma once

#include <string>

#include "Lusk/HalvorPexin.h"
#include "TolkCommon/connections/GpibConnection.h"

class CLuskConnection : public CGpibConnection {
public:
    CLuskConnection(InstrumentCommands* commands, const std::string& configuration);
    // Destroys the front end, then the base.
    ~CLuskConnection() override;

    HalvorPexin* pLusk() { return &m_Pexin; }
    // The front end's address; 0 before SetAddress.
    int GetAddress() const { return m_Pexin.GetAddress(); }
    // Binds the front end to the connection's GPIB address, then probes that
    // address for a Pexin module (10000 ms); the probe's answer. The front
    // end stays bound also when the probe fails.
    bool SetAddress();
    // The head size of pump 0 (A), 1 (B) or 2 (C); other pumps are ignored.
    void SetHeadSize(int pump, int size);
    // The front end's status read; false, `status` untouched, when it failed.
    bool ReadStatus(Pexin_Status* status);
    // The oldest alarm the front end queued; false when none is.
    bool ReadAlarm(Pexin_Alarm* alarm);

private:
    HalvorPexin m_Pexin;
};
