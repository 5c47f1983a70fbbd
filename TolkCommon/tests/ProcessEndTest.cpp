// A program that ends lets go of the named objects it keeps for its life
// (the connection table's mutex, the diagnostic log's block and mutexes):
// once their last holder has ended, nothing of them is left in /dev/shm.
#include <gmock/gmock.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "LogFixture.h"
#include "Platform/ipc/SharedSegment.h"
#include "Platform/paths/Paths.h"
#include "Platform/testsupport/ChildProcess.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using tolk::testing::ChildProcess;
using ProcessEndTest = LogFixture;

// Starts the helper program in the IPC namespace `ipcNamespace`, on the
// real clock, so that every named object it makes is its own.
std::unique_ptr<ChildProcess> StartAlone(const std::string& ipcNamespace,
                                         const std::vector<std::string>& args) {
    const std::string own = tolk::IpcNamespace();
    const char* clock = getenv("TOLK_VIRTUAL_CLOCK");
    const std::string ownClock = clock ? clock : "";
    setenv("TOLK_IPC_NAMESPACE", ipcNamespace.c_str(), 1);
    unsetenv("TOLK_VIRTUAL_CLOCK");
    auto child = std::make_unique<ChildProcess>(CommonTestChild_PATH, args);
    setenv("TOLK_IPC_NAMESPACE", own.c_str(), 1);
    if (clock) setenv("TOLK_VIRTUAL_CLOCK", ownClock.c_str(), 1);
    return child;
}

TEST_F(ProcessEndTest, AProgramThatEndsLeavesNoNamedObjectBehind) {
    LogSettings(1);
    const std::string alone = tolk::IpcNamespace() + "alone_";
    // What the program leaves goes with the test, whatever it checked.
    struct RemovedAtEnd {
        std::string ipcNamespace;
        ~RemovedAtEnd() { tolk::RemoveNamespaceObjects(ipcNamespace); }
    } const removed{alone};
    std::unique_ptr<ChildProcess> child = StartAlone(alone, {"connections"});
    ASSERT_EQ(child->ReadLine(), "prepared");
    const std::vector<std::string> held = tolk::NamespaceObjects(alone);
    EXPECT_THAT(held, Contains(HasSubstr("CONNECTIONSERVERLOCK")));
    EXPECT_THAT(held, Contains(HasSubstr("DiagnosticLogData")));
    child->CloseInput();
    EXPECT_EQ(child->Wait(), 0);
    EXPECT_EQ(tolk::NamespaceObjects(alone), std::vector<std::string>{});
}

}  // namespace
