// The IEEE-488 bus port: the one owner of the machine-wide bus mutex
// "HALVORIEEE488MUTEX", through which every process of the suite that talks
// on the bus takes its turn (the connections, the remote library's device,
// transport, ASCII controllers and search, the Pexin module server).
//
// Every exchange on the bus goes through Exchange with its caller's policy:
// how long to wait for the bus, how many attempts, the pause between them.
// The port takes the mutex once per exchange and keeps it across all of the
// exchange's attempts and pauses. An exchange begun inside another on the
// same thread (a controller's query inside a driver's binding, a Remote's
// transfer inside a controller's query) runs within the outer exchange's
// turn: it neither waits for the bus again nor lets it go.
//
// A poll (BusPort::Poll) is a run of exchanges that ends at its first failed
// exchange: the exchanges of the poll after it fail at once, without waiting
// for or touching the bus, and the caller reads PollEnded to stop its steps.
//
// Every exchange that ran its attempts tells BusLoss whether it passed.
//
// Results are values; the port itself throws nothing. An exception from an
// attempt passes through to the caller, with the bus let go and, in a poll,
// the poll ended.
//
// Threads: one port object serves one thread at a time (its owner
// serialises calls); ports of any number of threads and processes take turns
// through the mutex.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tolk {
class NamedMutex;
}

// How one caller's exchanges use the bus.
struct BusPolicy {
    // The longest wait for the bus, in milliseconds.
    uint32_t lockTimeoutMs = 10000;
    // Attempts of one exchange, the bus held across them all; none after
    // one that found no bus (ENEB).
    int attempts = 1;
    // The pause before each attempt after the first, in milliseconds.
    uint32_t retryPauseMs = 0;
};

enum class BusOutcome {
    Passed,       // an attempt passed
    Failed,       // no attempt passed, the exchange was not ready, or its poll had ended
    NotObtained,  // the bus was not obtained within the time-out: nothing was tried
};

class BusPort {
public:
    static constexpr const char* kMutexName = "HALVORIEEE488MUTEX";
    // One try: the connections, the Remote transport, the ASCII controllers,
    // the search's own steps and the Pexin module server.
    static constexpr BusPolicy kSingleTry{};

    // One try of an exchange, the bus held; `retries` counts the attempts
    // made before it. True when it passed.
    using Attempt = std::function<bool(int retries)>;
    // Run once with the bus held before the first attempt; false ends the
    // exchange as failed without an attempt.
    using Ready = std::function<bool()>;

    // A poll on the port for the life of the object; one at a time.
    class Poll {
    public:
        explicit Poll(BusPort& port);
        ~Poll();
        Poll(const Poll&) = delete;
        Poll& operator=(const Poll&) = delete;
        // An exchange of the poll failed.
        bool Ended() const;

    private:
        BusPort& m_port;
    };

    // Creates or opens the bus mutex (never owned at creation); waits for
    // nothing.
    BusPort();
    ~BusPort();
    BusPort(const BusPort&) = delete;
    BusPort& operator=(const BusPort&) = delete;

    // One exchange under `policy`: takes the bus (or joins this thread's
    // turn), runs `ready` when given, then the attempts until one passes,
    // pausing between them, and lets the bus go.
    BusOutcome Exchange(const BusPolicy& policy, const Attempt& attempt, const Ready& ready = {});
    // A poll is open on this port and one of its exchanges failed.
    bool PollEnded() const { return m_polling && m_pollEnded; }

private:
    void EndPoll() {
        if (m_polling) m_pollEnded = true;
    }

    std::unique_ptr<tolk::NamedMutex> m_mutex;
    bool m_polling = false;
    bool m_pollEnded = false;
};
