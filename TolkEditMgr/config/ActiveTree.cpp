/*
 * Keeps the registry's Active tree in step with the last confirmed scan. ScanOnRequest runs the
 * search and, after the user's OK, passes the remote's table to RebuildActiveTree, which drops the
 * old tree and has RecordInstrument write each recordable instrument. ScanSilently searches
 * without writing to the tree. A key that cannot be created ends the recording concerned without
 * an error to the caller.
 */
#include "TolkEditMgr/config/ActiveTree.h"

#include <cstdlib>

#include "Platform/registry/RegistryKey.h"
#include "TolkRemote/Remote.h"
#include "TolkXML/ZolanRegistry.h"

using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryValue;

namespace {

constexpr const char* kActiveName = "Active";
constexpr int kSkipDialogOption = 2;

// Type, the next number's address, Count and the serial number (and a
// Tamber controller's head size); an instrument of another transport gets
// its key alone.
void RecordInstrument(const InstrumentInfo& instrument) {
    const std::string name = InstrumentName(instrument);
    RegistryKey key;
    if (RegistryKey::Create(ActiveInstrumentKey(name), key) != RegistryStatus::Ok) return;
    const bool bus = instrument.communicationType == CommunicationType::Gpib;
    if (!bus && instrument.communicationType != CommunicationType::Ethernet) return;
    key.SetValue("Type", RegistryValue::FromString(bus ? "IEEE488" : "Ethernet"));
    // The number returned here is passed on to the later calls, so that SN and HeadSize carry the
    // same suffix as the Address or URL of their instrument.
    const int number =
        bus ? SetIndexedValue(key, "Address", instrument.address, IndexedValueType::Dword, 0)
            : SetIndexedValue(key, "URL", instrument.address, IndexedValueType::String, 0);
    key.SetValue("Count", RegistryValue::FromDword(static_cast<uint32_t>(number)));
    SetIndexedValue(key, "SN", InstrumentSerialNumber(instrument), IndexedValueType::String,
                    number);
    if (bus && name == "Tamber Pump") {
        SetIndexedValue(key, "HeadSize", std::to_string(HeadSizeOf(instrument.extraInformation)),
                        IndexedValueType::Dword, number);
    }
}

}  // namespace

std::string ActiveInstrumentKey(const std::string& instrumentName) {
    return std::string(kActiveKey) + "\\" + instrumentName;
}

int HeadSizeOf(const std::string& extraInformation) {
    const size_t marker = extraInformation.find("Head=");
    if (marker == std::string::npos) return 0;
    // Skips the five characters of the marker and reads at most nine more; atoi stops at the first
    // non-digit, so "Head=50;x" gives 50, and text without a leading number gives 0.
    return std::atoi(extraInformation.substr(marker + 5, 9).c_str());
}

void RebuildActiveTree(const FoundInstruments& found) {
    RegistryKey instruments;
    if (RegistryKey::Create(kInstrumentsKey, instruments) != RegistryStatus::Ok) return;
    // Without this, instruments missing from the new scan would stay listed and numbering would go
    // on from old entries.
    instruments.DeleteSubKeyTree(kActiveName);
    RegistryKey active;
    if (RegistryKey::Create(kActiveKey, active) != RegistryStatus::Ok) return;
    for (int i = 0; i < found.Count(); ++i) {
        const InstrumentInfo& instrument = found.Entry(i);
        if (IsRecordableInstrument(instrument)) RecordInstrument(instrument);
    }
}

void ScanSilently(Remote& remote) {
    remote.ShowMortekInstrumentsOnly(0);
    remote.WantUserSelection(0);
    remote.FindInstruments(1, 0);
}

bool ScanOnRequest(Remote& remote, int clientOptions) {
    if (clientOptions & kSkipDialogOption) return false;
    remote.ShowMortekInstrumentsOnly(0);
    remote.WantUserSelection(0);
    remote.FindInstruments(1, 1);
    // Checked before the rebuild, so a cancelled scan leaves the previous tree in place.
    if (remote.GetUserActionFromScan() != Remote::UserActionOK) return false;
    RebuildActiveTree(RemoteFoundInstruments(remote));
    return true;
}
