// GenericPumpModel: what the generic pump page does without its window. The
// page hosts the outside method editors of the generic pumps, one per pump
// slot (0 to 3), each made the first time its slot is shown and kept
// (hidden while another slot is shown) until the page goes. It hands each
// editor its part of the method and takes the edited XML back into the
// method with the run time and the values of the system controls.
//
// Registry (local-machine hive): the pump's type is the module
// configuration of its slot (the dialog's, or the default value of
// Zolan\Configurations\Vordel_<profile+1>\Vordel<slot+1>) up to its first
// "_" or "#" (GenericTypeName); below Software\Halvor\Instruments\<type>,
// "EditorActiveX" (the editor's class: "{clsid}" or ProgID) and the DWORD
// "NeedsRole" are written with "" and 0 when missing. A type that is not a
// single key name reads nothing and writes nothing.
//
// The method (the dialog's, not owned) holds the slot's editor method as
// the only child of "GenericPump-<slot+1>" below its root
// (GenericPumpMethod.h); the page's XML work is StoredEditorXml and
// StoreEditorXml. An editor is reached through OutsideEditor; one that
// cannot be made is null, gives no XML and takes no calls.
// GUI thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "TolkEditMgr/EditorSlots.h"
#include "TolkXML/GenericPumpMethod.h"

class EditorSystemControls;
class HalvorXmlDocument;

// One outside editor control, called by dispatch identifier.
class OutsideEditor {
public:
    virtual ~OutsideEditor() = default;
    // 1: the editor loads the XML (empty: its own default method).
    virtual void EditMethod(const std::string& methodName, const std::string& xml) = 0;
    // 3: the editor drops its edit.
    virtual void CancelEdit() = 0;
    // 4: the edited method; empty when the editor refuses or has none.
    virtual std::string ValidateAndReturn() = 0;
    // 5: the client option bits.
    virtual void SetClientOptions(int options) = 0;
    // Shown on the page's client area with its top 40 pixels above it, or
    // hidden.
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

class GenericPumpView {
public:
    virtual ~GenericPumpView() = default;
    // The editor of the class `classText` on the page; null when it cannot
    // be made.
    virtual std::unique_ptr<OutsideEditor> CreateEditor(const std::string& classText) = 0;
};

// What the registry says of a slot's editor.
struct EditorInfo {
    // "Vordel<slot + 1>".
    std::string pumpName;
    std::string classText;
    // The editor's method element: from the class's ProgID, "Method" when
    // that names none.
    std::string elementName;
    int needsRole = 0;
};
// `configurationName`: the dialog's module configuration of the slot.
EditorInfo GetEditorInfo(int slot, int profile, const std::string& configurationName);

class GenericPumpModel {
public:
    static constexpr int kSlots = kPumpButtonPositionCount;
    // The option bit added for the outside editors.
    static constexpr int kEditorOptionBit = 4;

    // `method` and `editorSlots` are the dialog's, read at each call.
    GenericPumpModel(GenericPumpView& view, const HalvorXmlDocument& method,
                     const EditorSlots& editorSlots, int clientOptions);
    ~GenericPumpModel();

    void EditSlot(int slot, int profile, const std::string& methodName);
    // `slot` -1: the current one. True without doing anything once the
    // page is closed.
    bool SaveSlot(int slot, float runTime, EditorSystemControls* controls);
    void HideSlot(int slot);
    std::string GetFirstSlotXml();
    // CancelEdit to every editor made; the editors go and the page is
    // closed.
    void Cancel();

    int CurrentSlot() const { return m_current; }
    int Profile() const { return m_profile; }
    bool Created(int slot) const { return m_created[slot]; }
    const std::string& StoredXml(int slot) const { return m_stored[slot]; }
    bool Closed() const { return m_closed; }
    OutsideEditor* Editor(int slot) const { return m_editors[slot].get(); }

private:
    static bool ValidSlot(int slot) { return slot >= 0 && slot < kSlots; }

    GenericPumpView& m_view;
    const HalvorXmlDocument& m_method;
    const EditorSlots& m_slots;
    int m_options;
    int m_current = -1;
    int m_profile = 0;
    bool m_closed = false;
    std::array<bool, kSlots> m_created{};
    std::array<std::unique_ptr<OutsideEditor>, kSlots> m_editors;
    std::array<std::string, kSlots> m_stored;
};
