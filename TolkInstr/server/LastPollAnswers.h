// What the pump-system object last answered, kept for the host's status
// questions that come while a status poll is under way: GetStatus,
// GetStatusDetail and GetErrorInfo never wait for a poll that walks the
// modules (a poll with lost bus modules may take many seconds), they answer
// from the last completed one. Until a poll of the identified system has
// completed there is no such answer: the questions then wait for the poll
// under way, as any other call waits for the object lock.
//
// Locking: the gate, a mutex of its own, orders the polls and the
// questions: a poll is marked under way (under the gate) before it takes
// the object lock and unmarked after it left it; a question that finds no
// poll under way takes the object lock while it still holds the gate, so
// no poll can start between its look and its lock. The answers have a
// second mutex, held only while they are copied, which the holder of the
// object lock takes to keep them: it never needs the gate, so a question
// that holds the gate while it waits for the object lock cannot hold it up.
//
// The error entries handed out from the answers leave the object's list at
// the next operation that holds the object lock (DropHandedOut), so that no
// entry is handed out twice.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "Platform/com/CComBSTR.h"
#include "Platform/thread/RecursiveMutex.h"
#include "TolkCommon/instrument/InstrStatus.h"
#include "TolkInstr/system/PollStall.h"

class InstrumentObjectCommon;

class LastPollAnswers {
public:
    // Whether a poll is under way and a completed one can answer; when not,
    // `objectLock` has been taken (into `held`) before the gate let go.
    bool PollUnderWayElseLock(tolk::RecursiveMutex& objectLock,
                              std::unique_lock<tolk::RecursiveMutex>& held);
    // Marks a poll under way; false when one is already.
    bool BeginPoll();
    void EndPoll();
    // Whether a poll completed since the system was last identified.
    bool HasCompletedPoll() const { return m_pollCompleted; }
    // With the object lock held, when the system is identified anew: the
    // answers kept belong to the system as it was.
    void ForgetPolls() {
        m_pollCompleted = false;
        m_stall.Forget();
    }
    // The watch over the walk of the poll under way, which makes the
    // answers below count the poll periods it has waited.
    PollStall& Stall() { return m_stall; }

    // With the object lock held: the state and error flag of the last
    // completed operation, and the error entries of `list` as they are once
    // those handed out meanwhile have left it (DropHandedOut).
    void Keep(_InstrStatus state, bool hasErrors, InstrumentObjectCommon* list);
    // With the object lock held: what the completed poll answered.
    void KeepPoll(_InstrStatus state, bool hasErrors, BSTR detail);
    // With the object lock held: removes from the front of `list` the
    // entries handed out from the answers since the last call.
    void DropHandedOut(InstrumentObjectCommon& list);

    // The answers below are the last completed poll's, with the modules
    // that the poll under way has waited on too long counted lost
    // (PollStall): the answer then has errors, and when the first module is
    // lost the state is FAILED; the entries of those losses are handed out
    // after the kept ones.
    //
    // GetStatus's answer: the kept state and error flag.
    void Status(_InstrStatus* state, bool* hasErrors);
    // GetStatusDetail's answer: what the last completed poll answered; the
    // caller owns the copy of the detail (null when none was kept).
    void Poll(_InstrStatus* state, bool* hasErrors, BSTR* detail);
    // The entries kept and not yet handed out, in a task-memory array that
    // the caller owns (null and 0 when there are none or no memory).
    void HandOutErrors(LONG* count, _InstrErrorInfo** entries);

private:
    // DropHandedOut with m_answersLock held.
    void DropHandedOutLocked(InstrumentObjectCommon& list);

    struct Entry {
        _eInstrAlarmLevel level;
        int32_t code;
        CComBSTR text;
    };

    // The kept state and error flag with the stall's losses counted.
    static void CountStall(const PollStall::Verdict& verdict, _InstrStatus* state, bool* hasErrors);

    PollStall m_stall;
    std::mutex m_gate;
    bool m_polling = false;  // under m_gate
    // Set under the object lock; read under the gate, which a question may
    // hold while it waits for the object lock.
    std::atomic<bool> m_pollCompleted = false;
    std::mutex m_answersLock;  // over the members below
    _InstrStatus m_state = INSTR_UNKNOWN;
    bool m_hasErrors = false;
    _InstrStatus m_pollState = INSTR_UNKNOWN;
    bool m_pollHasErrors = false;
    CComBSTR m_pollDetail;
    std::vector<Entry> m_entries;
    // How many of m_entries were handed out from here.
    size_t m_handedOut = 0;
};
