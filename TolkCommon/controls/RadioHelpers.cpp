/*
 * Carries a click through a run of radio buttons and reports clicks to the parent. HitRadioItem
 * takes one copy of the parent's children, looks the item up by address, lets
 * FindStartOfRadioGroup walk back to the first button of the run, then walks forward setting each
 * check state. Both walks stay within the bounds that GroupOf computes, and nothing is remembered
 * between calls.
 */
#include "TolkCommon/controls/RadioHelpers.h"

#include <algorithm>

namespace tolk {

namespace {

// The dialog group of items[at]: [begin, end).
struct Group {
    int begin;
    int end;
    int Next(int at) const { return at + 1 < end ? at + 1 : begin; }
    int Previous(int at) const { return at > begin ? at - 1 : end - 1; }
};

// Widens from the item itself, so a group bit on items[at] stops the backward search at once. With
// the bit on items 0 and 3 of five, at = 4 gives [3, 5). The index must be valid and the items
// passed over non-null.
Group GroupOf(const std::vector<DialogItem*>& items, int at) {
    auto startsGroup = [&](int i) { return (items[i]->Style() & kGroupStyle) != 0; };
    Group group{at, at + 1};
    while (group.begin > 0 && !startsGroup(group.begin)) --group.begin;
    while (group.end < static_cast<int>(items.size()) && !startsGroup(group.end)) ++group.end;
    return group;
}

int IndexOf(const std::vector<DialogItem*>& items, const DialogItem& item) {
    auto found = std::find(items.begin(), items.end(), &item);
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
}

}  // namespace

bool StyleIsAuto(uint32_t style) {
    const uint32_t kind = ButtonKind(style);
    return kind == kAutoCheckBox || kind == kAuto3State || kind == kAutoRadioButton;
}

bool StyleIs3State(uint32_t style) {
    const uint32_t kind = ButtonKind(style);
    return kind == k3State || kind == kAuto3State;
}

bool StyleIsCheck(uint32_t style) {
    const uint32_t kind = ButtonKind(style);
    return kind == kCheckBox || kind == kAutoCheckBox || StyleIs3State(style);
}

bool StyleIsRadio(uint32_t style) {
    const uint32_t kind = ButtonKind(style);
    return kind == kRadioButton || kind == kAutoRadioButton;
}

bool ItemRect::Intersects(const ItemRect& other) const {
    // Strict comparison: spans 0..10 and 10..20 give 10 < 10, so touching edges do not meet, and
    // an empty rectangle meets nothing.
    return std::max(left, other.left) < std::min(right, other.right) &&
           std::max(top, other.top) < std::min(bottom, other.bottom);
}

bool RadioHelpers::IsGroupBox(const DialogItem* item) {
    return ButtonKind(GetStyle(item)) == kGroupBox;
}

bool RadioHelpers::IsAutoRadio(const DialogItem* item) {
    return ButtonKind(GetStyle(item)) == kAutoRadioButton;
}

bool RadioHelpers::IsRadioGroup(const DialogItem* item) {
    return IsRadio(item) && TestStyle(item, kGroupStyle);
}

int RadioHelpers::FindStartOfRadioGroup(const std::vector<DialogItem*>& items, int at) {
    const Group group = GroupOf(items, at);
    int current = at;
    while (!IsRadioGroup(items[current])) {
        const int previous = group.Previous(current);
        if (!IsRadio(items[previous])) return current;
        // Ends the walk when it has come full circle or a one-item group wraps onto itself. Four
        // radio buttons without a group bit, entered at 1, go 1, 0, 3, 2 and then give -1, which
        // makes HitRadioItem change nothing.
        if (previous == current || previous == at) return -1;
        current = previous;
    }
    return current;
}

void RadioHelpers::HitRadioItem(DialogItemParent& parent, DialogItem& item) {
    const std::vector<DialogItem*> items = parent.Items();
    const int at = IndexOf(items, item);
    if (at < 0) return;
    const int start = FindStartOfRadioGroup(items, at);
    if (start < 0) return;
    const Group group = GroupOf(items, start);
    int current = start;
    do {
        DialogItem* radio = items[current];
        if (!IsRadio(radio)) break;
        // The item gets 1 only if its own style is auto radio; otherwise it is cleared like the
        // rest.
        radio->SetCheck(radio == &item && IsAutoRadio(&item) ? 1 : 0);
        current = group.Next(current);
    } while (current != start);
}

void RadioHelpers::TellParentClicked(DialogItemParent& parent, DialogItem& item) {
    parent.OnItemClicked(item);
}

void RadioHelpers::TellGroupClicked(DialogItemParent& parent, DialogItem& item) {
    const ItemRect area = item.ScreenRect();
    // Loops over the returned copy, so a parent that changes its own list while handling a click
    // does not upset the iteration.
    for (DialogItem* sibling : parent.Items()) {
        if (IsGroupBox(sibling) && sibling->ScreenRect().Intersects(area))
            TellParentClicked(parent, *sibling);
    }
}

}  // namespace tolk
