// The gradient and event tables of the Ixtal transmitted method: bounded
// tables of rows that travel inside the load-method packet of an Ixtal pump.
//
// Packet layout (little-endian, as HStream moves it):
//   table          count (u16), then `count` rows; no capacity, no padding
//   gradient row   time (f32, min), flow (f32, mL/min), composition B (f32,
//                  percent), curve (u8): 13 bytes
//   event row      time (f32, min), event (u8), parameter 1 (f32),
//                  parameter 2 (f32): 13 bytes
//
// A table owns one block of `capacity` rows of which the first `count` are
// in use. The count never exceeds the capacity: Add refuses a full table,
// and every encode or decode cuts the count to the capacity first, so a
// decoded count above it reads only the rows that fit. A table of capacity
// 0 or less moves nothing through a stream. A new table holds 25 rows.
//
// The tables do not know the method document; the Ixtal transmitted method
// fills them from the Ixtal module and writes them back.
#pragma once

#include <cstdint>
#include <memory>

class HStream;

// One gradient step; a new row is not in use (time -1).
class IxtalGradientRow {
public:
    IxtalGradientRow() = default;
    IxtalGradientRow(float time, float flow, float compositionB, uint8_t curve)
        : m_time(time), m_flow(flow), m_compositionB(compositionB), m_curve(curve) {}
    virtual ~IxtalGradientRow() = default;
    IxtalGradientRow(const IxtalGradientRow&) = default;
    IxtalGradientRow& operator=(const IxtalGradientRow&) = default;

    // Moves the four fields in packet order, in the stream's direction; an
    // encoded row is logged at level 4.
    virtual void EncodeDecode(HStream& stream);

    float m_time = -1.0f;  // minutes
    float m_flow = 0.0f;   // mL/min
    float m_compositionB = 0.0f;
    uint8_t m_curve = 6;
};

// One timed event.
class IxtalEventRow {
public:
    IxtalEventRow() = default;
    IxtalEventRow(float time, uint8_t event, float parameter1, float parameter2)
        : m_time(time), m_event(event), m_parameter1(parameter1), m_parameter2(parameter2) {}
    virtual ~IxtalEventRow() = default;
    IxtalEventRow(const IxtalEventRow&) = default;
    IxtalEventRow& operator=(const IxtalEventRow&) = default;

    virtual void EncodeDecode(HStream& stream);

    float m_time = 0.0f;  // minutes
    uint8_t m_event = 1;
    float m_parameter1 = 0.0f;
    float m_parameter2 = 0.0f;
};

// The shape both tables share, over their row type.
template <class Row>
class IxtalRowTable {
public:
    static constexpr int kDefaultCapacity = 25;

    IxtalRowTable() { Resize(kDefaultCapacity); }
    virtual ~IxtalRowTable() = default;
    // A copy holds rows of its own (as the assignment below).
    IxtalRowTable(const IxtalRowTable& other) { *this = other; }
    // A source of capacity above 0: this table takes its capacity, its count
    // and its rows in use, the other rows at their defaults. A source of
    // capacity 0 or less leaves this table as it was.
    IxtalRowTable& operator=(const IxtalRowTable& other);

    // A capacity other than the current one frees the rows and allocates
    // `capacity` default rows (none for 0 or less); the count becomes 0. The
    // same capacity again changes nothing.
    void Resize(int capacity);
    // The rows in use back to their defaults; the count becomes 0.
    void Clear();
    // Copies the row behind the rows in use; false when the table is full.
    bool Add(const Row& row);

    // Encoding: the count (cut to the capacity) and the rows in use.
    // Decoding: the count, cut to the capacity, then that many rows.
    virtual void EncodeDecode(HStream& stream);

    int Capacity() const { return m_capacity; }
    int Count() const { return m_count; }
    // Row `i` of the block, 0 <= i < Capacity().
    Row& operator[](int i) { return m_rows[i]; }
    const Row& operator[](int i) const { return m_rows[i]; }

private:
    uint16_t m_count = 0;
    std::unique_ptr<Row[]> m_rows;
    int m_capacity = 0;
};

class IxtalGradientTable : public IxtalRowTable<IxtalGradientRow> {};
class IxtalEventTable : public IxtalRowTable<IxtalEventRow> {};

extern template class IxtalRowTable<IxtalGradientRow>;
extern template class IxtalRowTable<IxtalEventRow>;
