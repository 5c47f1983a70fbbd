#include "Pexin/ComMemory.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "Platform/com/TaskMemory.h"

namespace {

// count x size in bytes; 0 for a negative factor, nothing when it overflows.
bool ByteCount(int count, int size, size_t* bytes) {
    if (count <= 0 || size <= 0) {
        *bytes = 0;
        return true;
    }
    const auto wide =
        static_cast<unsigned long long>(count) * static_cast<unsigned long long>(size);
    if (wide > std::numeric_limits<size_t>::max()) return false;
    *bytes = static_cast<size_t>(wide);
    return true;
}

// A copy of `bytes` bytes made with `allocate`; null when it fails.
template <class Allocate>
void* Copy(const void* source, size_t bytes, Allocate allocate) {
    void* copy = allocate(bytes);
    if (copy != nullptr && bytes > 0) std::memcpy(copy, source, bytes);
    return copy;
}

// malloc(0) may answer null: a heap copy of nothing still gets a block.
void* HeapAlloc(size_t bytes) {
    return std::malloc(bytes > 0 ? bytes : 1);
}

}  // namespace

void CopyAllocatedString(char** target, const char* source) {
    std::free(*target);
    *target = source != nullptr
                  ? static_cast<char*>(Copy(source, std::strlen(source) + 1, HeapAlloc))
                  : nullptr;
}

void CopyAllocatedBuffer(void** target, const void* source, int count, int size) {
    std::free(*target);
    *target = nullptr;
    size_t bytes = 0;
    if (source != nullptr && ByteCount(count, size, &bytes)) {
        *target = Copy(source, bytes, HeapAlloc);
    }
}

void MakeComString(char** target, const char* source) {
    *target = source != nullptr
                  ? static_cast<char*>(Copy(source, std::strlen(source) + 1, CoTaskMemAlloc))
                  : nullptr;
}

void MakeComArray(void** target, const void* source, int count, int size) {
    *target = nullptr;
    size_t bytes = 0;
    if (source != nullptr && ByteCount(count, size, &bytes)) {
        *target = Copy(source, bytes, CoTaskMemAlloc);
    }
}
