// CRivokStatus: the status of the Rivok organizer as its status reply
// carries it, 46 bytes in member order (little-endian):
//
//   offset  0  u8      not interpreted
//   offset  1  u32     state: 0 initializing, 1 idle, 2 running, 3 run
//                      complete, 4 error
//   offset  5  f32     run time, minutes
//   offset  9  u8      remote alarms: not 0 while the organizer reports an error
//   offset 10  6 x u32 switch 1 to 6 (0 off, 1 on)
//   offset 34  3 x u32 valve 1 to 3: a position 1 to 10, 11 not installed
//
// The organizer's status record embeds one, and the system status document
// keeps one for the organizer. A reply shorter than 46 bytes leaves the
// fields after its end at 0 (HStream's rule for what was not received).
#pragma once

#include <cstdint>

class HStream;

class CRivokStatus {
public:
    static constexpr int kSwitches = 6;
    static constexpr int kValves = 3;

    // Moves the 46 bytes in the stream's direction.
    void EncodeDecode(HStream& stream);
    bool HasErrors() const { return m_remoteAlarms != 0; }

    uint8_t m_reserved = 0;
    uint32_t m_state = 1;
    float m_runTime = 0;  // minutes
    uint8_t m_remoteAlarms = 0;
    uint32_t m_switch[kSwitches] = {};
    uint32_t m_valve[kValves] = {1, 1, 1};
};
