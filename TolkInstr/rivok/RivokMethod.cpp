/*
 * Holds the organizer's method with its own block of event rows and moves it through a stream in
 * either direction. Clear and the copy work on the whole block, while Encode moves just the rows
 * in use.
 */
#include "TolkInstr/rivok/RivokMethod.h"

#include <algorithm>

#include "TolkCommon/packets/HStream.h"

CRivokMethod::CRivokMethod() {
    // Resize must come first, since Clear fills the rows that it allocates.
    Resize(kDefaultCapacity);
    Clear();
}

CRivokMethod::CRivokMethod(const CRivokMethod& other) {
    *this = other;
}

CRivokMethod& CRivokMethod::operator=(const CRivokMethod& other) {
    if (this == &other) return *this;
    m_reserved = other.m_reserved;
    m_runTime = other.m_runTime;
    std::copy(std::begin(other.m_initialSwitch), std::end(other.m_initialSwitch), m_initialSwitch);
    std::copy(std::begin(other.m_initialValve), std::end(other.m_initialValve), m_initialValve);
    m_runEvents = other.m_runEvents;
    // Resize sets the count to 0 when the capacities differ, so the count is copied after it.
    Resize(other.m_capacity);
    std::copy(other.m_rows.get(), other.m_rows.get() + std::max(other.m_capacity, 0), m_rows.get());
    m_eventCount = other.m_eventCount;
    return *this;
}

void CRivokMethod::Resize(int capacity) {
    if (capacity == m_capacity) return;
    // The method is emptied before the allocation, so if that throws, capacity 0 and no rows are
    // left, which agree with each other.
    m_rows.reset();
    m_eventCount = 0;
    m_capacity = 0;
    if (capacity <= 0) return;
    m_rows = std::make_unique<CRivokEventRow[]>(static_cast<size_t>(capacity));
    m_capacity = capacity;
}

void CRivokMethod::Clear() {
    m_runTime = 0;
    m_runEvents = 0;
    std::fill(std::begin(m_initialSwitch), std::end(m_initialSwitch), kSwitchUnchanged);
    std::fill(std::begin(m_initialValve), std::end(m_initialValve), kValveUnchanged);
    std::fill(m_rows.get(), m_rows.get() + std::max(m_capacity, 0), CRivokEventRow());
    m_eventCount = 0;
}

void CRivokMethod::Encode(HStream& stream) {
    stream += m_reserved;
    stream += m_runTime;
    for (uint32_t& state : m_initialSwitch) stream += state;
    for (uint32_t& valve : m_initialValve) stream += valve;
    stream += m_runEvents;
    if (m_capacity <= 0) return;
    // The cut comes before the count is written, so that count and rows agree: a count of 30 with
    // capacity 25 goes out as 25, followed by 25 rows.
    m_eventCount = static_cast<uint8_t>(std::min<int>(m_eventCount, m_capacity));
    stream += m_eventCount;
    // A decoded count reads only the rows that fit.
    m_eventCount = static_cast<uint8_t>(std::min<int>(m_eventCount, m_capacity));
    for (int i = 0; i < m_eventCount; ++i) {
        CRivokEventRow& row = m_rows[i];
        stream += row.m_time;
        stream += row.m_event;
        stream += row.m_action;
        stream += row.m_parameter;
    }
}
