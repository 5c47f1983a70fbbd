// The status records that the Ixtal and Fennick adapters write into the
// system status document during the status walk, one per pump slot.
#pragma once

#include <cstdint>

// An Ixtal pump's status as its status reply gives it.
struct IxtalStatusEntry {
    uint16_t state = 0;  // 0 initializing, 1 idle, 2 running, 3 error, 4/5 diagnostic, 6 priming
    float flow = 0;      // mL/min
    float compositionA = 0;
    float compositionB = 0;
    float runTime = 0;  // minutes
    float pressure = 0;
    int32_t flowSourceA = 0;
    int32_t flowSourceB = 0;
    int32_t ventState = 0;  // 0 vent, 1 closed, 2 system
};

// A Fennick pump's status. The adapter writes all but the switches, which
// only a load of a status text fills.
struct FennickStatusEntry {
    int32_t error = 0;
    int32_t switch1 = 0;
    int32_t switch2 = 0;
    float flow = 0;          // mL/min, scaled by 100 / head size
    float compositionA = 0;  // percent
    float compositionB = 0;
    float pressure = 0;
    int32_t state = 0;  // 0 idle, 1 running, 2 gradient complete, 3 waiting for trigger
};
