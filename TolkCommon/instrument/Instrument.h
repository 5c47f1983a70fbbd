// The base of every instrument driver: binds one instrument object to a
// connection of the process's connection table by its id, sends
// request/reply transactions over it, reads status, alarms, configuration and
// information into the records of its command set, starts and stops runs and
// watches remote mode with its remote-mode watchdog.
//
// The instrument takes no lock: its callers serialise the calls on one
// object. The remote-mode watchdog's thread calls EnterRemoteMode(false) on
// expiry, so the owner retires the watchdog (RetireRemoteWatchdog) before it
// destroys the instrument. A simulated instrument (flag 2) does no instrument I/O. No
// operation lets an exception out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/com/Bstr.h"
#include "TolkCommon/connections/Connection.h"
#include "TolkCommon/instrument/RemoteWatchdog.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "TolkCommon/packets/InstrumentCommands.h"

class InstrumentMethod;
class PeriodicAlarm;
class PeriodicStatus;
class PeriodicData;
class CommandData;
struct GenericCommand;

class CInstrument {
public:
    CInstrument(const CInstrument& other);
    CInstrument& operator=(const CInstrument& other);
    // Drops the instrument's connection (the last user closes and deletes it).
    virtual ~CInstrument();

    // Stops and disables the remote-mode watchdog for good, waiting for an
    // expiry action under way: no part of the instrument may be destroyed
    // while that acts on it.
    void RetireRemoteWatchdog() { m_RemoteWatchdog.Retire(); }

    // The module name of a driver; "?" here.
    virtual const char* InstrumentType();
    virtual bool EnterRemoteMode(bool enter);
    virtual bool Trigger(float runTime);
    virtual void StopRuntimeClock();
    virtual bool BeginDataCollection() { return true; }
    virtual bool StopDataCollection(bool) { return true; }
    // Binds the instrument to the table's connection for `configuration`
    // (made for `type`, or `custom` for CommCustom): 0 on success. An
    // instrument whose connection was dropped connects anew.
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

    // Service operations. Each answers false, with a log line naming it, for
    // anything that fails; a request that does not fit into one message is
    // not sent. The "set" and "run" operations answer whether the request was
    // sent; the reading ones whether a good reply was decoded, and they leave
    // their outputs alone when it was not. A simulated instrument sends
    // nothing; its reading operations answer true with nothing read.
    //
    // One parameter: the floats, then per integer its low 16 bits and the
    // text of the same index (cut to 131 bytes). At most 255 floats and 255
    // integers.
    virtual bool SetParameter(unsigned short id, int floatCount, const float* floats, int intCount,
                              const unsigned short* ints, const std::string* texts);
    virtual bool SetParameter(unsigned short id, int floatCount, const float* floats);
    // Reads a parameter into new arrays (delete[] by the caller): the counts,
    // the floats, the integers and their texts.
    virtual bool GetParameter(unsigned short id, int* floatCount, int* intCount, float** floats,
                              int** ints, std::string** strings);
    // The same in the version-2 layout. On entry the counts, *floats, *ints
    // and strings[k] (the k-th text) describe values sent with the request. A
    // reply whose counts announce more values than it holds fails; arrays of
    // no values are null.
    virtual bool GetParameterVer2(unsigned short id, int* floatCount, int* intCount, float** floats,
                                  int** ints, std::string** strings);
    // Sends a parameter in the version-2 layout, read as GetParameterVer2
    // reads its entry values.
    virtual bool SetParameterVer2(unsigned short id, int* floatCount, int* intCount, float** floats,
                                  int** ints, std::string** strings);
    // False without sending unless the command set switches the operation on
    // (m_nSetSerialNumber supported); true when the instrument accepted it.
    virtual bool SetSerialNumber(const char* serialNumber);
    // Runs the tests `items[0 .. count)`: their identifiers and floats (at
    // most 255 items of at most 255 floats each).
    virtual bool RunDiagnostic(unsigned short count, const GenericCommand* items);
    // The same in the version-1 layout, with each item's integers and texts;
    // an item with fewer integers than texts fails.
    virtual bool RunDiagnosticVer1(unsigned short count, const GenericCommand* items);
    // On entry *count is the number of items the caller's array holds; on
    // success it receives the number of results, whose values are appended
    // to the items (empty them first with ClearGenericCommand). A reply with
    // more results than the array holds fails and writes nothing.
    virtual bool GetTestResults(unsigned short* count, GenericCommand* items);
    // The same in the version-1 layout.
    virtual bool GetTestResultsVer1(unsigned short* count, GenericCommand* items);
    // True when the reset request was sent.
    virtual bool ResetInstrument();
    virtual bool GetDiagnosticString(std::string* text);
    // Identifier 0 and no values; a null item is left alone.
    virtual void ClearGenericCommand(GenericCommand* item);

    // Looks for a network connection of this computer that competes with the
    // instrument network (see LanConflictCheck). True for a conflict: the
    // DHCP server's address goes to *serverAddress and the connection's name
    // to *connectionName; both are emptied first. Throws ComError
    // (E_INVALIDARG) when the time of the last check cannot be represented.
    bool CheckForLANConflict(std::string* serverAddress, std::string* connectionName);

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
    // Drops the instrument's reference to its connection and forgets the id,
    // so that a second call drops nothing and Connect connects anew. The
    // references the connection still has when one was dropped.
    std::optional<int> Disconnect();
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
    // with another code is logged. Throws std::length_error when the payload
    // did not fit into the request.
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
    // The command set; throws std::logic_error when there is none.
    InstrumentCommands& Commands();
    // Sends the request built for `command`; true when it was sent. Throws
    // std::length_error when the request did not fit into its message.
    bool SendBuiltRequest(unsigned int command, CInstrMsg& request, CInstrMsg& reply);
    bool SendParameterV0(const GenericCommand& parameter);
    bool SendDiagnostic(bool version1, unsigned short count, const GenericCommand* items);
    bool ReadTestResults(bool version1, unsigned short* count, GenericCommand* items);
    // Reads a record with a request of no payload, whose reply the record
    // decodes; no connection-state change.
    bool AcquireRecord(CommandData* record, unsigned int command, const char* operation);
    void ReadRemoteModePeriod();
};
