/*
 * Brings a method's XML into line with the slots of the configured system by removing direct
 * children of the root element. ReconcileMethod hands the document to ReconcileDocument, which
 * first drops without notice what the slots rule out and then looks at the generic pumps alone,
 * since only they decide the result. The result and the new-method flag settle whether a message
 * box appears; the document is changed in either case.
 */
#include "TolkEditMgr/MethodReconciliation.h"

#include <array>
#include <string>

#include "Platform/ui/MessageBox.h"
#include "TolkXML/ZolanMethod.h"

namespace {

struct PumpSection {
    int kind;
    const char* prefix;
};
constexpr const char* kGenericPumpPrefix = "GenericPump-";
// Each prefix brings its own dash or none, so slot 0 gives "Vordel1" but "Tamber-1".
constexpr std::array<PumpSection, 4> kPumpSections{{
    {kIxtalPump, "Vordel"},
    {kTamberPump, "Tamber-"},
    {kFennickPump, "Fennick-"},
    {kGenericPump, kGenericPumpPrefix},
}};

struct ModuleSection {
    int slot;
    const char* name;
};
constexpr std::array<ModuleSection, 3> kModuleSections{{
    {kRivokButtonPosition, "Rivok"},
    {kHeaterButtonPosition, "Corrin"},
    {kPexinButtonPosition, "Pexin"},
}};

std::string SectionName(const char* prefix, int slot) {
    return prefix + std::to_string(slot + 1);
}

// Removes every child of `root` named `name`; true when there was one.
bool RemoveSections(const tolk::XmlNode& root, const std::string& name) {
    bool removed = false;
    for (const tolk::XmlNode& child : root.Children()) {
        if (child.Type() != tolk::XmlNodeType::Element || child.Name() != name) continue;
        root.RemoveChild(child);
        removed = true;
    }
    return removed;
}

bool HasSection(const tolk::XmlNode& root, const std::string& name) {
    for (const tolk::XmlNode& child : root.Children()) {
        if (child.Type() == tolk::XmlNodeType::Element && child.Name() == name) return true;
    }
    return false;
}

}  // namespace

Reconciliation ReconcileDocument(const tolk::XmlDocument& document, const EditorSlots& records) {
    const tolk::XmlNode root = document ? document.DocumentElement() : tolk::XmlNode();
    if (!root) return Reconciliation::Fits;
    for (int slot = 0; slot < kPumpButtonPositionCount; ++slot) {
        if (!records[slot].present) continue;
        for (const PumpSection& section : kPumpSections) {
            // With a Tamber pump in slot 0, "Vordel1", "Fennick-1" and "GenericPump-1" go and
            // "Tamber-1" stays. The return value is dropped, so a change of pump kind does not
            // count as reduced.
            if (section.kind != records[slot].kind) {
                RemoveSections(root, SectionName(section.prefix, slot));
            }
        }
    }
    for (const ModuleSection& section : kModuleSections) {
        if (!records[section.slot].present) RemoveSections(root, section.name);
    }
    bool missing = false;
    bool reduced = false;
    for (int slot = 0; slot < kPumpButtonPositionCount; ++slot) {
        const std::string name = SectionName(kGenericPumpPrefix, slot);
        if (records[slot].present) {
            // The first loop keeps the section of the slot's own kind, so an absence here means
            // that the method came without it.
            if (records[slot].kind == kGenericPump && !HasSection(root, name)) missing = true;
        } else if (RemoveSections(root, name)) {
            reduced = true;
        }
    }
    if (missing) return Reconciliation::SectionMissing;
    return reduced ? Reconciliation::Reduced : Reconciliation::Fits;
}

void ReconcileMethod(ZolanMethod& method, const EditorSlots& records, bool newMethod) {
    const Reconciliation result = ReconcileDocument(method.DomPtr(), records);
    // A new method has been reconciled by now as well; only the message is left out.
    if (newMethod || result == Reconciliation::Fits) return;
    tolk::ShowMessageBox(
        result == Reconciliation::SectionMissing ? kSectionMissingMessage : kReducedMessage, "",
        tolk::MessageBoxIcon::Default);
}
