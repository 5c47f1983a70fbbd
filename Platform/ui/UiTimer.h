// Timers of user-interface code: a callback that runs on the GUI thread
// after an interval, once or again and again. A library makes them here and
// links no toolkit: desktop programs install a maker of toolkit timers, tests
// one whose timers follow the virtual clock. Until a maker is installed a
// timer never fires.
//
// A timer is made, started, stopped and destroyed on the GUI thread; its
// callback runs there too, never after the timer was destroyed.
#pragma once

#include <functional>
#include <memory>

#include "Platform/clock/Clock.h"

namespace tolk {

class UiTimer {
public:
    virtual ~UiTimer() = default;
    // (Re)starts the timer: the callback runs when `interval` has passed,
    // and every `interval` after that unless `singleShot`.
    virtual void Start(Clock::Duration interval, bool singleShot) = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

using UiTimerMaker = std::function<std::unique_ptr<UiTimer>(std::function<void()> callback)>;

// A stopped timer that runs `callback`, from the installed maker.
std::unique_ptr<UiTimer> MakeUiTimer(std::function<void()> callback);

// Installs the maker of a program or a test; an empty one goes back to
// timers that never fire. Returns the maker it replaced.
UiTimerMaker SetUiTimerMaker(UiTimerMaker maker);

}  // namespace tolk
