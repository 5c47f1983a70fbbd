// The records that the Pexin front end (`HalvorPexin`) exchanges with its
// callers: a method and a status for the three-pump Pexin module, and a
// method and a status for a two-pump module (the Fennick records), which
// the front end can download and read too.
//
// Event targets: 1 and 2 are the switches, 3 to 6 the event outputs 1 to 4
// (which the module calls "T1" to "T4"), 7, 8 and 9 flow changes of pumps
// A, B and C. Event rows are the download's own `trovEvent` rows and the
// two-pump gradient rows its `trovGradient` rows (the row's flow is the
// total flow of both pumps).
//
// The records own no memory: they copy and assign member by member. Counts
// are public; the front end reads no more rows than a record holds, whatever
// a count says.
#pragma once

#include <cstdint>
#include <string>

#include "PexinProtocol/TrovRecords.h"

// A pump of the module.
enum PumpLocation : int { PumpA = 0, PumpB = 1, PumpC = 2 };

// The module's event outputs, "T1" to "T4".
constexpr int kPexinOutputs = 4;

// Output state "unchanged" of the initial outputs.
constexpr uint8_t kOutputUnchanged = 255;

// A method of the three-pump Pexin module. The member order is the one the
// Lusk driver's method conversion fills.
struct Pexin_Method {
    static constexpr int kMaxEvents = 15;

    // Zeroes every row and sets the count to 0; `eventsEnabled` stays.
    void ClearEvents();
    // Appends a row; false when kMaxEvents rows are held.
    bool AddEventRow(float time, uint8_t target, uint8_t action, float parameter);

    float initialFlow[3] = {};  // mL/min of pumps A, B, C at the start
    float highPressureLimit[3] = {6000.0f, 6000.0f, 6000.0f};  // psi; 0 disables the test
    float lowPressureLimit[3] = {};                            // psi
    std::string flowContribution[3];                           // carried, not sent
    // Outputs 1 to 4 at the download: 0 off, 1 on, kOutputUnchanged.
    uint8_t initialOutputs[4] = {kOutputUnchanged, kOutputUnchanged, kOutputUnchanged,
                                 kOutputUnchanged};
    bool eventsEnabled = false;
    int eventCount = 0;  // rows in use, 0 to kMaxEvents
    trovEvent events[kMaxEvents] = {};
};

// The status of a Pexin module as the front end reads it.
struct Pexin_Status {
    static constexpr int kTextSize = 25;

    Pexin_Status() = default;
    Pexin_Status(const Pexin_Status& other) { *this = other; }
    // Copies every field; the text is cut to kTextSize - 1 characters.
    Pexin_Status& operator=(const Pexin_Status& other);

    char text[kTextSize] = "0";  // the module's version, "nn.nn"
    int state = 2;               // 2 after every read
    bool error = false;          // alarms are queued
    float flow[3] = {};          // mL/min of pumps A, B, C
    float pressure[3] = {};      // psi
    uint8_t outputs[4] = {};     // outputs 1 to 4, 0 or 1
};

// A gradient method of a two-pump module.
struct Fennick_Method {
    static constexpr int kMaxRows = 50;

    Fennick_Method() { Clear(); }

    // Empties both tables: counts 0, every row zeroed with curve 1.
    void Clear();
    // Appends a gradient row (percent C 0); the first row is stored with
    // time 0 and curve 1. False when kMaxRows rows are held.
    bool AddGradientRow(float time, float flow, float percentA, float percentB, uint8_t curve);
    // Appends an event row for output `target` (1 to 4): the row holds
    // `target` + 2, the module's targets 3 to 6, which go out as "T1" to
    // "T4". False when kMaxRows rows are held.
    bool AddEventRow(float time, uint8_t target, uint8_t action, float parameter);
    int GetNumGradientRows() const { return gradientCount; }
    const trovGradient* GetGradientTablePointer() const { return gradient; }
    int GetNumEventRows() const { return eventCount; }
    const trovEvent* GetEventTablePointer() const { return events; }
    // The flows of pumps A and B at the first gradient row (0 without one).
    float GetInitalFlowA() const;
    float GetInitalFlowB() const;

    float maximumPressure = 0;  // psi
    float minimumPressure = 0;  // psi
    uint8_t initialOutputs[4] = {kOutputUnchanged, kOutputUnchanged, kOutputUnchanged,
                                 kOutputUnchanged};
    int gradientCount = 0;
    int eventCount = 0;
    trovGradient gradient[kMaxRows];  // totalFlow: mL/min of both pumps
    trovEvent events[kMaxRows];
};

// The status of a two-pump module.
struct Fennick_Status {
    Fennick_Status() = default;
    Fennick_Status(const Fennick_Status& other) { *this = other; }
    // Copies every field; the text is cut as in Pexin_Status.
    Fennick_Status& operator=(const Fennick_Status& other);

    char text[Pexin_Status::kTextSize] = "0";
    int state = 0;  // 1 while the module runs, else 0
    bool error = false;
    float totalFlow = 0;  // mL/min
    float pressure = 0;   // psi, the higher of pumps A and B
    float percentA = 100;
    float percentB = 0;
    uint8_t outputs[4] = {};
};
