// The process-wide table of found instruments and the search settings of
// Remote.
#include <cstdlib>
#include <mutex>

#include "Platform/text/Utf.h"
#include "TolkCommon/network/EthernetScan.h"
#include "TolkRemote/Remote.h"

InstrumentInfo Remote::instruments[Remote::kMaxInstruments];
std::atomic<int> Remote::instrumentCount{0};

namespace {

// Writers of the table take turns; readers go by the count alone.
std::mutex& TableWriters() {
    static std::mutex writers;
    return writers;
}

}  // namespace

int Remote::FindInstruments(int scan, int showDialog) {
    // No search dialog is shown yet: the caller reads the table as it fills.
    (void)showDialog;
    if (scan == 0) return instrumentCount.load();
    {
        // Every entry is written whole before the count includes it again.
        std::lock_guard lock(TableWriters());
        instrumentCount.store(0);
    }
    ScanEthernet();
    return 0;
}

void Remote::ScanEthernet() {
    // One scan object for the process, so that the service is created and
    // registered once; each scan appends its answer to the object's list.
    static std::mutex scanning;
    static EthernetScan scan;
    std::lock_guard lock(scanning);
    const int known = scan.IsInitialized() ? scan.Count() : 0;
    if (!scan.Scan()) return;
    for (int i = known; i < scan.Count(); ++i) {
        const EthernetInstrument* found = scan.GetByIndex(i);
        InstrumentInfo entry;
        entry.communicationType = CommunicationType::Ethernet;
        tolk::CopyText(entry.name, found->m_strName.c_str());
        tolk::CopyText(entry.version, found->m_strVersion.c_str());
        tolk::CopyText(entry.serialNumber, found->m_strSerialNumber.c_str());
        entry.shortName = found->m_strShortName;
        entry.identifier = found->m_strID;
        entry.address = found->m_strAddress;
        AddInstrument(entry, true);
    }
    if (instrumentCount.load() > 0) m_userAction = UserActionOK;
}

int Remote::GetInstrumentCount() const {
    return instrumentCount.load();
}

const InstrumentInfo& Remote::GetInstrument(int index) const {
    static const InstrumentInfo kNone;
    if (index < 0 || index >= instrumentCount.load()) return kNone;
    return instruments[index];
}

void Remote::AddInstrument(const InstrumentInfo& instrument, bool force) {
    std::lock_guard lock(TableWriters());
    const int count = instrumentCount.load();
    if (count >= kMaxInstruments) return;
    if (!force) {
        for (int i = 0; i < count; ++i) {
            if (instruments[i].address == instrument.address) return;
        }
    }
    instruments[count] = instrument;
    instrumentCount.store(count + 1);
}

void Remote::Connect(const InstrumentInfo& instrument) {
    SetDefaults();
    SetCommunicationType(instrument.communicationType);
    switch (instrument.communicationType) {
        case CommunicationType::Gpib:
            SetAddress(std::atoi(instrument.address.c_str()));
            break;
        case CommunicationType::Ethernet:
            SetAddress(instrument.address);
            break;
        default:
            break;
    }
}
