/*
 * Checks named shared memory blocks as seen by several objects, threads and processes: who made
 * the block, how far reads and writes reach, and how long its lock is waited for. The lock is a
 * named mutex called after the block with _MUTEX added, which some tests open directly to hold or
 * probe it. A child program stands in for a second process and reports by lines of output, so a
 * test knows when it may kill it. The last tests cover the log lines of Create and the search for
 * a running program.
 */
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>

#include "BuildTreePaths.h"
#include "LogFixture.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/ProcessCheck.h"
#include "TolkCommon/services/SharedMemory.h"

namespace {

using tolk::testing::ChildProcess;
using SharedMemoryTest = tolk::testing::TolkTest;

TEST_F(SharedMemoryTest, TwoObjectsOfOneNameShareTheirBytes) {
    CSharedMemory first(184, "DiagnosticLogData");
    CSharedMemory second(184, "DiagnosticLogData");
    ASSERT_TRUE(first.IsCreated() && second.IsCreated());
    // MeFirst is 1 for the object that made the block and 0 for one that found it there, so the
    // order of construction matters.
    EXPECT_EQ(first.MeFirst(), 1);
    EXPECT_EQ(second.MeFirst(), 0);
    EXPECT_EQ(first.Write(1234), 1);
    int value = 0;
    EXPECT_EQ(second.Read(&value), 1);
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(first.Write(2.5f), 1);
    float number = 0;
    second.Read(&number);
    EXPECT_EQ(number, 2.5f);
}

TEST_F(SharedMemoryTest, ReadAndWriteStayInsideTheBlock) {
    CSharedMemory block(184, "Bounds");
    char buffer[10] = {};
    uint32_t done = 99;
    // Only 184 - 180 = 4 of the 10 bytes asked for lie inside the block. A shortened transfer
    // still counts as success, so callers must look at done.
    EXPECT_EQ(block.Read(buffer, 10, &done, 180), 1);
    EXPECT_EQ(done, 4u);
    // An offset at or past the end fails with a count of 0. With 1000 an unsigned 184 - 1000 would
    // wrap to a huge length, so the offset has to be checked before any subtraction.
    EXPECT_EQ(block.Write(buffer, 10, &done, 184), 0);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(block.Read(buffer, 1, &done, 1000), 0);
    EXPECT_EQ(done, 0u);
}

TEST_F(SharedMemoryTest, EmptyObjectHasNothingToLockOrRead) {
    CSharedMemory empty;
    EXPECT_EQ(empty.IsCreated(), 0);
    EXPECT_EQ(empty.Lock(), 0);
    EXPECT_EQ(empty.Unlock(), 0);
    int value = 0;
    EXPECT_EQ(empty.Read(&value), 0);
    EXPECT_EQ(empty.Delete(), 0);
}

TEST_F(SharedMemoryTest, BlockWithoutNameIsNamedByAGuid) {
    CSharedMemory block(16, nullptr);
    ASSERT_TRUE(block.IsCreated());
    const std::string name = block.GetName();
    // 32 hexadecimal digits, 4 hyphens and 2 braces.
    ASSERT_EQ(name.size(), 38u);
    EXPECT_EQ(name.front(), '{');
    EXPECT_EQ(name.back(), '}');
    auto mutex = tolk::NamedMutex::Open(name + "_MUTEX");
    ASSERT_EQ(block.Lock(), 1);
    // Probed from a second thread because the lock belongs to a thread and this one holds it.
    // get() finishes the probe before the Unlock below.
    EXPECT_EQ(std::async(std::launch::async, [&] { return mutex->Wait(0); }).get(),
              tolk::WaitResult::TimedOut);
    block.Unlock();
    EXPECT_EQ(block.Delete(), 1);
    EXPECT_EQ(block.GetName(), "");
    EXPECT_EQ(block.GetSize(), 0u);
}

TEST_F(SharedMemoryTest, LockWaitsFiveSecondsOnTheSuitesClock) {
    CSharedMemory block(16, "Busy");
    ASSERT_EQ(block.Lock(), 1);
    auto other = std::async(std::launch::async, [&] {
        // Taken on the waiting thread right before Lock, so the measured time does not include the
        // start of the thread.
        auto start = tolk::GetClock().Now();
        int locked = block.Lock();
        return std::make_pair(locked, tolk::GetClock().Now() - start);
    });
    AdvanceUntil(
        [&] { return other.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    auto [locked, waited] = other.get();
    EXPECT_EQ(locked, 0);
    EXPECT_GE(waited, std::chrono::milliseconds(5000));
    block.Unlock();
}

// Create used to wait without limit for a lock that another holder kept.
TEST_F(SharedMemoryTest, CreateWaitsForTheLockAtMostItsTimeOut) {
    // Another thread keeps the lock until told to let go (a thread that ended
    // would hand it on as abandoned).
    auto held = tolk::NamedMutex::Open("Valves_MUTEX");
    ASSERT_TRUE(held);
    // taken tells this thread that the lock is held; letGo keeps the holder alive until the checks
    // are done.
    std::promise<void> taken, letGo;
    // Until join() only EXPECT checks may follow: an early return from an ASSERT would destroy a
    // joinable thread and end the program.
    std::thread holder([&] {
        held->Wait(0);
        taken.set_value();
        letGo.get_future().wait();
        held->Release();
    });
    taken.get_future().wait();

    CSharedMemory block;
    // Cleared so that ETIMEDOUT below can only come from this Create.
    errno = 0;
    EXPECT_EQ(block.Create(16, "Valves", 0), 0);  // a caller that must not block
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_FALSE(block.IsCreated());
    // Without a third argument Create waits for its default time-out, so the clock has to move
    // while it runs.
    auto [created, waited] = WhileTimeMoves([&] {
        auto start = tolk::GetClock().Now();
        int result = block.Create(16, "Valves");
        return std::make_pair(result, tolk::GetClock().Now() - start);
    });
    EXPECT_EQ(created, 0);
    EXPECT_GE(waited, std::chrono::milliseconds(CSharedMemory::kLockTimeoutMs));
    // A failed Create leaves the object without a block, so there is nothing to lock.
    EXPECT_EQ(block.Lock(), 0);

    letGo.set_value();
    holder.join();
    // The holder has released the lock and ended, so even a time-out of 0 succeeds, on the same
    // object that failed twice.
    EXPECT_EQ(block.Create(16, "Valves", 0), 1);
    EXPECT_EQ(block.Lock(), 1);
    block.Unlock();
}

// The lock of a holder killed while holding it goes to the next holder, and
// a block whose holders all died is new to the next process.
TEST_F(SharedMemoryTest, SharedWithAnotherProcessThatIsKilled) {
    // This object keeps the block alive, so the child finds it with the 7 and survives only
    // through the 8 it writes.
    CSharedMemory block(184, "StatusArea");
    ASSERT_EQ(block.MeFirst(), 1);
    block.Write(7);
    {
        ChildProcess child(CommonTestChild_PATH, {"block", "StatusArea", "8"});
        EXPECT_EQ(child.ReadLine(), "meFirst=0 value=7");
        // Waiting for this line makes sure the kill comes while the child holds the lock.
        ASSERT_EQ(child.ReadLine(), "locked");
        child.Kill(SIGKILL);
        child.Wait();
    }
    EXPECT_EQ(block.Lock(), 1);
    int value = 0;
    block.Read(&value);
    EXPECT_EQ(value, 8);
    block.Unlock();

    {
        ChildProcess child(CommonTestChild_PATH, {"block", "Orphan", "9"});
        EXPECT_EQ(child.ReadLine(), "meFirst=1 value=0");
        ASSERT_EQ(child.ReadLine(), "locked");
        child.Kill(SIGKILL);
        child.Wait();
    }
    CSharedMemory orphan(184, "Orphan");
    EXPECT_EQ(orphan.MeFirst(), 1);
    // value still holds 8 from the first half, so the 0 below has really been read, and the
    // child's 9 is gone.
    orphan.Read(&value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(orphan.Lock(), 1);
    orphan.Unlock();
}

using SharedMemoryLogTest = LogFixture;

TEST_F(SharedMemoryLogTest, CreateLogsItsStepsWhenAskedTo) {
    LogSettings(4);
    CSharedMemory quiet(16, "Quiet");
    CSharedMemory block(16, "Valves", 1);
    CSharedMemory again(16, "Valves", 1);
    const auto lines = Lines(LogText("log.txt"));
    // Each Create asked to log writes two lines: 0 and 1 belong to block, 2 and 3 to again. The
    // count shows that quiet wrote none and guards the indexing below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("[DEBUG] 01 CSharedMem::Create(16,Valves) produced:"),
              std::string::npos);
    EXPECT_NE(lines[1].find(", result=0, FIRST"), std::string::npos);
    EXPECT_NE(lines[3].find(", result=0, ALREADY EXISTS"), std::string::npos);
}

TEST_F(SharedMemoryTest, ProcessFoundByPartOrWholePathOfItsProgram) {
    ChildProcess child(CommonTestChild_PATH, {"block", "Running", "1"});
    // Once this line has arrived the child is surely running.
    ASSERT_EQ(child.ReadLine(), "meFirst=1 value=0");
    const std::string program = std::filesystem::canonical(CommonTestChild_PATH).string();
    std::string upper = program;
    // The cast keeps negative char values away from toupper, for which they are undefined.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // With true a part of the path is enough; with false the whole path must match, without regard
    // to case.
    EXPECT_EQ(IsProcessRunning("CommonTestChild", true), 1);
    EXPECT_EQ(IsProcessRunning("CommonTestChild", false), 0);
    EXPECT_EQ(IsProcessRunning(program, false), 1);
    EXPECT_EQ(IsProcessRunning(upper, false), 1);
    EXPECT_EQ(IsProcessRunning(program + "x", false), 0);
}

}  // namespace
