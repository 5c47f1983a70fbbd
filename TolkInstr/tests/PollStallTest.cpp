// The losses a waiting poll reports to the status questions stay counted
// from the walk's end until the poll's answers are kept, so the host is not
// told "no errors" again while the poll stops the flow.
#include "TolkInstr/system/PollStall.h"

#include <gtest/gtest.h>

#include <chrono>

#include "Platform/testsupport/TolkTest.h"

namespace tolk::testing {
namespace {

using namespace std::chrono_literals;

using PollStallTest = TolkTest;

TEST_F(PollStallTest, ALossReportedDuringTheWalkCountsUntilThePollIsKept) {
    PollStall stall;
    stall.SetPeriod(1000);
    const std::vector<PollStall::Module> modules{
        {"Ixtal-1", "127.0.0.1:80", 0, 2, true, false, false},
        {"Tamber-3", "bus address 7", 0, 2, true, true, false},
    };
    // The first poll binds the modules and counts nothing.
    stall.Begin(modules);
    stall.Read(0);
    stall.Read(1);
    stall.End();
    stall.Kept();

    stall.Begin(modules);
    stall.Read(0);
    EXPECT_FALSE(stall.Look().lost);
    Clock().Advance(3500ms);  // the poll waits on the bus module
    EXPECT_TRUE(stall.Look().lost);
    EXPECT_FALSE(stall.Look().firstLost);
    EXPECT_TRUE(stall.Read(1).reported);
    stall.End();
    EXPECT_TRUE(stall.Look().lost) << "the flow stop after the walk takes nothing back";
    stall.Kept();
    EXPECT_FALSE(stall.Look().lost) << "the poll's own answers hold the loss now";

    // A walk that waited less than the retries allow reports nothing.
    stall.Begin(modules);
    Clock().Advance(1500ms);
    stall.Read(0);
    stall.Read(1);
    stall.End();
    EXPECT_FALSE(stall.Look().lost);
}

}  // namespace
}  // namespace tolk::testing
