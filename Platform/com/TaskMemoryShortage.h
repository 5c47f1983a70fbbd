// A staged shortage of the COM task allocator, for tests of the paths that
// handle running out of memory.
#pragma once

namespace tolk {

// While one lives, the task allocator lets `allowed` more allocations (and
// reallocations that need memory) through and then answers null, in every
// thread. One at a time.
class ScopedTaskMemoryShortage {
public:
    explicit ScopedTaskMemoryShortage(long allowed = 0);
    ~ScopedTaskMemoryShortage();
    ScopedTaskMemoryShortage(const ScopedTaskMemoryShortage&) = delete;
    ScopedTaskMemoryShortage& operator=(const ScopedTaskMemoryShortage&) = delete;
};

}  // namespace tolk
