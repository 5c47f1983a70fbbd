// The dialog controls that document variables are bound to, seen without a
// toolkit. A dialog implements these interfaces over its toolkit's widgets
// (edit boxes and combo boxes); the document variables and the dialog data
// exchange talk only to them, so the library links no toolkit and tests use
// doubles.
//
// Ownership: the dialog owns its controls; a variable kept with a control is
// not owned by it, and the dialog must not outlive what it keeps.
#pragma once

#include <string>

class HalvorXmlVariable;

namespace tolk {

// One control of a dialog: an edit box, or the edit field of a combo box.
class DialogControl {
public:
    virtual ~DialogControl() = default;

    // Whether the control has a window yet (a dialog's controls have none
    // before it is shown). Operations on a control without one do nothing.
    virtual bool HasWindow() const = 0;

    // The control's whole text (UTF-8); callers bound what they read.
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    // Selects the whole text.
    virtual void SelectAll() = 0;
    virtual void SetFocus() = 0;

    // The variable kept with the control, null when none.
    virtual HalvorXmlVariable* Association() const = 0;
    virtual void SetAssociation(HalvorXmlVariable* variable) = 0;
};

// A combo box: an edit field with a drop-down list of texts.
class ComboBoxControl : public DialogControl {
public:
    // Removes every entry of the list and the edit field's text.
    virtual void ResetContent() = 0;
    // Appends an entry at the end of the list.
    virtual void AddString(const std::string& text) = 0;
    // Deletes the text selected in the edit field, if any.
    virtual void DeleteSelectedText() = 0;
    // The number of entries in the list.
    virtual int Count() const = 0;
    // Position of the selected entry, -1 when none is selected.
    virtual int CurrentSelection() const = 0;
    // The text of entry `index`; empty when there is no such entry.
    virtual std::string ItemText(int index) const = 0;
    // Selects entry `index` and shows its text in the edit field; an index
    // outside the list selects nothing and leaves the edit field as it is.
    virtual void SetCurrentSelection(int index) = 0;
    // Selects the first entry that begins with `prefix`, ignoring case, as
    // SetCurrentSelection does, and returns its position; -1, with nothing
    // changed, when no entry does.
    virtual int SelectString(const std::string& prefix) = 0;

    // Width in pixels of the text drawn in the box's font.
    virtual int TextWidth(const std::string& text) const = 0;
    // Width in pixels of the arrow of a horizontal scroll bar.
    virtual int ScrollArrowWidth() const = 0;
    // Sets the least width in pixels of the drop-down list.
    virtual void SetDroppedWidth(int pixels) = 0;
};

// A dialog, as far as the variables need it: its controls by identifier.
class DialogControls {
public:
    virtual ~DialogControls() = default;
    // The control with that identifier, null when the dialog has none.
    virtual DialogControl* Control(unsigned int id) = 0;
};

}  // namespace tolk
