/*
 * Installs a UI timer maker whose timers only note a deadline on the virtual clock and enter
 * themselves in their owner's list. Each advance of the clock reaches the observer, which runs
 * FireDue directly or posts it to the GUI thread. The list has no lock, so timers are to be made
 * and destroyed on the thread that runs FireDue.
 */
#include "TolkCommon/controls/testsupport/VirtualUiTimers.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>

namespace tolk::testing {

class VirtualUiTimers::Timer final : public UiTimer {
public:
    Timer(VirtualUiTimers& owner, std::function<void()> callback)
        : m_owner(owner), m_callback(std::move(callback)) {
        m_owner.m_timers.push_back(this);
    }
    ~Timer() override { std::erase(m_owner.m_timers, this); }

    void Start(Clock::Duration interval, bool singleShot) override {
        m_interval = interval;
        m_singleShot = singleShot;
        m_deadline = m_owner.m_clock.Now() + interval;
        m_active = true;
    }
    void Stop() override { m_active = false; }
    bool IsActive() const override { return m_active; }

    bool DueAt(Clock::TimePoint now) const { return m_active && m_deadline <= now; }
    Clock::TimePoint Deadline() const { return m_deadline; }
    // Moves the deadline on (or stops a single shot), then runs the callback.
    void Fire(Clock::TimePoint now) {
        // The state is settled before the callback runs, so a callback that stops or restarts its
        // own timer has the last word. A repeating 100 ms timer fired at 250 ms is next due at 350
        // ms.
        if (m_singleShot) {
            m_active = false;
        } else {
            m_deadline = now + m_interval;
        }
        m_callback();
    }

private:
    VirtualUiTimers& m_owner;
    std::function<void()> m_callback;
    Clock::Duration m_interval{};
    Clock::TimePoint m_deadline{};
    bool m_singleShot = false;
    bool m_active = false;
};

namespace {

bool OnGuiThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

VirtualUiTimers::VirtualUiTimers(VirtualClock& clock) : m_clock(clock) {
    m_previousMaker = SetUiTimerMaker([this](std::function<void()> callback) {
        return std::unique_ptr<UiTimer>(std::make_unique<Timer>(*this, std::move(callback)));
    });
    m_clock.SetAdvanceObserver([this] {
        if (OnGuiThread()) {
            FireDue();
        } else {
            m_calls.Post([this] { FireDue(); });
        }
    });
}

VirtualUiTimers::~VirtualUiTimers() {
    m_clock.SetAdvanceObserver({});
    SetUiTimerMaker(std::move(m_previousMaker));
}

void VirtualUiTimers::FireDue() {
    // A callback that advances the clock comes back here through the observer; the loop already
    // running picks up what became due.
    if (m_firing) return;
    m_firing = true;
    std::vector<Timer*> fired;
    for (;;) {
        // A callback that sleeps moves time: what became due meanwhile fires too.
        const Clock::TimePoint now = m_clock.Now();
        Timer* next = nullptr;
        for (Timer* timer : m_timers) {
            // Without the `fired` check a repeating timer with a zero interval would stay due and
            // the loop would not end.
            if (!timer->DueAt(now) || std::ranges::find(fired, timer) != fired.end()) continue;
            if (!next || timer->Deadline() < next->Deadline()) next = timer;
        }
        if (!next) break;
        fired.push_back(next);
        next->Fire(now);
    }
    m_firing = false;
}

}  // namespace tolk::testing
