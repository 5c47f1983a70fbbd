/*
 * Lists the running processes and looks for two known ones, the test itself and a helper program,
 * matching process id and executable path together.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "BuildTreePaths.h"
#include "Platform/process/ProcessList.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using ProcessListTest = testing::TolkTest;

TEST_F(ProcessListTest, ListsThisProcessAndAStartedProgram) {
    testing::ChildProcess child(PlatformTestChild_PATH, {"mutex", "Listed"});
    // The helper prints this line itself, so its program is running before the list is taken.
    ASSERT_EQ(child.ReadLine(), "held");
    auto processes = ListProcesses();
    auto has = [&](pid_t pid, const std::string& path) {
        return std::any_of(processes.begin(), processes.end(), [&](const ProcessInfo& p) {
            return p.pid == pid && p.executable == path;
        });
    };
    EXPECT_TRUE(has(getpid(), std::filesystem::read_symlink("/proc/self/exe").string()));
    // The path is made canonical because the list is expected to hold resolved paths, without
    // symbolic links.
    EXPECT_TRUE(has(child.Pid(), std::filesystem::canonical(PlatformTestChild_PATH).string()));
}

}  // namespace
}  // namespace tolk
