/*
 * Keeps rows in one owned block with a count of those in use, and moves the count and those rows
 * through a stream in either direction. Resize, Clear and Add keep the count within the capacity,
 * and the stream code applies that limit again because a decoded count comes from outside.
 */
#include "TolkInstr/ixtal/IxtalTables.h"

#include <algorithm>

#include "TolkCommon/packets/HStream.h"
#include "TolkCommon/services/DiagnosticLog.h"

void IxtalGradientRow::EncodeDecode(HStream& stream) {
    if (stream.IsEncoding()) {
        DiagnosticLog(DiagDebug, "Debug",
                      "Encoding gradient: %.2f min, %.2f mL/min, %.2f %%B, curve %d", m_time,
                      m_flow, m_compositionB, m_curve);
    }
    stream += m_time;
    stream += m_flow;
    stream += m_compositionB;
    stream += m_curve;
}

void IxtalEventRow::EncodeDecode(HStream& stream) {
    stream += m_time;
    stream += m_event;
    stream += m_parameter1;
    stream += m_parameter2;
}

template <class Row>
IxtalRowTable<Row>& IxtalRowTable<Row>::operator=(const IxtalRowTable& other) {
    if (this == &other || other.m_capacity <= 0) return *this;
    Resize(other.m_capacity);
    m_count = other.m_count;
    // Resize keeps the old block when the capacities match, so rows past the count are reset here
    // to leave no earlier contents.
    for (int i = 0; i < m_capacity; ++i) m_rows[i] = i < m_count ? other.m_rows[i] : Row();
    return *this;
}

template <class Row>
void IxtalRowTable<Row>::Resize(int capacity) {
    if (capacity == m_capacity) return;
    m_rows.reset();
    m_count = 0;
    m_capacity = 0;
    if (capacity <= 0) return;
    m_rows = std::make_unique<Row[]>(static_cast<size_t>(capacity));
    m_capacity = capacity;
}

template <class Row>
void IxtalRowTable<Row>::Clear() {
    for (int i = 0; i < std::min<int>(m_count, m_capacity); ++i) m_rows[i] = Row();
    m_count = 0;
}

template <class Row>
bool IxtalRowTable<Row>::Add(const Row& row) {
    if (m_count >= m_capacity) return false;
    m_rows[m_count] = row;
    ++m_count;
    return true;
}

template <class Row>
void IxtalRowTable<Row>::EncodeDecode(HStream& stream) {
    if (m_capacity <= 0) return;
    // Encoding cuts the count before writing it so that it matches the rows that follow; decoding
    // can cut it only once it is read, so 30 at capacity 25 reads 25 rows.
    if (stream.IsEncoding()) m_count = static_cast<uint16_t>(std::min<int>(m_count, m_capacity));
    stream += m_count;
    if (!stream.IsEncoding()) m_count = static_cast<uint16_t>(std::min<int>(m_count, m_capacity));
    for (int i = 0; i < m_count; ++i) m_rows[i].EncodeDecode(stream);
}

// The header declares these two as extern templates, so the bodies above are instantiated here;
// another row type needs its own line.
template class IxtalRowTable<IxtalGradientRow>;
template class IxtalRowTable<IxtalEventRow>;
