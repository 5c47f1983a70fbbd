// Waits for another thread of the test to reach a state: spins until the
// condition holds or a generous real-time bound passes (a failing test then
// fails instead of hanging). It never stands in for virtual time.
#pragma once

#include <chrono>
#include <thread>

namespace tolk::testing {

template <typename Condition>
bool Eventually(Condition condition) {
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace tolk::testing
