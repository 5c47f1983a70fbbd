// The time of a virtual clock and every deadline that a wait on it has
// pending, in one block that the processes of a test share through their IPC
// namespace (or that one process keeps to itself).
//
// Layout: a robust, process-shared mutex and a wake counter that waiters
// sleep on (a futex, so that a process killed while it waits leaves nothing
// behind), the elapsed virtual time and the wall-time base, two change
// counters and a fixed table of deadline slots, each naming the process that
// waits. Every change (time moved, a wait begun or ended) happens under the
// mutex, bumps the change counter and wakes every process's waiters; a move of the
// time also bumps the time counter. Each process that shares the time has an
// entry of its own in the table as well. The elapsed time is an atomic, so a
// reading takes no lock. Slots of processes that died are freed by the next
// look at the table. The mutex is held only for a few instructions, never
// across a call out.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tolk {

class SharedSegment;
struct VirtualTimeBlock;

class VirtualTime {
public:
    // What an entry of the table stands for.
    enum class Entry {
        Wait,     // a wait on the clock, until its deadline
        Outside,  // a wait for something outside the suite's threads
        Member,   // a process that shares the time
    };
    // What the table holds at one moment.
    struct Pending {
        uint64_t version = 0;          // the change counter when looked at
        bool due = false;              // a wait whose deadline has passed has not left yet
        bool outside = false;          // a wait for something outside the suite's threads
        std::optional<int64_t> next;   // the earliest deadline still ahead
        std::vector<int32_t> members;  // the processes that share the time
    };

    // Joins the block of the current IPC namespace, or makes it when this is
    // the first process there. A process of its own: `shared` false, or no
    // block could be opened.
    static std::unique_ptr<VirtualTime> Open(bool shared);
    ~VirtualTime();
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    // Whether other processes can join this time.
    bool Shared() const { return m_segment != nullptr; }

    // Virtual nanoseconds since the block was made.
    int64_t Elapsed() const;
    int64_t WallBase() const;
    void SetWallBase(int64_t ns);
    // Moves the time forward by `ns`.
    void Advance(int64_t ns);
    // Moves the time to `at` when that lies ahead and the table is still as
    // the look that gave `seen` found it; whether it moved. A wait that
    // entered its deadline after that look keeps the time where it is.
    bool AdvanceTo(int64_t at, uint64_t seen);

    // Enters an entry of this process (a wait with its deadline `at`); the
    // slot to free, or -1 when the table is full (a wait still ends on time,
    // but AdvanceUntil does not see its deadline).
    int Enter(Entry entry, int64_t at = 0);
    void Leave(int slot);
    Pending Look();

    // Waits (real time) until the change counter differs from `seen` or
    // `patience` has passed; whether it changed.
    bool WaitForChange(uint64_t seen, std::chrono::nanoseconds patience);
    // Waits until the time counter differs from `seen` or `stop` is set; the
    // time counter.
    uint64_t WaitForTimeMove(uint64_t seen, const std::atomic<bool>& stop);
    // Wakes every waiter of the block, so that a stopping one sees its flag.
    void WakeAll();

private:
    VirtualTime(std::unique_ptr<SharedSegment> segment, VirtualTimeBlock* block);
    void Changed(bool timeMoved);

    std::unique_ptr<SharedSegment> m_segment;
    VirtualTimeBlock* m_block;  // in the segment, or this process's own
};

}  // namespace tolk
