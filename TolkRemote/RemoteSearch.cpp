// The process-wide table of found instruments and the search settings of
// Remote.
#include <cstdlib>
#include <mutex>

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
    // Every entry is written whole before the count includes it again.
    std::lock_guard lock(TableWriters());
    instrumentCount.store(0);
    return 0;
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
