// A status poll that does not come back soon. The host's status questions
// are answered from the last completed poll while one is under way; a poll
// held by a module that does not answer (a stopped bus program, an Ethernet
// instrument that is silent or trickles its reply) may wait as long as its
// transfers' deadlines and retries allow. So that such an answer is never
// older than a few poll periods, each poll period that passes while the
// poll waits counts as an unreadable poll of the module it waits on, and of
// every module not read yet that shares its bus (the bus is held, or does
// not answer): the walk's retry rule then applies as it would to a module
// that failed its reads (kept state while retries remain, then the module
// lost, with its entries), for the questions at once and for the walk when
// it comes back. The modules on other transports that the poll has not
// reached yet keep what the last completed poll found: they are read when
// the poll goes on.
//
// The walk reports its progress (Begin, Read, End); the questions look at
// the clock (Look, HandOut). The first poll after Identify, which binds the
// modules and may take several periods, counts nothing: no question is
// answered before it completes.
//
// Thread-safe: one mutex over everything, held only for the bookkeeping.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/clock/Clock.h"

class PollStall {
public:
    // A module as the walk finds it when the poll starts.
    struct Module {
        std::string name;   // the adapter's module name
        std::string where;  // "bus address 7", "127.0.0.1:8080"; may be empty
        int unreadable;     // unreadable polls counted before this one
        int retryLimit;     // unreadable polls tolerated
        bool watched;       // an own module (a generic pump's server answers for itself)
        bool onBus;         // reached over the IEEE-488 bus
        bool reported;      // its loss was reported before
    };
    // What the walk is to make of a module it has just read.
    struct Outcome {
        int periods = 0;                   // poll periods that passed before the read came back
        bool reported = false;             // the questions have reported the module lost
        std::vector<std::string> entries;  // the entries of that report not handed out yet
    };
    // What the questions are to answer on top of the last completed poll.
    struct Verdict {
        bool lost = false;       // a module counts as lost: the answer has errors
        bool firstLost = false;  // the first module: the system has failed
    };

    void SetPeriod(uint32_t periodMs);
    // The system is identified anew: no poll is under way, and the next one
    // binds the modules.
    void Forget();

    // The walk starts with `modules` in list order.
    void Begin(std::vector<Module> modules);
    // The walk has read module `index`.
    Outcome Read(size_t index);
    // The walk is over. The losses the questions reported while it waited
    // stay counted until the poll's answers are kept (Kept): what the poll
    // does after its walk (the flow stop, the status detail) does not take
    // them back from the host.
    void End();
    // The answers of the completed poll are kept: the walk's losses are in
    // them. Nothing while a walk is under way.
    void Kept();
    // The module the walk is reading now, if a walk is under way.
    std::optional<size_t> Reading() const;

    // The losses the periods passed in the walk under way make.
    Verdict Look();
    // The entries of the losses reported and not handed out yet; they count
    // as handed out.
    std::vector<std::string> HandOut();

private:
    struct Watch {
        Module module;
        bool read = false;
        bool reportedNow = false;  // reported lost by a question in this poll
        std::vector<std::string> entries;
        size_t handedOut = 0;
    };
    // With m_lock held: the periods passed since the walk began.
    int PeriodsPassed() const;

    mutable std::mutex m_lock;
    tolk::Clock::Duration m_period = std::chrono::milliseconds(1600);
    bool m_armed = false;  // a poll has completed since Forget
    bool m_walking = false;
    tolk::Clock::TimePoint m_start{};
    size_t m_next = 0;  // the module the walk reads now
    std::vector<Watch> m_watches;
};
