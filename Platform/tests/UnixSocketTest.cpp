// The same-user check that the bus and the local servers make of every
// client.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/io/UnixSocket.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using UnixSocketTest = testing::TolkTest;

// Connects to `path` from a child process that runs as `uid`, and keeps the
// connection until the parent has looked at it.
pid_t ConnectAs(uid_t uid, const std::string& path, int hold[2]) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(hold[1]);
        if (uid != ::geteuid() && ::setuid(uid) != 0) ::_exit(3);
        UniqueFd fd = ConnectUnix(path);
        char done;
        [[maybe_unused]] ssize_t n = ::read(hold[0], &done, 1);
        ::_exit(fd ? 0 : 4);
    }
    return child;
}

TEST_F(UnixSocketTest, OnlyPeersOfTheSameUserPass) {
    if (::geteuid() != 0) GTEST_SKIP() << "connecting as another user needs root";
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
    } cases[] = {{::geteuid(), true}, {65534, false}};
    for (const auto& c : cases) {
        int hold[2];
        ASSERT_EQ(::pipe(hold), 0);
        const pid_t child = ConnectAs(c.uid, path, hold);
        UniqueFd accepted(::accept(listener.Get(), nullptr, nullptr));
        ASSERT_TRUE(accepted);
        EXPECT_EQ(PeerIsSameUser(accepted.Get()), c.passes) << c.uid;
        ::close(hold[1]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(hold[0]);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

}  // namespace
}  // namespace tolk
