// MethodEditorModel: what the method editor dialog does, without its
// window: the slots of the configured system, which one is shown and which
// one was shown before, a refused switch, the slots visited since the last
// build, the 200-ms guard after a pump button (timer 34, a UI timer), the
// run time and its range, the modified flag, the flag that lets a field be
// checked when it loses the focus, and the OK, Cancel, Config and Choice
// sequences. The window (MethodEditorDialog) is its MethodEditorView: it
// exchanges the run-time field, checks the buttons, makes the sheet of a
// slot's pages and holds the generic pump page.
//
// SelectSlot(slot) shows a slot; -1 builds the slots the first time, -2
// again after the configuration changed (kFirstBuild, kRebuild). A switch
// to a module validates what is shown first; a refused switch (a page or
// the run time failed) keeps the previous module's pages while the target
// counts as current, and a second click on the target takes the switch
// back. The Pexin module is shown even when validation fails.
//
// The model holds the method (not owned: the control's). GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "TolkEditMgr/EditorSlots.h"
#include "TolkEditMgr/MethodEditorHooks.h"

class ZolanMethod;

namespace tolk {
class UiTimer;
}

// The run-time range of the dialog, in minutes.
inline constexpr double kMinRunTime = 0.1;
inline constexpr double kMaxRunTime = 999.99;
inline constexpr const char* kRunTimeRangeMessage = "Run time should be 0.1 - 999.99";
// Whether the run time lies in the range (compared as a double).
bool RunTimeInRange(float runTime);

// The dialog's caption and whether the method is a new one: an empty name
// gives "Modify Instrument Method (MethodVordel)" and a new method; a name
// that holds "UNTITLED" or "DEFAULT" (upper-cased) is new while the
// method's root has no attribute "modified" or it reads "false".
struct MethodEditorTitle {
    std::string title;
    bool newMethod = false;
};
MethodEditorTitle MakeMethodEditorTitle(const std::string& methodName,
                                        const std::string* rootModifiedAttribute);

class MethodEditorView {
public:
    virtual ~MethodEditorView() = default;
    virtual bool HasWindow() const = 0;
    // The run-time field: saving reads it into `runTime` through the
    // field's variable (which explains a bad entry itself); loading shows
    // `runTime`.
    virtual void ExchangeRunTime(bool save, float& runTime) = 0;
    // Checks the run-time field into a scratch value (its variable's own
    // message for a bad entry).
    virtual void CheckRunTimeField() = 0;
    // Checks the module button of `slot`'s position and clears the others.
    virtual void CheckButton(int slot) = 0;
    virtual void EnablePumpButtons(bool enable) = 0;
    // After a build: shows the buttons of the present slots with their
    // images and tooltips, in one column.
    virtual void ShowSlotButtons(const EditorSlots& records) = 0;
    // The active page of the sheet; -1 without a sheet.
    virtual int ActivePage() const = 0;
    // Removes the sheet (its pages stay with their slots).
    virtual void RemoveSheet() = 0;
    // Deletes the pages of `slot`.
    virtual void DeletePages(int slot) = 0;
    // Makes the pages of `slot` (kind `kind`) and shows them in a new
    // sheet at `activePage`. Throws std::runtime_error with string 205
    // when the sheet cannot be made.
    virtual void ShowPages(int slot, int kind, int activePage) = 0;
    // Asks every page of `slot` to complete its edit; false at the first
    // that fails.
    virtual bool CompletePages(int slot) = 0;
    // The generic pump page; made (and shown in place of the sheet) when
    // `create` is set and there is none; null otherwise.
    virtual GenericPumpPage* GetGenericPumpPage(bool create) = 0;
    virtual void DeleteGenericPumpPage() = 0;
    virtual EditorSystemControls* SystemControls() = 0;
    // The title label shows `caption` (font size 12, centred).
    virtual void ShowCaption(const std::string& caption) = 0;
    virtual void EnableOwner(bool enable) = 0;
    // The edit ended (OK or not): the window goes and the owner hears of
    // it.
    virtual void EndEdit(bool ok) = 0;
    // The hooks that join other parts of the editor (MethodEditorHooks).
    virtual bool RunSystemConfiguration(int clientOptions, int pumpCount) = 0;
    virtual void ApplySettings() = 0;
    virtual void ReconcileMethod() = 0;
};

class MethodEditorModel {
public:
    static constexpr int kFirstBuild = -1;
    static constexpr int kRebuild = -2;
    static constexpr int kBusyTimer = 34;
    static constexpr int kBusyMilliseconds = 200;

    MethodEditorModel(MethodEditorView& view, ZolanMethod& method, std::string methodName,
                      int clientOptions);
    ~MethodEditorModel();
    MethodEditorModel(const MethodEditorModel&) = delete;
    MethodEditorModel& operator=(const MethodEditorModel&) = delete;

    // The start of the dialog once its window exists: the pump count, the
    // first build, the run time (from the first generic pump's XML or the
    // method) shown in the run-time field.
    void Initialize();

    bool SelectSlot(int slot);
    bool Validate();
    // The method written out whole, after UpgradeVersion.
    std::string GetMethodXml();
    void SetModified(int modified) { m_modified = modified; }
    int IsModified() const { return m_modified; }

    // The dialog's commands.
    void OnPumpButton(int slot);
    void OnModuleButton(int slot);
    void OnOK();
    void OnCancel();
    void OnConfig();
    void OnSystemCommand(int command);
    // A choice of a system control (517-520) changed.
    void OnChoiceChanged(unsigned int id);
    // The run-time field lost the focus: it is checked, unless a press on
    // Cancel cleared the check-on-leaving flag meanwhile.
    void OnRunTimeFieldLeft();
    // The mouse went down on Cancel, and came up outside it (no click).
    void OnCancelPressed();
    void OnCancelReleasedOutside();
    // Selects the system `profile` (0 to 3) and builds its slots.
    void SelectProfile(int profile);
    // The method's document was loaded anew: the slots are built again and
    // the run time is taken as at the start (the run-time field shows it).
    void ShowLoadedMethod();

    const EditorSlots& Slots() const { return m_slots; }
    int CurrentSlot() const { return m_current; }
    int PreviousSlot() const { return m_previous; }
    bool SwitchRefused() const { return m_refused; }
    bool Busy() const;
    bool CheckOnLeaving() const { return m_checkOnLeaving; }
    float RunTime() const { return m_runTime; }
    int Profile() const { return m_profile; }
    int PumpCount() const { return m_pumpCount; }
    int ClientOptions() const { return m_clientOptions; }
    bool IsNewMethod() const { return m_newMethod; }
    void SetNewMethod(bool newMethod) { m_newMethod = newMethod; }
    const std::string& Title() const { return m_title; }
    const std::string& MethodName() const { return m_methodName; }
    const std::string& SystemType() const { return m_systemType; }
    ZolanMethod& Method() { return m_method; }
    // "Vordel_<profile + 1>".
    std::string SystemConfiguration() const;

private:
    void ReadConfiguration();
    void ShowSlot(int slot);
    void TakeStartValues();
    void OnBusyTimer();

    MethodEditorView& m_view;
    ZolanMethod& m_method;
    std::string m_methodName;
    int m_clientOptions;
    std::string m_title;
    bool m_newMethod = false;
    EditorSlots m_slots = MakeEditorSlots();
    std::string m_systemType;
    int m_current = -1;
    int m_previous = -1;
    // The slot whose pages the sheet shows (-1: none).
    int m_sheetSlot = -1;
    bool m_refused = false;
    int m_modified = 0;
    bool m_checkOnLeaving = true;
    float m_runTime = 0.1f;
    int m_profile = 0;
    int m_pumpCount = 1;
    std::unique_ptr<tolk::UiTimer> m_busyTimer;
};
