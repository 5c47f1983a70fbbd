// The method of the Rivok column and valve organizer as it goes to the
// organizer: the payload of the load-method request (code 22), in member
// order (little-endian):
//
//   reserved (u8) 0                  run events (u8, 0 or 1) 0
//   run time (f32, min) 0            event count (u8), only while the
//   initial switch 1 to 6 (u32) 4      capacity is above 0
//   initial valve 1 to 3 (u32) 12    event rows, count x 10 bytes
//
// Switch states: 0 off, 1 on, 4 no change. Valves: a position 1 to 10, 3
// for valve 3's automatic choice, 12 no change.
//
// An event row is time (f32, min), event (u8: 1 to 6 switch 1 to 6, 7 to 9
// valve 1 to 3), action (u8: the switch action or the valve position) and
// parameter (f32, the pulse width). The method owns one block of `capacity`
// rows (25 at construction) of which the first `count` are in use; no more
// rows than the capacity are ever encoded.
#pragma once

#include <cstdint>
#include <memory>

class HStream;

class CRivokEventRow {
public:
    float m_time = -1.0f;  // minutes
    uint8_t m_event = 1;
    uint8_t m_action = 0;
    float m_parameter = 0;
};

class CRivokMethod {
public:
    static constexpr int kDefaultCapacity = 25;
    static constexpr int kSwitches = 6;
    static constexpr int kValves = 3;
    static constexpr uint32_t kSwitchUnchanged = 4;
    static constexpr uint32_t kValveUnchanged = 12;

    CRivokMethod();
    virtual ~CRivokMethod() = default;
    // A copy holds rows of its own.
    CRivokMethod(const CRivokMethod& other);
    CRivokMethod& operator=(const CRivokMethod& other);

    // A capacity other than the current one frees the rows and allocates
    // `capacity` default rows (none for 0 or less); the count becomes 0. The
    // same capacity again changes nothing.
    void Resize(int capacity);
    // Run time 0, run events off, switches 4, valves 12, every row back to
    // its defaults, count 0.
    void Clear();
    // The payload above, in the stream's direction (the organizer
    // simulator decodes it); a decoded count is cut to the capacity.
    virtual void Encode(HStream& stream);

    int Capacity() const { return m_capacity; }
    // Row `i` of the block, 0 <= i < Capacity().
    CRivokEventRow& Row(int i) { return m_rows[i]; }
    const CRivokEventRow& Row(int i) const { return m_rows[i]; }

    uint8_t m_reserved = 0;
    float m_runTime = 0;
    uint32_t m_initialSwitch[kSwitches];
    uint32_t m_initialValve[kValves];
    uint8_t m_runEvents = 0;
    uint8_t m_eventCount = 0;

private:
    std::unique_ptr<CRivokEventRow[]> m_rows;
    int m_capacity = 0;
};
