// The bus port applies each caller's policy to an exchange, ends a poll at
// its first failure, and never leaves the bus taken.
#include "TolkCommon/bus/BusPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk::testing {
namespace {

using namespace std::chrono_literals;

using BusPortTest = TolkTest;

TEST_F(BusPortTest, ThePolicyGivesTheAttemptsAndThePausesBetweenThem) {
    struct Case {
        const char* what;
        BusPolicy policy;
        int passingAttempt;  // -1: none passes
        BusOutcome outcome;
        int attempts;
        size_t pauses;
    };
    const Case cases[] = {
        {"single try passes", BusPort::kSingleTry, 0, BusOutcome::Passed, 1, 0},
        {"single try fails", BusPort::kSingleTry, -1, BusOutcome::Failed, 1, 0},
        {"six tries, the third passes", {10000, 6, 1000}, 2, BusOutcome::Passed, 3, 2},
        {"six tries, none passes", {10000, 6, 1000}, -1, BusOutcome::Failed, 6, 5},
        {"no attempts asked is one", {10000, 0, 1000}, -1, BusOutcome::Failed, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BusPort port;
        const size_t sleepsBefore = Clock().Sleeps().size();
        std::vector<int> retries;
        const BusOutcome outcome = port.Exchange(c.policy, [&](int retry) {
            retries.push_back(retry);
            return retry == c.passingAttempt;
        });
        EXPECT_EQ(outcome, c.outcome);
        ASSERT_EQ(retries.size(), static_cast<size_t>(c.attempts));
        for (int i = 0; i < c.attempts; ++i) EXPECT_EQ(retries[static_cast<size_t>(i)], i);
        const auto sleeps = Clock().Sleeps();
        ASSERT_EQ(sleeps.size() - sleepsBefore, c.pauses);
        for (size_t i = sleepsBefore; i < sleeps.size(); ++i) EXPECT_EQ(sleeps[i], 1s);
    }
}

TEST_F(BusPortTest, AnExchangeThatIsNotReadyMakesNoAttempt) {
    BusPort port;
    int attempts = 0;
    EXPECT_EQ(port.Exchange(
                  {10000, 6, 1000}, [&](int) { return ++attempts > 0; }, [] { return false; }),
              BusOutcome::Failed);
    EXPECT_EQ(attempts, 0);
    EXPECT_TRUE(Clock().Sleeps().empty());
}

// Another process's turn on the bus: nothing is tried, and a poll ends.
TEST_F(BusPortTest, ABusHeldElsewhereIsNotObtainedAndNothingIsTried) {
    ChildProcess holder(CommonTestChild_PATH, {"mutex", BusPort::kMutexName});
    ASSERT_EQ(holder.ReadLine(), "held");
    BusPort port;
    BusPort::Poll poll(port);
    int attempts = 0;
    const BusOutcome outcome = WhileTimeMoves([&] {
        return port.Exchange({500, 6, 1000}, [&](int) { return ++attempts > 0; });
    });
    EXPECT_EQ(outcome, BusOutcome::NotObtained);
    EXPECT_EQ(attempts, 0);
    EXPECT_TRUE(poll.Ended());
}

TEST_F(BusPortTest, APollEndsAtItsFirstFailedExchange) {
    BusPort port;
    std::vector<int> tried;
    auto exchange = [&](int id, bool passes) {
        return port.Exchange(BusPort::kSingleTry, [&, id, passes](int) {
            tried.push_back(id);
            return passes;
        });
    };
    {
        BusPort::Poll poll(port);
        EXPECT_EQ(exchange(1, true), BusOutcome::Passed);
        EXPECT_FALSE(poll.Ended());
        EXPECT_EQ(exchange(2, false), BusOutcome::Failed);
        EXPECT_TRUE(poll.Ended());
        EXPECT_EQ(exchange(3, true), BusOutcome::Failed);
    }
    // Outside a poll a failure ends nothing; a new poll starts afresh.
    EXPECT_FALSE(port.PollEnded());
    EXPECT_EQ(exchange(4, false), BusOutcome::Failed);
    EXPECT_EQ(exchange(5, true), BusOutcome::Passed);
    BusPort::Poll next(port);
    EXPECT_EQ(exchange(6, true), BusOutcome::Passed);
    EXPECT_EQ(tried, (std::vector<int>{1, 2, 4, 5, 6}));
}

// An attempt that throws must not leave the bus taken: other threads and
// processes would wait for it for ever.
TEST_F(BusPortTest, AnExceptionPassesThroughEndsThePollAndLetsTheBusGo) {
    BusPort port;
    {
        BusPort::Poll poll(port);
        EXPECT_THROW(port.Exchange(BusPort::kSingleTry,
                                   [](int) -> bool { throw std::runtime_error("transport"); }),
                     std::runtime_error);
        EXPECT_TRUE(poll.Ended());
    }
    const BusOutcome other = WhileTimeMoves([] {
        BusPort elsewhere;
        return elsewhere.Exchange(BusPort::kSingleTry, [](int) { return true; });
    });
    EXPECT_EQ(other, BusOutcome::Passed);
}

// A driver's binding reads the configuration through its controller, whose
// queries go through a Remote: the inner exchanges run within the outer
// turn, with their own policies, and the bus is let go once, at the end.
TEST_F(BusPortTest, ExchangesInsideAnExchangeRunWithinItsTurn) {
    BusPort binding;
    BusPort controller;
    std::vector<int> inner;
    EXPECT_EQ(binding.Exchange(BusPort::kSingleTry,
                               [&](int) {
                                   return controller.Exchange({10000, 3, 1000}, [&](int retry) {
                                       inner.push_back(retry);
                                       return retry == 1;
                                   }) == BusOutcome::Passed;
                               }),
              BusOutcome::Passed);
    EXPECT_EQ(inner, (std::vector<int>{0, 1}));
    const BusOutcome other = WhileTimeMoves([] {
        BusPort elsewhere;
        return elsewhere.Exchange({500}, [](int) { return true; });
    });
    EXPECT_EQ(other, BusOutcome::Passed);
}

}  // namespace
}  // namespace tolk::testing
