/*
 * Keeps virtual time and a table of pending waits in one block, which lies in a shared segment or
 * on this process's heap. Changes to the time or the table are made under the block's lock, raise
 * its version and wake the sleepers, who then check for themselves whether their condition holds.
 * A caller that wants to step time takes the version from Look, waits with WaitForChange for the
 * table to stay quiet, and hands the same version to AdvanceTo, which refuses if anything has
 * changed since.
 */
#include "Platform/clock/VirtualTime.h"

#include <linux/futex.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <new>

#include "Platform/clock/Monotonic.h"
#include "Platform/ipc/SharedSegment.h"

namespace tolk {

struct VirtualTimeBlock {
    // Enough for every waiting thread of a test's processes.
    static constexpr int kSlots = 512;

    struct DeadlineSlot {
        int64_t at;
        int32_t pid;  // 0: free
        int32_t entry;
    };

    pthread_mutex_t lock;
    // Bumped at every change; waiters sleep on it as a futex. Unlike a
    // process-shared condition variable, a futex keeps no record of its
    // sleepers, so a process killed while it waits leaves nothing that could
    // stall the next wake.
    std::atomic<uint32_t> wakes{0};
    std::atomic<int64_t> elapsed{0};
    std::atomic<int64_t> wallBase{0};
    // Both counters are guarded by the lock. This one counts slot changes and time moves,
    // timeVersion only time moves, so WaitForTimeMove can sleep on while waits come and go.
    uint64_t version = 0;
    uint64_t timeVersion = 0;
    DeadlineSlot slots[kSlots] = {};
};

namespace {

using DeadlineSlot = VirtualTimeBlock::DeadlineSlot;
constexpr int kSlots = VirtualTimeBlock::kSlots;

}  // namespace

static_assert(std::atomic<int64_t>::is_always_lock_free, "the time is shared between processes");
static_assert(std::atomic<uint32_t>::is_always_lock_free &&
                  sizeof(std::atomic<uint32_t>) == sizeof(uint32_t),
              "the wake counter is a futex word");

namespace {

bool Initialise(void* data) {
    auto* block = new (data) VirtualTimeBlock;
    // Elapsed time starts at 0, so base plus elapsed begins at the real date of the block's
    // making.
    block->wallBase = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    pthread_mutexattr_t mutexAttributes;
    if (pthread_mutexattr_init(&mutexAttributes) != 0) return false;
    // Process-shared lets every process that maps the block use the lock; robust makes the next
    // locker get EOWNERDEAD, where it would otherwise hang, if a holder dies.
    const bool ok = pthread_mutexattr_setpshared(&mutexAttributes, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&mutexAttributes, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutex_init(&block->lock, &mutexAttributes) == 0;
    pthread_mutexattr_destroy(&mutexAttributes);
    return ok;
}

uint32_t* FutexWord(VirtualTimeBlock* block) {
    return reinterpret_cast<uint32_t*>(&block->wakes);
}

// Wakes every thread of every process that sleeps on the block.
void WakeSleepers(VirtualTimeBlock* block) {
    // Raised before the wake, so a thread that has read the old value but is not yet asleep does
    // not sleep through it.
    ++block->wakes;
    syscall(SYS_futex, FutexWord(block), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// A process that died holding the lock left only counters and slots behind,
// which stay consistent at every step.
void Recover(pthread_mutex_t* lock, int rc) {
    // Without this call the next unlock would leave the mutex unusable for good.
    if (rc == EOWNERDEAD) pthread_mutex_consistent(lock);
}

class BlockLock {
public:
    explicit BlockLock(VirtualTimeBlock* block) : m_block(block) {
        Recover(&m_block->lock, pthread_mutex_lock(&m_block->lock));
    }
    ~BlockLock() { pthread_mutex_unlock(&m_block->lock); }
    BlockLock(const BlockLock&) = delete;
    BlockLock& operator=(const BlockLock&) = delete;

    // Leaves the lock until the next change (or a spurious wake), then takes
    // it again.
    void Wait() { Sleep(nullptr); }
    // The same; false once `until` (CLOCK_MONOTONIC) has passed.
    bool WaitUntil(const timespec& until) { return Sleep(&until); }

private:
    bool Sleep(const timespec* until) {
        // Read under the lock, where every change bumps it: a change made
        // after the unlock makes the futex wait return at once.
        const uint32_t seen = m_block->wakes.load();
        pthread_mutex_unlock(&m_block->lock);
        // This futex operation takes an absolute CLOCK_MONOTONIC time, so sleeping again after a
        // spurious wake does not lengthen the wait. A null time waits without limit.
        const long rc = syscall(SYS_futex, FutexWord(m_block), FUTEX_WAIT_BITSET, seen, until,
                                nullptr, FUTEX_BITSET_MATCH_ANY);
        // Taken before the relock, which could overwrite errno.
        const bool timedOut = rc == -1 && errno == ETIMEDOUT;
        Recover(&m_block->lock, pthread_mutex_lock(&m_block->lock));
        return !timedOut;
    }

    VirtualTimeBlock* m_block;
};

bool Alive(pid_t pid) {
    // Signal 0 only tests for existence. An error other than ESRCH, such as EPERM, still means
    // that the process is there.
    return pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH;
}

}  // namespace

// Falls back to a private block when the shared segment cannot be opened, and returns null only
// when that block's mutex cannot be made.
std::unique_ptr<VirtualTime> VirtualTime::Open(bool shared) {
    if (shared) {
        auto segment =
            SharedSegment::Open("clock", "VirtualTime", sizeof(VirtualTimeBlock), {}, Initialise);
        if (segment) {
            auto* block = static_cast<VirtualTimeBlock*>(segment->Data());
            return std::unique_ptr<VirtualTime>(new VirtualTime(std::move(segment), block));
        }
    }
    void* memory = ::operator new(sizeof(VirtualTimeBlock));
    if (!Initialise(memory)) {
        ::operator delete(memory);
        return nullptr;
    }
    return std::unique_ptr<VirtualTime>(
        new VirtualTime(nullptr, static_cast<VirtualTimeBlock*>(memory)));
}

VirtualTime::VirtualTime(std::unique_ptr<SharedSegment> segment, VirtualTimeBlock* block)
    : m_segment(std::move(segment)), m_block(block) {}

VirtualTime::~VirtualTime() {
    if (m_segment) return;  // the block goes with its last holder
    // The private block was built by placement new in raw memory, so it is taken apart by hand in
    // the reverse order.
    pthread_mutex_destroy(&m_block->lock);
    m_block->~VirtualTimeBlock();
    ::operator delete(m_block);
}

int64_t VirtualTime::Elapsed() const {
    return m_block->elapsed.load();
}

int64_t VirtualTime::WallBase() const {
    return m_block->wallBase.load();
}

void VirtualTime::SetWallBase(int64_t ns) {
    m_block->wallBase.store(ns);
}

void VirtualTime::Advance(int64_t ns) {
    if (ns <= 0) return;
    BlockLock lock(m_block);
    m_block->elapsed.fetch_add(ns);
    Changed(true);
}

// Moves time only if nothing has changed since the look that gave `seen`. If that look saw version
// 7 and a wait has entered since, the version is 8 and time stays.
bool VirtualTime::AdvanceTo(int64_t at, uint64_t seen) {
    BlockLock lock(m_block);
    if (m_block->version != seen || at <= m_block->elapsed.load()) return false;
    m_block->elapsed.store(at);
    Changed(true);
    return true;
}

// Returns the first free slot, or -1 when all 512 are taken; Leave ignores -1, so callers may pass
// it on.
int VirtualTime::Enter(Entry entry, int64_t at) {
    BlockLock lock(m_block);
    for (int slot = 0; slot < kSlots; ++slot) {
        DeadlineSlot& free = m_block->slots[slot];
        if (free.pid != 0) continue;
        free = DeadlineSlot{at, static_cast<int32_t>(getpid()), static_cast<int32_t>(entry)};
        Changed(false);
        return slot;
    }
    return -1;
}

void VirtualTime::Leave(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    BlockLock lock(m_block);
    m_block->slots[slot] = DeadlineSlot{};
    Changed(false);
}

// Also frees the slots of processes that died without leaving. At time 100, waits at 80, 120 and
// 150 give due = true and next = 120.
VirtualTime::Pending VirtualTime::Look() {
    BlockLock lock(m_block);
    Pending pending;
    const int64_t now = m_block->elapsed.load();
    for (DeadlineSlot& entry : m_block->slots) {
        if (entry.pid == 0) continue;
        if (!Alive(entry.pid)) {
            entry = DeadlineSlot{};
            Changed(false);
            continue;
        }
        if (entry.entry == static_cast<int32_t>(Entry::Member)) {
            pending.members.push_back(entry.pid);
            continue;
        }
        pending.outside = pending.outside || entry.entry == static_cast<int32_t>(Entry::Outside);
        if (entry.at <= now) {
            pending.due = true;
        } else if (!pending.next || entry.at < *pending.next) {
            pending.next = entry.at;
        }
    }
    // Read last, because freeing a dead process's slot above raises the version.
    pending.version = m_block->version;
    return pending;
}

bool VirtualTime::WaitForChange(uint64_t seen, std::chrono::nanoseconds patience) {
    // Fixed once, before the lock is taken, so neither spurious wakes nor waiting for the lock
    // adds to the patience.
    const timespec until = MonotonicAfter(patience);
    BlockLock lock(m_block);
    while (m_block->version == seen) {
        if (!lock.WaitUntil(until)) break;
    }
    return m_block->version != seen;
}

// Whoever sets `stop` must call WakeAll afterwards, or a thread asleep here does not notice it
// until the next change.
uint64_t VirtualTime::WaitForTimeMove(uint64_t seen, const std::atomic<bool>& stop) {
    BlockLock lock(m_block);
    while (m_block->timeVersion == seen && !stop.load()) lock.Wait();
    return m_block->timeVersion;
}

void VirtualTime::WakeAll() {
    // Under the lock, a thread in WaitForTimeMove has either not yet tested `stop` or has already
    // noted the wake counter, so the wake cannot slip between its test and its sleep.
    BlockLock lock(m_block);
    WakeSleepers(m_block);
}

// Under the block's lock.
void VirtualTime::Changed(bool timeMoved) {
    ++m_block->version;
    if (timeMoved) ++m_block->timeVersion;
    WakeSleepers(m_block);
}

}  // namespace tolk
