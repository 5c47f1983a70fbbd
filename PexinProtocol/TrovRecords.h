// The records of a Pexin module download: the setup that the setup chain
// reads (one gradient method with its timed events) and one pump's gradient
// segment as the segment generator builds it. They belong to whoever builds
// them; `FreeTrovMemory` frees a setup built on the heap with new and its
// row arrays with new[].
#pragma once

#include <cstdint>

// One gradient segment of one pump.
struct pmpsegparams {
    static constexpr int kSteps = 120;

    uint8_t segmentNumber = 0;  // 1..255, counted per pump within one download
    uint16_t startTime = 0;     // hundredths of a minute from the run start
    uint16_t duration = 0;      // tenths of a minute, at least 1
    uint16_t startFlow = 0;     // flow counts (mL/min x 2000)
    uint16_t endFlow = 0;
    struct Step {
        int8_t step;    // -127..127
        uint8_t count;  // at least 1
    } steps[kSteps] = {};
};

// One gradient row: the flows reached at `time`.
struct trovGradient {
    float time;       // minutes
    float totalFlow;  // mL/min
    float percentA;
    float percentB;
    float percentC;
    uint8_t curve;  // 1..11
};

// One timed event.
struct trovEvent {
    float time;  // minutes
    uint8_t target;
    uint8_t action;
    float parameter;  // minutes, for pulse and repeat actions
};

// A gradient method for the setup chain.
struct trovSetup {
    static constexpr uint8_t kKind = 2;

    uint8_t kind;           // must be kKind
    uint8_t moduleAddress;  // informational
    uint8_t detectors[4];   // always 0
    uint8_t hasGradient;
    float initialFlowA;  // mL/min at the pump head
    float initialFlowB;
    float initialFlowC;     // the auxiliary pump
    float maximumPressure;  // psi, every pump
    float minimumPressure;
    uint8_t gradientCount;
    trovGradient* gradient;  // gradientCount rows
    uint8_t eventCount;
    trovEvent* events;  // eventCount rows
};

// The setup chain's task argument; not read.
struct TASK_REC {};

// Frees a setup made with new and its row arrays made with new[].
void FreeTrovMemory(trovSetup* setup);
