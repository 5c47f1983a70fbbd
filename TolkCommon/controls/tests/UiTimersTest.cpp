#include <QCoreApplication>
#include <chrono>
#include <thread>

#include "Platform/ui/UiTimer.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

namespace tolk {
namespace {

using namespace std::chrono_literals;
using UiTimersTest = testing::QtWidgetTest;

TEST_F(UiTimersTest, TimersFireOnAdvanceAndNotBefore) {
    int once = 0;
    int repeated = 0;
    std::unique_ptr<UiTimer> single = MakeUiTimer([&] { ++once; });
    std::unique_ptr<UiTimer> repeating = MakeUiTimer([&] { ++repeated; });
    single->Start(100ms, true);
    repeating->Start(40ms, false);

    Clock().Advance(39ms);
    EXPECT_EQ(repeated, 0);
    Clock().Advance(1ms);
    EXPECT_EQ(repeated, 1);
    EXPECT_EQ(once, 0);
    Clock().Advance(200ms);  // once per advance, whatever time passed
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeated, 2);
    EXPECT_FALSE(single->IsActive());

    repeating->Stop();
    Clock().Advance(1s);
    EXPECT_EQ(repeated, 2);
    EXPECT_EQ(once, 1);
}

// Time moved by another thread fires the timer on the GUI thread.
TEST_F(UiTimersTest, AnAdvanceOnAnotherThreadFiresOnTheGuiThread) {
    std::thread::id firedOn;
    std::unique_ptr<UiTimer> timer = MakeUiTimer([&] { firedOn = std::this_thread::get_id(); });
    timer->Start(10ms, true);
    std::thread([&] { Clock().Advance(10ms); }).join();
    EXPECT_EQ(firedOn, std::thread::id());
    ProcessEvents();
    EXPECT_EQ(firedOn, std::this_thread::get_id());
}

// A sleep inside a callback moves time but fires nothing in between.
TEST_F(UiTimersTest, ACallbackThatSleepsDoesNotNest) {
    int outer = 0;
    int inner = 0;
    std::unique_ptr<UiTimer> other = MakeUiTimer([&] { ++inner; });
    std::unique_ptr<UiTimer> sleeper = MakeUiTimer([&] {
        ++outer;
        EXPECT_EQ(inner, 0);
        tolk::GetClock().SleepFor(50ms);
    });
    sleeper->Start(10ms, true);
    other->Start(30ms, true);
    Clock().Advance(10ms);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 1);  // due after the sleep, fired by the same advance
}

}  // namespace
}  // namespace tolk
