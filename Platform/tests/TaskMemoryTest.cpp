#include <gtest/gtest.h>

#include <cstring>

#include "Platform/com/TaskMemory.h"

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

}  // namespace
