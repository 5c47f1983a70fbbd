// The base of every instrument driver: binds one instrument object to a
// connection of the process's connection table by its id, sends
// request/reply transactions over it, reads status, alarms, configuration and
// information into the records of its command set, starts and stops runs and
// watches remote mode with its remote-mode watchdog.
//
// The instrument takes no lock: its callers serialise the calls on one
// object. The remote-mode watchdog's thread calls EnterRemoteMode(false) on
// expiry. A simulated instrument (flag 2) does no instrument I/O. No
// operation lets an exception out.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/com/Bstr.h"
#include "TolkCommon/instrument/Connection.h"
#include "TolkCommon/instrument/InstrMsg.h"
#include "TolkCommon/instrument/InstrumentCommands.h"
#include "TolkCommon/instrument/RemoteWatchdog.h"

class InstrumentMethod;
class PeriodicAlarm;
class PeriodicStatus;
class PeriodicData;
class CommandData;

class CInstrument {
public:
    CInstrument(const CInstrument& other);
    CInstrument& operator=(const CInstrument& other);
    // Drops the instrument's connection (the last user closes and deletes it).
    virtual ~CInstrument();

    // The module name of a driver; "?" here.
    virtual const char* InstrumentType();
    virtual bool EnterRemoteMode(bool enter);
    virtual bool Trigger(float runTime);
    virtual void StopRuntimeClock();
    virtual bool BeginDataCollection() { return true; }
    virtual bool StopDataCollection(bool) { return true; }
    // Binds the instrument to the table's connection for `configuration`
    // (made for `type`, or `custom` for CommCustom): 0 on success.
    virtual int Connect(const std::string& configuration, CommType type, int flags,
                        CConnection* custom = nullptr);
    virtual void AbortCurrentRun();
    virtual void StopMethod(bool flag);
    virtual bool AcquireInstrumentStatus();
    virtual bool AcquireInstrumentInfo();
    virtual bool AcquireInstrumentConfiguration();
    virtual bool GetAlarm();
    virtual int GetData(int, unsigned int, unsigned char*) { return 0; }
    virtual void CaptureCurrentStatus() {}
    // Sends the text (cut to 256 bytes); the reply's flag goes to *flag and
    // its text to a new BSTR in *replyText (the caller frees it).
    virtual bool RequestExclusive(const OLECHAR* text, unsigned char* flag, BSTR* replyText);

    InstrumentCommands* GetCommands() { return m_pCommands; }
    PeriodicStatus* CurrentStatus();
    PeriodicAlarm* CurrentAlarm();
    CommandData* CurrentConfig();
    PeriodicData* CurrentData();
    CommandData* CurrentInfo();
    InstrumentMethod* CurrentMethod() { return m_pCurrentMethod; }
    void SetCurrentMethod(InstrumentMethod* method) { m_pCurrentMethod = method; }
    void EnableSoftwareTrigger(bool enable) { m_bSoftwareTrigger = enable; }
    bool SoftwareTriggerEnabled() const { return m_bSoftwareTrigger; }
    void SetCreateNewConnection() { m_bCreateNewConnection = true; }
    bool IsFakeInstrument() const { return (m_nFlags & CConnection::kSimulatedFlag) != 0; }
    bool IsSupportedCommand(unsigned int number) const;

    // The connection, or null (no id yet, no table, or an id the table no
    // longer holds).
    CConnection* GetConnection();
    // Drops the connection; the id keeps its value.
    void Disconnect();
    CConnection::State GetConnectionState();
    void SetConnectionState(CConnection::State state);
    bool IsReady();
    bool IsPresent();
    void SetRunEnabled(bool enabled);
    bool RunWasEnabled();
    bool IsRunning();
    float GetRunElapsedTime();
    void EnableRuntimeClock(bool enable);
    tolk::Event* GetStopCollectionEventPtr();
    tolk::Event* GetStoppedEventPtr();

    // One transaction; false when nothing could be exchanged. The caller
    // checks the reply code.
    bool SendRequest(CInstrMsg* request, CInstrMsg* reply);
    // True from the 15th status poll in a row that came less than 0.01 minute
    // (600 ms) after the previous one. Call it before AcquireInstrumentStatus.
    bool IsPolledAtHighFrequency();

    int32_t ConnectionId() const { return m_lConnectionId; }
    const std::string& Name() const { return m_strName; }

protected:
    CInstrument(InstrumentCommands* commands, const std::string& name);

    // Sends `command` with the payload already encoded into `request`; true
    // when the reply code is the command set's success code. A sent request
    // with another code is logged.
    bool SendCommand(unsigned int command, CInstrMsg& request, CInstrMsg& reply);
    // The connection checks before a status-like request: false with a log
    // when Disconnected or not present; a log and true when not ready.
    bool CheckConnectionFor(const char* disconnected, const char* notPresent,
                            const char* unavailable);

    int m_nFastPollCount = 0;
    int32_t m_lConnectionId = 0;
    std::string m_strName;
    RemoteWatchdog m_RemoteWatchdog;
    InstrumentCommands* m_pCommands;  // not owned
    int m_nFlags = 0;
    bool m_bSoftwareTrigger = false;
    InstrumentMethod* m_pCurrentMethod = nullptr;  // not owned
    bool m_bCreateNewConnection = false;

private:
    // Reads a record with a request of no payload, whose reply the record
    // decodes; no connection-state change.
    bool AcquireRecord(CommandData* record, unsigned int command, const char* operation);
    void ReadRemoteModePeriod();
};
