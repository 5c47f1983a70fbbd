#include "Platform/com/TaskMemory.h"
#include "Platform/com/TaskMemoryShortage.h"

#include <atomic>
#include <cstdlib>

namespace {

// The allocations still allowed while a shortage is staged; -1 without one.
std::atomic<long> g_allowance{-1};

// Whether this allocation must fail; takes one of the allowed ones.
bool Short() {
    long left = g_allowance.load();
    while (left >= 0) {
        if (left == 0) return true;
        if (g_allowance.compare_exchange_weak(left, left - 1)) return false;
    }
    return false;
}

}  // namespace

namespace tolk {

ScopedTaskMemoryShortage::ScopedTaskMemoryShortage(long allowed) {
    g_allowance = allowed;
}

ScopedTaskMemoryShortage::~ScopedTaskMemoryShortage() {
    g_allowance = -1;
}

}  // namespace tolk

void* CoTaskMemAlloc(size_t size) {
    if (Short()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

void* CoTaskMemRealloc(void* block, size_t size) {
    if (!block) return CoTaskMemAlloc(size);
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    if (Short()) return nullptr;
    return std::realloc(block, size);
}

void CoTaskMemFree(void* block) {
    std::free(block);
}
