// The dialog rules that self-drawn buttons keep as ordinary buttons do,
// without a window system: a button's style (the low byte names the kind
// of button, as in a dialog template, plus the group bit that starts a
// dialog group), the controls of one parent in dialog order, and the
// auto-radio behaviour over them.
//
// A dialog group runs from a control with the group bit (or the first
// control) to the control before the next one with it; walks through a
// group wrap around at its ends. A radio group is the run of radio buttons
// around a button within its dialog group.
#pragma once

#include <cstdint>
#include <vector>

namespace tolk {

// The kinds of button (the low byte of a button style).
enum ButtonStyle : uint32_t {
    kPushButton = 0,
    kCheckBox = 2,
    kAutoCheckBox = 3,
    kRadioButton = 4,
    k3State = 5,
    kAuto3State = 6,
    kGroupBox = 7,
    kAutoRadioButton = 9,
};
// The style bit of a control that starts a dialog group.
inline constexpr uint32_t kGroupStyle = 0x00020000;

inline constexpr uint32_t ButtonKind(uint32_t style) {
    return style & 0xFF;
}
// Style classes of the low byte: automatic (3, 6, 9), three-state (5, 6),
// check box (2, 3, 5, 6), radio button (4, 9).
bool StyleIsAuto(uint32_t style);
bool StyleIs3State(uint32_t style);
bool StyleIsCheck(uint32_t style);
bool StyleIsRadio(uint32_t style);

// A rectangle in screen coordinates; right and bottom lie outside it.
struct ItemRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Intersects(const ItemRect& other) const;
};

// One control among its siblings.
class DialogItem {
public:
    virtual ~DialogItem() = default;
    virtual uint32_t Style() const = 0;
    virtual unsigned int ItemId() const = 0;
    virtual ItemRect ScreenRect() const = 0;
    // Whether the control counts as a radio button in its group.
    virtual bool IsRadio() const { return StyleIsRadio(Style()); }
    // Sets the check state (1 checked, 0 clear); other controls ignore it.
    virtual void SetCheck(int check) { static_cast<void>(check); }
};

// The parent of controls: its children in dialog order, and what it does
// when one reports a click (a command with the child's identifier).
class DialogItemParent {
public:
    virtual ~DialogItemParent() = default;
    virtual std::vector<DialogItem*> Items() = 0;
    virtual void OnItemClicked(DialogItem& item) = 0;
};

class RadioHelpers {
public:
    static bool IsGroupBox(const DialogItem* item);
    static bool IsAutoRadio(const DialogItem* item);
    // A radio button that starts a dialog group.
    static bool IsRadioGroup(const DialogItem* item);
    // Checks `item` when it is an auto radio button and clears every other
    // radio button of its radio group.
    static void HitRadioItem(DialogItemParent& parent, DialogItem& item);
    // Tells the parent that `item` was clicked.
    static void TellParentClicked(DialogItemParent& parent, DialogItem& item);
    // Tells the parent of a click on every group box whose rectangle meets
    // the item's, first to last.
    static void TellGroupClicked(DialogItemParent& parent, DialogItem& item);

private:
    static bool IsRadio(const DialogItem* item) { return item && item->IsRadio(); }
    static uint32_t GetStyle(const DialogItem* item) { return item ? item->Style() : 0; }
    static bool TestStyle(const DialogItem* item, uint32_t bits) {
        return (GetStyle(item) & bits) != 0;
    }
    // Position in `items` of the radio button that starts the radio group
    // of items[at]; -1 when the walk finds none.
    static int FindStartOfRadioGroup(const std::vector<DialogItem*>& items, int at);
};

}  // namespace tolk
