#include <sys/stat.h>

#include <cstring>

#include "Platform/ipc/SharedSegment.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using SharedMemoryTest = testing::TolkTest;

bool SystemObjectExists(const std::string& name) {
    struct stat info {};
    return stat(("/dev/shm" + SystemObjectName("memory", name)).c_str(), &info) == 0;
}

TEST_F(SharedMemoryTest, HoldersShareTheBytesOfTheFirst) {
    auto first = OpenSharedMemory("ValveStates", 184);
    auto second = OpenSharedMemory("ValveStates", 184);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->First());
    EXPECT_FALSE(second->First());
    std::memcpy(first->Data(), "shared", 7);
    EXPECT_STREQ(static_cast<const char*>(second->Data()), "shared");
    auto larger = OpenSharedMemory("ValveStates", 185);
    EXPECT_FALSE(larger);
}

TEST_F(SharedMemoryTest, LastHolderTakesTheBlockAway) {
    {
        auto block = OpenSharedMemory("Gone", 16);
        ASSERT_TRUE(block);
        std::memcpy(block->Data(), "old", 4);
        EXPECT_TRUE(SystemObjectExists("Gone"));
    }
    EXPECT_FALSE(SystemObjectExists("Gone"));
    auto again = OpenSharedMemory("Gone", 16);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->First());
    EXPECT_STREQ(static_cast<const char*>(again->Data()), "");
}

TEST_F(SharedMemoryTest, SharedWithAnotherProcessAndKeptWhenItIsKilled) {
    auto block = OpenSharedMemory("StatusArea", 64);
    ASSERT_TRUE(block);
    std::strcpy(static_cast<char*>(block->Data()), "parent");
    testing::ChildProcess child(PlatformTestChild_PATH, {"memory", "StatusArea", "child"});
    EXPECT_EQ(child.ReadLine(), "second parent");
    EXPECT_EQ(child.ReadLine(), "written");
    child.Kill(SIGKILL);
    child.Wait();
    EXPECT_STREQ(static_cast<const char*>(block->Data()), "child");
    auto again = OpenSharedMemory("StatusArea", 64);
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->First());
}

TEST_F(SharedMemoryTest, BlockLeftByDeadProcessesIsNewToTheNext) {
    testing::ChildProcess child(PlatformTestChild_PATH, {"memory", "Orphan", "stale"});
    EXPECT_EQ(child.ReadLine(), "first ");
    EXPECT_EQ(child.ReadLine(), "written");
    child.Kill(SIGKILL);
    child.Wait();
    EXPECT_TRUE(SystemObjectExists("Orphan"));
    auto block = OpenSharedMemory("Orphan", 64);
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->First());
    EXPECT_STREQ(static_cast<const char*>(block->Data()), "");
}

}  // namespace
}  // namespace tolk
