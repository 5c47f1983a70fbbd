// The transport-neutral connection to one configured instrument, shared by
// every instrument object of the process that names the same configuration
// (the connection table, ConnectionServer.h). It carries the configuration
// and module type names, the state the instrument reads, the flags with the
// simulated-instrument bit, the run timer, the two events of a data
// collection and the status-channel files. Transports derive from it and
// override the virtual operations; the instrument calls SetIdentification,
// Configure and open when it first connects, Transact for every request,
// GlobalExecuteTrigger to start a run and close when the last user drops it.
//
// Transact's contract for a transport: send request->GetBufferByteCount()
// bytes of the request buffer; when the request is a block command or expects
// a response, read the reply into the reply buffer (at most its capacity) and
// on success call InterpretPacket(bytes read) on the reply's stream. 0 means
// the exchange completed (also when no reply was due), anything else is the
// failing code.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/thread/Event.h"
#include "TolkCommon/channels/InstrumentChannelData.h"
#include "TolkCommon/connections/RuntimeWatchdog.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "TolkCommon/packets/InstrumentCommands.h"

// The transport kind.
enum CommType : int32_t {
    CommGpib = 0,
    CommSerial = 1,
    CommEthernet = 2,
    CommSocket = 3,
    CommCustom = 4,  // the caller's own connection object
};

// A derived connection's own helper object, owned by the connection.
class CConnectionHelper {
public:
    virtual ~CConnectionHelper() = default;
};

class CConnection {
public:
    enum State : int32_t { Initial, Disconnected, Unavailable, Idle, Triggered, Error };
    // The flag of a simulated instrument: no input or output at all.
    static constexpr int kSimulatedFlag = 2;

    virtual ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    // False while Disconnected or Unavailable.
    virtual bool IsReady();
    virtual int Reset();
    // Stores the names and flags.
    virtual void SetIdentification(const std::string& configuration, const std::string& typeName,
                                   int flags);
    // Idle.
    virtual int Configure();
    // Idle.
    virtual int open();
    virtual int close();
    // Restarts the run timer with the run time already set.
    virtual int GlobalExecuteTrigger();
    // Transfers nothing.
    virtual int Transact(CInstrMsg* request, CInstrMsg* reply);

    State GetState() const { return m_State; }
    void SetState(State state) { m_State = state; }
    // True unless Disconnected.
    bool IsPresent() const { return m_State != Disconnected; }
    bool IsSimulated() const { return (m_nFlags & kSimulatedFlag) != 0; }
    const std::string& ConfigName() const { return m_strConfigName; }
    const std::string& TypeName() const { return m_strTypeName; }
    int32_t Id() const { return m_nId; }
    bool& RunWasEnabled() { return m_bRunWasEnabled; }
    tolk::Event* GetStopCollectionEventPtr() { return m_pStopCollectionEvent.get(); }
    tolk::Event* GetStoppedEventPtr() { return m_pStoppedEvent.get(); }
    std::unique_ptr<CConnectionHelper>& ConnectionHelper() { return m_pHelper; }

    // Stops the run timer and sets its period.
    void SetRuntime(float minutes);
    // The run timer has not expired.
    bool IsRunning();
    // Minutes since the run timer started; 0 when disabled or expired.
    float GetRunElapsedTime();
    void StopRunTimer();
    // A disabled run timer never expires.
    void EnableRunTimer(bool enable);
    // Notes the time of the last activity.
    void Tickle();

    // Adds a status-channel file in the temporary folder, named after the
    // module type, the configuration, the channel and the time, and opens it.
    void AddStatusChannel(const char* channel);
    // Closes every status-channel file (waiting up to 5 s for each channel's
    // lock) and lets go of the channels; one still held elsewhere lives on
    // until its last holder lets go.
    void RemoveStatusChannels();
    int StatusChannelCount();
    // The channel at `index`; throws CInvalidArgException outside the list.
    std::shared_ptr<CInstrumentChannelData> StatusChannel(int index);

    // "Initial" ... "Error"; "Undefined" for any other value.
    static const char* DescribeState(State state);
    // Whether Ethernet connections go over WinHTTP (asks the OS version).
    static bool OsSupportsWinHttp();
    // Makes the process's connection table on first use.
    static bool PrepareConnectionsList();
    // The connection with that id, or null.
    static CConnection* Lookup(int32_t id);
    // Releases one user of the connection. When none is left, or the
    // connection was in no slot, closes and deletes it and answers 0;
    // otherwise answers the users left. -1: the table could not be locked and
    // the connection was left alone.
    static int DropConnection(CConnection* connection);

protected:
    // Logs the new connection; state Initial, both events signalled.
    CConnection(InstrumentCommands* commands, CommType type, const std::string& configuration);

    // True unless `command` is the command set's not-supported number (every
    // command is supported without a command set).
    bool IsSupportedCommand(unsigned int command) const;

    int32_t m_nId = 0;  // 0 until the table holds the connection
    State m_State = Initial;
    RuntimeWatchdog m_RunTimer;
    std::string m_strTypeName;
    std::string m_strConfigName;
    int m_nFlags = 0;
    uint32_t m_dwSimulatedCommand = 0;  // in simulation: the last command word written
    InstrumentCommands* m_pCommands;    // not owned; may be null
    const CommType m_CommType;
    std::unique_ptr<tolk::Event> m_pStopCollectionEvent;
    std::unique_ptr<tolk::Event> m_pStoppedEvent;
    bool m_bRunWasEnabled = false;
    uint32_t m_dwLastActivity = 0;

private:
    friend class CConnectionServer;

    // Transports ignore the first argument.
    virtual int read(int, void* buffer, int size);
    virtual int write(int, void* buffer, int size);

    std::mutex m_channelsLock;
    std::vector<std::shared_ptr<CInstrumentChannelData>> m_StatusChannels;
    std::unique_ptr<CConnectionHelper> m_pHelper;
};
