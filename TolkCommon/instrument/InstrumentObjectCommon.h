// The server-side object that stands for one instrument module, or for a
// whole configured system, towards the host: it owns the module's command
// set and instrument, holds the description the host's Describe call
// returns, keeps the host-visible status (derived from the connection state)
// and the list of up to 30 alarms the host fetches.
//
// The pump-system server derives its module adapters and its system object
// from this class: it reads and writes the members directly, calls the
// virtual operations and continues the virtual table after SnapshotXML. The
// order of the members and of the virtual operations below is therefore
// shared with it and must not change.
//
// The class takes no lock: all calls on one object are serialised by the
// server's object lock. Posting an alarm creates the alarm logger on the
// calling thread; when it cannot be created (or refuses the context) the
// posting operation throws ComError after storing the entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/com/Bstr.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/Guid.h"
#include "Platform/com/HResult.h"
#include "TolkCommon/connections/Connection.h"
#include "TolkCommon/instrument/InstrStatus.h"
#include "TolkCommon/packets/SampleType.h"

class CInstrument;
class InstrumentCommands;

class InstrumentObjectCommon {
public:
    static constexpr int kMaxAlarms = 30;
    // The serial number of a module whose real one is not known.
    static constexpr const char* kUnknownSerialNumber = "00000001";
    // The flags: the run time is set in the method; a simulated module.
    static constexpr int32_t kRunTimeInMethodFlag = 1;
    static constexpr int32_t kSimulatedFlag = 2;

    // The mode of SetBroadcastTrigger; the request carries them as the codes
    // 0, 2 and 1. SetSystemName sends mode 2.
    enum TriggerMode : int32_t { TriggerMode0 = 0, TriggerMode1 = 1, TriggerMode2 = 2 };

    InstrumentObjectCommon();
    // Deletes the instrument (which drops its connection) and the command
    // set, and frees the context, the snapshot and the alarm texts.
    virtual ~InstrumentObjectCommon();
    InstrumentObjectCommon(const InstrumentObjectCommon&) = delete;
    InstrumentObjectCommon& operator=(const InstrumentObjectCommon&) = delete;

    // True; nothing else in the base.
    virtual bool GetConfiguration();
    // Connects the instrument under the configuration name unless it is
    // ready; FAILED when it does not become ready. Waits one second.
    virtual void SetUp(CommType type, CConnection* connection);
    // The status; a simulated module still UNKNOWN becomes IDLE first.
    virtual _InstrStatus GetInstrStatus();
    // Changes the status, logging every change to a status other than
    // UNKNOWN.
    virtual void SetInstrStatus(_InstrStatus status);
    // Derives the status from the instrument's connection state; TERMINATED
    // stays until it is set otherwise.
    virtual void UpdateState();
    // Takes the instrument's current alarm record into the list, its text
    // behind "[time]" when `time` is at least 0.01; returns the number of
    // entries not yet handed out.
    virtual int PostAlarm(float time);
    // Writes the module's snapshots before a service entry; nothing here.
    virtual void SnapshotXML(bool);

    static const char* StrInstrStatus(_InstrStatus status);
    // Sends `command` without payload: S_OK when the instrument answered,
    // else E_FAIL.
    HRESULT DoCommand(unsigned int command);

    // Frees the texts and empties the list.
    void ClearAlarms();
    // Adds one alarm (a level-3 alarm fails the module even when the list is
    // full) and writes `serviceText` as a service entry; returns the number
    // of entries not yet handed out.
    int PostAlarm(const char* text, const char* serviceText, _eInstrAlarmLevel level);
    // Adds the alarms of the array whose level is at least `minimumLevel`,
    // an error's text followed by its help tag, until the list is full.
    void PostAlarms(int count, _InstrErrorInfo* alarms, _eInstrAlarmLevel minimumLevel);
    int TotalAlarmCount() const { return m_nAlarmCount; }
    // The entries, TotalAlarmCount of them.
    const _InstrErrorInfo* Alarms() const { return m_AlarmList; }
    // Takes the first `count` entries (at most all) out of the list: their
    // texts go to `into` (whose owner frees them), or are freed when `into`
    // is null; the entries behind them move up, the new ones staying new.
    void TakeAlarms(int count, _InstrErrorInfo* into);
    // The entries from the first new one whose level is at least the minimum.
    int NewAlarmCount(int minimumLevel) const;
    // "Info", "Warning", "Error" for 1, 2, 3; "" otherwise.
    static const char* AlarmLevelText(int level);
    // Writes `text` as a service entry headed by the system, model, serial
    // number and level, after SnapshotXML(true).
    void PostConnectionsDravicAlarm(int level, const char* text);

    // The system name; the computer name, stored, while none is set.
    const char* SystemName();

    // Snapshots in the XML folder, "<model>-Config-<system>-<serial>.xml" and
    // "<model>-StatusDetail-<system>-<serial>.xml" (the names from outside
    // sanitised), with a rotation as "1-" .. "<rotation>-" in turn. Nothing
    // is written for the unknown serial number; a failed write is not
    // reported.
    void SaveConfig(const OLECHAR* xml);
    void SaveConfig(const OLECHAR* xml, int rotation);
    void SaveStatusDetail(const OLECHAR* xml);
    void SaveStatusDetail(const OLECHAR* xml, int rotation);
    void SaveConfigSnapshot();

    // Stores the name and, with an instrument, sends it as the broadcast
    // setting (mode 2).
    void SetSystemName(const char* name);
    // Sends the broadcast-trigger request with the system name (its first 32
    // characters); the flag 1 asks for a broadcast. False when the request
    // could not be sent.
    bool SetBroadcastTrigger(TriggerMode mode, float value, int flag);
    // "System=<name> Machine=<computer> " and " <n>=<argument> " for each
    // console argument (its first 60 characters); the system part is "none"
    // when the system name is the computer name, and the whole text empty
    // while no system name is set. The caller frees the new BSTR.
    BSTR GetConsoleArgs();
    // Starts "TessanServer.exe" from the "bin" folder beside the root's html
    // folder unless it runs already, and then "TessanConsole.exe" when asked.
    // Each gets its own path as its only argument and the bin folder as its
    // working directory; a program that cannot be started is not reported.
    void LaunchConsole(bool withConsole);
    // Stores the host's context without any "<Password>...</Password>"
    // element; the alarm logger gets it with every alarm.
    void SetContext(CComBSTR context);
    CComBSTR GetContext();
    // 0 when equal, -1 when the first is lower, 1 when higher: "major.minor.
    // build" as major * 10^8 + minor * 10^4 + build (unsigned 32-bit).
    static int CompareFirmwareVersion(const char* first, const char* second);
    // Sets the function of the next run from a method-parameters XML (none
    // when it does not load, has no "MethodParameters" or is another
    // instance's); a "WetPrime" with a "Time" in minutes sets the run time.
    void ParseMethodParameters(const OLECHAR* xml);
    // Whether the Orvane host or the Quisk data system runs; asked on the
    // first call and when `refresh`, else from a cache of the process.
    static bool IsOrvane(bool refresh);
    static bool IsQuisk(bool refresh);
    bool IsRunTimeInMethod() const { return (m_nFlags & kRunTimeInMethodFlag) != 0; }

    // The description the host's Describe call returns, field by field.
    std::string m_strFullName;
    std::string m_strShortName;
    std::string m_strSerialNumber = kUnknownSerialNumber;
    std::string m_strVersion1;
    std::string m_strVersion2;
    bool m_bDescriptionFlag1 = false;
    bool m_bDescriptionFlag2 = false;
    bool m_bDescriptionFlag3 = false;
    bool m_bDescriptionFlag4 = false;
    bool m_bDescriptionFlag5 = false;
    int32_t m_nDescriptionValue = 0;
    std::string m_strDescriptionText1;
    std::string m_strDescriptionText2;
    std::string m_strDescriptionText3;
    // The host interfaces the object offers, ended by the first null one.
    GUID m_SupportedInterfaces[10] = {};
    int32_t m_nReserved1 = 0;
    int32_t m_nReserved2 = 1;
    int32_t m_nHostClass = 1;

    // kSimulatedFlag, kRunTimeInMethodFlag; handed to CInstrument::Connect.
    int32_t m_nFlags = 0;
    // The name the instrument connects under; the category of the status
    // log lines; the instrument name given to the alarm logger.
    std::string m_strConfigName;
    std::string m_strTypeName;
    int32_t m_nReserved3 = 300;
    bool m_bReserved4 = false;
    int32_t m_nReserved5 = 0;

    // Entries 0 .. m_nAlarmCount - 1 are valid; their texts belong to the
    // list. A derived class hands entries out by copying them and setting
    // the count to 0 (the texts then belong to the receiver).
    _InstrErrorInfo m_AlarmList[kMaxAlarms];
    int32_t m_nAlarmCount = 0;
    int32_t m_nFirstNewAlarm = 0;

    SampleType m_SampleType;
    std::vector<std::string> m_ConsoleArgs;
    InstrumentCommands* m_pCommands = nullptr;  // owned
    CInstrument* m_pInstrument = nullptr;       // owned
    std::string m_strSystemName;
    BSTR m_bstrConfigSnapshot = nullptr;  // owned
    _InstrStatus m_Status = INSTR_UNKNOWN;
    BSTR m_bstrContext = nullptr;  // owned

private:
    int NotHandedOut() const { return m_nAlarmCount - m_nFirstNewAlarm; }
    void AppendAlarm(_eInstrAlarmLevel level, const std::string& text);
    void FailUnlessNotFound();
    // Hands one alarm to the alarm logger with the current context.
    void LogAlarm(const char* text, _eInstrAlarmLevel level);
    void SaveSnapshot(const char* kind, const OLECHAR* xml, int rotation);
    static unsigned int VersionToUnsigned(const char* version);
};
