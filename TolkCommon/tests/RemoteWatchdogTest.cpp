// The remote-mode watchdog and the end of its instrument: a module object
// that is destroyed while the watchdog's thread takes its instrument out of
// remote mode ends the instrument only after that has finished.
#include <condition_variable>
#include <future>
#include <mutex>

#include "ModuleObjectFixture.h"
#include "Platform/clock/Clock.h"

namespace tolk::testing {
namespace {

using namespace std::chrono_literals;
using RemoteWatchdogTest = ModuleObjectFixture;

// What the instrument below and the test see of each other.
struct Trace {
    std::mutex lock;
    std::condition_variable changed;
    bool acting = false;           // the watchdog's thread is in EnterRemoteMode(false)
    bool deleting = false;         // the test has begun to destroy the module
    bool destroyed = false;        // the instrument's own destructor has run
    bool destroyedActing = false;  // ... while the watchdog's thread acted on it
};

// An instrument whose leaving of remote mode waits until its module's
// destruction has begun, and then gives it 5 s to reach the instrument.
class LingeringInstrument : public CInstrument {
public:
    LingeringInstrument(InstrumentCommands* commands, std::shared_ptr<Trace> trace)
        : CInstrument(commands, "Pump"), m_trace(std::move(trace)) {}
    ~LingeringInstrument() override {
        std::lock_guard hold(m_trace->lock);
        m_trace->destroyedActing = m_trace->acting;
        m_trace->destroyed = true;
        m_trace->changed.notify_all();
    }
    void ArmWatchdog() { m_RemoteWatchdog.Restart(0.5f); }
    bool EnterRemoteMode(bool enter) override {
        if (enter) return true;
        const std::shared_ptr<Trace> trace = m_trace;  // kept should this end meanwhile
        std::unique_lock hold(trace->lock);
        trace->acting = true;
        trace->changed.notify_all();
        trace->changed.wait(hold, [&] { return trace->deleting; });
        GetClock().WaitFor(hold, trace->changed, 5s, [&] { return trace->destroyed; });
        trace->acting = false;
        return true;
    }

private:
    std::shared_ptr<Trace> m_trace;
};

TEST_F(RemoteWatchdogTest, TheModuleEndsItsInstrumentOnlyAfterAnExpiryUnderWay) {
    auto trace = std::make_shared<Trace>();
    auto module = std::make_unique<TestModule>();
    delete module->m_pInstrument;
    auto* instrument = new LingeringInstrument(module->commands, trace);
    module->m_pInstrument = instrument;
    instrument->ArmWatchdog();
    AdvanceUntil([&] {
        std::lock_guard hold(trace->lock);
        return trace->acting;
    });

    auto destruction = std::async(std::launch::async, [&] {
        {
            std::lock_guard hold(trace->lock);
            trace->deleting = true;
            trace->changed.notify_all();
        }
        module.reset();
    });
    AdvanceUntil([&] { return destruction.wait_for(0s) == std::future_status::ready; });
    std::lock_guard hold(trace->lock);
    EXPECT_TRUE(trace->destroyed);
    EXPECT_FALSE(trace->destroyedActing);
}

}  // namespace
}  // namespace tolk::testing
