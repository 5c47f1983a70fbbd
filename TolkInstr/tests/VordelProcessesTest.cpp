// Pump-system objects of two processes share the status area of "Vordel_1":
// their instance numbers and the communication flags.
#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "TolkInstr/tests/VordelInstrFixture.h"

namespace tolk::testing {
namespace {

class VordelProcessesTest : public VordelInstrTest {
protected:
    void SetUp() override {
        VordelInstrTest::SetUp();
        ConfigurePump();
    }
    static uint32_t Instance(IInstrument* object) {
        return static_cast<CVordelInstr*>(object)->InstanceNumber();
    }
};

TEST_F(VordelProcessesTest, InstanceNumbersCountAcrossProcesses) {
    {
        CComPtr<IInstrument> object = Create();
        EXPECT_EQ(Instance(object), 1u);
        ChildProcess child(InstrTestChild_PATH, {"object"});
        EXPECT_EQ(child.ReadLine(), "instance=2");
        child.CloseInput();
        EXPECT_EQ(child.Wait(), 0);
    }
    CComPtr<IInstrument> again = Create();
    EXPECT_EQ(Instance(again), 1u);
}

TEST_F(VordelProcessesTest, ResetCommsInOneProcessIsSeenByTheNextPollInTheOther) {
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object), S_OK);
    ChildProcess child(InstrTestChild_PATH, {"object"});
    ASSERT_EQ(child.ReadLine(), "instance=2");
    child.WriteLine("identify " + std::to_string(kResetCommsBit));
    ASSERT_EQ(child.ReadLine(), "hr=1");

    const Poll reset = PollOnce(object);
    EXPECT_EQ(reset.hr, S_OK);
    EXPECT_EQ(reset.state, INSTR_NOTFOUND);
    EXPECT_TRUE(reset.errors);
    EXPECT_TRUE(reset.nullXml);
    EXPECT_TRUE(LogHas("Failed: Reset Comms"));
    const Poll next = PollOnce(object);
    EXPECT_EQ(next.state, INSTR_IDLE);
    EXPECT_FALSE(next.nullXml);

    // The child's own object sees the flag consumed.
    child.WriteLine("poll");
    EXPECT_EQ(child.ReadLine(), "state=UNKNOWN errors=0 xml=null");
}

TEST_F(VordelProcessesTest, SuspendThenResumeLeavesTheFlagClear) {
    CComPtr<IInstrument> object = Create();
    ASSERT_EQ(Identify(object), S_OK);
    ChildProcess child(InstrTestChild_PATH, {"object"});
    ASSERT_EQ(child.ReadLine(), "instance=2");
    child.WriteLine("identify " + std::to_string(kSuspendCommsBit));
    ASSERT_EQ(child.ReadLine(), "hr=1");
    EXPECT_EQ(AreaByte(1), 1);
    const Poll suspended = PollOnce(object);  // logged, and the modules are still walked
    EXPECT_EQ(suspended.state, INSTR_IDLE);
    EXPECT_TRUE(LogHas("oVordel:GetStatusDetail(suspended)"));
    child.WriteLine("identify " + std::to_string(kResumeCommsBit));
    ASSERT_EQ(child.ReadLine(), "hr=1");
    EXPECT_EQ(AreaByte(1), 0);
}

// An object made while another process holds the area's mutex longer than
// 5000 ms gets instance number 0 and leaves the shared count as it was.
TEST_F(VordelProcessesTest, AreaMutexHeldTooLongGivesInstanceZero) {
    CComPtr<IInstrument> first = Create();
    ASSERT_EQ(Instance(first), 1u);
    {
        ChildProcess holder(CommonTestChild_PATH, {"mutex", "CVordelInstr_Vordel_1_MUTEX"});
        ASSERT_EQ(holder.ReadLine(), "held");
        CComPtr<IInstrument> blocked;
        blocked.Attach(WhileTimeMoves([] { return Create().Detach(); }));
        EXPECT_EQ(Instance(blocked), 0u);
    }
    EXPECT_EQ(AreaByte(4), 1);
    CComPtr<IInstrument> next = Create();
    EXPECT_EQ(Instance(next), 2u);
}

}  // namespace
}  // namespace tolk::testing
