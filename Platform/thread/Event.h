// A signalled/unsignalled flag that threads wait on with a time-out on the
// suite's clock. A manual-reset event stays set and lets every waiter go; an
// auto-reset event lets one waiter go and clears itself.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Platform/thread/Wait.h"

namespace tolk {

class Event {
public:
    enum Kind { ManualReset, AutoReset };

    explicit Event(Kind kind, bool initiallySet = false)
        : m_manual(kind == ManualReset), m_set(initiallySet) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    WaitResult Wait(uint32_t timeoutMs);
    bool IsSet() const;

private:
    const bool m_manual;
    mutable std::mutex m_state;
    std::condition_variable m_changed;
    bool m_set;
};

}  // namespace tolk
