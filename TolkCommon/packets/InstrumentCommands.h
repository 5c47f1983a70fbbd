// An instrument's command vocabulary: the numbers its requests carry, the
// reply codes for success and for an unknown command, the number that marks
// an operation as not supported, and the records replies are decoded into.
//
// The constructor fills the Mortek dialect; DefineComRmtCommands writes the
// ComRmt dialect over it. A derived command set holds its records as members,
// hands their addresses to the constructor, changes single entries and
// appends its own numbers.
#pragma once

#include <cstdint>
#include <memory>

#include "TolkCommon/packets/CommandData.h"
#include "TolkCommon/packets/PeriodicData.h"
#include "TolkCommon/packets/PeriodicRecords.h"

class CInstrument;

class InstrumentCommands {
public:
    virtual ~InstrumentCommands();
    // The derived set's records live in the derived set, so a copy would point
    // into its source.
    InstrumentCommands(const InstrumentCommands&) = delete;
    InstrumentCommands& operator=(const InstrumentCommands&) = delete;

    // The body of a detector instrument's data-collection thread; `instrument`
    // is the CDetectorInstrument whose data it collects. Every 2 s it asks the
    // instrument for data and hands each reply, decoded into the data record,
    // to the instrument's AcceptData, until the stop-collection event is
    // signalled (then it aborts the current run), a data request fails or an
    // exception ends it; it then signals the stopped event. Returns the
    // thread's exit code: 16 when a full disk ended it, 32 for another file
    // error, 0 otherwise. It ends at once (0, stopped event untouched) without
    // the events, a data record or a supported data command, and when the
    // stop comes during the start delay.
    static unsigned int DataCollectionThread(void* instrument);
    // Reads the status, and when it reports errors the alarm, for the data
    // thread: true when the last record asked for was read. The records' read
    // flags and the connection state stay as they are.
    static bool DataThreadGetInstrumentStatus(CInstrument* instrument);

    // True when `command` is not the not-supported number.
    bool IsSupportedCommand(unsigned int command) const { return command != m_nNotSupported; }

    // Records of the derived set, not owned; any may be null.
    PeriodicAlarm* m_pAlarm;
    PeriodicStatus* m_pStatus;
    PeriodicData* m_pData;
    WireTrigger* m_pWireTrigger;
    CommandData* m_pConfiguration;
    // The instrument-information record of the dialect, owned.
    std::unique_ptr<CommandData> m_pInfo;

    // The 32 numbers, written from the dialect table at construction.
    uint32_t m_nOk;              // reply code of success
    uint32_t m_nUnknownCommand;  // reply code of a command the instrument does not know
    uint32_t m_nNotSupported;    // marks an entry as not supported
    uint32_t m_nReserved1;
    uint32_t m_nGetInfo;
    uint32_t m_nGetConfiguration;
    uint32_t m_nReserved2;
    uint32_t m_nEnterRemote;
    uint32_t m_nExitRemote;
    uint32_t m_nSetMethod;
    uint32_t m_nGetStatus;
    uint32_t m_nGetData;
    uint32_t m_nGetAlarm;
    uint32_t m_nReserved3;
    uint32_t m_nStopMethod;
    uint32_t m_nAbortData;
    uint32_t m_nAbortEvents;
    uint32_t m_nTriggerMethod;
    uint32_t m_nRequestExclusive;
    uint32_t m_nReserved4;
    uint32_t m_nGetDiagnosticString;
    uint32_t m_nReserved5;
    uint32_t m_nReserved6;
    uint32_t m_nGetParameter;
    uint32_t m_nSetParameter;
    uint32_t m_nGetTestResults;
    uint32_t m_nRunDiagnostic;
    uint32_t m_nResetInstrument;
    uint32_t m_nReserved7;
    uint32_t m_nReserved8;
    uint32_t m_nReserved9;
    // Not the number sent (the set-serial-number request always carries 257):
    // SetSerialNumber is offered while this entry is supported.
    uint32_t m_nSetSerialNumber;

protected:
    // Stores the record pointers, creates the Mortek information record and
    // writes the Mortek numbers.
    InstrumentCommands(PeriodicAlarm* alarm, PeriodicStatus* status, PeriodicData* data,
                       WireTrigger* wireTrigger, CommandData* configuration);
    // Replaces the information record by the ComRmt one and writes the ComRmt
    // numbers; m_nSetSerialNumber stays as it was.
    void DefineComRmtCommands();
};
