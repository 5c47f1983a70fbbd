/*
 * Holds a button's state word and turns clicks, pointer events and timer ticks into changes of it.
 * State bits change through SetStateFlag, which asks for a redraw only on a real change. A pointer
 * click goes from Press to Release to ClickFromPointer, which leads to Click unless overridden.
 */
#include "TolkCommon/controls/ButtonState.h"

#include "Platform/ui/UiTimer.h"

using tolk::RadioHelpers;

ButtonState::ButtonState(uint32_t style) : m_style(style) {}

ButtonState::~ButtonState() = default;

void ButtonState::SetStateFlag(uint32_t mask, bool on) {
    const uint32_t wanted = on ? (m_flags | mask) : (m_flags & ~mask);
    if (wanted == m_flags) return;
    m_flags = wanted;
    Redraw();
}

void ButtonState::Click() {
    if (StyleIsCheck()) {
        if (StyleIs3State()) {
            // Both bits are read before either is set, since the setters change them. GetCheck
            // goes 0, 1, 3, 0; a box at 2 (indeterminate only, as after SetCheck(2) on an
            // unchecked box) goes to 1.
            const bool wasIndeterminate = IsThreeState();
            const bool checked = GetSelectionState();
            SetThreeState(checked && !wasIndeterminate);
            SetSelectionState(!(checked && wasIndeterminate));
        } else {
            SetSelectionState(!GetSelectionState());
        }
    }
    tolk::DialogItemParent* parent = ParentItems();
    if (StyleIsRadio()) {
        if (tolk::ButtonKind(m_style) == tolk::kAutoRadioButton) {
            SetThreeState(false);
            // The group is cleared only when this button becomes checked; the group boxes are told
            // on every click.
            if (!GetSelectionState()) {
                SetSelectionState(true);
                if (parent) RadioHelpers::HitRadioItem(*parent, *this);
            }
        }
        if (parent) RadioHelpers::TellGroupClicked(*parent, *this);
    }
    if (!GetFocusState()) TakeFocus();
    if (parent) RadioHelpers::TellParentClicked(*parent, *this);
}

void ButtonState::SetCheck(int check) {
    EndTracking();
    if (check == 2) {
        SetThreeState(true);
    } else {
        SetSelectionState(check != 0);
    }
}

void ButtonState::Press(bool inside) {
    if (!inside) return;
    m_tracking = true;
    TakeFocus();
    SetHiliteState(true);
}

void ButtonState::Move(bool inside) {
    if (m_tracking) SetHiliteState(inside);
}

void ButtonState::Release(bool inside) {
    // Decided before EndTracking clears m_tracking. The pushed look is gone by the time click
    // handlers run.
    const bool click = m_tracking && inside;
    EndTracking();
    if (click) ClickFromPointer();
}

void ButtonState::EndTracking() {
    m_tracking = false;
    SetHiliteState(false);
}

void ButtonState::SetAnimation(bool on, int frames, std::chrono::milliseconds interval) {
    m_animation.reset();
    m_frames = 0;
    m_frame = 0;
    if (!on) return;
    m_frames = frames;
    m_frame = 1;
    m_animation = tolk::MakeUiTimer([this] { NextFrame(); });
    m_animation->Start(interval, false);
}

bool ButtonState::Animating() const {
    return m_animation && m_animation->IsActive();
}

void ButtonState::NextFrame() {
    // Frames count from 1: with m_frames 3 the sequence is 1, 2, 3, 1.
    m_frame = m_frame >= m_frames ? 1 : m_frame + 1;
    Redraw();
}
