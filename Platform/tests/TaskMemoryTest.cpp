/*
 * Checks the COM task allocator at its edges (size zero, null, growth) and its failures while a
 * ScopedTaskMemoryShortage is alive.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/com/TaskMemory.h"
#include "Platform/com/TaskMemoryShortage.h"

namespace {

TEST(TaskMemory, GrowsKeepingContentsAndFreesOnZero) {
    void* empty = CoTaskMemAlloc(0);
    EXPECT_NE(empty, nullptr) << "a zero-size block is still a block";
    CoTaskMemFree(empty);

    auto* block = static_cast<char*>(CoTaskMemRealloc(nullptr, 4));
    ASSERT_NE(block, nullptr);
    std::memcpy(block, "abc", 4);
    block = static_cast<char*>(CoTaskMemRealloc(block, 4096));
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(block, "abc");
    EXPECT_EQ(CoTaskMemRealloc(block, 0), nullptr);  // freed
    CoTaskMemFree(nullptr);
}

TEST(TaskMemory, AStagedShortageFailsAfterTheAllowedAllocations) {
    void* kept = CoTaskMemAlloc(8);
    {
        // Allows one allocation. After that both a new block and the growing of an old one fail.
        tolk::ScopedTaskMemoryShortage shortage(1);
        void* allowed = CoTaskMemAlloc(8);
        EXPECT_NE(allowed, nullptr);
        EXPECT_EQ(CoTaskMemAlloc(8), nullptr);
        EXPECT_EQ(CoTaskMemRealloc(kept, 64), nullptr) << "the old block stays valid";
        CoTaskMemFree(allowed);
    }
    // Growing works again after the scope, on the block that the failed attempt left untouched.
    kept = CoTaskMemRealloc(kept, 64);
    EXPECT_NE(kept, nullptr);
    CoTaskMemFree(kept);
}

}  // namespace
