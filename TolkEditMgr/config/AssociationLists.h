// The six association lists of the configuration dialog (pumps 1 to 3,
// organizer, column heater, Pexin module) and how they are filled from the
// Active tree (ActiveTree.h). Entries have the forms of AssociationText.h:
//
//   bus instrument with a serial number   "<type> SN <serial><100 blanks><configuration>"
//   bus instrument without one            "<type> @ <address><100 blanks><configuration>"
//   network instrument                    "<type> SN <serial><100 blanks><configuration>"
//   empty list                            "<Not Found>"
//
// where <configuration> is the instrument's module configuration
// (ModuleConfigurations.h); an instrument without one gets no entry, except
// a bus instrument with a serial number, which then names <type>_<n>, n
// being the number of its Address<n>. Filling first registers every
// recorded instrument as a module configuration.
//
// The lists are the dialog's combo boxes (not owned). The model keeps one
// saved selection text for all lists and the network configuration names met
// while filling, which the dialog uses on opening.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "TolkEditMgr/config/FoundInstruments.h"

namespace tolk {
class ComboBoxControl;
class RegistryKey;
}  // namespace tolk

class AssociationLists {
public:
    enum List { Pump1, Pump2, Pump3, Organizer, Heater, Pexin, kListCount };
    // What AddAssociationItems does with the selection.
    enum SelectionMode {
        KeepSelection = 0,
        SaveSelection = 1,     // save the list's selected text first
        RestoreSelection = 2,  // select the saved text at the end
        SaveAndRestore = 3,
    };

    explicit AssociationLists(const std::array<tolk::ComboBoxControl*, kListCount>& lists)
        : m_lists(lists) {}

    tolk::ComboBoxControl& Box(List list) const { return *m_lists[list]; }

    // Registers the found network instruments and the fixed bus families as
    // module configurations and refills all six lists. A network instrument
    // goes into pump list r when its type text holds "Drevin" or bit r of
    // its type's `Tolk` value (written 0 when missing) is set.
    void FillAssociationLists(const FoundInstruments& found);
    // Adds the entries of the Active key `instrumentName` (of module type
    // `type`) to the list, each text once (letter case ignored); a list left
    // empty gets "<Not Found>".
    void AddAssociationItems(tolk::ComboBoxControl& list, const std::string& instrumentName,
                             const std::string& type, bool clear, int selectionMode);

    // The configurations of network instruments met while filling, each once.
    const std::vector<std::string>& NetworkConfigurationNames() const { return m_networkNames; }

private:
    void FillPumpList(int row, const FoundInstruments& found);
    // The entries of an Active key of bus or network instruments.
    void AddBusEntries(tolk::ComboBoxControl& list, const tolk::RegistryKey& key,
                       const std::string& type);
    void AddNetworkEntries(tolk::ComboBoxControl& list, const tolk::RegistryKey& key,
                           const std::string& type);

    std::array<tolk::ComboBoxControl*, kListCount> m_lists;
    std::string m_savedSelection;
    std::vector<std::string> m_networkNames;
};
