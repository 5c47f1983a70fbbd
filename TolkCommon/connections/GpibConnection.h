// The connection to one instrument on the IEEE-488 bus. It reads the board
// name and the instrument's primary address from the configuration's
// registry key, exchanges binary packets through Transact and text commands
// through TransactGrits, clears the device and triggers it to start a run.
// Every bus operation is one exchange of the bus port (TolkCommon/bus), one
// try with at most 10 s of waiting for the bus. A simulated connection
// touches no bus and answers the canned replies of SimulatedReplies.h.
//
// Results: 0 success; -1 for a failure of this class (no lock, device
// absent, failed transfer); Reset and Configure answer the status word of a
// failed bus call.
#pragma once

#include <memory>
#include <string>

#include <functional>

#include "TolkCommon/bus/BusPort.h"
#include "TolkCommon/connections/Connection.h"

class CGpibConnection : public CConnection {
public:
    // A custom connection (a driver's own derived object) has comm type 4.
    CGpibConnection(InstrumentCommands* commands, const std::string& configuration,
                    bool custom = false);
    ~CGpibConnection() override;

    int Address() const { return m_nAddress; }
    const std::string& BoardName() const { return m_strBoardName; }
    const std::string& DeviceName() const { return m_strDeviceName; }

    // Device clear; -1 when the instrument is not present.
    int Reset() override;
    // Board name ("boardName", default "GPIB0") and primary address
    // ("Address", else "deviceAddress", default 4) from the registry; the
    // defaults are written back when missing.
    void SetIdentification(const std::string& configuration, const std::string& typeName,
                           int flags) override;
    // Finds board and device, sets the board's 3-s time-out and clears the
    // interface; Idle when ready.
    int Configure() override;
    // Clears the interface; Idle when ready.
    int open() override;
    // Restarts the run timer and triggers the device.
    int GlobalExecuteTrigger() override;
    int Transact(CInstrMsg* request, CInstrMsg* reply) override;
    // Writes the command's characters and, when `reply` and `size` > 0 are
    // given, reads at most size-1 bytes and ends them with a NUL.
    virtual int TransactGrits(const char* command, char* reply, int size);

protected:
    // Runs `step` as one exchange on the bus (one try; it passes when it
    // answers 0) and answers its result. When the bus was not obtained,
    // nothing runs, `lockText` is logged at level 1 under "Timeout" and the
    // answer is -1.
    int OnBus(const char* lockText, const std::function<int()>& step);

    BusPort m_busPort;
    int m_nAddress = 4;
    int m_nDevice = 0;
    std::string m_strDeviceName;
    std::string m_strBoardName = "GPIB0";
    int m_nBoard = 0;

private:
    void ReadSettings();
    // Bus transfers; the callers are inside an exchange. 0 or -1; a read leaves
    // the byte count in m_nBytesRead.
    int read(int, void* buffer, int size) override;
    int write(int, void* buffer, int size) override;

    int m_nBytesRead = 0;
};
