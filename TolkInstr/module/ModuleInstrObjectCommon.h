// CModuleInstrObjectCommon: the base of every module adapter of the pump
// system. The system object (CModuleSystem) drives each configured module
// through one adapter: it identifies, sets up, runs, stops and polls it with
// the operations declared here, and reads and writes the members below.
//
// Adapters take their system as a pointer that may be null: a lone adapter
// counts no run as enabled, has no system method, and keeps its error
// entries in its own alarm list. Entries never go through
// InstrumentObjectCommon::PostAlarm, which needs the outside alarm logger.
//
// The pass-through operations from GetChannels to AtMethodConditions carry
// the host interface's arguments unchanged; only the generic-pump adapter
// gives them behaviour. The class takes no lock: the system object calls
// its adapters inside its module-list mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "TolkCommon/instrument/HostInterfaces.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"

class CModuleSystem;
class HStream;
class CZolanStatusDocument;
class CZolanSystemMethod;

class CModuleInstrObjectCommon : public InstrumentObjectCommon {
public:
    // The module slots of a system, the adapters' slotIndex: pumps 0 to 3,
    // then these (the method editor numbers its buttons otherwise).
    static constexpr int kRivokModuleSlot = 4;
    static constexpr int kPexinModuleSlot = 5;
    static constexpr int kCorrinModuleSlot = 6;
    // Unreadable polls tolerated before a module counts as failed.
    static constexpr int kRetryLimit = 2;
    // The cause of a failed read, as readFailure gives it, when the module's
    // transport was not reached.
    static constexpr const char* kNoBusCause = "no bus";

    // The system is not owned and may be null. Each adapter keeps its own
    // typed pointer to its record inside the system method.
    CModuleInstrObjectCommon(CModuleSystem* system, int slotIndex);
    ~CModuleInstrObjectCommon() override = default;

    // A simulated module keeps its state; FAILED and TERMINATED stay;
    // otherwise the state follows the instrument's connection.
    void UpdateState() override;
    using InstrumentObjectCommon::PostAlarm;
    using InstrumentObjectCommon::SetUp;

    virtual bool Identify(const std::string& configurationName, int options) = 0;
    // Makes the module ready for its method download: a module that is
    // offline is tried once more (here an Ethernet module connects again and
    // reads its status; a bus module binds its address). False when the
    // module cannot be reached for the download; it then stays offline.
    virtual bool PrepareMethodDownload();
    // Where the module is reached, for error entries ("127.0.0.1:80", "bus
    // address 7"); here the address of an Ethernet connection, else empty.
    virtual std::string Address();
    virtual bool SetMethod(bool atInitialConditions) = 0;
    virtual bool SetupMethodPassThrough(BSTR methodXml, bool goToInitialConditions, bool flag,
                                        LONG value) = 0;
    virtual bool EnableRunPassThrough(bool waitForWireTrigger, float runTimeMinutes);
    virtual bool EnableRun(bool waitForWireTrigger, float runTimeMinutes) = 0;
    // False when the module could not be read.
    virtual bool GetStatus(int* state, bool* hasErrors) = 0;
    virtual bool TriggerMethod() = 0;
    // Writes the module's status into its record of the document; reads the
    // module first when `acquire`.
    virtual bool GetDetailedStatus(CZolanStatusDocument& document, bool acquire) = 0;
    virtual bool AppendStatusDetail(BSTR* statusDetail);
    virtual bool RunFunctions(BSTR functionXml);
    virtual bool SetPump(bool on);
    virtual bool Stop() = 0;
    virtual bool GetPendingAlarms() = 0;
    // Takes the instrument's current alarm record into the error list; the
    // number of entries now in the list.
    virtual int PostAlarm() = 0;
    virtual void GetChannels(BSTR methodXml, LONG* count, _InstrChannelInfo** channels);
    virtual void SpecifyChannels(LONG value1, LONG value2);
    virtual void GetData(LONG channel, VARIANT* data, bool* more);
    virtual void SetDataFormat(_InstrDataFormat format);
    virtual void RetrieveMethod(BSTR* methodXml);
    virtual void SupplyMethodParameters(LONG value);
    virtual void PrintMethodParameters(LONG value1, LONG value2, BSTR* text);
    virtual void PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text);
    virtual void PrintMethod(BSTR methodXml, LONG reserved, _InstrPrintType printType,
                             BSTR* printedText);
    virtual bool RequestExclusive(LONG value1, bool* granted, LONG value2);
    virtual bool ReleaseExclusive();
    virtual void AtMethodConditions(bool* atConditions);
    // Stores the flags; unless the instrument is ready (or the module is
    // simulated) connects it under the module configuration name and reads
    // its configuration. Sets no FAILED state and does not wait; anything
    // thrown is logged.
    virtual void SetUp(CommType type, CConnection* connection, int options);

    // Called after each GetStatus: true while unreadable polls have not run
    // past the retry limit (true, true, false, false, ...); a readable poll
    // resets the count.
    bool RetryAllowed(bool statusWasRead);
    // Marks the module lost once its retries have run out: its instrument's
    // connection is disconnected. True the first time only, when the loss
    // is to be reported.
    bool MarkLost();
    // The pump head size (mL) of a module that has one; 0 here.
    virtual int HeadSize() { return 0; }
    // Where the module is reached, as its loss entry names it: the address
    // of an Ethernet module's connection here; empty when it has none.
    virtual std::string Where();
    // Whether the module is reached over the IEEE-488 bus, which every such
    // module of the system shares.
    virtual bool OnBus() const { return false; }

    bool IsSimulated() const { return (m_nFlags & kSimulatedFlag) != 0; }

    // Held by whoever calls the adapter while the system's walks may not
    // hold the module list: the status walk and a Stop that does not wait
    // for it.
    std::timed_mutex inUse;

    bool proxied = false;
    bool stopOnSystemError = true;
    bool failureReported = false;
    // Whether the module's last status read reported errors: an error
    // episode lasts from such a read to the next read without errors.
    bool inErrorEpisode = false;
    // The module's pending alarms were read in its current error episode:
    // they are not read again before the episode ends.
    bool alarmsCollected = false;
    // Written by whoever holds the module (the status walk, Identify), and
    // read by a Stop that goes beside the walk before it tries the module.
    std::atomic<bool> online = false;
    CModuleSystem* system;
    std::string moduleName;
    bool statusRead = false;
    // Set when the last SendModuleCommand got no reply at all.
    bool requestUndelivered = false;
    // Set by a status read that failed because the module's transport
    // itself did not answer (no bus); the status walk then counts the
    // modules that share it as unreadable at once for the rest of its poll.
    bool transportLost = false;
    // Where and why the last status read failed ("bus address 7: no bus",
    // "127.0.0.1:80: refused"); empty when the adapter cannot tell.
    std::string readFailure;
    // Why the last Identify could not reach the module's own instrument
    // server ("GenericPump-1: ..."); empty when it could, or has none.
    // Identify hands it to the host as an error entry.
    std::string identifyFailure;
    int32_t retryCount = 0;
    int32_t retryLimit = kRetryLimit;
    int32_t slotIndex;

protected:
    // The system method, or null without a system.
    CZolanSystemMethod* SystemMethod() const;
    // The system's run-enabled flag; false without a system.
    bool SystemRunWasEnabled() const;
    // The system's run time (minutes); 0 without a system.
    float SystemRunTime() const;
    // Whether the system's state is RUNNING; false without a system.
    bool SystemIsRunning() const;
    // The system's error list, or this adapter's own alarm list.
    InstrumentObjectCommon& ErrorList();
    // Appends "<alarmText> (<moduleName>)" at `level` to the error list while
    // it holds fewer than 30 entries; the text reaches the diagnostic log as
    // a service entry under the level's name. The number of entries in the
    // list.
    int AppendAlarmEntry(int level, const char* alarmText);
    // Appends the instrument's current alarm (AppendAlarmEntry): alarm level
    // 1, 2, 3 give the entry level Error, Warning, Info, any other 0.
    int PostCurrentAlarm();
    // Runs `step` and answers its result. Out of memory leaves as
    // ComError(E_OUTOFMEMORY); a ComError is logged (level 1, "Exception")
    // as "<hresultText> 0x<code>", anything else as `otherText`; both answer
    // false.
    static bool Guarded(const char* hresultText, const char* otherText,
                        const std::function<bool()>& step);
    // Sends `command` with the payload encoded by `encode` (nothing: a bare
    // command); true when the reply carries the success code. A payload that
    // does not encode whole is logged and not sent. False without an
    // instrument.
    bool SendModuleCommand(unsigned int command, const std::function<void(HStream&)>& encode);
    // The pending-alarm loop of the Ethernet modules: reads alarms while a
    // read brings a new record with a text, posting each; then UpdateState.
    bool ReadPendingAlarms(const char* category);
    // Where and why the last exchange over an Ethernet module's `connection`
    // failed ("127.0.0.1:80: refused"); empty for a connection that cannot
    // tell.
    static std::string DescribeReadFailure(CConnection* connection);
};
