/*
 * Gives the dialog a read-only view of the remote library's instrument table and turns the
 * fixed-size identity fields of an entry into strings. The recordability test builds on these
 * strings to keep names unfit for registry keys out of later steps.
 */
#include "TolkEditMgr/config/FoundInstruments.h"

#include <algorithm>
#include <cstring>

#include "Platform/paths/Paths.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkRemote/Remote.h"

namespace {

std::string FieldText(const char (&field)[FlashHeader::kTextSize]) {
    // The length is bounded by the field, which may be filled to its last byte without a
    // terminator.
    return std::string(field, strnlen(field, sizeof field));
}

// Taken by value: the slash is replaced in the tested copy, and the caller's name stays as it is.
bool IsSafeKeyName(std::string name) {
    std::replace(name.begin(), name.end(), '/', '_');
    return tolk::IsSafeName(name);
}

}  // namespace

int RemoteFoundInstruments::Count() const {
    return m_remote.GetInstrumentCount();
}

const InstrumentInfo& RemoteFoundInstruments::Entry(int index) const {
    return m_remote.GetInstrument(index);
}

std::string InstrumentName(const InstrumentInfo& instrument) {
    return FieldText(instrument.name);
}

std::string InstrumentSerialNumber(const InstrumentInfo& instrument) {
    return FieldText(instrument.serialNumber);
}

bool IsRecordableInstrument(const InstrumentInfo& instrument) {
    const std::string name = InstrumentName(instrument);
    const bool ethernet = instrument.communicationType == CommunicationType::Ethernet;
    if (IsSafeKeyName(name) && (!ethernet || IsSafeKeyName(instrument.shortName))) return true;
    DiagnosticLog(DiagEvent, "Config", "Found instrument '%.83s' of type '%.83s' is not recorded",
                  name.c_str(), instrument.shortName.c_str());
    return false;
}
