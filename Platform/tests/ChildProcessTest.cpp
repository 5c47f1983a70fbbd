// The test support's bounded waits for other processes, which tests on the
// real clock rely on never to hang.
#include <csignal>
#include <string>

#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using ChildProcessTest = testing::TolkTest;

TEST_F(ChildProcessTest, ASilentChildIsKilledAtTheBoundOfARead) {
    testing::ChildProcess child(PlatformTestChild_PATH, {"mutex", "Silent"});
    const auto patience = std::chrono::seconds(30);
    std::string line;
    ASSERT_TRUE(child.ReadLine(line, std::chrono::steady_clock::now() + patience));
    EXPECT_EQ(line, "held");
    EXPECT_FALSE(testing::AwaitProcessEnd(child.Pid(), std::chrono::milliseconds(0)));
    // The child holds its mutex and says nothing more.
    EXPECT_FALSE(child.ReadLine(line, std::chrono::steady_clock::now()));
    EXPECT_TRUE(testing::AwaitProcessEnd(child.Pid(), patience));
    EXPECT_EQ(child.Wait(), 128 + SIGKILL);
}

}  // namespace
}  // namespace tolk
