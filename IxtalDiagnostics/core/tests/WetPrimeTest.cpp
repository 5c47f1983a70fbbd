// Wet Prime's states against the pump model: the opening read, Prime and
// Stop with their two commands, a pump that primes on its own, the solvent
// choice and the timer's return to idle.
#include <gtest/gtest.h>

#include <string>

#include "IxtalDiagnostics/core/WetPrime.h"
#include "PolledPumpFixture.h"

namespace {

using namespace ixtal;
namespace sel = ManualControlSelector;

// The model under test never asks the pump directly. It queues its requests in m_mailbox and reads
// the pump's state from the poller's last status, and both move only in PollOnce. A test that
// changes the state with SetState must therefore run a cycle before the model can notice.
class WetPrimeTest : public diag_testing::PolledPumpTest {
protected:
    void SetUp() override {
        PolledPumpTest::SetUp();
        m_model = std::make_unique<WetPrimeModel>(
            m_mailbox, [this] { return static_cast<int>(m_poller->Status().state); });
        m_model->SetListeners({}, [this](const std::string& flow, const std::string& minutes) {
            m_flow = flow;
            m_minutes = minutes;
        });
        m_pump.model.SetPrimeParameters(7.5f, 3.0f);
        m_poller->PollOnce();  // the status
    }
    // Cycles until the mailbox is idle.
    void Serve() {
        // The mailbox keeps one request, so Prime's second command can be queued only after the
        // first has gone out, and one cycle may not be enough. The limit of 5 stops a request that
        // is never completed from hanging the test.
        for (int i = 0; i < 5 && m_mailbox.Pending(); ++i) m_poller->PollOnce();
    }
    const WetPrimeControls& Controls() { return m_model->Controls(); }

    std::unique_ptr<WetPrimeModel> m_model;
    std::string m_flow, m_minutes;
};

TEST_F(WetPrimeTest, OpeningShowsTheParametersAndThenAllowsPrime) {
    m_model->Open();
    EXPECT_FALSE(Controls().primeEnabled);
    EXPECT_FALSE(Controls().cancelEnabled);
    Serve();
    EXPECT_EQ(m_flow, "7.5");
    EXPECT_EQ(m_minutes, "3.0");
    EXPECT_TRUE(Controls().primeEnabled);
    EXPECT_TRUE(Controls().cancelEnabled);
}

TEST_F(WetPrimeTest, AFailedReadLeavesTheFieldsButAllowsPrime) {
    m_pump.model.SetErrorReply(IxtalCommand::GetPrimeParameters, 1011);
    m_model->Open();
    Serve();
    // The listener is not called for a failed read, so m_flow still has its initial empty value.
    EXPECT_EQ(m_flow, "");
    EXPECT_TRUE(Controls().primeEnabled);
}

TEST_F(WetPrimeTest, PrimeAndStopEachSendFlowTimeThenStartStop) {
    m_model->Open();
    Serve();
    m_model->OnPrime(12.5f, 4.0f);
    EXPECT_TRUE(m_model->Priming());
    EXPECT_STREQ(Controls().primeText, "Stop");
    // Stop stays disabled until both commands are served, so a second click cannot replace a
    // request that is still waiting.
    EXPECT_FALSE(Controls().primeEnabled);
    EXPECT_FALSE(Controls().cancelEnabled);
    EXPECT_FALSE(Controls().editsEnabled);
    Serve();
    auto sent = NewControls();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].selector, sel::PrimeFlowTime);
    EXPECT_EQ(sent[0].values[0], 12.5f);
    EXPECT_EQ(sent[0].values[1], 4.0f);
    EXPECT_EQ(sent[1].selector, sel::PrimeStartStop);
    EXPECT_TRUE(Controls().primeEnabled);
    EXPECT_FALSE(Controls().cancelEnabled);  // not while priming

    m_poller->PollOnce();
    // In state 6 a model that is not priming ignores OnPrime. Here Priming() is true, so the same
    // call counts as Stop.
    EXPECT_EQ(m_poller->Status().state, 6);
    m_model->OnPrime(12.5f, 4.0f);  // Stop: the dialog primes, so it may stop
    EXPECT_FALSE(m_model->Priming());
    EXPECT_STREQ(Controls().primeText, "Prime");
    EXPECT_TRUE(Controls().editsEnabled);
    Serve();
    sent = NewControls();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].selector, sel::PrimeFlowTime);
    EXPECT_EQ(sent[1].selector, sel::PrimeStartStop);
    EXPECT_TRUE(Controls().cancelEnabled);
}

TEST_F(WetPrimeTest, APumpPrimingOnItsOwnIgnoresPrime) {
    m_pump.model.SetState(6);
    // Without this cycle the model would still see the state polled in SetUp.
    m_poller->PollOnce();
    m_model->Open();
    Serve();
    m_model->OnPrime(5, 2);
    EXPECT_FALSE(m_model->Priming());
    EXPECT_FALSE(m_mailbox.Pending());
    EXPECT_TRUE(NewControls().empty());
}

TEST_F(WetPrimeTest, TimerEndsPrimingOnceThePumpIsIdleOrInError) {
    for (uint8_t end : {uint8_t{1}, uint8_t{3}}) {
        m_model->Open();
        Serve();
        m_model->OnPrime(5, 2);
        Serve();
        // A waiting request holds back the status read, so the status may still date from before
        // Prime. OnTimer would take an old idle state for the end of priming.
        m_poller->PollOnce();
        m_model->OnTimer();  // still priming
        EXPECT_TRUE(m_model->Priming());
        m_pump.model.SetState(end);
        m_poller->PollOnce();
        m_model->OnTimer();
        EXPECT_FALSE(m_model->Priming()) << int(end);
        EXPECT_STREQ(Controls().primeText, "Prime");
        EXPECT_TRUE(Controls().cancelEnabled);
        EXPECT_TRUE(Controls().radiosEnabled);
        m_pump.model.SetState(1);
    }
}

TEST_F(WetPrimeTest, SolventChoiceHoldsTheControlsUntilServed) {
    m_model->Open();
    Serve();
    m_model->SelectSolvent(2, 2);
    const WetPrimeControls held = Controls();
    EXPECT_FALSE(held.editsEnabled || held.radiosEnabled || held.cancelEnabled ||
                 held.primeEnabled);
    Serve();
    const auto sent = NewControls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].selector, sel::SolventValve);
    // The arguments of SelectSolvent travel unchanged as the first two values, here 2 and 2.
    EXPECT_EQ(sent[0].values[0], 2.0f);
    EXPECT_EQ(sent[0].values[1], 2.0f);
    EXPECT_TRUE(Controls().editsEnabled && Controls().radiosEnabled && Controls().cancelEnabled &&
                Controls().primeEnabled);
    // The status is read in a cycle of its own, after the valve command has left the mailbox.
    m_poller->PollOnce();
    EXPECT_EQ(m_poller->Status().solventB, 2);
}

}  // namespace
