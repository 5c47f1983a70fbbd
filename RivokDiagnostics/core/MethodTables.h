// The three built-in test methods of the Rivok diagnostics program, as the
// request of LoadMethod (22) carries them. The payload is exactly the bytes
// of the table, in this order:
//
//   u8 0 | f32 run time, min | 6 x u32 initial switches | 3 x u32 initial
//   valves | u8 run events 1 | u8 event count | events
//
// and each event is f32 time (min), u8 target, u8 value and f32 pulse
// width (0.1 in every event): 43 bytes plus 10 per event, 203 bytes for
// method 1 and 293 for methods 2 and 3.
//
// Methods 2 and 3 step in tenths of a minute; step k is at (float)(k * 0.1),
// the double product rounded once to single precision.
#pragma once

#include <cstdint>
#include <vector>

#include "RivokDiagnostics/core/DiagPacket.h"

namespace rivok {

struct MethodEvent {
    float time = 0;  // min
    uint8_t target = 0;
    uint8_t value = 0;
    float pulseWidth = 0.1f;
};

struct MethodTable {
    uint8_t reserved = 0;
    float runTime = 0;  // min
    uint32_t initialSwitches[6] = {};
    uint32_t initialValves[3] = {};
    uint8_t runEvents = 1;
    std::vector<MethodEvent> events;
};

inline constexpr int kMethodCount = 3;

// Built-in method `number` (1 to 3); an empty table (no events) for any
// other number.
MethodTable BuiltInMethod(int number);

// Request of LoadMethod with one of the built-in tables.
class RivokMethodPacket : public DiagPacket {
public:
    // The longest table: 43 bytes and 25 events.
    static constexpr int kCapacity = 293;
    explicit RivokMethodPacket(int number);
    void EncodeDecode() override;

    MethodTable m_table;
};

}  // namespace rivok
