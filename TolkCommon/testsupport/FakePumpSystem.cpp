/*
 * Implements the recording side of a pump system that tests use in place of a real one. Calls
 * append a line to the shared record under its mutex, and tests read the lines back through the
 * locking query methods. A status poll can be stretched to a set time, and its line appears only
 * at its end.
 */
#include "TolkCommon/testsupport/FakePumpSystem.h"

#include <algorithm>

#include "Platform/com/Bstr.h"
#include "Platform/text/Format.h"

namespace tolk::testing {

void FakePumpRecord::Add(const std::string& call) {
    std::lock_guard guard(mutex);
    calls.push_back(call);
}

std::vector<std::string> FakePumpRecord::CallsBesidesPolls() {
    std::lock_guard guard(mutex);
    std::vector<std::string> others;
    for (const std::string& c : calls) {
        if (!c.ends_with(" GetStatusDetail")) others.push_back(c);
    }
    return others;
}

size_t FakePumpRecord::Count(const std::string& call) {
    std::lock_guard guard(mutex);
    size_t n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
}

HRESULT FakePumpSystem::Identify(BSTR name, LONG options) {
    m_name = BstrToUtf8(name);
    m_record.Add(Format("%s Identify %ld", m_name.c_str(), static_cast<long>(options)));
    return S_OK;
}

HRESULT FakePumpSystem::GetStatusDetail(_InstrStatus* state, bool* hasErrors, BSTR* detail) {
    {
        std::lock_guard guard(m_record.mutex);
        // Counted before the wait, while the line is added after it, so a poll under way shows as
        // one more start than lines. The lock is dropped in between so that other calls can
        // record.
        ++m_record.pollsStarted;
    }
    // A poll time of 2500 waits 1000, 1000 and 500 ms; zero skips the loop.
    for (uint32_t left = m_record.pollTimeMs; left > 0;) {
        const uint32_t step = std::min<uint32_t>(left, 1000);
        m_record.neverSet.Wait(step);
        left -= step;
    }
    m_record.Add(m_name + " GetStatusDetail");
    *state = INSTR_IDLE;
    *hasErrors = true;
    *detail = m_record.answerText ? BstrFromUtf8(m_record.statusDetail) : nullptr;
    return S_OK;
}

HRESULT FakePumpSystem::startRivokDiagnostics() {
    m_record.Add(m_name + " startRivokDiagnostics");
    return S_OK;
}

HRESULT FakePumpSystem::startIxtalDiagnostics(LONG module) {
    m_record.Add(Format("%s startIxtalDiagnostics %ld", m_name.c_str(), static_cast<long>(module)));
    return S_OK;
}

HRESULT FakePumpSystem::getInactivitySeconds(LONG* seconds) {
    *seconds = 42;
    return S_OK;
}

}  // namespace tolk::testing
