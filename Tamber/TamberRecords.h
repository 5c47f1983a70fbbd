// The records of the Tamber controller's command layer: the status and the
// configuration read from the controller, and the method downloaded to it
// (limits, temperature, sparging, output states, analog output, up to 15
// gradient rows and 15 timed events). The pump-system server reads and
// fills them member by member, so their member order is shared with it.
//
// Both tables of a method end at their first cleared row (a gradient row of
// negative flow, an event row of type -1): the download stops there, not at
// the counts.
#pragma once

#include <cstddef>

// The event of an event row. -1 ends the table; 1 to 4 are the event
// outputs, 6 the sparge event; the download sends no other value.
enum EventTypeEnum : int {
    EventTypeEnd = -1,
    EventTypeOutput1 = 1,
    EventTypeOutput4 = 4,
    EventTypeSparge = 6,
};

// What an event does to its output, or an initial output state: 0 opens, 1
// closes, 2 pulses (events only); 3 is the cleared value and leaves an
// output as it is. The download sends no other value.
enum EventActionEnum : int {
    EventActionNone = -1,
    EventActionOpen = 0,
    EventActionClose = 1,
    EventActionPulse = 2,
    EventActionUnchanged = 3,
};

// What starts the controller's run clock.
enum TriggerSource : int {
    TriggerGpib = 1,  // the device trigger on the bus
    TriggerWire = 2,  // the contact-closure input
};

class CTamberStatus {
public:
    CTamberStatus() = default;
    CTamberStatus(const CTamberStatus& other) = default;
    // Every field but the read flag.
    CTamberStatus& operator=(const CTamberStatus& other);

    bool WasRead() const { return m_bRead; }

    int m_nStatusType = 0;  // 0 ready, 1 running, other values alarms
    float m_fRunClock = 0;  // minutes
    float m_fFlow = 0;      // mL/min
    int m_nPercent[4] = {};
    float m_fPressure = 0;
    float m_fColumnTemperature = 0;  // negative without heater
    int m_nSpargeRate = 0;
    bool m_bSparge[4] = {};
    bool m_bOutput[4] = {};  // closed
    bool m_bRead = false;
};

class CTamberConfig {
public:
    static constexpr size_t kIdentificationSize = 128;

    bool WasRead() const { return m_bRead; }

    char m_szIdentification[kIdentificationSize] = {};
    int m_nParameter10 = 0;  // the pump head size
    bool m_bHeaterPresent = false;
    float m_fHighPressureLimit = 0;
    float m_fLowPressureLimit = 0;
    float m_fColumnTemperatureLimit = 0;
    float m_fColumnTemperatureSetPoint = 0;
    int m_nParameter9 = 0;
    bool m_bRead = false;
};

class CTamberGradientRow {
public:
    CTamberGradientRow() { Clear(); }
    // Time 0, flow -1 (the end marker), percentages 0, curve 6.
    bool Clear();

    float m_fTime;  // minutes
    float m_fFlow;  // mL/min
    int m_nPercent[4];
    int m_nCurve;
};

class CTamberEventRow {
public:
    CTamberEventRow() { Clear(); }
    // Time 0, type -1 (the end marker), action -1, parameter 0.
    bool Clear();

    float m_fTime;  // minutes
    EventTypeEnum m_eType;
    EventActionEnum m_eAction;
    float m_fParameter;
};

class CTamberMethod {
public:
    static constexpr int kMaxRows = 15;

    CTamberMethod() { Clear(); }
    // High pressure limit 6000, the other values 0 or false, outputs 3,
    // analog output 1, both tables empty.
    bool Clear();

    // Appends a row with percent A = 100 - B - C - D; the table's first row
    // is stored at time 0 with curve 1. False when 15 rows are held.
    bool AddGradientRow(float time, float flow, int percentB, int percentC, int percentD,
                        int curve);
    // Row i's values but percent A; false outside the rows held.
    bool GetGradientRow(int i, float& time, float& flow, int& percentB, int& percentC,
                        int& percentD, int& curve) const;
    // False when 15 rows are held.
    bool AddEventRow(float time, EventTypeEnum type, EventActionEnum action, float parameter);
    bool GetEventRow(int i, float& time, EventTypeEnum& type, EventActionEnum& action,
                     float& parameter) const;
    int GradientRowCount() const { return m_nGradientRows; }
    int EventRowCount() const { return m_nEventRows; }

    float m_fHighPressureLimit;
    float m_fLowPressureLimit;
    float m_fColumnTemperatureLimit;
    float m_fColumnTemperature;
    int m_nSpargeRate;
    bool m_bSparge[4];
    EventActionEnum m_eOutput[4];
    int m_nAnalogOutput;
    int m_nGradientRows;
    int m_nEventRows;
    CTamberGradientRow m_Gradient[kMaxRows];
    CTamberEventRow m_Events[kMaxRows];
};
