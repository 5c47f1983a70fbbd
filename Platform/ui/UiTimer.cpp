/*
 * Makes timers through a replaceable maker, with a silent timer as the fallback.
 */
#include "Platform/ui/UiTimer.h"

#include <mutex>
#include <utility>

namespace tolk {

namespace {

std::mutex g_makerLock;
UiTimerMaker g_maker;

// A timer that keeps its state and never fires.
class SilentTimer final : public UiTimer {
public:
    // Even a single-shot timer stays active until Stop, as no firing ends it.
    void Start(Clock::Duration, bool) override { m_active = true; }
    void Stop() override { m_active = false; }
    bool IsActive() const override { return m_active; }

private:
    bool m_active = false;
};

}  // namespace

std::unique_ptr<UiTimer> MakeUiTimer(std::function<void()> callback) {
    UiTimerMaker maker;
    {
        std::lock_guard lock(g_makerLock);
        // Copied so that the maker runs without the lock and can itself call SetUiTimerMaker.
        maker = g_maker;
    }
    if (maker) return maker(std::move(callback));
    return std::make_unique<SilentTimer>();
}

UiTimerMaker SetUiTimerMaker(UiTimerMaker maker) {
    std::lock_guard lock(g_makerLock);
    return std::exchange(g_maker, std::move(maker));
}

}  // namespace tolk
