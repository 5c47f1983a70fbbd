#include "TolkCommon/controls/ButtonState.h"

#include <memory>
#include <string>
#include <vector>

#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

namespace {

using namespace std::chrono_literals;
using tolk::ItemRect;

// A control of a fake dialog: its style, identifier, rectangle and the
// check states it was given.
class FakeItem : public tolk::DialogItem {
public:
    FakeItem(uint32_t style, unsigned int id, ItemRect rect)
        : m_style(style), m_id(id), m_rect(rect) {}
    uint32_t Style() const override { return m_style; }
    unsigned int ItemId() const override { return m_id; }
    ItemRect ScreenRect() const override { return m_rect; }
    // Logs the calls instead of keeping a state, so a test can tell a control that was cleared
    // once from one that was not touched.
    void SetCheck(int check) override { checks.push_back(check); }
    std::vector<int> checks;

private:
    uint32_t m_style;
    unsigned int m_id;
    ItemRect m_rect;
};

// The parent: its controls in dialog order and the clicks it heard of.
class FakeParent : public tolk::DialogItemParent {
public:
    // The order of this list is what decides which controls form a group.
    std::vector<tolk::DialogItem*> Items() override { return items; }
    void OnItemClicked(tolk::DialogItem& item) override { clicked.push_back(item.ItemId()); }
    std::vector<tolk::DialogItem*> items;
    std::vector<unsigned int> clicked;
};

// The button under test, with its surroundings replaced: the fake parent, a redraw counter and a
// focus counter.
class TestButton : public ButtonState {
public:
    TestButton(uint32_t style, unsigned int id, ItemRect rect, FakeParent* parent)
        : ButtonState(style), m_id(id), m_rect(rect), m_parent(parent) {}
    unsigned int ItemId() const override { return m_id; }
    ItemRect ScreenRect() const override { return m_rect; }
    int redraws = 0;
    int focusTaken = 0;

protected:
    tolk::DialogItemParent* ParentItems() override { return m_parent; }
    void Redraw() override { ++redraws; }
    // Sets the focus state as well as counting, so that the next click finds the button focused
    // and does not ask again.
    void TakeFocus() override {
        ++focusTaken;
        SetFocusState(true);
    }

private:
    unsigned int m_id;
    ItemRect m_rect;
    FakeParent* m_parent;
};

using ButtonStateTest = tolk::testing::QtWidgetTest;

TEST_F(ButtonStateTest, ClicksMoveTheCheckStateByStyle) {
    struct Case {
        uint32_t style;
        int setCheck;  // -1: none
        std::vector<int> afterEachClick;
    };
    // The third state reads 3 when reached by a click but 2 when set through SetCheck. From that
    // 2, the first click gives 1, the next 3 and the next 0. A push button keeps 0 throughout.
    const Case cases[] = {
        {tolk::kAuto3State, -1, {1, 3, 0, 1}},
        {tolk::k3State, 2, {1, 3, 0}},  // indeterminate, then checked
        {tolk::kAutoCheckBox, -1, {1, 0, 1}},
        {tolk::kCheckBox, 1, {0, 1}},
        {tolk::kPushButton, -1, {0, 0}},
    };
    for (const Case& c : cases) {
        // A new parent for each case starts the click log empty, so the count checked below
        // belongs to this style alone.
        FakeParent parent;
        TestButton button(c.style, 7, {}, &parent);
        if (c.setCheck >= 0) button.SetCheck(c.setCheck);
        if (c.setCheck == 2) {
            EXPECT_EQ(button.GetCheck(), 2);
        }
        std::vector<int> seen;
        for (size_t i = 0; i < c.afterEachClick.size(); ++i) {
            button.Click();
            seen.push_back(button.GetCheck());
        }
        EXPECT_EQ(seen, c.afterEachClick) << "style " << c.style;
        // One report per click, whatever the style does to the check state: four clicks on the
        // auto three-state button log 7 four times.
        EXPECT_EQ(parent.clicked, std::vector<unsigned>(c.afterEachClick.size(), 7u));
        EXPECT_EQ(button.focusTaken, 1);  // only while it had no focus
    }
}

TEST_F(ButtonStateTest, StyleClassesOfTheLowByte) {
    struct Case {
        uint32_t style;
        bool isAuto, is3State, isCheck, isRadio;
    };
    // The values 0 to 9 appear once each, then two with higher bits set. 0x104 has the low byte 4
    // and so is a radio button like 4 itself.
    const Case cases[] = {
        {0, false, false, false, false},
        {1, false, false, false, false},
        {2, false, false, true, false},
        {3, true, false, true, false},
        {4, false, false, false, true},
        {5, false, true, true, false},
        {6, true, true, true, false},
        {7, false, false, false, false},
        {8, false, false, false, false},
        {9, true, false, false, true},
        {tolk::kGroupStyle | 9, true, false, false, true},
        {0x104, false, false, false, true},  // only the low byte counts
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tolk::StyleIsAuto(c.style), c.isAuto) << c.style;
        EXPECT_EQ(tolk::StyleIs3State(c.style), c.is3State) << c.style;
        EXPECT_EQ(tolk::StyleIsCheck(c.style), c.isCheck) << c.style;
        EXPECT_EQ(tolk::StyleIsRadio(c.style), c.isRadio) << c.style;
    }
}

// Module buttons as the editor has them: a group box around two auto
// radio buttons, a plain radio button and a push button in one dialog
// group, a second group box elsewhere, and a radio of the next group.
class RadioGroupTest : public tolk::testing::QtWidgetTest {
protected:
    // A group runs from a control with kGroupStyle up to the next one that has it. Here `first`
    // opens the run that holds `second`, `plain`, `push` and `farBox`, while `box` lies before
    // that run and `nextGroup` after it.
    void SetUp() override {
        QtWidgetTest::SetUp();
        parent.items = {&before, &box, &first, &second, &plain, &push, &farBox, &nextGroup};
    }

    // Declared before the buttons because they are built with its address.
    FakeParent parent;
    FakeItem before{tolk::kGroupStyle | tolk::kPushButton, 1, {0, 0, 10, 10}};
    FakeItem box{tolk::kGroupStyle | tolk::kGroupBox, 2, {0, 20, 300, 100}};
    TestButton first{tolk::kGroupStyle | tolk::kAutoRadioButton, 3, {10, 30, 70, 90}, &parent};
    TestButton second{tolk::kAutoRadioButton, 4, {80, 30, 140, 90}, &parent};
    FakeItem plain{tolk::kRadioButton, 5, {150, 30, 210, 90}};
    FakeItem push{tolk::kPushButton, 6, {220, 30, 280, 90}};
    FakeItem farBox{tolk::kGroupBox, 8, {0, 200, 300, 300}};
    // Has the same rectangle as `first`, so it overlaps `box` although it belongs to another
    // group.
    FakeItem nextGroup{tolk::kGroupStyle | tolk::kAutoRadioButton, 9, {10, 30, 70, 90}};
};

TEST_F(RadioGroupTest, AnAutoRadioClickChecksItClearsItsGroupAndTellsTheGroupBoxes) {
    // Gives the click on `second` something to clear.
    first.SetCheck(1);
    second.Click();
    EXPECT_EQ(second.GetCheck(), 1);
    EXPECT_EQ(first.GetCheck(), 0);
    // A single 0 shows that the plain radio was cleared once. The push button is in the same run
    // but is no radio, and `nextGroup` starts a new run, so neither is touched.
    EXPECT_EQ(plain.checks, std::vector<int>{0});
    EXPECT_TRUE(push.checks.empty());
    EXPECT_TRUE(nextGroup.checks.empty());
    // The overlapping group box, then the button itself; not the far box.
    EXPECT_EQ(parent.clicked, (std::vector<unsigned>{2, 4}));

    // Clicked again while checked: nothing to clear, the parent still hears.
    parent.clicked.clear();
    second.Click();
    EXPECT_EQ(second.GetCheck(), 1);
    // Still one entry, so the second click did not walk the group again.
    EXPECT_EQ(plain.checks, std::vector<int>{0});
    EXPECT_EQ(parent.clicked, (std::vector<unsigned>{2, 4}));
}

TEST_F(RadioGroupTest, TheGroupIsFoundFromAButtonInsideIt) {
    // From the plain radio: back to the first auto radio, which starts the
    // group; the walk clears every radio of the run, checking none.
    tolk::RadioHelpers::HitRadioItem(parent, plain);
    EXPECT_EQ(plain.checks, std::vector<int>{0});
    EXPECT_EQ(first.GetCheck(), 0);
    first.SetCheck(1);
    // Hitting the auto radio checks it and clears `first`, whereas the plain radio above was just
    // cleared.
    tolk::RadioHelpers::HitRadioItem(parent, second);
    EXPECT_EQ(first.GetCheck(), 0);
    EXPECT_EQ(second.GetCheck(), 1);

    parent.clicked.clear();
    tolk::RadioHelpers::TellGroupClicked(parent, nextGroup);
    // Only the box's id 2 is logged. The helper leaves out the button itself, whose own id in the
    // click test therefore comes from the click.
    EXPECT_EQ(parent.clicked, std::vector<unsigned>{2});  // once per box
}

TEST_F(RadioGroupTest, AReleaseOutsideGivesNoClickAndClearsThePushedLook) {
    // The argument says whether the pointer is inside the button. Leaving and coming back while
    // pressed switches the highlight off and on, so it is on again just before the release
    // outside, which has to clear it.
    first.Press(true);
    EXPECT_TRUE(first.GetHiliteState());
    EXPECT_TRUE(first.GetFocusState());
    first.Move(false);
    EXPECT_FALSE(first.GetHiliteState());
    first.Move(true);
    EXPECT_TRUE(first.GetHiliteState());
    first.Release(false);
    EXPECT_FALSE(first.GetHiliteState());
    EXPECT_FALSE(first.Tracking());
    EXPECT_EQ(first.GetCheck(), 0);
    EXPECT_TRUE(parent.clicked.empty());

    first.Press(false);  // outside: no tracking
    EXPECT_FALSE(first.Tracking());
    first.Press(true);
    first.Release(true);
    EXPECT_EQ(first.GetCheck(), 1);
    EXPECT_FALSE(first.GetHiliteState());
    // Released inside, the press becomes a full click: the group box 2 hears of it first, then
    // button 3.
    EXPECT_EQ(parent.clicked, (std::vector<unsigned>{2, 3}));
}

TEST_F(ButtonStateTest, AnimationStepsFramesOnTheUiTimerAndWraps) {
    FakeParent parent;
    TestButton button(tolk::kPushButton, 1, {}, &parent);
    button.SetAnimation(true, 4, 100ms);
    EXPECT_TRUE(button.Animating());
    EXPECT_EQ(button.GetNoOfAnimationFrames(), 4);
    // The list starts with the frame shown before any time has passed, so five steps give six
    // entries.
    std::vector<int> frames{button.GetAnimationFrame()};
    for (int step = 0; step < 5; ++step) {
        Clock().Advance(100ms);
        frames.push_back(button.GetAnimationFrame());
    }
    // Frames count from 1, and after 4 comes 1 again; 0 is kept for a button that is not
    // animating.
    EXPECT_EQ(frames, (std::vector<int>{1, 2, 3, 4, 1, 2}));
    // One redraw per step; starting the animation adds none.
    EXPECT_EQ(button.redraws, 5);

    button.SetAnimation(false, 0, 0ms);
    // A timer still running at 100 ms would step ten times in this second, and the redraw count
    // below would rise.
    Clock().Advance(1s);
    EXPECT_FALSE(button.Animating());
    EXPECT_EQ(button.GetAnimationFrame(), 0);
    EXPECT_EQ(button.GetNoOfAnimationFrames(), 0);
    EXPECT_EQ(button.redraws, 5);
}

}  // namespace
