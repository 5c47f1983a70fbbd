// The instruments a scan found, as the configuration dialog reads them: a
// count and the entry at an index below it. The remote library's table may
// still be growing while it is read (the bus scan adds entries in the
// background), so every loop asks for the count again before each entry.
#pragma once

#include "TolkRemote/InstrumentInfo.h"

class Remote;

class FoundInstruments {
public:
    virtual ~FoundInstruments() = default;
    virtual int Count() const = 0;
    // The entry at `index`, which the caller keeps below Count().
    virtual const InstrumentInfo& Entry(int index) const = 0;
};

// The process-wide table of a Remote (not owned; it outlives the view).
class RemoteFoundInstruments final : public FoundInstruments {
public:
    explicit RemoteFoundInstruments(const Remote& remote) : m_remote(remote) {}
    int Count() const override;
    const InstrumentInfo& Entry(int index) const override;

private:
    const Remote& m_remote;
};

// The instrument name (the first identity text) of an entry.
std::string InstrumentName(const InstrumentInfo& instrument);
// The serial number (the third identity text) of an entry.
std::string InstrumentSerialNumber(const InstrumentInfo& instrument);

// Whether a found instrument's name (and, on Ethernet, its type text) may
// become a registry key name: tolk::IsSafeName, where '/' (no separator in a
// key name, and part of the organizer's name "Column/Rivok") is allowed. A
// refused instrument is logged under "Config".
bool IsRecordableInstrument(const InstrumentInfo& instrument);
