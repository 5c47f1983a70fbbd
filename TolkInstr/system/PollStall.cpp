/*
 * Turns the time a status walk has been waiting into lost modules and error entries. Begin copies
 * the module list and notes the start time, Read moves the position on and hands the walk what the
 * questions already reported, and End closes the walk. Look, called from the questions, compares
 * the elapsed periods with each module's retry limit and stores new entries, which go out once,
 * through either HandOut or Read. All of them share the watch list and position under one mutex.
 */
#include "TolkInstr/system/PollStall.h"

#include <chrono>
#include <utility>

#include "Platform/text/Format.h"
#include "TolkCommon/services/DiagnosticLog.h"

void PollStall::SetPeriod(uint32_t periodMs) {
    std::lock_guard hold(m_lock);
    // PeriodsPassed divides by this value, so a period of 0 is raised to 1 ms.
    m_period = std::chrono::milliseconds(periodMs > 0 ? periodMs : 1);
}

void PollStall::Forget() {
    std::lock_guard hold(m_lock);
    m_armed = false;
    m_walking = false;
    m_watches.clear();
}

void PollStall::Begin(std::vector<Module> modules) {
    std::lock_guard hold(m_lock);
    m_walking = true;
    m_start = tolk::GetClock().Now();
    m_next = 0;
    // Entries of an earlier walk that nobody has fetched are dropped here.
    m_watches.clear();
    for (Module& module : modules) m_watches.push_back({std::move(module)});
}

PollStall::Outcome PollStall::Read(size_t index) {
    std::lock_guard hold(m_lock);
    Outcome outcome;
    // Without a walk, for instance after Forget, or with an index past the list, the walk gets
    // zero periods and no entries.
    if (!m_walking || index >= m_watches.size()) return outcome;
    Watch& watch = m_watches[index];
    watch.read = true;
    m_next = index + 1;
    // Counted from the start of the walk, not from the previous read, so time spent on earlier
    // modules is included.
    outcome.periods = PeriodsPassed();
    outcome.reported = watch.reportedNow;
    outcome.entries.assign(watch.entries.begin() + static_cast<ptrdiff_t>(watch.handedOut),
                           watch.entries.end());
    // From now on the walk's error list holds them.
    watch.handedOut = watch.entries.size();
    return outcome;
}

void PollStall::End() {
    std::lock_guard hold(m_lock);
    m_walking = false;
    m_armed = true;
}

void PollStall::Kept() {
    std::lock_guard hold(m_lock);
    // Clearing during a walk would drop the list that Read and Look still index.
    if (!m_walking) m_watches.clear();
}

std::optional<size_t> PollStall::Reading() const {
    std::lock_guard hold(m_lock);
    if (!m_walking || m_next >= m_watches.size()) return std::nullopt;
    return m_next;
}

int PollStall::PeriodsPassed() const {
    if (!m_armed) return 0;
    // The division counts whole periods: 4000 ms at a period of 1600 ms gives 2.
    return static_cast<int>((tolk::GetClock().Now() - m_start) / m_period);
}

PollStall::Verdict PollStall::Look() {
    std::lock_guard hold(m_lock);
    Verdict verdict;
    if (!m_walking) {
        // The walk is over: the losses it reported count until they are kept.
        for (size_t i = 0; i < m_watches.size(); ++i) {
            if (!m_watches[i].reportedNow) continue;
            verdict.lost = true;
            if (i == 0) verdict.firstLost = true;
        }
        return verdict;
    }
    const int periods = PeriodsPassed();
    if (m_next >= m_watches.size()) return verdict;
    const bool busHeld = m_watches[m_next].module.onBus;
    for (size_t i = m_next; i < m_watches.size(); ++i) {
        Watch& watch = m_watches[i];
        const Module& module = watch.module;
        const bool waitedOn = i == m_next || (busHeld && module.onBus);
        // With 1 unreadable poll before and a limit of 3, two periods give 3 and the module is
        // kept; the third gives 4 and it is lost.
        if (!waitedOn || !module.watched || module.unreadable + periods <= module.retryLimit)
            continue;
        verdict.lost = true;
        if (i == 0) verdict.firstLost = true;
        // The verdict is repeated at every look, but the log line and the entries are made once
        // per walk.
        if (watch.reportedNow) continue;
        watch.reportedNow = true;
        const auto waited =
            std::chrono::duration_cast<std::chrono::seconds>(tolk::GetClock().Now() - m_start)
                .count();
        DiagnosticLog(DiagError, "DEBUG",
                      "Couldn't read status for %s, the poll has waited %d s for it",
                      module.name.c_str(), static_cast<int>(waited));
        // A loss reported in an earlier poll still counts in the verdict and is logged, but adds
        // no new entries.
        if (module.reported) continue;
        watch.entries.push_back(
            tolk::Format("Failed to read module status (%s)", module.name.c_str()));
        const std::string cause = tolk::Format("no answer for %d s", static_cast<int>(waited));
        watch.entries.push_back(module.where.empty()
                                    ? tolk::Format("%s: %s", module.name.c_str(), cause.c_str())
                                    : tolk::Format("%s at %s: %s", module.name.c_str(),
                                                   module.where.c_str(), cause.c_str()));
    }
    return verdict;
}

std::vector<std::string> PollStall::HandOut() {
    std::lock_guard hold(m_lock);
    std::vector<std::string> entries;
    for (Watch& watch : m_watches) {
        for (size_t i = watch.handedOut; i < watch.entries.size(); ++i)
            entries.push_back(watch.entries[i]);
        // Moving the mark keeps a later HandOut or Read from delivering the same entries again.
        watch.handedOut = watch.entries.size();
    }
    return entries;
}
