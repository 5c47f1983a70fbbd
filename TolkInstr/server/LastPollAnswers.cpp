/*
 * Keeps copies of what the last operation and the last poll answered, and builds later answers
 * from them. Keep and KeepPoll store under m_answersLock; Status, Poll and HandOutErrors read
 * under the same lock and add what the stall watch counts as lost. m_handedOut ties the kept
 * entries to the object's error list: HandOutErrors raises it, and the next drop takes that many
 * off the front of both.
 */
#include "TolkInstr/server/LastPollAnswers.h"

#include <algorithm>

#include "Platform/com/Bstr.h"
#include "Platform/com/TaskMemory.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"

bool LastPollAnswers::PollUnderWayElseLock(tolk::RecursiveMutex& objectLock,
                                           std::unique_lock<tolk::RecursiveMutex>& held) {
    std::lock_guard gate(m_gate);
    if (m_polling && m_pollCompleted) return true;
    held = std::unique_lock(objectLock);
    return false;
}

bool LastPollAnswers::BeginPoll() {
    std::lock_guard gate(m_gate);
    // Test and set happen under one lock, so of two callers only one gets true. The other must not
    // call EndPoll, which would clear the first one's mark.
    if (m_polling) return false;
    m_polling = true;
    return true;
}

void LastPollAnswers::EndPoll() {
    std::lock_guard gate(m_gate);
    m_polling = false;
}

void LastPollAnswers::Keep(_InstrStatus state, bool hasErrors, InstrumentObjectCommon* list) {
    std::lock_guard answers(m_answersLock);
    // Under the same lock as the copy: an entry handed out in between would
    // otherwise be kept again and handed out twice.
    if (list) DropHandedOutLocked(*list);
    std::vector<Entry> entries;
    for (int i = 0; list && i < list->TotalAlarmCount(); ++i) {
        const _InstrErrorInfo& entry = list->Alarms()[i];
        entries.push_back({entry.level, entry.code, CComBSTR(entry.text)});
    }
    m_state = state;
    m_hasErrors = hasErrors;
    m_entries = std::move(entries);
    // With a null list nothing above has reset the count. Left at 3 over an empty vector, it would
    // make the subtraction in HandOutErrors wrap around.
    m_handedOut = 0;
    m_stall.Kept();
}

void LastPollAnswers::KeepPoll(_InstrStatus state, bool hasErrors, BSTR detail) {
    CComBSTR copy;
    // The length comes from the BSTR itself, so a null character inside the text does not cut the
    // copy short.
    if (detail) copy = CComBSTR(static_cast<int>(SysStringLen(detail)), detail);
    std::lock_guard answers(m_answersLock);
    m_pollCompleted = true;
    m_pollState = state;
    m_pollHasErrors = hasErrors;
    m_pollDetail = std::move(copy);
}

void LastPollAnswers::DropHandedOut(InstrumentObjectCommon& list) {
    std::lock_guard answers(m_answersLock);
    DropHandedOutLocked(list);
}

void LastPollAnswers::DropHandedOutLocked(InstrumentObjectCommon& list) {
    // With 5 entries kept and 2 handed out, entries 0 and 1 leave both lists and the count starts
    // again at 0.
    list.TakeAlarms(static_cast<int>(m_handedOut), nullptr);
    m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<ptrdiff_t>(m_handedOut));
    m_handedOut = 0;
}

void LastPollAnswers::CountStall(const PollStall::Verdict& verdict, _InstrStatus* state,
                                 bool* hasErrors) {
    if (verdict.lost) *hasErrors = true;
    if (verdict.firstLost) *state = INSTR_FAILED;
}

void LastPollAnswers::Status(_InstrStatus* state, bool* hasErrors) {
    const PollStall::Verdict verdict = m_stall.Look();
    std::lock_guard answers(m_answersLock);
    *state = m_state;
    *hasErrors = m_hasErrors;
    CountStall(verdict, state, hasErrors);
}

void LastPollAnswers::Poll(_InstrStatus* state, bool* hasErrors, BSTR* detail) {
    const PollStall::Verdict verdict = m_stall.Look();
    std::lock_guard answers(m_answersLock);
    *state = m_pollState;
    *hasErrors = m_pollHasErrors;
    *detail = m_pollDetail.Copy();
    CountStall(verdict, state, hasErrors);
}

void LastPollAnswers::HandOutErrors(LONG* count, _InstrErrorInfo** entries) {
    *count = 0;
    *entries = nullptr;
    m_stall.Look();
    std::lock_guard answers(m_answersLock);
    const size_t left = m_entries.size() - m_handedOut;
    const std::vector<std::string> lost = m_stall.HandOut();
    const size_t total = left + lost.size();
    if (total == 0) return;
    auto* records = static_cast<_InstrErrorInfo*>(CoTaskMemAlloc(sizeof(_InstrErrorInfo) * total));
    if (!records) return;
    for (size_t i = 0; i < left; ++i) {
        const Entry& entry = m_entries[m_handedOut + i];
        records[i] = {entry.level, entry.code, entry.text.Copy()};
    }
    // Only the count moves here; the entries stay until the next drop. A second question before
    // that finds none left.
    m_handedOut = m_entries.size();
    // With 2 kept entries and 1 loss, the loss goes into slot 2 of 3.
    size_t at = left;
    for (const std::string& text : lost)
        records[at++] = {eInstrAlarmError, 0, tolk::BstrFromUtf8(text.c_str())};
    *count = static_cast<LONG>(total);
    *entries = records;
}
