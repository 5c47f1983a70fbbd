// The shared status area between the objects of two processes, and the
// valve-state area of the Brannock sample manager.
#include <cstring>

#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/SharedMemory.h"
#include "TolkInstr/server/ValveStateArea.h"
#include "TolkInstr/server/VordelInstrStatusArea.h"
#include "TolkInstr/status/ZolanStatusDocument.h"
#include "TolkInstr/tests/SystemFixture.h"

namespace tolk::testing {
namespace {

using StatusAreaTest = TolkTest;

// The 8 bytes of the area as another holder sees them.
std::array<uint8_t, 8> AreaBytes() {
    // The block's name is "CVordelInstr_" followed by the system name. Opening it separately shows
    // what has been written to shared memory, not the working copy of a status area object.
    CSharedMemory block(8, "CVordelInstr_Vordel_1");
    std::array<uint8_t, 8> bytes{};
    block.Read(bytes.data(), 8);
    return bytes;
}

TEST_F(StatusAreaTest, InstanceNumbersCountAcrossProcessesAndStartAgainOnceAllEnded) {
    {
        ChildProcess first(InstrTestChild_PATH, {"area"});
        // Waiting for the first child's line before starting the second fixes who gets which
        // number; started together, the two could swap.
        ASSERT_EQ(first.ReadLine(), "instance=1");
        ChildProcess second(InstrTestChild_PATH, {"area"});
        EXPECT_EQ(second.ReadLine(), "instance=2");
        CVordelInstrStatusArea third;
        EXPECT_EQ(third.AddInstance("Vordel_1"), 3u);
        // The count is a little-endian number in bytes 4 to 7, and the flags lie in the bytes
        // before it.
        EXPECT_EQ(AreaBytes(), (std::array<uint8_t, 8>{0, 0, 0, 0, 3, 0, 0, 0}));
    }
    // The scope above has ended both children and the local object. With no holder left the block
    // is gone, so the next one creates it anew and counts from 1.
    ChildProcess again(InstrTestChild_PATH, {"area"});
    EXPECT_EQ(again.ReadLine(), "instance=1");
}

TEST_F(StatusAreaTest, FlagsSetInOneProcessAreSeenInTheOther) {
    CVordelInstrStatusArea area;
    ASSERT_EQ(area.AddInstance("Vordel_1"), 1u);
    ChildProcess child(InstrTestChild_PATH, {"area"});
    ASSERT_EQ(child.ReadLine(), "instance=2");
    child.WriteLine("reset");
    child.WriteLine("suspend");
    // One "done" is read for each command, so both flags are set before this process looks at
    // them.
    ASSERT_EQ(child.ReadLine(), "done");
    ASSERT_EQ(child.ReadLine(), "done");

    // One snapshot under an outer lock, as the status poll reads it.
    ASSERT_TRUE(area.Lock(true));
    EXPECT_TRUE(area.IsResetComms("Vordel_1"));
    EXPECT_TRUE(area.IsSuspended("Vordel_1"));
    EXPECT_TRUE(area.Unlock(false));
    // The lock is already released, so a second Unlock reports false.
    EXPECT_FALSE(area.Unlock(false));
    area.SetResetComms(false, "Vordel_1");

    child.WriteLine("resume");
    child.WriteLine("flags");
    EXPECT_EQ(child.ReadLine(), "done");
    EXPECT_EQ(child.ReadLine(), "reset=0 suspended=0");
    // Both flags are back to zero, one cleared by each process, and the instance count of 2 is
    // untouched by the changes.
    EXPECT_EQ(AreaBytes(), (std::array<uint8_t, 8>{0, 0, 0, 0, 2, 0, 0, 0}));
}

// An object made while another process holds the area's mutex longer than
// the 5000-ms limit gets no number and counts nothing.
TEST_F(StatusAreaTest, MutexHeldLongerThanTheLimitGivesInstanceZero) {
    CVordelInstrStatusArea first;
    ASSERT_EQ(first.AddInstance("Vordel_1"), 1u);
    {
        ChildProcess holder(CommonTestChild_PATH, {"mutex", "CVordelInstr_Vordel_1_MUTEX"});
        // The child must own the mutex before the attempt starts, or AddInstance could get in
        // first.
        ASSERT_EQ(holder.ReadLine(), "held");
        CVordelInstrStatusArea blocked;
        // The wait is measured on the test clock, which WhileTimeMoves keeps going while the call
        // blocks.
        const auto [number, waited] = WhileTimeMoves([&] {
            const auto start = GetClock().Now();
            const uint32_t n = blocked.AddInstance("Vordel_1");
            return std::make_pair(n, GetClock().Now() - start);
        });
        EXPECT_EQ(number, 0u);
        EXPECT_GE(waited, std::chrono::milliseconds(5000));
        EXPECT_FALSE(blocked.IsCreated());
    }
    CVordelInstrStatusArea next;
    // The number is 2 and not 3, which proves that the blocked attempt was not counted.
    EXPECT_EQ(next.AddInstance("Vordel_1"), 2u);
}

TEST_F(StatusAreaTest, NestedOperationsKeepTheOuterLockAndAFirstCreatorClears) {
    CVordelInstrStatusArea area;
    area.Open("Vordel_1");
    ASSERT_TRUE(area.Lock(true));
    // False means that this object already holds the lock. The outer caller stays responsible for
    // the one Unlock that releases it.
    EXPECT_FALSE(area.Lock(true));
    area.SetSuspended(true, "Vordel_1");
    // The new number is answered from the working copy, before the shared bytes hold it.
    EXPECT_EQ(area.AddInstance("Vordel_1"), 1u);
    EXPECT_EQ(AreaBytes()[4], 0);  // nothing written before the outer unlock
    EXPECT_TRUE(area.Unlock(true));
    // Unlock(true) writes both nested changes at once: byte 1 is the suspended flag and byte 4 the
    // count.
    EXPECT_EQ(AreaBytes(), (std::array<uint8_t, 8>{0, 1, 0, 0, 1, 0, 0, 0}));
    area.Clear("Vordel_1");
    EXPECT_EQ(AreaBytes(), (std::array<uint8_t, 8>{}));
}

class ValveStateAreaTest : public SystemTest {};

TEST_F(ValveStateAreaTest, FirstCreatorSetsBothWordsToOne) {
    auto first = OpenValveStateArea();
    ASSERT_TRUE(first);
    int32_t words[2] = {};
    first->Read(words, sizeof words);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 1);
    const int32_t written[2] = {3, 4};  // as the sample manager writes them
    first->Write(written, sizeof written);
    // Opened while the first holder still exists, so the words 3 and 4 survive instead of being
    // set to 1 again. The first word is the right valve, the second the left.
    auto second = OpenValveStateArea();
    ASSERT_TRUE(second);
    CZolanStatusDocument document("Vordel_1");
    CopyValveStates(*second, document);
    EXPECT_EQ(document.m_rightValve, 3);
    EXPECT_EQ(document.m_leftValve, 4);
}

TEST_F(ValveStateAreaTest, DocumentKeepsItsStatesWhenTheAreaCannotBeMade) {
    ChildProcess holder(CommonTestChild_PATH, {"mutex", "HalvorTresselValveStates_MUTEX"});
    ASSERT_EQ(holder.ReadLine(), "held");
    // The pointer leaves the lambda raw through release and is wrapped again at once, so ownership
    // is not lost if an area was made after all.
    std::unique_ptr<CSharedMemory> area(
        WhileTimeMoves([] { return OpenValveStateArea().release(); }));
    EXPECT_FALSE(area);
    CZolanStatusDocument document("Vordel_1");
    document.m_rightValve = 2;
    document.m_leftValve = 5;
    // An area without a mapping has nothing to copy, so the values 2 and 5 must remain.
    CSharedMemory unmapped;
    CopyValveStates(unmapped, document);
    EXPECT_EQ(document.m_rightValve, 2);
    EXPECT_EQ(document.m_leftValve, 5);
}

}  // namespace
}  // namespace tolk::testing
