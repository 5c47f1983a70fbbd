/*
 * Records the owner's thread id and a hold count under an inner mutex held only briefly;
 * contenders wait on a condition variable until the count is zero.
 */
#include "Platform/thread/RecursiveMutex.h"

namespace tolk {

WaitResult RecursiveMutex::Wait(uint32_t timeoutMs) {
    const auto self = std::this_thread::get_id();
    std::unique_lock lock(m_state);
    if (m_count > 0 && m_owner == self) {
        ++m_count;
        return WaitResult::Obtained;
    }
    // A free mutex is taken without a look at the clock.
    auto isFree = [this] { return m_count == 0; };
    if (!isFree() && !GetClock().WaitUntil(lock, m_released, DeadlineAfter(timeoutMs), isFree)) {
        return WaitResult::TimedOut;
    }
    m_owner = self;
    m_count = 1;
    return WaitResult::Obtained;
}

bool RecursiveMutex::Release() {
    std::lock_guard lock(m_state);
    if (m_count == 0 || m_owner != std::this_thread::get_id()) return false;
    // After three Waits by the owner the count is 3, so only the third Release wakes a waiter.
    if (--m_count == 0) {
        m_owner = {};
        m_released.notify_one();
    }
    return true;
}

}  // namespace tolk
