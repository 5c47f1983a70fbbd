#include "TolkCommon/controls/QueuedCalls.h"

#include <future>
#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

namespace tolk {
namespace {

using QueuedCallsTest = testing::QtWidgetTest;

// The calls run on the GUI thread in the order they came, and see what the
// posting thread wrote before it posted. Nothing else orders the two
// threads until the calls ran: under ThreadSanitizer this is the hand-off
// it must see (enough calls that some come while the GUI thread is awake).
TEST_F(QueuedCallsTest, CallsOfAnotherThreadRunHereInOrderAfterWhatItWrote) {
    constexpr int kCalls = 200;
    QueuedCalls calls;
    std::vector<int> written(kCalls);
    std::vector<int> seen;
    std::vector<std::thread::id> ranOn;
    std::promise<void> seenAll;
    std::thread poster([&, release = seenAll.get_future()] {
        for (int i = 0; i < kCalls; ++i) {
            written[i] = 10 + i;
            calls.Post([&, i] {
                seen.push_back(written[i]);
                ranOn.push_back(std::this_thread::get_id());
            });
        }
        release.wait();
    });
    RunUntil([&] { return seen.size() == kCalls; });
    seenAll.set_value();
    poster.join();
    std::vector<int> expected(kCalls);
    std::iota(expected.begin(), expected.end(), 10);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(ranOn, std::vector<std::thread::id>(kCalls, std::this_thread::get_id()));
}

TEST_F(QueuedCallsTest, CallsStillWaitingWhenItEndsAreDropped) {
    auto calls = std::make_unique<QueuedCalls>();
    bool ran = false;
    std::thread poster([&] { calls->Post([&] { ran = true; }); });
    poster.join();
    calls.reset();
    ProcessEvents();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace tolk
