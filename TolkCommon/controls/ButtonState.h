// ButtonState: what a self-drawn button keeps and does apart from its
// drawing: the four state bits that the check-state messages read and
// write (checked 1, indeterminate 2, pushed 4, focus 8), the press and
// release tracking of the mouse, the click with the three-state cycle and
// the auto-radio rule, and the animation frames. It is the button as one
// of its parent's controls (DialogItem); the window it belongs to is
// reached through the protected hooks.
//
// A click (Click, the button's BM_CLICK) moves the check state on: a
// three-state box goes unchecked, checked, checked and indeterminate,
// unchecked; a two-state box toggles; an auto radio button is checked and
// the rest of its radio group cleared. Every radio button then tells each
// group box that it overlaps, the button takes the focus unless it has
// it, and the parent hears of the click.
//
// GUI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "TolkCommon/controls/RadioHelpers.h"

namespace tolk {
class UiTimer;
}

class ButtonState : public tolk::DialogItem {
public:
    static constexpr uint32_t kChecked = 0x1;
    static constexpr uint32_t kIndeterminate = 0x2;
    static constexpr uint32_t kPushed = 0x4;
    static constexpr uint32_t kFocus = 0x8;

    explicit ButtonState(uint32_t style = tolk::kPushButton);
    ~ButtonState() override;
    ButtonState(const ButtonState&) = delete;
    ButtonState& operator=(const ButtonState&) = delete;

    uint32_t Style() const override { return m_style; }
    void SetStyle(uint32_t style) { m_style = style; }
    bool StyleIsAuto() const { return tolk::StyleIsAuto(m_style); }
    bool StyleIs3State() const { return tolk::StyleIs3State(m_style); }
    bool StyleIsCheck() const { return tolk::StyleIsCheck(m_style); }
    bool StyleIsRadio() const { return tolk::StyleIsRadio(m_style); }

    // The check-state messages.
    void Click();
    // 2 sets the indeterminate bit; any other value sets the checked bit to
    // value != 0. Ends tracking.
    void SetCheck(int check) override;
    // The checked and indeterminate bits.
    int GetCheck() const { return static_cast<int>(m_flags & (kChecked | kIndeterminate)); }
    // Pushes the button (true) or releases it, as for an ordinary button.
    void SetState(bool pushed) { SetHiliteState(pushed); }
    // The whole state word.
    uint32_t GetState() const { return m_flags; }

    // The mouse: a press inside starts tracking (the button takes the focus
    // and looks pushed); while tracking the pushed look follows the
    // pointer; a release inside clicks (ClickFromPointer). Every release
    // ends tracking and clears the pushed look.
    void Press(bool inside);
    void Move(bool inside);
    void Release(bool inside);
    bool Tracking() const { return m_tracking; }
    // Ends tracking: the pushed look goes.
    void EndTracking();

    bool GetStateFlag(uint32_t mask) const { return (m_flags & mask) != 0; }
    bool GetSelectionState() const { return GetStateFlag(kChecked); }
    bool IsThreeState() const { return GetStateFlag(kIndeterminate); }
    bool GetHiliteState() const { return GetStateFlag(kPushed); }
    bool GetFocusState() const { return GetStateFlag(kFocus); }
    void SetSelectionState(bool on) { SetStateFlag(kChecked, on); }
    void SetThreeState(bool on) { SetStateFlag(kIndeterminate, on); }
    void SetHiliteState(bool on) { SetStateFlag(kPushed, on); }
    void SetFocusState(bool on) { SetStateFlag(kFocus, on); }

    // Animation: on (re)starts frames 1 to `frames`, one step every
    // `interval` on a UI timer, wrapping after the last; off stops it and
    // clears both numbers. Each step redraws.
    void SetAnimation(bool on, int frames, std::chrono::milliseconds interval);
    bool Animating() const;
    int GetAnimationFrame() const { return m_frame; }
    int GetNoOfAnimationFrames() const { return m_frames; }

protected:
    // The parent and its controls; null when the button has none.
    virtual tolk::DialogItemParent* ParentItems() = 0;
    virtual void Redraw() {}
    virtual void TakeFocus() {}
    // A release inside after a press: the window's click.
    virtual void ClickFromPointer() { Click(); }

private:
    // Sets or clears the bits of `mask`; redraws when they change.
    void SetStateFlag(uint32_t mask, bool on);
    void NextFrame();

    uint32_t m_style;
    uint32_t m_flags = 0;
    bool m_tracking = false;
    std::unique_ptr<tolk::UiTimer> m_animation;
    int m_frames = 0;
    int m_frame = 0;
};
