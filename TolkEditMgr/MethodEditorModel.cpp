/*
 * Drives the edit of one method as a state machine over slots, calling the view for all that is
 * visible. Initialize must come first: it builds the slots, then takes the start values from what
 * the build produced. Later switches pass through SelectSlot, which validates and then lets
 * ShowSlot replace the pages; OK and the choice handler reuse it to walk the pumps. Validate also
 * stores, so calling it can change the method and the modified flag.
 */
#include "TolkEditMgr/MethodEditorModel.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

#include "Platform/com/Bstr.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/UiTimer.h"
#include "TolkCommon/controls/EditorStrings.h"
#include "TolkEditMgr/EditorStartValues.h"
#include "TolkEditMgr/config/SystemConfigRecord.h"
#include "TolkXML/RegistryConfiguration.h"
#include "TolkXML/ZolanMethod.h"

namespace {

constexpr unsigned int kTitleString = 203;
constexpr unsigned int kDefaultNameString = 204;
constexpr int kConfigurationCommand = 420;

// The cast matters: std::toupper is undefined for negative char values, which bytes of non-ASCII
// names can be.
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string FormatTitle(const std::string& name) {
    std::string format = tolk::LoadEditorString(kTitleString);
    const size_t at = format.find("%s");
    // Without a placeholder the format is returned as it is and the name does not appear.
    if (at == std::string::npos) return format;
    return format.replace(at, 2, name);
}

}  // namespace

// The bounds are doubles, so the float is widened first. Both ends still pass: 0.1f widens to
// about 0.1000000015 and 999.99f to about 999.98999.
bool RunTimeInRange(float runTime) {
    const double value = runTime;
    return value >= kMinRunTime && value <= kMaxRunTime;
}

MethodEditorTitle MakeMethodEditorTitle(const std::string& methodName,
                                        const std::string* rootModifiedAttribute) {
    MethodEditorTitle result;
    if (methodName.empty()) {
        std::string name = tolk::LoadEditorString(kDefaultNameString);
        if (name.empty()) name = "MethodVordel";
        result.title = FormatTitle(name);
        result.newMethod = true;
        return result;
    }
    result.title = FormatTitle(methodName);
    const std::string upper = Upper(methodName);
    if (upper.find("UNTITLED") != std::string::npos || upper.find("DEFAULT") != std::string::npos) {
        // A missing attribute counts as unmodified. For example, "untitled2" without the attribute
        // is new, but with "true" it is not.
        result.newMethod = !rootModifiedAttribute || *rootModifiedAttribute == "false";
    }
    return result;
}

MethodEditorModel::MethodEditorModel(MethodEditorView& view, ZolanMethod& method,
                                     std::string methodName, int clientOptions)
    : m_view(view),
      m_method(method),
      m_methodName(std::move(methodName)),
      m_clientOptions(clientOptions),
      m_busyTimer(tolk::MakeUiTimer([this] { OnBusyTimer(); })) {
    const std::optional<std::string> modified = RootAttribute(m_method, "modified");
    const MethodEditorTitle title =
        MakeMethodEditorTitle(m_methodName, modified ? &*modified : nullptr);
    m_title = title.title;
    m_newMethod = title.newMethod;
}

MethodEditorModel::~MethodEditorModel() = default;

std::string MethodEditorModel::SystemConfiguration() const {
    return SystemConfigurationName(m_profile);
}

bool MethodEditorModel::Busy() const {
    return m_busyTimer && m_busyTimer->IsActive();
}

void MethodEditorModel::Initialize() {
    m_pumpCount = ReadMultiPumps();
    // The build has to precede TakeStartValues, which looks at the kind of slot 0 and at the
    // generic pump page that the build makes.
    SelectSlot(kFirstBuild);
    TakeStartValues();
    m_view.ExchangeRunTime(false, m_runTime);
}

// The run time and the fields from slot 0's outside editor; without one,
// the method's run time and the fields' defaults.
void MethodEditorModel::TakeStartValues() {
    GenericPumpPage* page = m_view.GetGenericPumpPage(false);
    StartValues values;
    if (m_slots[0].kind == kGenericPump && page) {
        values = ReadStartValues(page->GetFirstSlotXml());
        // XML without a run time leaves m_runTime at its earlier value.
        if (values.runTime) m_runTime = *values.runTime;
    } else {
        m_runTime = m_method.RunTime;
    }
    EditorSystemControls* controls = m_view.SystemControls();
    if (!controls) return;
    for (int index = 0; index < 4; ++index) {
        const std::string name = controls->FieldName(index);
        if (!name.empty()) controls->TakeStartValue(index, values.Field(name));
    }
}

void MethodEditorModel::ReadConfiguration() {
    for (EditorSlot& slot : m_slots) slot.visited = false;
    // The old page goes before the slots are read again, so the build starts without outside
    // editors of the former configuration.
    m_view.DeleteGenericPumpPage();
    m_systemType = ReadSlotConfiguration(m_profile, m_slots);
    if (EditorSystemControls* controls = m_view.SystemControls()) controls->Load();
    m_view.ShowSlotButtons(m_slots);
    m_view.ReconcileMethod();
}

bool MethodEditorModel::SelectSlot(int slot) {
    // Negative values are build requests and skip both validation and the check for a present
    // slot.
    const bool build = slot < 0;
    if (!build) {
        if (slot >= kButtonPositionCount || !m_slots[slot].present) return false;
        // A repeated click on the current slot does nothing unless its switch was refused.
        // Example: slot 0 is shown and a click on 2 is refused, so m_previous is 0 and m_current
        // is 2 while the pages of 0 remain. A second click on 2 sets m_current back to 0, checks
        // its button and returns false, since 2 was not shown.
        if (slot == m_current && slot < kPumpButtonPositionCount) {
            if (!m_refused) return true;
            m_current = m_previous;
            m_view.CheckButton(m_current);
            m_refused = false;
            return false;
        }
    }
    m_previous = m_current;
    if (build) {
        ReadConfiguration();
        ShowSlot(0);
        if (slot == kFirstBuild) m_view.ApplySettings();
        return true;
    }
    // Validate stands first in the condition so that it runs, and stores what it can, for a Pexin
    // target too; only its verdict is then ignored.
    if (!Validate() && m_slots[slot].kind != kPexinModule) {
        m_refused = true;
        m_view.CheckButton(m_previous);
        m_current = slot;
        return false;
    }
    m_view.CheckButton(slot);
    GenericPumpPage* page = m_view.GetGenericPumpPage(false);
    if (page && slot != m_previous && m_previous >= 0) page->HideSlot(m_previous);
    m_refused = false;
    ShowSlot(slot);
    return true;
}

// Steps 5 to 9 of a switch: the sheet of the slot shown before goes, the
// slot's pages (or its outside editor) come.
void MethodEditorModel::ShowSlot(int slot) {
    // The active page is read while the sheet still exists, and is kept under m_sheetSlot because
    // after a refused switch m_current is not the slot whose pages are visible.
    if (m_sheetSlot >= 0) {
        const int active = m_view.ActivePage();
        if (active >= 0) m_slots[m_sheetSlot].activePage = active;
    }
    m_current = slot;
    m_view.RemoveSheet();
    m_sheetSlot = -1;
    // Only the target's pages are deleted and made afresh. Pages of other slots outlive their
    // sheet, so Validate can still ask them to complete.
    m_view.DeletePages(slot);
    m_view.CheckButton(slot);
    EditorSlot& record = m_slots[slot];
    const std::string caption = SlotCaption(m_slots, slot);
    if (record.kind == kGenericPump) {
        m_view.GetGenericPumpPage(true)->EditSlot(slot, m_profile, m_methodName);
    } else {
        m_view.ShowPages(slot, record.kind, record.activePage);
        m_sheetSlot = slot;
    }
    m_view.ShowCaption(caption);
}

// Stores the run time, then saves the generic pumps, then completes the module pages. A bad run
// time stops it before anything is stored; a later failure leaves the earlier steps in the method.
bool MethodEditorModel::Validate() {
    if (m_view.HasWindow()) m_view.ExchangeRunTime(true, m_runTime);
    if (!RunTimeInRange(m_runTime)) {
        tolk::ShowMessageBox(kRunTimeRangeMessage, "Error", tolk::MessageBoxIcon::Error);
        return false;
    }
    if (m_method.RunTime != m_runTime) {
        m_method.RunTime = m_runTime;
        m_modified = 1;
    }
    bool valid = true;
    if (GenericPumpPage* page = m_view.GetGenericPumpPage(false)) {
        EditorSystemControls* controls = m_view.SystemControls();
        // With no height reserved the fields take no part, so SaveSlot is given no controls.
        if (controls && controls->Header() <= 0) controls = nullptr;
        for (int slot = 0; slot < kButtonPositionCount; ++slot) {
            if (!m_slots[slot].present || m_slots[slot].kind != kGenericPump) continue;
            // SaveSlot comes first in the condition so that every present pump is saved, but only
            // a failure of the current slot makes the result false.
            if (!page->SaveSlot(slot, m_runTime, controls) && slot == m_current) valid = false;
        }
    }
    for (int slot = 0; slot < kButtonPositionCount; ++slot) {
        if (m_slots[slot].kind == kGenericPump) continue;
        if (!m_view.CompletePages(slot)) return false;
    }
    return valid;
}

std::string MethodEditorModel::GetMethodXml() {
    m_method.UpgradeVersion();
    return tolk::BstrToUtf8(static_cast<BSTR>(m_method));
}

// While the timer runs, further pump clicks, OK and Cancel are dropped.
void MethodEditorModel::OnPumpButton(int slot) {
    if (Busy()) return;
    m_busyTimer->Start(std::chrono::milliseconds(kBusyMilliseconds), true);
    SelectSlot(slot);
    m_slots[slot].visited = true;
    m_view.EnablePumpButtons(false);
}

void MethodEditorModel::OnBusyTimer() {
    m_busyTimer->Stop();
    m_view.EnablePumpButtons(true);
}

void MethodEditorModel::OnModuleButton(int slot) {
    SelectSlot(slot);
}

// Ends the edit only when every step succeeds. Generic pumps not yet visited are shown in turn, so
// that each has been opened before the last Validate saves them. With pumps in slots 0 to 2 and
// only slot 1 visited, it shows 0 and then 2.
void MethodEditorModel::OnOK() {
    if (Busy()) return;
    m_view.EnableOwner(true);
    m_modified = 1;
    if (!Validate()) return;
    if (!SelectSlot(0)) return;
    for (int slot = 1; slot < kButtonPositionCount; ++slot) {
        const EditorSlot& record = m_slots[slot];
        if (!record.present || record.kind != kGenericPump || record.visited) continue;
        if (!SelectSlot(slot)) return;
    }
    if (!Validate()) return;
    m_view.EndEdit(true);
}

void MethodEditorModel::OnCancel() {
    if (Busy()) return;
    m_view.EnableOwner(true);
    if (GenericPumpPage* page = m_view.GetGenericPumpPage(false)) page->Cancel();
    m_modified = 0;
    m_view.EndEdit(false);
}

void MethodEditorModel::OnConfig() {
    // The result is ignored: a bad entry is reported but does not keep the configuration from
    // opening.
    Validate();
    OnSystemCommand(kConfigurationCommand);
}

void MethodEditorModel::OnSystemCommand(int command) {
    if (command != kConfigurationCommand) return;
    // A confirmed configuration always returns to profile 0, whichever was selected before.
    if (m_view.RunSystemConfiguration(m_clientOptions, m_pumpCount)) SelectProfile(0);
}

void MethodEditorModel::SelectProfile(int profile) {
    // Set before the rebuild, because ReadConfiguration reads the slots of m_profile.
    m_profile = profile;
    SelectSlot(kRebuild);
}

void MethodEditorModel::ShowLoadedMethod() {
    SelectSlot(kRebuild);
    TakeStartValues();
    m_view.ExchangeRunTime(false, m_runTime);
}

// Applies a changed choice to all generic pumps. Those not visited are shown once so that Validate
// can save the new value through their editors, then all are hidden and slot 0 is shown again.
void MethodEditorModel::OnChoiceChanged(unsigned int id) {
    EditorSystemControls* controls = m_view.SystemControls();
    if (!controls || controls->KindOf(id) != EditorSystemControls::FieldKind::Choice) return;
    controls->RecordChange(id);
    for (int slot = 0; slot < kButtonPositionCount; ++slot) {
        EditorSlot& record = m_slots[slot];
        if (!record.present || record.kind != kGenericPump || record.visited) continue;
        SelectSlot(slot);
        record.visited = true;
    }
    GenericPumpPage* page = m_view.GetGenericPumpPage(false);
    for (int slot = 0; page && slot < kButtonPositionCount; ++slot) {
        if (m_slots[slot].present && m_slots[slot].kind == kGenericPump) page->HideSlot(slot);
    }
    Validate();
    page = m_view.GetGenericPumpPage(false);
    if (!page) return;
    // Set directly instead of through SelectSlot(0), which would validate a second time.
    m_current = 0;
    if (m_slots[0].kind == kGenericPump) page->EditSlot(0, m_profile, m_methodName);
    m_view.CheckButton(0);
    m_view.ShowCaption(SlotCaption(m_slots, 0));
}

void MethodEditorModel::OnRunTimeFieldLeft() {
    if (Busy() || !m_checkOnLeaving) return;
    m_view.CheckRunTimeField();
}

void MethodEditorModel::OnCancelPressed() {
    // While busy, OnCancel would ignore the click, so the flag stays set and leaving the field is
    // still subject to its check.
    if (!Busy()) m_checkOnLeaving = false;
}

void MethodEditorModel::OnCancelReleasedOutside() {
    m_checkOnLeaving = true;
}
