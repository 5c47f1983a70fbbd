// The system configuration dialog without a window: which modules make up
// each of the four pump systems (Vordel_1 to Vordel_4) and which instrument
// each module is. For the shown system there are eight rows, each an enable
// box and a module name, most with a list of instruments to associate:
//
//   row  module       list              "..."
//   0-2  pumps 1-3    pump lists 1-3    pump model (Tamber and Fennick entries)
//   3    organizer    organizer list
//   4    heater       heater list
//   5    Lusk A       Pexin list        Pexin module (values of Lusk A, B, C)
//   6-7  Lusk B, C    (Lusk A's Pexin module)
//
// Pump 1 is always enabled (its box is never enabled). A pump row that is
// switched off switches off the pump rows after it; Lusk B and C need Lusk A;
// every module but the pumps needs pump 1.
//
// The model holds what the controls show (box states, names, enabled
// states, the chosen system) and works on the six association lists through
// their ComboBoxControls (AssociationLists.h, not owned); the dialog copies
// the rest into its widgets after each handler and tells the model what the
// user typed, checked and chose. It edits four SystemConfigRecords in memory
// and writes them only when OK finds the configuration changed and valid.
// While it lives the pump-system servers are suspended (CommunicationBits.h):
// OnInitDialog suspends them, the destructor resumes them.
//
// Message boxes go through tolk::ShowMessageBox. GUI thread only.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "TolkEditMgr/config/AssociationLists.h"
#include "TolkEditMgr/config/CommunicationBits.h"
#include "TolkEditMgr/config/SystemConfigRecord.h"
#include "TolkRemote/Remote.h"

class PexinModuleForm;

class SystemConfigModel {
public:
    enum Row { Pump1, Pump2, Pump3, Organizer, Heater, LuskA, LuskB, LuskC, kRowCount };
    static constexpr int kPumpRows = 3;

    // What one row's controls show. Rows 6 and 7 have no list; only the pump
    // rows and row 5 have a "..." button.
    struct RowState {
        bool checked = false;
        bool boxEnabled = true;
        std::string name;
        bool nameEnabled = true;
        bool listEnabled = true;
        bool buttonEnabled = true;
    };

    // What the pump model dialog of a pump row starts from.
    struct PumpModelRequest {
        std::string key;   // the pump's module configuration
        int headSize = 0;  // its stored head size (0 written when missing)
        std::string type;  // the type identifier of its entry
    };
    // What the Pexin module dialog starts from.
    struct PexinValues {
        std::string key;  // the Pexin module's configuration
        std::array<bool, 3> enabled{};
        std::array<int, 3> headSizes{};
        std::array<std::string, 3> contributions;
    };

    // `clientOptions`: the editor's client option bits (bit 1: no search
    // dialog on Scan); `systemCount`: `MultiPumps` as the editor read it.
    SystemConfigModel(
        int clientOptions, int systemCount,
        const std::array<tolk::ComboBoxControl*, AssociationLists::kListCount>& lists);
    // Resumes the pump-system servers (after OK and Cancel alike).
    ~SystemConfigModel();
    SystemConfigModel(const SystemConfigModel&) = delete;
    SystemConfigModel& operator=(const SystemConfigModel&) = delete;

    // Opening: the silent scan and the lists, the four records (completing
    // the registry), system 1 shown, the servers suspended.
    void OnInitDialog();

    // --- What the user does ------------------------------------------------
    void SetName(int row, const std::string& name);
    // The box of `row` was clicked and is now `checked`.
    void OnBoxClicked(int row, bool checked);
    // The radio button of system `index` (0 to 3) was clicked.
    void OnRadioClicked(int index);
    // The selection of a pump row's list, or of the Pexin list, changed.
    void OnPumpListChanged(int row);
    void OnPexinListChanged();
    // The Scan button: reset the servers, search (with its dialog) and
    // refill the lists, keeping each list's selection where it can.
    void OnScan();
    // OK: true when the dialog closes with OK; false (after a message) when
    // a check failed and the dialog stays with every edit.
    bool OnOK();

    // The "..." buttons. The dialogs are the caller's to run.
    std::optional<PumpModelRequest> PumpModelRequestFor(int row);
    static void StorePumpModel(const PumpModelRequest& request, int headSize,
                               const std::string& modelName);
    // Nothing when the Pexin entry carries no module configuration.
    std::optional<PexinValues> ReadPexinValues();
    static void StorePexinValues(const std::string& key, const PexinModuleForm& form);

    // --- The dialog's operations --------------------------------------------
    void EnableModuleRow(int row, bool enable);
    void UpdateModelButton(int row);
    // The Pexin "..." button: enabled while row 5 is and its entry names a
    // module configuration.
    void UpdatePexinButton();
    void ShowRecord();
    void StoreControlsToRecord();
    void LoadOrSaveRecords(bool load);
    void OnSystemSelected();
    void ResolveDuplicatePumpSelections();

    // --- What the controls show ---------------------------------------------
    const RowState& State(int row) const { return m_rows[static_cast<size_t>(row)]; }
    // The radio buttons and their group show only with four systems.
    bool ShowsSystemChoice() const { return m_editorSystemCount == 4; }
    // The checked radio button, -1 for none.
    int CheckedRadio() const { return m_checkedRadio; }
    int CurrentSystem() const { return m_currentSystem; }
    bool Changed() const { return m_changed; }
    const SystemRecords& Records() const { return m_records; }
    // `MultiPumps` as the load read it.
    int LoadedSystemCount() const { return m_loadedSystemCount; }

private:
    RowState& Row(int row) { return m_rows[static_cast<size_t>(row)]; }
    // The list of a row with one (rows 0 to 5), else null.
    tolk::ComboBoxControl* ListOf(int row) const;
    // The record's slot of a row in the current system.
    ModuleSlot& SlotOf(int row);
    // Whether the row's selected entry differs from the slot's association.
    bool AssociationChanged(int row);
    void ScanAndFill(bool withDialog);

    int m_clientOptions;
    int m_editorSystemCount;
    int m_loadedSystemCount = 1;
    int m_currentSystem = 0;
    int m_checkedRadio = 0;
    std::string m_currentName;
    bool m_changed = false;
    std::array<RowState, kRowCount> m_rows;
    SystemRecords m_records;
    AssociationLists m_lists;
    CommunicationBits m_bits;
    Remote m_remote;
};
