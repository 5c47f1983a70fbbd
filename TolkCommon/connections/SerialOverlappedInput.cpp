/*
 * Moves serial input in two steps: Drain takes bytes off the port into m_held, and Deliver hands
 * them from its front to a caller. Start tries both at once and otherwise leaves the waiting to a
 * thread running Gather, which Result or Cancel later joins; Wait runs the same Gather on the
 * calling thread. m_pending, m_buffer and m_count belong to the owner's side, while the atomic
 * flags carry the cancel request to the thread and its outcome back.
 */
#include "TolkCommon/connections/SerialOverlappedInput.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

// The most a holding area takes in; beyond it bytes wait on the line.
constexpr size_t kMostHeld = 64 * 1024;

}  // namespace

SerialOverlappedInput::SerialOverlappedInput(tolk::SerialPort& port)
    : m_port(port), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SerialOverlappedInput::~SerialOverlappedInput() {
    // The reader uses this object's members, and destroying a std::thread that is still joinable
    // ends the program.
    Cancel();
}

size_t SerialOverlappedInput::Held() const {
    std::lock_guard lock(m_lock);
    return m_held.size();
}

bool SerialOverlappedInput::Drain() {
    std::lock_guard lock(m_lock);
    char chunk[256];
    while (m_held.size() < kMostHeld) {
        // Asking for no more than the room left keeps m_held within its limit: with 65,500 bytes
        // held, this asks for 36 and not 256.
        long n = m_port.ReadQueued(chunk, std::min(sizeof chunk, kMostHeld - m_held.size()));
        if (n < 0) return false;
        if (n == 0) break;
        m_held.insert(m_held.end(), chunk, chunk + n);
    }
    return true;
}

bool SerialOverlappedInput::Met(const Request& request) const {
    std::lock_guard lock(m_lock);
    if (request.eventChar) {
        return std::find(m_held.begin(), m_held.end(), *request.eventChar) != m_held.end();
    }
    return m_held.size() >= request.count;
}

bool SerialOverlappedInput::Gather(const Request& request, tolk::Clock::TimePoint start) {
    auto& clock = tolk::GetClock();
    const auto end =
        request.limits.total ? start + *request.limits.total : tolk::DeadlineAfter(tolk::kInfinite);
    // Bytes left by an earlier read are counted as seen, so they do not start the interval limit;
    // only a new byte does. With an interval of 50 ms, a byte seen at 300 ms sets the deadline to
    // 350 ms, unless the total ends sooner.
    size_t seen = Held();
    auto lastByte = start;
    bool anyByte = false;
    for (;;) {
        if (!Drain()) return false;
        if (Met(request)) return true;
        size_t held = Held();
        if (held != seen) {
            seen = held;
            lastByte = clock.Now();
            anyByte = true;
        }
        auto deadline = end;
        if (request.limits.interval && anyByte) {
            deadline = std::min(deadline, lastByte + *request.limits.interval);
        }
        tolk::WaitResult waited = m_port.WaitForInput(deadline, m_wake.Get());
        // True means only that the line did not fail. Result may therefore complete with fewer
        // bytes than asked for, and Wait has to test Met again.
        if (waited == tolk::WaitResult::TimedOut || m_cancelled) return true;
        if (waited == tolk::WaitResult::Failed) return false;
    }
}

unsigned long SerialOverlappedInput::Deliver(char* buffer, size_t count) {
    std::lock_guard lock(m_lock);
    size_t n = std::min(count, m_held.size());
    std::copy_n(m_held.begin(), n, buffer);
    m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(n));
    return static_cast<unsigned long>(n);
}

SerialOverlappedInput::State SerialOverlappedInput::Start(char* buffer, const Request& request,
                                                          unsigned long* read) {
    if (m_pending || !m_port.IsOpen() || !m_wake) return State::Failed;
    m_readEvent.Reset();
    if (!Drain()) return State::Failed;
    if (Met(request)) {
        *read = Deliver(buffer, request.count);
        return State::Complete;
    }
    m_pending = true;
    m_buffer = buffer;
    m_count = request.count;
    m_ended = false;
    m_failed = false;
    m_cancelled = false;
    const auto start = tolk::GetClock().Now();
    m_reader = std::thread([this, request, start] {
        m_failed = !Gather(request, start);
        // Set before the event, so that a caller woken by it does not find the read still pending.
        m_ended = true;
        m_readEvent.Set();
    });
    return State::Pending;
}

SerialOverlappedInput::State SerialOverlappedInput::Result(unsigned long* transferred) {
    if (!m_pending) return State::Failed;
    if (!m_ended) return State::Pending;
    JoinReader();
    m_readEvent.Reset();
    *transferred = m_failed ? 0 : Deliver(m_buffer, m_count);
    return m_failed ? State::Failed : State::Complete;
}

void SerialOverlappedInput::Cancel() {
    if (!m_pending) return;
    m_cancelled = true;
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_wake.Get(), &one, sizeof one);
    JoinReader();
    uint64_t cleared = 0;
    // A reader that ended by itself leaves the wake-up unread, and the next wait would return at
    // once. Clearing it before the join could take it from a reader still waiting.
    [[maybe_unused]] ssize_t drained = ::read(m_wake.Get(), &cleared, sizeof cleared);
    m_cancelled = false;
    m_readEvent.Reset();
}

SerialOverlappedInput::State SerialOverlappedInput::Wait(char* buffer, const Request& request,
                                                         unsigned long* read) {
    Cancel();
    if (!m_port.IsOpen() || !Gather(request, tolk::GetClock().Now()) || !Met(request)) {
        return State::Failed;
    }
    *read = Deliver(buffer, request.count);
    return State::Complete;
}

void SerialOverlappedInput::Discard() {
    Cancel();
    std::lock_guard lock(m_lock);
    m_held.clear();
}

void SerialOverlappedInput::JoinReader() {
    if (m_reader.joinable()) m_reader.join();
    m_pending = false;
}
