// CModuleSystem: the side of the pump-system object that its module adapters
// call back into. The system object derives from it; its alarm list is the
// system's error list. Adapters ask it whether a run was enabled (to tell
// READYTOTRIGGER from IDLE), add entries to its error list, take the
// system method, whose transmitted methods they send, and read its run time,
// its contact-closure setting and its state (RUNNING while a run goes on).
#pragma once

#include "TolkCommon/instrument/InstrumentObjectCommon.h"

class CZolanSystemMethod;

class CModuleSystem : public InstrumentObjectCommon {
public:
    virtual void SetRunEnabled(bool on) = 0;
    virtual bool RunWasEnabled() = 0;
    // The system method; null while there is none.
    virtual CZolanSystemMethod* SystemMethod() = 0;

    // Appends an entry (identifier 0) while the list holds fewer than 30 and
    // writes its text as a service entry under the level's name ("Info",
    // "Warning", "Error"); a full list drops the entry without a log line,
    // an empty text adds nothing. The number of entries held.
    int AddError(int level, const char* text);

    // The host's "Detector Triggered By Contact Closure" setting as the last
    // SetupMethod read it, 0 before one: not 0 when the host's runs start on
    // the contact closure (and the detectors are not triggered over the bus).
    int ContactClosureSetting() const { return m_contactClosure; }

    // The run time of the last EnableRun (minutes), 0 before one; the
    // adapters start their runs with it.
    float runTime = 0;

protected:
    int m_contactClosure = 0;
};

// Appends an entry with identifier 0 to `list`'s alarm list while it holds
// fewer than 30; the number of entries held. The level is stored as given
// (0 for an alarm of no known level). An entry that the list already holds
// (same level and text) is not added again, so that a repeat never takes
// the room of a different entry.
int AddErrorEntry(InstrumentObjectCommon& list, int level, const char* text);
// Whether `list` holds an entry of this level and text.
bool HoldsErrorEntry(const InstrumentObjectCommon& list, int level, const char* text);
