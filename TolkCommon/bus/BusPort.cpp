#include "TolkCommon/bus/BusPort.h"

#include <algorithm>

#include "Platform/clock/Clock.h"
#include "Platform/gpib/Gpib.h"
#include "Platform/ipc/NamedMutex.h"
#include "TolkCommon/bus/BusLoss.h"

namespace {

// Whether the last board call of this thread failed because no bus could
// be reached (the bus program gone, no board).
bool NoBus() {
    return (tolk::ibsta() & tolk::ERR) && tolk::iberr() == tolk::ENEB;
}

// The exchanges this thread has open on the bus; above 0 while it holds it.
thread_local int t_openExchanges = 0;

// The bus for one exchange: taken, or joined when this thread holds it for
// an exchange already.
class Turn {
public:
    Turn(tolk::NamedMutex* mutex, uint32_t timeoutMs)
        : m_mutex(mutex),
          m_joined(t_openExchanges > 0),
          m_held(m_joined ||
                 (mutex != nullptr && mutex->Wait(timeoutMs) == tolk::WaitResult::Obtained)) {
        if (m_held) ++t_openExchanges;
    }
    ~Turn() {
        if (!m_held) return;
        --t_openExchanges;
        if (!m_joined) m_mutex->Release();
    }
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;
    bool Held() const { return m_held; }

private:
    tolk::NamedMutex* m_mutex;
    bool m_joined;
    bool m_held;
};

}  // namespace

BusPort::Poll::Poll(BusPort& port) : m_port(port) {
    m_port.m_polling = true;
    m_port.m_pollEnded = false;
}

BusPort::Poll::~Poll() {
    m_port.m_polling = false;
    m_port.m_pollEnded = false;
}

bool BusPort::Poll::Ended() const {
    return m_port.PollEnded();
}

BusPort::BusPort() : m_mutex(tolk::NamedMutex::Open(kMutexName)) {}

BusPort::~BusPort() = default;

BusOutcome BusPort::Exchange(const BusPolicy& policy, const Attempt& attempt, const Ready& ready) {
    if (PollEnded()) return BusOutcome::Failed;
    Turn turn(m_mutex.get(), policy.lockTimeoutMs);
    if (!turn.Held()) {
        EndPoll();
        return BusOutcome::NotObtained;
    }
    bool passed = false;
    try {
        if (!ready || ready()) {
            const int attempts = std::max(policy.attempts, 1);
            for (int retries = 0; retries < attempts && !passed; ++retries) {
                if (retries > 0 && policy.retryPauseMs > 0) {
                    tolk::GetClock().SleepMs(policy.retryPauseMs);
                }
                passed = attempt(retries);
                // Without a bus no retry can pass: the poll goes on at once.
                if (!passed && NoBus()) break;
            }
        }
    } catch (...) {
        EndPoll();
        throw;
    }
    BusLoss::NoteExchange(passed);
    if (!passed) EndPoll();
    return passed ? BusOutcome::Passed : BusOutcome::Failed;
}
