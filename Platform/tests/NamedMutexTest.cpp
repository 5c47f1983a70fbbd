/*
 * Checks a mutex that threads and processes share by name. A thread that holds it may take it
 * again and must release it as often as it took it, while others time out. Rivals are either a
 * second thread, through WaitOnOtherThread, or a child process that prints a line once it has
 * opened or taken the mutex. The tests read that line before going on, since the next wait, kill
 * or dropped handle depends on that state.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <thread>

#include "BuildTreePaths.h"
#include "Platform/ipc/NamedMutex.h"
#include "Platform/ipc/SharedSegment.h"
#include "Platform/paths/Paths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using NamedMutexTest = testing::TolkTest;

// Ownership belongs to a thread, so a wait on the calling thread would succeed again if that
// thread already held the mutex. The wait and its release share one new thread, and the call
// blocks until it is done, leaving the mutex as it was.
WaitResult WaitOnOtherThread(NamedMutex& mutex, uint32_t timeoutMs) {
    return std::async(std::launch::async,
                      [&] {
                          WaitResult result = mutex.Wait(timeoutMs);
                          if (result == WaitResult::Obtained) mutex.Release();
                          return result;
                      })
        .get();
}

TEST_F(NamedMutexTest, OwnerTakesItAgainWhileOthersTimeOut) {
    auto mutex = NamedMutex::Open("DiagnosticLogShare");
    ASSERT_TRUE(mutex);
    ASSERT_EQ(mutex->Wait(1000), WaitResult::Obtained);
    ASSERT_EQ(mutex->Wait(0), WaitResult::Obtained);
    EXPECT_EQ(WaitOnOtherThread(*mutex, 0), WaitResult::TimedOut);
    EXPECT_TRUE(mutex->Release());
    // Two waits need two releases: after the first one the mutex is still held once, so others
    // keep timing out. The third release below fails because nothing is held any more.
    EXPECT_EQ(WaitOnOtherThread(*mutex, 0), WaitResult::TimedOut);
    EXPECT_TRUE(mutex->Release());
    EXPECT_FALSE(mutex->Release());
    EXPECT_EQ(WaitOnOtherThread(*mutex, 0), WaitResult::Obtained);
}

TEST_F(NamedMutexTest, TimedWaitEndsWhenTheSuitesClockPassesTheDeadline) {
    auto mutex = NamedMutex::Open("HTMLVIEWER_REFRESH_MUTEX");
    ASSERT_TRUE(mutex);
    ASSERT_EQ(mutex->Wait(kInfinite), WaitResult::Obtained);
    auto waiter = std::async(std::launch::async, [&] {
        // The start is read on the waiting thread just before the wait, from the clock that the
        // test advances, so the measured span does not depend on real time.
        auto start = GetClock().Now();
        WaitResult result = mutex->Wait(1000);
        return std::make_pair(result, GetClock().Now() - start);
    });
    // Asking with a wait of zero seconds only polls the future, so the clock keeps moving until
    // the waiter has finished.
    AdvanceUntil(
        [&] { return waiter.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    auto [result, waited] = waiter.get();
    EXPECT_EQ(result, WaitResult::TimedOut);
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    mutex->Release();
}

// Names of the suite hold braces, brackets, points and colons; every handle
// of one name reaches one mutex, and the IPC namespace keeps test runs apart.
TEST_F(NamedMutexTest, NamesWithPunctuationAndTheNamespace) {
    const char* names[] = {"{6B29FC40-CA47-1067-B31D-00DD010662DA}_MUTEX", "Eth(10.0.0.5:80)",
                           "a/b\\c d%", "HALVORDRAVICALARMLOG"};
    for (const char* name : names) {
        auto owner = NamedMutex::Open(name);
        auto other = NamedMutex::Open(name);
        ASSERT_TRUE(owner && other) << name;
        ASSERT_EQ(owner->Wait(0), WaitResult::Obtained) << name;
        EXPECT_EQ(WaitOnOtherThread(*other, 0), WaitResult::TimedOut) << name;
        // A name that differs by a single trailing character must lead to a different mutex, which
        // is free although the first is held.
        auto unrelated = NamedMutex::Open(std::string(name) + "x");
        EXPECT_EQ(WaitOnOtherThread(*unrelated, 0), WaitResult::Obtained) << name;
        owner->Release();
    }
    EXPECT_NE(SystemObjectName("mutex", "X").find(IpcNamespace() + "#X"), std::string::npos);
    EXPECT_NE(SystemObjectName("mutex", "X"), SystemObjectName("memory", "X"));
    // A name of 1000 characters has to be shortened to fit the 255 allowed for a file name. The
    // next check compares 1000 with 1001 equal letters, which plain truncation would turn into the
    // same name.
    EXPECT_LE(SystemObjectName("mutex", std::string(1000, 'n')).size(), 255u);
    EXPECT_NE(SystemObjectName("mutex", std::string(1000, 'n')),
              SystemObjectName("mutex", std::string(1001, 'n')));
}

// Named objects are for the owning user only and never reach programs the
// suite starts.
TEST_F(NamedMutexTest, ObjectsAreOwnerOnlyAndCloseOnExec) {
    auto mutex = NamedMutex::Open("PrivateMutex");
    ASSERT_TRUE(mutex);
    // The system name brings its own leading slash, so it is appended directly to the directory.
    const std::string file = "/dev/shm" + SystemObjectName("mutex", "PrivateMutex");
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    int found = 0;
    // Each entry is a link from an open descriptor of this process to its file, which is how the
    // mutex's descriptor is found.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // With an error code, a link that cannot be read is passed over instead of throwing.
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path(), ignored) != file) continue;
        int fd = std::stoi(entry.path().filename().string());
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
        ++found;
    }
    // Requiring exactly one match also ensures that the loop above did check a descriptor.
    EXPECT_EQ(found, 1);
}

TEST_F(NamedMutexTest, DeadOwnersMutexIsObtainedByTheNextWaiter) {
    auto mutex = NamedMutex::Open("CONNECTIONSERVERLOCK");
    ASSERT_TRUE(mutex);
    testing::ChildProcess child(PlatformTestChild_PATH, {"mutex", "CONNECTIONSERVERLOCK"});
    ASSERT_EQ(child.ReadLine(), "held");
    EXPECT_EQ(mutex->Wait(0), WaitResult::TimedOut);
    child.Kill(SIGKILL);
    // A child ended by a signal reports 128 plus its number, here 128 + 9 = 137.
    EXPECT_EQ(child.Wait(), 128 + SIGKILL);
    // The death of the owner is not reported as a special result: the next waiter simply obtains
    // the mutex, and it stays usable afterwards.
    EXPECT_EQ(mutex->Wait(0), WaitResult::Obtained);
    EXPECT_TRUE(mutex->Release());
    EXPECT_EQ(WaitOnOtherThread(*mutex, 0), WaitResult::Obtained);
}

TEST_F(NamedMutexTest, ReleasedByAnotherProcessWhenItEnds) {
    testing::ChildProcess child(PlatformTestChild_PATH, {"mutex", "HALVORIEEE488MUTEX"});
    ASSERT_EQ(child.ReadLine(), "held");
    auto mutex = NamedMutex::Open("HALVORIEEE488MUTEX");
    ASSERT_TRUE(mutex);
    EXPECT_EQ(mutex->Wait(0), WaitResult::TimedOut);
    // Closing the input lets the child end normally, unlike the kill in the test above.
    child.CloseInput();
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(mutex->Wait(0), WaitResult::Obtained);
    mutex->Release();
}

// Dropping the last handle on another thread than the owner's used to unmap
// the mutex while it sat on the owner's robust list: a waiter of another
// process then waited forever, and the owner's next wait on any robust mutex
// wrote into the unmapped page. The owner either releases through a handle
// it opens again or ends holding the mutex; the other process obtains it.
TEST_F(NamedMutexTest, OwnerThreadKeepsItAfterAnotherThreadDroppedTheLastHandle) {
    for (bool reopens : {true, false}) {
        SCOPED_TRACE(reopens ? "the owner releases" : "the owner ends holding it");
        auto handle = NamedMutex::Open("HALVORIEEE488MUTEX");
        ASSERT_TRUE(handle);
        // The promises fix the order: the owner takes the mutex, this thread drops the handle, and
        // only then does the owner go on. The owner does not touch the shared handle after the
        // first signal.
        std::promise<void> taken, letGo;
        bool released = false;
        std::thread owner([&] {
            handle->Wait(0);
            taken.set_value();
            letGo.get_future().wait();
            std::unique_ptr<NamedMutex> again;
            if (reopens) {
                again = NamedMutex::Open("HALVORIEEE488MUTEX");
                // The thread still holds the mutex from its first wait, so this wait makes it two.
                // Two releases succeed and a third must fail, which proves that the earlier hold
                // survived the lost handle.
                released = again->Wait(0) == WaitResult::Obtained && again->Release() &&
                           again->Release() && !again->Release();
            }
            auto other = NamedMutex::Open("CONNECTIONSERVERLOCK");
            if (other->Wait(0) == WaitResult::Obtained) other->Release();
        });
        taken.get_future().wait();
        testing::ChildProcess child(PlatformTestChild_PATH, {"await", "HALVORIEEE488MUTEX"});
        // The child must have opened the mutex before the last handle here goes, so that both
        // processes are concerned with the same object.
        ASSERT_EQ(child.ReadLine(), "opened");
        handle.reset();  // the process's last handle, on a thread that holds nothing
        letGo.set_value();
        owner.join();
        // The flag is written by the owner thread and may be read only after the join.
        EXPECT_EQ(released, reopens);
        EXPECT_EQ(child.ReadLine(), "held");
        child.CloseInput();
        EXPECT_EQ(child.Wait(), 0);
    }
}

}  // namespace
}  // namespace tolk
