/*
 * Fills the dialog's combo boxes from the Active tree. FillAssociationLists registers module
 * configurations first, then fills the three pump lists through FillPumpList and the other three
 * with one AddAssociationItems call each. That method finds the instrument's Active key and leaves
 * its values to AddBusEntries or AddNetworkEntries, according to the recorded transport. All lists
 * share one saved selection text, so one list must be finished before the next is begun.
 */
#include "TolkEditMgr/config/AssociationLists.h"

#include <algorithm>
#include <utility>

#include "Platform/registry/RegistryKey.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/RegistryRead.h"
#include "TolkCommon/xml/DialogControl.h"
#include "TolkEditMgr/config/ActiveTree.h"
#include "TolkEditMgr/config/AssociationText.h"
#include "TolkEditMgr/config/ModuleConfigurations.h"
#include "TolkXML/ZolanRegistry.h"

using tolk::ComboBoxControl;
using tolk::RegistryKey;
using tolk::RegistryStatus;
using tolk::RegistryValue;

namespace {

// The buffers of the list's registry reads: subkey names of 98 characters,
// the type of 58, value names and data of the bus entries of 38.
constexpr size_t kSubKeyNameLength = 98;
constexpr size_t kTypeBuffer = 59;
constexpr size_t kBusValueLength = 38;
// A network instrument whose type holds this goes into every pump list.
constexpr const char* kAnyPumpType = "Drevin";
// Binary 111: one bit for each of the pump lists 0 to 2.
constexpr int kAllPumpRows = 7;

using Family = std::pair<const char*, const char*>;  // instrument name, module type
// The pump families on the bus, in list order.
constexpr std::array<Family, 7> kPumpFamilies{{
    {"Tamber Pump", "Tamber"},
    {"Pallin Pump", "Pallin"},
    {"Pinnet Pump", "Pinnet"},
    {"Delvorn", "Delvorn"},
    {"Sallet", "Sallet"},
    {"Sallevo", "Sallevo"},
    {"Fennick Binary HPLC Pump", "Fennick"},
}};
constexpr Family kOrganizer{"Column/Rivok", "Rivok"};
constexpr Family kHeater{"Corrin Column Heater", "Corrin"};
constexpr Family kPexin{"Pexin", "Pexin"};

// Adds the entry unless the list holds it already (letter case ignored).
void AddOnce(ComboBoxControl& list, const std::string& entry) {
    // The whole text is compared, hidden configuration name included, so two entries that look
    // alike in the box but name different configurations both stay.
    for (int i = 0; i < list.Count(); ++i) {
        if (tolk::EqualsNoCase(list.ItemText(i), entry)) return;
    }
    list.AddString(entry);
}

// An unreadable value gives nullopt, which callers tell apart from a value that is present but
// empty.
std::optional<std::string> ReadText(const RegistryKey& key, const std::string& name,
                                    size_t buffer) {
    std::string text;
    if (tolk::ReadRegistryText(key, name, buffer, text) != RegistryStatus::Ok) return std::nullopt;
    return text;
}

std::vector<std::string> ValueNames(const RegistryKey& key) {
    std::vector<std::string> names;
    key.ValueNames(names);
    return names;
}

const std::string kGap(kHiddenTailGap, ' ');

// The module configuration of a bus instrument with a serial number: the
// one registering found for it (by serial number; by address for an empty
// one). The instrument's number in the Active tree names it only when there
// is none: after a new scan that number may belong to another instrument's
// configuration.
std::string BusConfiguration(const std::string& type, const std::string& serial, int address,
                             const std::string& number) {
    std::string configuration =
        serial.empty() ? FindConfigByAddress(type, address) : FindConfigBySerial(type, serial);
    // With type "Pallin", number "2" and no configuration found, the result is "Pallin_2".
    return configuration.empty() ? type + "_" + number : configuration;
}

}  // namespace

void AssociationLists::FillAssociationLists(const FoundInstruments& found) {
    // Registering comes before filling because the entries look up their configurations: a network
    // instrument without one would be left out of its list.
    for (int i = 0; i < found.Count(); ++i) {
        const InstrumentInfo& instrument = found.Entry(i);
        if (instrument.communicationType == CommunicationType::Ethernet &&
            IsRecordableInstrument(instrument)) {
            RegisterActiveInstruments(InstrumentName(instrument), instrument.shortName);
        }
    }
    for (const Family& family : kPumpFamilies)
        RegisterActiveInstruments(family.first, family.second);
    for (const Family& family : {kHeater, kPexin}) {
        RegisterActiveInstruments(family.first, family.second);
    }
    for (int row = 0; row < 3; ++row) FillPumpList(row, found);
    AddAssociationItems(Box(Organizer), kOrganizer.first, kOrganizer.second, true, SaveAndRestore);
    AddAssociationItems(Box(Heater), kHeater.first, kHeater.second, true, SaveAndRestore);
    AddAssociationItems(Box(Pexin), kPexin.first, kPexin.second, true, SaveAndRestore);
}

void AssociationLists::FillPumpList(int row, const FoundInstruments& found) {
    ComboBoxControl& list = *m_lists[static_cast<size_t>(row)];
    // Turns true with the first network instrument taken into this row. That call saves the
    // selection and clears the list; the calls after it only append, so network entries stand
    // before those of the bus families.
    bool added = false;
    for (int i = 0; i < found.Count(); ++i) {
        const InstrumentInfo& instrument = found.Entry(i);
        if (instrument.communicationType != CommunicationType::Ethernet ||
            !IsRecordableInstrument(instrument)) {
            continue;
        }
        const std::string& type = instrument.shortName;
        // A type holding the any-pump text skips the registry read altogether; for other types the
        // value is a bit mask of pump lists.
        const int rows = type.find(kAnyPumpType) != std::string::npos
                             ? kAllPumpRows
                             : GetConfigInt(kInstrumentsKey, type, "Tolk", 0);
        // With a value of 5 (binary 101) the instrument goes into rows 0 and 2, while row 1 gives
        // 5 >> 1 & 1 = 0 and is skipped. The outer parentheses are needed because == binds tighter
        // than &.
        if ((rows >> row & 1) == 0) continue;
        AddAssociationItems(list, InstrumentName(instrument), type, !added,
                            added ? KeepSelection : SaveSelection);
        added = true;
    }
    for (size_t i = 0; i < kPumpFamilies.size(); ++i) {
        const bool last = i + 1 == kPumpFamilies.size();
        AddAssociationItems(list, kPumpFamilies[i].first, kPumpFamilies[i].second, i == 0 && !added,
                            last ? RestoreSelection : KeepSelection);
    }
}

void AssociationLists::AddAssociationItems(ComboBoxControl& list, const std::string& instrumentName,
                                           const std::string& type, bool clear, int selectionMode) {
    // Must come before ResetContent, which discards the items and the selection with them. With
    // nothing selected the saved text is empty.
    if (selectionMode & SaveSelection) {
        const int selected = list.CurrentSelection();
        m_savedSelection = selected < 0 ? std::string() : list.ItemText(selected);
    }
    if (clear) list.ResetContent();

    RegistryKey active;
    std::vector<std::string> names;
    if (RegistryKey::Open(kActiveKey, active) == RegistryStatus::Ok) active.SubKeyNames(names);
    for (const std::string& name : names) {
        // The match is exact, letter case included, so at most the one key of this instrument name
        // adds entries.
        if (name.size() > kSubKeyNameLength || name != instrumentName) continue;
        RegistryKey key;
        if (RegistryKey::Open(ActiveInstrumentKey(name), key) != RegistryStatus::Ok) {
            // A key that is listed but cannot be opened is still shown, by its bare name and
            // without a configuration.
            AddOnce(list, name);
            continue;
        }
        // A key without a readable Type, such as that of an instrument on another transport,
        // equals neither text and adds nothing.
        const auto transport = ReadText(key, "Type", kTypeBuffer);
        if (transport == "IEEE488") {
            AddBusEntries(list, key, type);
        } else if (transport == "Ethernet") {
            AddNetworkEntries(list, key, type);
        }
    }

    if (list.Count() == 0) list.AddString(kNotFoundEntry);
    if (selectionMode & RestoreSelection) {
        // The first entry is the fallback when no text was saved or the saved one is gone. The
        // comparison covers the hidden tail, so an entry whose configuration name has changed no
        // longer matches.
        int index = 0;
        for (int i = 0; i < list.Count() && !m_savedSelection.empty(); ++i) {
            if (list.ItemText(i) == m_savedSelection) {
                index = i;
                break;
            }
        }
        list.SetCurrentSelection(index);
    }
}

void AssociationLists::AddBusEntries(ComboBoxControl& list, const RegistryKey& key,
                                     const std::string& type) {
    for (const std::string& valueName : ValueNames(key)) {
        if (valueName.size() > kBusValueLength || !tolk::StartsWithNoCase(valueName, "Address")) {
            continue;
        }
        RegistryValue value;
        if (key.QueryValue(valueName, value, kBusValueLength + 1) != RegistryStatus::Ok) continue;
        const auto address = value.Dword();
        // A value that is no DWORD is passed over, whatever its name.
        if (!address) continue;
        // sizeof counts the terminating null, hence the minus one: "Address12" leaves "12", which
        // then selects "SN12".
        const std::string number = valueName.substr(sizeof("Address") - 1);
        const auto serial = ReadText(key, "SN" + number, kBusValueLength + 1);
        const int bus = static_cast<int>(*address);
        // A serial number beginning with a question mark counts as none and falls through to the
        // address form. An empty one stays here, and BusConfiguration then searches by address.
        if (serial && serial->rfind('?', 0) != 0) {
            AddOnce(list, tolk::Format("%s SN %s%s%s", type.c_str(), serial->c_str(), kGap.c_str(),
                                       BusConfiguration(type, *serial, bus, number).c_str()));
            continue;
        }
        // Here the number is no substitute for a configuration: address 7 gives "Pallin @ 7" plus
        // the hidden name if one is registered for it, otherwise no entry.
        const std::string configuration = FindConfigByAddress(type, bus);
        if (!configuration.empty()) {
            AddOnce(list, tolk::Format("%s @ %d%s%s", type.c_str(), bus, kGap.c_str(),
                                       configuration.c_str()));
        }
    }
}

void AssociationLists::AddNetworkEntries(ComboBoxControl& list, const RegistryKey& key,
                                         const std::string& type) {
    for (const std::string& valueName : ValueNames(key)) {
        if (!tolk::StartsWithNoCase(valueName, "URL")) continue;
        const std::string number = valueName.substr(sizeof("URL") - 1);
        const auto serial = ReadText(key, "SN" + number, tolk::kRegistryBufferSize);
        // The serial number is the only way to the configuration of a network instrument, so
        // without one there is no entry.
        if (!serial) continue;
        const std::string configuration = FindConfigBySerial(type, *serial);
        if (configuration.empty()) continue;
        AddOnce(list, tolk::Format("%s SN %s%s%s", type.c_str(), serial->c_str(), kGap.c_str(),
                                   configuration.c_str()));
        // An instrument can pass here once for each pump list that takes it, so the name is looked
        // up before it is added.
        if (std::find(m_networkNames.begin(), m_networkNames.end(), configuration) ==
            m_networkNames.end()) {
            m_networkNames.push_back(configuration);
        }
    }
}
