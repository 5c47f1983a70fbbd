// The fixture of widget tests: TolkTest (temporary home, registry, IPC
// namespace and virtual clock) with the UI timers of library code on the
// virtual clock (VirtualUiTimers), and helpers to drive widgets offscreen.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/controls/testsupport/VirtualUiTimers.h"

class QApplication;
class QWidget;

namespace tolk::testing {

// Fusion style, the DejaVu Sans font at 9 points and Fusion's palette.
void UseFixedLook(QApplication& application);

// A step that the test main runs before it constructs the QApplication (Qt
// wants some settings made before). A test program declares it as a static:
//     const tolk::testing::BeforeApplication prepare(&Prepare);
class BeforeApplication {
public:
    explicit BeforeApplication(void (*step)());
    // Runs the declared steps, in the order of their construction.
    static void RunAll();
};

class QtWidgetTest : public TolkTest {
public:
    // Shows the window of `widget`, makes it active and lets Qt process the
    // events that follow.
    static void ShowActive(QWidget* widget);
    // Lets Qt process the posted events.
    static void ProcessEvents();
    // Moves the virtual clock from deadline to deadline until `done` holds,
    // letting Qt process what other threads posted (and the UI timers fire)
    // at every step; fails the test when it does not hold within `limit`.
    void RunUntil(const std::function<bool()>& done,
                  tolk::Clock::Duration limit = std::chrono::minutes(5));

protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<VirtualUiTimers> m_timers;
};

}  // namespace tolk::testing
