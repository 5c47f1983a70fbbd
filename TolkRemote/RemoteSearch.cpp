// The process-wide table of found instruments and the search settings of
// Remote.
#include <cstdlib>
#include <memory>
#include <mutex>
#include <utility>

#include "Platform/process/ProcessState.h"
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

// One scan object for the process, so that the service is created and
// registered once; each scan appends its answer to the object's list.
std::mutex g_scanLock;
std::unique_ptr<EthernetScan> g_scan;

// The table and the scan object start afresh (the service may be another).
const tolk::ProcessStateReset g_forgetSearch([] {
    {
        std::lock_guard lock(g_scanLock);
        g_scan.reset();
    }
    std::lock_guard lock(TableWriters());
    Remote::instrumentCount.store(0);
});

// The search dialog of the process, installed once by a program that shows
// dialogs; it stays for the life of the process.
std::mutex g_searchDialogLock;
Remote::SearchDialog g_searchDialog;

Remote::SearchDialog InstalledSearchDialog() {
    std::lock_guard lock(g_searchDialogLock);
    return g_searchDialog;
}

}  // namespace

Remote::SearchDialog Remote::SetSearchDialog(SearchDialog dialog) {
    std::lock_guard lock(g_searchDialogLock);
    return std::exchange(g_searchDialog, std::move(dialog));
}

int Remote::FindInstruments(int scan, int showDialog) {
    if (scan == 0) return instrumentCount.load();
    // The table has one writer at a time: the previous bus scan ends first.
    StopBusScan();
    {
        // Every entry is written whole before the count includes it again.
        std::lock_guard lock(TableWriters());
        instrumentCount.store(0);
    }
    ScanEthernet();
    StartBusScan(this);
    if (showDialog != 0) {
        // A process without dialogs (a server) searches as without one.
        if (SearchDialog dialog = InstalledSearchDialog()) {
            SetSelection(dialog(*this, m_autoClose, m_wantUserSelection));
        }
    }
    return 0;
}

void Remote::ScanEthernet() {
    std::lock_guard lock(g_scanLock);
    if (!g_scan) g_scan = std::make_unique<EthernetScan>();
    EthernetScan& scan = *g_scan;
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
