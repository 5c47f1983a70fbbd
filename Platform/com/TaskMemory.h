// The COM task allocator: memory that crosses a COM boundary (error texts,
// record arrays handed to the host) is allocated here by one side and freed
// here by the other.
#pragma once

#include <cstddef>

// A block of `size` bytes (a valid, unique block also for 0); null when
// memory is short.
void* CoTaskMemAlloc(size_t size);
// Resizes `block` keeping its contents up to the smaller size. A null block
// allocates; size 0 frees the block and returns null. On failure returns
// null and the old block stays valid.
void* CoTaskMemRealloc(void* block, size_t size);
// Frees a block; null is allowed.
void CoTaskMemFree(void* block);
