// The status thread on the virtual clock: what each cycle polls and keeps,
// and how the statics' release waits for it.
#include <gtest/gtest.h>

#include <future>

#include "TolkCommon/tests/Eventually.h"
#include "TolkInstrument/tests/FakePumpSystem.h"
#include "TolkInstrument/tests/LocalServerFixture.h"

namespace tolk::testing {
namespace {

// Sets a known poll interval, so the tests can work out the number of cycles from the virtual time
// that has passed.
class StatusThreadTest : public LocalServerTest {
protected:
    // The interval goes in after the base has prepared the registry and before a test makes its
    // first object, which starts the status thread.
    void SetUp() override {
        LocalServerTest::SetUp();
        // Polls every second.
        PutRegistry(std::string(kInstrumentsRegistryKey) + "\\Zolan", "PollDelayMsec",
                    RegistryValue::FromDword(1000));
    }
    // Call this before the first NewServer: the number of instances is fixed when the statics are
    // made.
    static void MultiPumps(DWORD count) {
        PutRegistry(kDunmereKey, "MultiPumps", RegistryValue::FromDword(count));
    }
    FakePumpRecord m_record;
};

TEST_F(StatusThreadTest, BeforeIdentifyEveryCycleFindsNoInstanceAndTheCacheKeepsUnknown) {
    const auto start = Clock().Now();
    CComPtr<IVordelServer> server = NewServer();
    const std::string line = "Found NULL IInstrument in StatusThreadProc(0)";
    // Time stops at the third cycle, whose look the thread then finishes
    // however slowly it runs.
    AdvanceUntil([&] { return Clock().Now() - start >= std::chrono::milliseconds(2000); });
    // This waits for the thread to write its third line while the virtual clock stands still. The
    // checks after it confirm that no time passed and that no fourth cycle slipped in.
    EXPECT_TRUE(Eventually([&] { return LogCount(line) >= 3; }));
    EXPECT_EQ(Clock().Now() - start, std::chrono::milliseconds(2000));
    EXPECT_EQ(LogCount(line), 3u);
    EXPECT_EQ(Statics().instances[0].cachedState, INSTR_UNKNOWN);
    EXPECT_FALSE(Statics().instances[0].cachedStatusDetail);
}

TEST_F(StatusThreadTest, WithNoInstancesTheThreadOnlySleepsAndTheReleaseJoinsIt) {
    MultiPumps(0);
    CComPtr<IVordelServer> server = NewServer();
    EXPECT_EQ(Statics().instanceTotal, 0);
    EXPECT_EQ(Statics().instances[0].statusDocument, nullptr);
    const auto start = Clock().Now();
    AdvanceUntil([&] { return Clock().Now() - start >= std::chrono::seconds(3); });
    EXPECT_EQ(LogCount("StatusThreadProc("), 0u);
    // No poll is under way, so the release needs no moving clock, unlike the release during a slow
    // poll.
    server.Release();
    EXPECT_EQ(Statics().statusThread, nullptr);
    EXPECT_FALSE(Statics().initialized);
}

TEST_F(StatusThreadTest, EveryCyclePollsEachInstanceAndKeepsItsAnswer) {
    MultiPumps(2);
    FakePumpSystemClass fakes(m_record);
    CComPtr<IVordelServer> first = NewServer();
    CComPtr<IVordelServer> second = NewServer();
    // With two instances configured, the second has its document as soon as the statics are made,
    // before any identify.
    ASSERT_NE(Statics().instances[1].statusDocument, nullptr);
    ASSERT_EQ(ScriptIdentify(first, "Vordel_1"), S_OK);
    ASSERT_EQ(ScriptIdentify(second, "Vordel_2"), S_OK);
    // A cycle may come between the two identifications: from the first
    // cycle that polled both, each cycle polls each instance once.
    const auto polled = [&](size_t times) {
        return m_record.Count("Vordel_1 GetStatusDetail") >= times &&
               m_record.Count("Vordel_2 GetStatusDetail") >= times;
    };
    // The measurement starts at the first moment both have been polled. From one poll each to
    // three each is two intervals of 1000 ms, hence the 2000 ms expected below.
    AdvanceUntil([&] { return polled(1); });
    const auto bothPolled = Clock().Now();
    AdvanceUntil([&] { return polled(3); });
    EXPECT_EQ(Clock().Now() - bothPolled, std::chrono::milliseconds(2000));
    // The status thread is still running and writes these fields, so they are read under its lock.
    // The guard is declared after the server pointers and so unlocks before they are released; a
    // release that waits for the thread while holding the lock could block for ever.
    std::lock_guard guard(Statics().statusLock);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Statics().instances[i].cachedState, INSTR_IDLE);
        EXPECT_TRUE(Statics().instances[i].cachedHasErrors);
        EXPECT_EQ(BstrToUtf8(Statics().instances[i].cachedStatusDetail), "<ZolanStatusDetail/>");
    }
}

TEST_F(StatusThreadTest, APollWithoutTextLeavesTheCachedDetailNull) {
    m_record.answerText = false;
    FakePumpSystemClass fakes(m_record);
    CComPtr<IVordelServer> server = NewServer();
    ASSERT_EQ(ScriptIdentify(server, "Vordel_1"), S_OK);
    // A poll is recorded before its answer is stored. Waiting for the second one ensures that the
    // first cycle has finished and its result is in the cache.
    AdvanceUntil([&] { return m_record.Count("Vordel_1 GetStatusDetail") >= 2; });
    std::lock_guard guard(Statics().statusLock);
    EXPECT_EQ(Statics().instances[0].cachedState, INSTR_IDLE);
    // The state is kept although the text is missing, so a null detail does not mean that the poll
    // failed.
    EXPECT_FALSE(Statics().instances[0].cachedStatusDetail);
}

TEST_F(StatusThreadTest, DestroyingTheLastObjectWaitsForASlowPoll) {
    // Each poll now takes five seconds of virtual time, long enough to release the object in the
    // middle of one.
    m_record.pollTimeMs = 5000;
    FakePumpSystemClass fakes(m_record);
    CComPtr<IVordelServer> server = NewServer();
    ASSERT_EQ(ScriptIdentify(server, "Vordel_1"), S_OK);
    // A started poll shows in pollsStarted, under the record's own mutex, while Count sees it only
    // when it is finished. One started and none counted means the thread is inside the poll.
    AdvanceUntil([&] {
        std::lock_guard guard(m_record.mutex);
        return m_record.pollsStarted == 1;
    });
    // Time may have gone on by one of the poll's seconds: at least four remain.
    ASSERT_EQ(m_record.Count("Vordel_1 GetStatusDetail"), 0u);
    const auto releaseStarted = Clock().Now();
    // The release blocks until the status thread is done, and the poll ends only as virtual time
    // passes, so the clock must move meanwhile. The 0 merely gives WhileTimeMoves a value to
    // return.
    WhileTimeMoves([&] {
        server.Release();
        return 0;
    });
    // The poll was completed and not cut short: its entry appears during the release, which took
    // at least the four seconds that were left of the five.
    EXPECT_EQ(m_record.Count("Vordel_1 GetStatusDetail"), 1u);
    EXPECT_GE(Clock().Now() - releaseStarted, std::chrono::seconds(4));
    EXPECT_FALSE(Statics().initialized);
}

}  // namespace
}  // namespace tolk::testing
