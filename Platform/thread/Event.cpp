/*
 * Guards one flag with a mutex; Set wakes waiters through the condition variable, and Wait blocks
 * until the flag is set or the deadline passes.
 */
#include "Platform/thread/Event.h"

namespace tolk {

void Event::Set() {
    std::lock_guard lock(m_state);
    m_set = true;
    if (m_manual) {
        m_changed.notify_all();
    } else {
        m_changed.notify_one();
    }
}

void Event::Reset() {
    std::lock_guard lock(m_state);
    m_set = false;
}

WaitResult Event::Wait(uint32_t timeoutMs) {
    std::unique_lock lock(m_state);
    if (!GetClock().WaitUntil(lock, m_changed, DeadlineAfter(timeoutMs),
                              [this] { return m_set; })) {
        return WaitResult::TimedOut;
    }
    // Cleared under the same lock that saw it set, so one signal cannot release two waiters.
    if (!m_manual) m_set = false;
    return WaitResult::Obtained;
}

bool Event::IsSet() const {
    std::lock_guard lock(m_state);
    return m_set;
}

}  // namespace tolk
