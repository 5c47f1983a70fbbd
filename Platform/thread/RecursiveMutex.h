// A mutex of one process that the owning thread may take again, waited on
// with a time-out on the suite's clock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "Platform/thread/Wait.h"

namespace tolk {

class RecursiveMutex {
public:
    RecursiveMutex() = default;
    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    // Obtained at once when the calling thread already owns it.
    WaitResult Wait(uint32_t timeoutMs);
    // Releases one hold; false when the calling thread does not own it.
    bool Release();

    // For std::lock_guard and std::unique_lock.
    void lock() { Wait(kInfinite); }
    void unlock() { Release(); }

private:
    std::mutex m_state;
    std::condition_variable m_released;
    std::thread::id m_owner;
    uint32_t m_count = 0;
};

}  // namespace tolk
