/*
 * Edits the module configuration of several systems in two layers: a record for each system, and
 * row states with list selections for the system on show. ShowRecord copies a record to the rows,
 * StoreControlsToRecord copies the rows back and notes whether anything differs, and
 * LoadOrSaveRecords moves the records from and to the stored configuration. OnInitDialog comes
 * first, because it fills the lists that the other steps read. Communications stay suspended from
 * its end until the destructor.
 */
#include "TolkEditMgr/config/SystemConfigModel.h"

#include <map>

#include "Platform/paths/Paths.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/xml/DialogControl.h"
#include "TolkEditMgr/config/ActiveTree.h"
#include "TolkEditMgr/config/AssociationText.h"
#include "TolkEditMgr/config/ConfigurationChecks.h"
#include "TolkEditMgr/config/PexinModuleForm.h"
#include "TolkEditMgr/config/SettingsFile.h"
#include "TolkXML/ZolanRegistry.h"

using tolk::ComboBoxControl;

namespace {

constexpr const char* kResetMessage = "Please RESET COMMUNICATIONS for changes to take effect.";
// The pump families whose model and head size the user states.
constexpr const char* kModelTypes[] = {"Tamber", "Fennick"};

bool IsPumpRow(int row) {
    return row >= SystemConfigModel::Pump1 && row <= SystemConfigModel::Pump3;
}

std::string SelectedText(const ComboBoxControl& list) {
    const int selected = list.CurrentSelection();
    return selected < 0 ? std::string() : list.ItemText(selected);
}

// Pump 0 gives the subkey A, pump 1 gives B and pump 2 gives C.
std::string LuskKey(const std::string& pexinKey, int pump) {
    return pexinKey + "\\" + static_cast<char>('A' + pump);
}

void ShowMessage(const std::string& text) {
    tolk::ShowMessageBox(text, "", tolk::MessageBoxIcon::Default);
}

}  // namespace

SystemConfigModel::SystemConfigModel(
    int clientOptions, int systemCount,
    const std::array<ComboBoxControl*, AssociationLists::kListCount>& lists)
    : m_clientOptions(clientOptions), m_editorSystemCount(systemCount), m_lists(lists) {
    Row(Pump1).checked = true;
}

SystemConfigModel::~SystemConfigModel() {
    m_bits.SuspendCommunications(false);
}

void SystemConfigModel::OnInitDialog() {
    ScanSilently(m_remote);
    // The lists are filled before ShowRecord, which looks up each stored association among their
    // entries. The duplicate check follows it, since it compares the selections made there.
    m_lists.FillAssociationLists(RemoteFoundInstruments(m_remote));
    LoadOrSaveRecords(true);
    m_checkedRadio = m_currentSystem;
    m_currentName = SystemConfigurationName(m_currentSystem);
    ShowRecord();
    ResolveDuplicatePumpSelections();
    m_bits.SuspendCommunications(true);
}

ComboBoxControl* SystemConfigModel::ListOf(int row) const {
    // The rows from the first pump to the heater have the same numbers as their lists. The second
    // and third Lusk rows have no list and give null, so callers check the row or the pointer.
    if (row >= Pump1 && row <= Heater)
        return &m_lists.Box(static_cast<AssociationLists::List>(row));
    return row == LuskA ? &m_lists.Box(AssociationLists::Pexin) : nullptr;
}

ModuleSlot& SystemConfigModel::SlotOf(int row) {
    // The slot belongs to the current system. Whoever changes m_currentSystem therefore stores the
    // rows first, or they would land in the wrong record. The row itself is not range-checked
    // here.
    SystemConfigRecord& record = m_records[static_cast<size_t>(m_currentSystem)];
    if (IsPumpRow(row)) return record.pumps[static_cast<size_t>(row)];
    if (row == Organizer) return record.organizer;
    if (row == Heater) return record.heater;
    return record.lusk[static_cast<size_t>(row - LuskA)];
}

void SystemConfigModel::SetName(int row, const std::string& name) {
    if (row >= 0 && row < kRowCount) Row(row).name = name;
}

void SystemConfigModel::OnBoxClicked(int row, bool checked) {
    if (row < 0 || row >= kRowCount) return;
    // Set before the row is enabled, because the model button's state is worked out from the check
    // mark.
    Row(row).checked = checked;
    EnableModuleRow(row, checked);
    if (row == LuskA && !checked) {
        // The second and third Lusk pumps are part of the module in the first one's row, so they
        // go off with it.
        for (int lusk : {LuskB, LuskC}) {
            Row(lusk).checked = false;
            EnableModuleRow(lusk, false);
        }
    }
    if (row == Pump1) StoreControlsToRecord();
}

void SystemConfigModel::OnRadioClicked(int index) {
    // An index out of range becomes -1, which OnSystemSelected answers by going back to the first
    // system without storing the rows.
    m_checkedRadio = index >= 0 && index < kSystemCount ? index : -1;
    OnSystemSelected();
}

void SystemConfigModel::OnPumpListChanged(int row) {
    if (IsPumpRow(row)) UpdateModelButton(row);
}

void SystemConfigModel::OnPexinListChanged() {
    UpdatePexinButton();
}

void SystemConfigModel::EnableModuleRow(int row, bool enable) {
    if (row < 0 || row >= kRowCount) return;
    // The first pump carries the other modules: without it their boxes are disabled. Their check
    // marks are kept, so enabling the pump again brings their rows back as they were.
    if (row == Pump1) {
        for (int module : {Organizer, Heater, LuskA}) {
            Row(module).boxEnabled = enable;
            EnableModuleRow(module, enable && Row(module).checked);
        }
        // Comes after the first Lusk row, whose own call sets whether these two boxes can be
        // clicked.
        for (int lusk : {LuskB, LuskC}) EnableModuleRow(lusk, enable && Row(lusk).checked);
    }
    RowState& state = Row(row);
    state.nameEnabled = enable;
    state.listEnabled = enable;
    if (IsPumpRow(row)) {
        // Pumps are used without gaps, so switching one off clears those after it: with pump 2
        // off, pump 3 loses its check mark and its box. Unlike the modules above, they do not get
        // the mark back.
        for (int later = row + 1; later < kPumpRows && !enable; ++later) {
            RowState& off = Row(later);
            off.boxEnabled = off.checked = off.nameEnabled = off.listEnabled = false;
            UpdateModelButton(later);
        }
        // Only the next pump is opened; the third stays closed until the second is checked.
        if (enable && row + 1 < kPumpRows) Row(row + 1).boxEnabled = true;
        UpdateModelButton(row);
    } else if (row == LuskA) {
        Row(LuskB).boxEnabled = Row(LuskC).boxEnabled = enable;
        UpdatePexinButton();
    }
}

void SystemConfigModel::UpdateModelButton(int row) {
    if (!IsPumpRow(row)) return;
    const ComboBoxControl& list = *ListOf(row);
    RowState& state = Row(row);
    if (list.CurrentSelection() < 0) {
        state.buttonEnabled = false;
        return;
    }
    const std::string entry = SelectedText(list);
    bool model = false;
    // The entry has to begin with one of the types; a type name further inside the text does not
    // count.
    for (const char* type : kModelTypes) model = model || entry.rfind(type, 0) == 0;
    state.buttonEnabled = state.checked && model;
}

void SystemConfigModel::UpdatePexinButton() {
    // Reads listEnabled, so EnableModuleRow sets that flag before it calls this.
    Row(LuskA).buttonEnabled = Row(LuskA).listEnabled && !GetAssociationKey(*ListOf(LuskA)).empty();
}

void SystemConfigModel::ShowRecord() {
    for (int row = Pump1; row < kRowCount; ++row) {
        const ModuleSlot& slot = SlotOf(row);
        Row(row).checked = slot.enabled != 0;
        Row(row).name = slot.name;
        if (ComboBoxControl* list = ListOf(row)) {
            const int found = FindAssociationItem(*list, slot.association);
            // An association that is not in the list falls back to the first entry.
            list->SetCurrentSelection(found < 0 ? 0 : found);
        }
    }
    // The first pump's box stays disabled, as EnableModuleRow opens only the boxes of other rows.
    Row(Pump1).boxEnabled = false;
    bool off = false;
    for (int row = Pump1; row < kPumpRows; ++row) {
        // Applies the rule of no gaps to stored data too: flags 1, 0, 1 are shown as 1, 0, 0.
        if (off) Row(row).checked = false;
        EnableModuleRow(row, Row(row).checked);
        off = off || !Row(row).checked;
    }
    for (int row = Organizer; row < kRowCount; ++row) {
        EnableModuleRow(row, Row(Pump1).checked && Row(row).checked);
    }
    for (int row = Pump1; row < kPumpRows; ++row) UpdateModelButton(row);
}

bool SystemConfigModel::AssociationChanged(int row) {
    const ComboBoxControl& list = *ListOf(row);
    if (list.CurrentSelection() < 0) return true;
    const std::string entry = SelectedText(list);
    const std::string& stored = SlotOf(row).association;
    // Two unset associations count as equal even when their texts differ.
    if (IsUnsetAssociation(stored) && IsUnsetAssociation(entry)) return false;
    // The stored text only has to be the beginning of the entry: a stored "AB" still matches "AB
    // 12", while an entry shorter than the stored text counts as changed.
    return entry.compare(0, stored.size(), stored) != 0;
}

void SystemConfigModel::StoreControlsToRecord() {
    // The comparisons run before the copying below, which would wipe out the differences. Once
    // set, m_changed is not cleared here, so a change in one system survives a switch to another.
    for (int row = Pump1; row < kRowCount && !m_changed; ++row) {
        m_changed = (SlotOf(row).enabled != 0) != Row(row).checked;
    }
    // The rows in use: the pumps up to the first one off, and the others
    // while enabled.
    auto inUse = [this](int row) {
        if (!IsPumpRow(row)) return Row(row).checked;
        // The third pump counts only while the first two are checked as well.
        for (int pump = Pump1; pump <= row; ++pump) {
            if (!Row(pump).checked) return false;
        }
        return true;
    };
    // Stops at the first Lusk row, the last one with a list of its own.
    for (int row = Pump1; row <= LuskA && !m_changed; ++row) {
        m_changed = inUse(row) && AssociationChanged(row);
    }
    for (int row = Pump1; row < kRowCount && !m_changed; ++row) {
        // A new name in a row that is not in use is stored in the record but does not count as a
        // change.
        m_changed = inUse(row) && Row(row).name != SlotOf(row).name;
    }

    const std::string pexinEntry = SelectedText(*ListOf(LuskA));
    for (int row = Pump1; row < kRowCount; ++row) {
        ModuleSlot& slot = SlotOf(row);
        slot.enabled = Row(row).checked ? 1 : 0;
        slot.name = Row(row).name;
        if (row > LuskA) {
            // The Lusk pumps share one module, so the second and third take the first one's entry;
            // their key and type are left as they are.
            slot.association = pexinEntry;
            continue;
        }
        const ComboBoxControl& list = *ListOf(row);
        slot.association = SelectedText(list);
        slot.key = GetAssociationKey(list);
        slot.type = ModuleTypeOf(slot.key);
    }
}

void SystemConfigModel::LoadOrSaveRecords(bool load) {
    if (load) {
        m_loadedSystemCount = GetConfigInt(kHostKey, "", "MultiPumps", 1);
        m_currentSystem = 0;
        for (int system = 0; system < kSystemCount; ++system) {
            LoadSystemRecord(m_records[static_cast<size_t>(system)], system);
        }
        return;
    }
    if (m_changed) {
        // One change anywhere rewrites the records of all systems, whereas the active system is
        // written on every save.
        for (const SystemConfigRecord& record : m_records) SaveSystemRecord(record);
    }
    SetConfigInt(kZolanConfigurationsKey, "", "ActiveSystem", m_currentSystem);
}

void SystemConfigModel::OnSystemSelected() {
    if (m_checkedRadio < 0) {
        m_currentSystem = 0;
        return;
    }
    const std::string name = SystemConfigurationName(m_checkedRadio);
    // Clicking the system already on show ends here, so edits in its rows are neither stored nor
    // reloaded.
    if (name == m_currentName) return;
    // The order matters: the rows go to the old system's record, then the current system moves on,
    // then its record is shown. From system 1 to system 3 the index goes from 0 to 2 between the
    // two copies.
    StoreControlsToRecord();
    m_currentName = name;
    m_currentSystem = m_checkedRadio;
    ShowRecord();
}

void SystemConfigModel::ResolveDuplicatePumpSelections() {
    bool duplicate = false;
    for (int row = Pump1; row < kPumpRows; ++row) {
        for (int other = row + 1; other < kPumpRows; ++other) {
            // Only checked pumps with a selection are compared, so two empty lists are no
            // duplicate.
            duplicate = duplicate || (Row(row).checked && Row(other).checked &&
                                      ListOf(row)->CurrentSelection() >= 0 &&
                                      SelectedText(*ListOf(row)) == SelectedText(*ListOf(other)));
        }
    }
    if (!duplicate) return;
    // Modules are told apart by their configured names: a pump row whose name equals a module's
    // Name is given an entry of that module's type.
    std::map<std::string, std::string> moduleNames;  // configuration -> its Name
    for (const std::string& configuration : m_lists.NetworkConfigurationNames()) {
        if (ConfigKeyExists(kZolanConfigurationsKey, "", configuration)) {
            moduleNames[configuration] =
                GetConfigString(kZolanConfigurationsKey, configuration, "Name");
        }
    }
    for (int row = Pump1; row < kPumpRows; ++row) {
        if (!Row(row).checked) continue;
        ComboBoxControl& list = *ListOf(row);
        for (const auto& [configuration, name] : moduleNames) {
            if (name != Row(row).name) continue;
            // The type is the part before the first underscore: "Fennick_12" gives "Fennick", and
            // a name without one is used whole.
            const std::string type = configuration.substr(0, configuration.find('_'));
            for (int i = 0; i < list.Count(); ++i) {
                if (list.ItemText(i).find(type) == std::string::npos) continue;
                list.SetCurrentSelection(i);
                // Leaves only the search through the entries. If several configurations carry the
                // row's name, the last one in key order with a matching entry decides.
                break;
            }
        }
        UpdateModelButton(row);
    }
}

void SystemConfigModel::OnScan() {
    m_bits.ResetCommunications();
    std::array<int, AssociationLists::kListCount> indexes{};
    std::array<std::string, AssociationLists::kListCount> texts;
    for (int list = 0; list < AssociationLists::kListCount; ++list) {
        const ComboBoxControl& box = m_lists.Box(static_cast<AssociationLists::List>(list));
        // Refilling the lists replaces their entries, so both position and text of each selection
        // are kept for putting it back.
        indexes[static_cast<size_t>(list)] = box.CurrentSelection();
        texts[static_cast<size_t>(list)] = SelectedText(box);
    }
    ScanOnRequest(m_remote, m_clientOptions);
    m_lists.FillAssociationLists(RemoteFoundInstruments(m_remote));
    for (int list = 0; list < AssociationLists::kListCount; ++list) {
        ComboBoxControl& box = m_lists.Box(static_cast<AssociationLists::List>(list));
        // The position goes first and the text after it, so that an entry that moved during the
        // scan is found by its text.
        box.SetCurrentSelection(indexes[static_cast<size_t>(list)]);
        if (!texts[static_cast<size_t>(list)].empty())
            box.SelectString(texts[static_cast<size_t>(list)]);
    }
    // The selections may have changed without the user touching a list, so the buttons that depend
    // on them are worked out again.
    for (int row = Pump1; row < kPumpRows; ++row) UpdateModelButton(row);
    UpdatePexinButton();
}

bool SystemConfigModel::OnOK() {
    StoreControlsToRecord();
    if (!m_changed) {
        // Without changes this writes only the active system, and no restart message appears.
        LoadOrSaveRecords(false);
        return true;
    }
    // Checks the records of all systems, not just the one on show. After an error the records
    // already hold the new values, but m_changed stays set, so the next OK checks and saves them
    // although the rows no longer differ.
    const std::string error = FirstConfigurationError(m_records, m_editorSystemCount);
    if (!error.empty()) {
        ShowMessage(error);
        return false;
    }
    // The configuration is saved before communications are reset and before the changed flag is
    // written, so whoever reacts to either finds the new values.
    LoadOrSaveRecords(false);
    m_bits.ResetCommunications();
    UpdateSettingsFile();
    SetRegistryInt(kZolanKey, kConfigChangedValue, 1);
    ShowMessage(kResetMessage);
    return true;
}

std::optional<SystemConfigModel::PumpModelRequest> SystemConfigModel::PumpModelRequestFor(int row) {
    if (!IsPumpRow(row)) return std::nullopt;
    const ComboBoxControl& list = *ListOf(row);
    PumpModelRequest request;
    request.key = GetAssociationKey(list);
    // The key becomes part of a configuration path, so one that fails the name test gives no
    // request and no dialog opens.
    if (!tolk::IsSafeName(request.key)) return std::nullopt;
    std::string serial;
    std::string address;
    // Only the type is used further; serial and address are there because the call fills them too.
    ParseAssociation(SelectedText(list), serial, address, &request.type);
    // A missing size reads as 0. The pump model form then offers all six Tamber models starting
    // with a size of 50, or selects the Fennick model with 100.
    request.headSize = GetConfigInt(kZolanConfigurationsKey, request.key, "HeadSize", 0);
    return request;
}

void SystemConfigModel::StorePumpModel(const PumpModelRequest& request, int headSize,
                                       const std::string& modelName) {
    // Uses the key kept in the request, so the values go to the module the dialog was opened for.
    SetConfigInt(kZolanConfigurationsKey, request.key, "HeadSize", headSize);
    SetConfigString(kZolanConfigurationsKey, request.key, "ModelName", modelName);
}

std::optional<SystemConfigModel::PexinValues> SystemConfigModel::ReadPexinValues() {
    PexinValues values;
    values.key = GetAssociationKey(*ListOf(LuskA));
    if (!tolk::IsSafeName(values.key)) return std::nullopt;
    for (int pump = 0; pump < 3; ++pump) {
        const std::string sub = LuskKey(values.key, pump);
        const auto at = static_cast<size_t>(pump);
        values.headSizes[at] = GetConfigInt(kZolanConfigurationsKey, sub, "HeadSize", 100);
        values.contributions[at] =
            GetConfigString(kZolanConfigurationsKey, sub, "Contributor", "None");
        // Relies on the three Lusk rows following one another. The flags come from the rows on
        // show, not from the stored configuration, so unsaved check marks count.
        values.enabled[at] = Row(LuskA + pump).checked;
    }
    return values;
}

void SystemConfigModel::StorePexinValues(const std::string& key, const PexinModuleForm& form) {
    for (int pump = 0; pump < PexinModuleForm::kPumpCount; ++pump) {
        const std::string sub = LuskKey(key, pump);
        // A size that is not in the list comes back as 100, so accepting the dialog replaces a
        // stored 75 with 100.
        SetConfigInt(kZolanConfigurationsKey, sub, "HeadSize", form.GetHeadSize(pump));
        SetConfigString(kZolanConfigurationsKey, sub, "Contributor", form.Contribution(pump));
    }
}
