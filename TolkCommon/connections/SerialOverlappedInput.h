// The overlapped input of a serial connection. A read asks for up to `count`
// bytes under the port's read time-outs: when they can be had at once it
// completes at once; otherwise a reader thread gathers them and sets the read
// event when the read ends (its count came, a time-out passed, or it was
// cancelled), and the caller takes the outcome without waiting.
//
// The reader takes bytes off the line into a holding area; a read delivers
// from there, in order, and what no read delivered yet (more than it asked
// for, or a read that was cancelled) stays for the next read. So nothing is
// lost, and the caller's buffer is written only by the caller's own calls,
// never by the reader behind its back.
//
// One read at a time. The owner serialises its calls; the reader thread and
// the owner share only the holding area, under this object's lock.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "Platform/io/UniqueFd.h"
#include "Platform/serial/SerialPort.h"
#include "Platform/thread/Event.h"

class SerialOverlappedInput {
public:
    // What a read waits for: `count` bytes, or (when set) the event
    // character among the bytes; either within the limits.
    struct Request {
        size_t count = 0;
        tolk::SerialReadLimits limits;
        std::optional<char> eventChar;
    };
    enum class State { Complete, Pending, Failed };

    // `port` outlives this object.
    explicit SerialOverlappedInput(tolk::SerialPort& port);
    // Cancels a pending read.
    ~SerialOverlappedInput();
    SerialOverlappedInput(const SerialOverlappedInput&) = delete;
    SerialOverlappedInput& operator=(const SerialOverlappedInput&) = delete;

    // Starts a read for `buffer`: Complete with the bytes in `buffer` and
    // *read when it ends at once; Pending while the reader gathers; Failed
    // when the port is closed, the line failed or a read is pending.
    State Start(char* buffer, const Request& request, unsigned long* read);
    // The pending read's outcome without waiting, resetting the read event:
    // Pending while it runs; Complete with its bytes copied into the buffer
    // given to Start and *transferred; Failed when the line failed or no
    // read was started.
    State Result(unsigned long* transferred);
    // Ends a pending read at once; the bytes it took stay for the next read.
    void Cancel();
    // A read on the calling thread: waits until the request is met or its
    // limits pass, then takes what has come, at most `count` bytes. Complete
    // when it was met; Failed (nothing taken) otherwise.
    State Wait(char* buffer, const Request& request, unsigned long* read);
    // Cancels a pending read and drops every byte held.
    void Discard();

    // Set when a pending read ends; reset by Result.
    tolk::Event& ReadEvent() { return m_readEvent; }
    // Bytes taken off the line that no read has delivered yet.
    size_t Held() const;

private:
    // Takes what is queued on the line into the holding area; false when
    // the line failed.
    bool Drain();
    bool Met(const Request& request) const;
    // Drains until the request is met, its limits pass or a cancel; false
    // when the line failed.
    bool Gather(const Request& request, tolk::Clock::TimePoint start);
    // Moves up to `count` held bytes into `buffer`; the count.
    unsigned long Deliver(char* buffer, size_t count);
    void JoinReader();

    tolk::SerialPort& m_port;
    tolk::Event m_readEvent{tolk::Event::ManualReset, false};
    tolk::UniqueFd m_wake;  // readable while a cancel is asked for

    mutable std::mutex m_lock;
    std::deque<char> m_held;

    // The pending read.
    std::thread m_reader;
    bool m_pending = false;
    char* m_buffer = nullptr;
    size_t m_count = 0;
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_failed{false};
    std::atomic<bool> m_cancelled{false};
};
