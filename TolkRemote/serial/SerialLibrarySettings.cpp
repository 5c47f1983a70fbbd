#include "TolkRemote/serial/SerialLibrarySettings.h"

#include <algorithm>
#include <chrono>

#include "Platform/clock/Clock.h"

namespace {

constexpr int kTickMs = 55;

// Waits until `ms` have passed on the suite's clock, running `hook` and then
// sleeping a millisecond at a time.
void WaitRunning(int ms, const std::function<void()>& hook) {
    tolk::Clock& clock = tolk::GetClock();
    auto deadline = clock.Now() + std::chrono::milliseconds(std::max(ms, 0));
    while (clock.Now() < deadline) {
        if (hook) hook();
        clock.SleepFor(
            std::min<tolk::Clock::Duration>(std::chrono::milliseconds(1), deadline - clock.Now()));
    }
}

}  // namespace

SerialLibrarySettings& GetSerialLibrarySettings() {
    static SerialLibrarySettings settings;
    return settings;
}

void DelayTicks(int ticks) {
    WaitRunning(ticks * kTickMs, GetSerialLibrarySettings().delay);
}

void DelayMs(int ms) {
    WaitRunning(ms, GetSerialLibrarySettings().idle);
}
