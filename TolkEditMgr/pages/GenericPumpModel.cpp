/*
 * Runs one outside editor per pump slot and carries XML between these editors and the method. The
 * first EditSlot for a slot looks up the editor's class in the registry, creates the editor and
 * gives it the stored method; later calls just show it again. SaveSlot asks the editor for its
 * XML, falls back on the copy in m_stored and writes the result into the method. After Cancel the
 * model stays closed: EditSlot does nothing and SaveSlot reports success.
 */
#include "TolkEditMgr/pages/GenericPumpModel.h"

#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkEditMgr/MethodEditorHooks.h"
#include "TolkEditMgr/config/SystemConfigRecord.h"
#include "TolkXML/GenericPumpMethod.h"
#include "TolkXML/ZolanRegistry.h"

EditorInfo GetEditorInfo(int slot, int profile, const std::string& configurationName) {
    EditorInfo info;
    info.pumpName = tolk::Format("Vordel%d", slot + 1);
    std::string configuration = configurationName;
    // A name of one character or none counts as missing, and the slot's configuration is looked up
    // instead.
    if (configuration.size() < 2) {
        configuration =
            ZolanSlotConfiguration(SystemConfigurationName(profile).c_str(), info.pumpName.c_str());
    }
    const std::string type = GenericTypeName(configuration);
    if (!type.empty() && tolk::IsSafeName(type)) {
        info.classText = GetConfigString(kInstrumentsRegistryKey, type, "EditorActiveX", "");
        info.needsRole = GetConfigInt(kInstrumentsRegistryKey, type, "NeedsRole", 0);
    }
    info.elementName = EditorMethodElementOfClass(info.classText).value_or("Method");
    return info;
}

GenericPumpModel::GenericPumpModel(GenericPumpView& view, const HalvorXmlDocument& method,
                                   const EditorSlots& editorSlots, int clientOptions)
    : m_view(view), m_method(method), m_slots(editorSlots), m_options(clientOptions) {}

GenericPumpModel::~GenericPumpModel() = default;

void GenericPumpModel::EditSlot(int slot, int profile, const std::string& methodName) {
    if (!ValidSlot(slot) || m_closed) return;
    m_current = slot;
    m_profile = profile;
    if (!m_created[slot]) {
        const EditorInfo info = GetEditorInfo(slot, profile, m_slots[slot].configurationName);
        m_editors[slot] = m_view.CreateEditor(info.classText);
        // Set even when CreateEditor gave null, so a class that failed is not tried again at the
        // next visit.
        m_created[slot] = true;
        OutsideEditor* editor = m_editors[slot].get();
        if (editor) editor->SetClientOptions(m_options | kEditorOptionBit);
        m_stored[slot].clear();
        const std::optional<std::string> stored =
            StoredEditorXml(m_method.DomPtr(), slot, info.elementName);
        if (stored) {
            m_stored[slot] = *stored;
            if (editor) editor->EditMethod(methodName, *stored);
        } else if (editor) {
            editor->EditMethod("", "");
            // The editor's own default method becomes the slot's fallback for SaveSlot.
            m_stored[slot] = editor->ValidateAndReturn();
        }
    }
    if (OutsideEditor* editor = m_editors[slot].get()) editor->Show();
}

bool GenericPumpModel::SaveSlot(int slot, float runTime, EditorSystemControls* controls) {
    // Before the first EditSlot m_current is itself -1, which ValidSlot then rejects.
    if (slot < 0) slot = m_current;
    if (m_closed) return true;
    if (!ValidSlot(slot)) return false;
    std::string xml = m_editors[slot] ? m_editors[slot]->ValidateAndReturn() : std::string();
    // The fallback is the XML from the slot's first opening; a later save does not update
    // m_stored.
    if (xml.empty()) xml = m_stored[slot];
    if (xml.empty()) return false;
    FieldValues values;
    for (int index = 0; controls && index < 4; ++index) {
        const std::string name = controls->FieldName(index);
        if (!name.empty()) values.emplace_back(name, controls->FieldValue(index));
    }
    return StoreEditorXml(m_method.DomPtr(), slot, xml, runTime, values);
}

void GenericPumpModel::HideSlot(int slot) {
    if (ValidSlot(slot) && m_editors[slot]) m_editors[slot]->Hide();
}

std::string GenericPumpModel::GetFirstSlotXml() {
    return m_editors[0] ? m_editors[0]->ValidateAndReturn() : std::string();
}

void GenericPumpModel::Cancel() {
    // Every editor drops its edit before the first one is destroyed.
    for (const auto& editor : m_editors) {
        if (editor) editor->CancelEdit();
    }
    for (auto& editor : m_editors) editor.reset();
    m_closed = true;
}
