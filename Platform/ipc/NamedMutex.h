// A machine-wide mutex known by name: recursive for the owning thread,
// waited on with a time-out on the suite's clock, and handed to the next
// waiter as obtained when its owner dies. The name may hold any text
// ("HALVORDRAVICALARMLOG", "{GUID}_MUTEX", "Eth(10.0.0.5:80)");
// TOLK_IPC_NAMESPACE prefixes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/ipc/SecurityAttributes.h"
#include "Platform/thread/Wait.h"

namespace tolk {

struct NamedMutexMapping;

class NamedMutex {
public:
    // Creates the mutex or opens the one that exists; it is never owned at
    // creation. Null when no mutex could be made (errno tells why).
    static std::unique_ptr<NamedMutex> Open(const std::string& name,
                                            const SecurityAttributes& attributes = {});
    // A hold that the calling thread still has ends with the process's last
    // handle to the mutex. Holds of other threads stay: such a thread
    // releases through a handle it opens again, or its end hands the mutex
    // on to the next waiter as from a dead owner.
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Obtained at once when the calling thread already owns the mutex; each
    // obtained wait needs one Release.
    WaitResult Wait(uint32_t timeoutMs);
    // False when the calling thread does not own the mutex.
    bool Release();
    const std::string& Name() const { return m_name; }
    // At the process's end: the process gives up its part in the mutex (the
    // name goes with the last live holder) while this handle stays usable
    // for threads still at work (SharedSegment::LetGo).
    void LetGo();

private:
    NamedMutex(std::string name, std::shared_ptr<NamedMutexMapping> mapped);

    std::string m_name;
    std::shared_ptr<NamedMutexMapping> m_mapped;
};

// Holds a named mutex for a scope when the wait succeeds.
class NamedMutexHold {
public:
    NamedMutexHold(NamedMutex* mutex, uint32_t timeoutMs)
        : m_mutex(mutex), m_held(mutex && mutex->Wait(timeoutMs) == WaitResult::Obtained) {}
    ~NamedMutexHold() {
        if (m_held) m_mutex->Release();
    }
    NamedMutexHold(const NamedMutexHold&) = delete;
    NamedMutexHold& operator=(const NamedMutexHold&) = delete;

    bool Held() const { return m_held; }

private:
    NamedMutex* m_mutex;
    bool m_held;
};

}  // namespace tolk
