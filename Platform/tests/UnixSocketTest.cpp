// The same-user check that the bus and the local servers make of every
// client.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BuildTreePaths.h"
#include "Platform/io/FdWait.h"
#include "Platform/io/UnixSocket.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/OtherUser.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using testing::ChildProcess;
using UnixSocketTest = testing::TolkTest;

// How long the test waits for its other process at each step: far longer
// than a start and a connection take.
constexpr uint32_t kOtherProcessMs = 10000;

TEST_F(UnixSocketTest, OnlyPeersOfTheSameUserPass) {
    if (const auto why = testing::WhyOtherUserCannotReach(Home())) GTEST_SKIP() << *why;
    // A folder and socket that another user may reach, so that the check
    // itself is what refuses.
    const std::string folder = HomePath("open");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Home().c_str(), 0755), 0);
    const std::string path = folder + "/socket";
    UniqueFd listener = ListenUnix(path, 4);
    ASSERT_TRUE(listener);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const struct {
        uid_t uid;
        bool passes;
    } cases[] = {{::geteuid(), true}, {testing::kOtherUser, false}};
    // The other process runs on real time, so the test waits on it too.
    SystemClock realTime;
    ScopedClock installed(realTime);
    for (const auto& c : cases) {
        ChildProcess child(PlatformTestChild_PATH, {"connect-as", std::to_string(c.uid), path});
        ASSERT_TRUE(child.Started());
        if (WaitForFd(listener.Get(), POLLIN, DeadlineAfter(kOtherProcessMs)) !=
            WaitResult::Obtained) {
            const std::optional<int> code = child.WaitUntil(DeadlineAfter(0));
            FAIL() << "no connection from uid " << c.uid << "; the other process "
                   << (code ? "ended with " + std::to_string(*code) : std::string("still runs"));
        }
        UniqueFd accepted(::accept4(listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        ASSERT_TRUE(accepted);
        EXPECT_EQ(PeerIsSameUser(accepted.Get()), c.passes) << c.uid;
        child.CloseInput();
        EXPECT_EQ(child.WaitUntil(DeadlineAfter(kOtherProcessMs)), 0) << c.uid;
    }
}

}  // namespace
}  // namespace tolk
