// What the method editor dialog (MethodEditorDialog) hands to other parts
// of the editor: the owner told when an edit ends, and the hooks through
// which the configuration dialog, the generic pump page, the system
// controls, the editor settings, the reconciliation of the method, Modify,
// the system menu and the module pages join the dialog.
//
// Every hook has a default that does nothing (a hook left empty is not
// called; pages without a maker are stub pages). The code that provides a
// hook installs it once, with a static registration in its own source
// file:
//   const bool registered = (EditorHooks().runSystemConfiguration = Run, true);
// Tests save EditorHooks(), install fakes and put the saved hooks back.
// Everything runs on the GUI thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class EditorPage;
class MethodEditorDialog;
class QMenu;
class QWidget;

// The owner of an editor dialog (the method editor control): told once
// when the edit ends, after the dialog's window is gone. The dialog stays
// readable (IsModified, GetMethodXml) until its owner deletes it, which it
// must not do inside this call.
class MethodEditorOwner {
public:
    virtual ~MethodEditorOwner() = default;
    virtual void EditEnded(MethodEditorDialog& dialog, bool ok) = 0;
    // An outside program runs for the dialog (Modify) and the event loop
    // keeps turning: until it ends the owner starts no other edit, hands out
    // no XML and stays alive.
    virtual void OutsideProgramRuns(bool /*running*/) {}
};

// The registry-described input fields above the pages (the editor dialog's
// controls MethodEditorDialog::kSystemFields, 517 to 520, by field index 0
// to 3).
class EditorSystemControls {
public:
    enum class FieldKind { None, Edit, Choice };

    virtual ~EditorSystemControls() = default;
    // Reads the field descriptions of the current system type again.
    virtual void Load() = 0;
    // The height reserved above the pages; 0 or less: the fields take no
    // part in loading and saving values.
    virtual int Header() const = 0;
    // Makes the windows of the described fields in the dialog's system
    // controls area; when they exist already, only shows them.
    virtual void CreateControls() = 0;
    // Shows or hides every field that has a window, with its labels.
    virtual void ShowControls(bool show) = 0;
    // The kind of the field window `id` (None: no such field window).
    virtual FieldKind KindOf(unsigned int id) const = 0;
    // The name of field `index`, which names its element in the first
    // generic pump's XML; empty when the field has no window.
    virtual std::string FieldName(int index) const = 0;
    // The value of field `index` as the method stores it: an edit's text, a
    // choice's stored item of the selected entry; empty when the field has
    // no window or nothing is selected.
    virtual std::string FieldValue(int index) const = 0;
    // At start: the text of the field's element, nullopt when the element
    // is missing (an edit shows its default, a choice keeps its selection).
    virtual void TakeStartValue(int index, const std::optional<std::string>& text) = 0;
    // The user changed field `id` (an edit's text or a choice): the
    // visibility rules are applied again.
    virtual void RecordChange(unsigned int id) = 0;
    // Checks the value of field `id` against its limits; false with the
    // message when it lies outside them.
    virtual bool ValidateControl(unsigned int id, std::string& message) = 0;
};

// The page that hosts the outside editors of generic pumps, one per pump
// slot (slot kind 6 of the editor dialog).
class GenericPumpPage {
public:
    virtual ~GenericPumpPage() = default;
    // The page's window, a child of the editor dialog.
    virtual QWidget* Window() = 0;
    // Shows the outside editor of `slot` for the profile and method name.
    virtual void EditSlot(int slot, int profile, const std::string& methodName) = 0;
    // Validates the slot's editor and stores its XML, the run time and the
    // system control values (when given) in the method.
    virtual bool SaveSlot(int slot, float runTime, EditorSystemControls* controls) = 0;
    // Hides the slot's editor when it exists.
    virtual void HideSlot(int slot) = 0;
    // The XML of slot 0's editor; empty when it has none.
    virtual std::string GetFirstSlotXml() = 0;
    // The user cancelled: every editor drops its edit.
    virtual void Cancel() = 0;
};

struct MethodEditorHooks {
    // Config (483) and system command 420: runs the system configuration
    // dialog modally over `editor` with the client options and the pump
    // count; true when the user confirmed it with OK. Empty: nothing runs.
    std::function<bool(QWidget& editor, int clientOptions, int pumpCount)> runSystemConfiguration;
    // Makes the generic pump page, a child of the dialog, with the client
    // options. Empty (or a page without a window): the page cannot be made.
    std::function<std::unique_ptr<GenericPumpPage>(MethodEditorDialog& dialog, int clientOptions)>
        makeGenericPumpPage;
    // Makes the system controls of the dialog. Empty: no fields.
    std::function<std::unique_ptr<EditorSystemControls>(MethodEditorDialog& dialog)>
        makeSystemControls;
    // After the first build of the slots: the editor settings and the
    // layout of the bottom row.
    std::function<void(MethodEditorDialog& dialog)> applySettings;
    // At every build, after the slots were read: the method is brought in
    // line with the configuration.
    std::function<void(MethodEditorDialog& dialog)> reconcileMethod;
    // Modify (484).
    std::function<void(MethodEditorDialog& dialog)> modify;
    // Fills the dialog's system menu each time it opens (it starts empty).
    std::function<void(MethodEditorDialog& dialog, QMenu& menu)> buildSystemMenu;
    // A command of the system menu other than 420.
    std::function<void(MethodEditorDialog& dialog, int command)> systemCommand;
};

// The hooks of the process.
MethodEditorHooks& EditorHooks();

// Makes one module page of the class `className` ("CGeneralPage", ...) for
// the dialog, with the client options and the slot index.
using EditorPageMaker =
    std::function<EditorPage*(MethodEditorDialog& dialog, int clientOptions, int slot)>;
// Installs the maker of a page class; returns the one it replaced. An
// empty maker goes back to the stub page.
EditorPageMaker SetEditorPageMaker(const std::string& className, EditorPageMaker maker);
// A new page of that class (the stub page when no maker is installed); the
// caller owns it.
EditorPage* MakeEditorPage(const std::string& className, MethodEditorDialog& dialog,
                           int clientOptions, int slot);
