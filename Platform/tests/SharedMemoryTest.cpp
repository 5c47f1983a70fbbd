/*
 * Checks named shared memory blocks: who counts as the first holder, when a block disappears and
 * how its system name is built from the IPC namespace. Several handles in one process act as
 * separate holders, and a helper process holds a block until it is killed. Whether a block exists
 * is read straight from /dev/shm, apart from the handles. Tests that switch the namespace through
 * the environment put their own back before going on.
 */
#include <sys/stat.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>

#include "BuildTreePaths.h"
#include "Platform/ipc/SharedSegment.h"
#include "Platform/paths/Paths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using SharedMemoryTest = testing::TolkTest;

bool SystemObjectExists(const std::string& name) {
    struct stat info {};
    // The system name starts with a slash, so it is appended to the folder as it is.
    return stat(("/dev/shm" + SystemObjectName("memory", name)).c_str(), &info) == 0;
}

TEST_F(SharedMemoryTest, HoldersShareTheBytesOfTheFirst) {
    auto first = OpenSharedMemory("ValveStates", 184);
    auto second = OpenSharedMemory("ValveStates", 184);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->First());
    EXPECT_FALSE(second->First());
    // Seven bytes are the six letters and the closing zero.
    std::memcpy(first->Data(), "shared", 7);
    EXPECT_STREQ(static_cast<const char*>(second->Data()), "shared");
    // A single byte more than the existing size is refused; the block isn't grown under its
    // holders.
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
    // The new block has the old name but not the old bytes, so "old" must not show through.
    EXPECT_STREQ(static_cast<const char*>(again->Data()), "");
}

TEST_F(SharedMemoryTest, SharedWithAnotherProcessAndKeptWhenItIsKilled) {
    auto block = OpenSharedMemory("StatusArea", 64);
    ASSERT_TRUE(block);
    std::strcpy(static_cast<char*>(block->Data()), "parent");
    testing::ChildProcess child(PlatformTestChild_PATH, {"memory", "StatusArea", "child"});
    // The helper reports its rank and the text it found, so this line shows both that it came
    // second and that it sees the parent's bytes.
    EXPECT_EQ(child.ReadLine(), "second parent");
    // Waiting for this line puts the helper's write before the kill.
    EXPECT_EQ(child.ReadLine(), "written");
    child.Kill(SIGKILL);
    child.Wait();
    EXPECT_STREQ(static_cast<const char*>(block->Data()), "child");
    auto again = OpenSharedMemory("StatusArea", 64);
    ASSERT_TRUE(again);
    // This process has held the block throughout, so the helper's death doesn't make the next
    // holder a first one.
    EXPECT_FALSE(again->First());
}

TEST_F(SharedMemoryTest, BlockLeftByDeadProcessesIsNewToTheNext) {
    testing::ChildProcess child(PlatformTestChild_PATH, {"memory", "Orphan", "stale"});
    // The blank at the end is followed by the text found, which is empty in a new block.
    EXPECT_EQ(child.ReadLine(), "first ");
    EXPECT_EQ(child.ReadLine(), "written");
    child.Kill(SIGKILL);
    child.Wait();
    // SIGKILL lets the helper run no cleanup, so its block is still there. The next opening must
    // notice that no living process holds it and start over with cleared bytes.
    EXPECT_TRUE(SystemObjectExists("Orphan"));
    auto block = OpenSharedMemory("Orphan", 64);
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->First());
    EXPECT_STREQ(static_cast<const char*>(block->Data()), "");
}

// The system name of `name` in the IPC namespace `space`.
std::string NameIn(const std::string& space, const std::string& name) {
    // The namespace is taken from the environment when a name is built, so it is switched for one
    // call and then restored from this copy.
    const std::string own = IpcNamespace();
    setenv("TOLK_IPC_NAMESPACE", space.c_str(), 1);
    std::string system = SystemObjectName("memory", name);
    setenv("TOLK_IPC_NAMESPACE", own.c_str(), 1);
    return system;
}

// Namespace and name used to run together: "ab" + "c" and "a" + "bc" named
// one object.
TEST_F(SharedMemoryTest, NamespaceAndNameNeverRunTogether) {
    // A # stands between namespace and name, so one inside either part must not look like the
    // separator. "a%23" is there because it would collide with "a#" if # were written as %23 and
    // the percent sign left alone.
    const std::pair<const char*, const char*> pairs[] = {
        {"ab", "c"}, {"a", "bc"}, {"a#", "b"}, {"a", "#b"}, {"", "a#b"}, {"a%23", "b"}, {"", "ab"}};
    std::set<std::string> names;
    for (const auto& [space, name] : pairs) names.insert(NameIn(space, name));
    // A set drops duplicates, so the sizes agree only if all the names differ.
    EXPECT_EQ(names.size(), std::size(pairs));
    EXPECT_EQ(NameIn("t1_", "Eth(10.0.0.5:80)"),
              "/tolk." + std::to_string(geteuid()) + ".memory.t1_#Eth(10.0.0.5:80)");
}

// What a namespace leaves in /dev/shm (here the block of a killed helper)
// goes with it at the fixture's teardown; other namespaces keep theirs, also
// one whose name begins with this one.
TEST_F(SharedMemoryTest, NamespaceObjectsAreRemovedWithoutOthers) {
    testing::ChildProcess child(PlatformTestChild_PATH, {"memory", "Left", "x"});
    EXPECT_EQ(child.ReadLine(), "first ");
    EXPECT_EQ(child.ReadLine(), "written");
    child.Kill(SIGKILL);
    child.Wait();
    const std::string own = IpcNamespace();
    setenv("TOLK_IPC_NAMESPACE", (own + "more").c_str(), 1);
    auto other = OpenSharedMemory("Left", 8);
    ASSERT_TRUE(other);
    setenv("TOLK_IPC_NAMESPACE", own.c_str(), 1);
    // Makes sure the killed helper's block is there before the removal; otherwise its absence
    // afterwards would prove nothing.
    ASSERT_TRUE(SystemObjectExists("Left"));

    RemoveNamespaceObjects(own);
    EXPECT_FALSE(SystemObjectExists("Left"));
    struct stat info {};
    EXPECT_EQ(stat(("/dev/shm" + NameIn(own + "more", "Left")).c_str(), &info), 0);
}

}  // namespace
}  // namespace tolk
