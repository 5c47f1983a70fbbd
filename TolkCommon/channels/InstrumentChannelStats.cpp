/*
 * Tracks extremes with their times, a sum and a count as values arrive; the mean stays stale until
 * ComputeMean runs. It takes no lock, so callers serialise access.
 */
#include "TolkCommon/channels/InstrumentChannelStats.h"

#include "Platform/clock/Clock.h"

namespace {
int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               tolk::GetClock().WallNow().time_since_epoch())
        .count();
}
}  // namespace

void InstrumentChannelStats::Initialize(float value) {
    m_fMinimum = m_fMaximum = m_fMean = value;
    m_nCount = 0;
    m_dSum = 0;
    m_tMinimumTime = m_tMaximumTime = Now();
}

void InstrumentChannelStats::AddValue(float value) {
    // The first value must replace the seed: after Initialize(0), values 5 and 7 would otherwise
    // keep a minimum of 0.
    bool first = m_nCount == 0;
    if (first || value < m_fMinimum) {
        m_fMinimum = value;
        m_tMinimumTime = Now();
    }
    if (first || value > m_fMaximum) {
        m_fMaximum = value;
        m_tMaximumTime = Now();
    }
    m_dSum += value;
    ++m_nCount;
}

void InstrumentChannelStats::ComputeMean() {
    m_fMean = m_nCount > 0 ? static_cast<float>(m_dSum / m_nCount) : 0.0f;
}
