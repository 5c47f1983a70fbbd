// The records of the Corrin column heater's command layer: the status and
// configuration read from the heater and the method sent to it. The
// pump-system server reads them member by member, so their member order is
// shared with it. Temperatures are in degrees here and in tenths on the bus.
#pragma once

#include <cstddef>

class CCorrinStatus {
public:
    CCorrinStatus() = default;
    CCorrinStatus(const CCorrinStatus& other) = default;
    // Every field but the read flag.
    CCorrinStatus& operator=(const CCorrinStatus& other);

    bool WasRead() const { return m_bRead; }

    int m_nAlarmState = 0;  // 0 none, 1 under the lower limit, 2 over the upper
    float m_fMeasured = 0;
    float m_fSetPoint = 0;
    float m_fLowerLimit = 0;
    float m_fUpperLimit = 0;
    bool m_bRead = false;
};

class CCorrinConfig {
public:
    static constexpr size_t kIdentificationSize = 128;

    bool WasRead() const { return m_bRead; }

    char m_szIdentification[kIdentificationSize] = {};
    float m_fLowerLimit = 0;
    float m_fUpperLimit = 0;
    float m_fSetPoint = 0;
    bool m_bRead = false;
};

class CCorrinMethod {
public:
    CCorrinMethod() { Clear(); }
    // Heater off, limits 18.0 and 70.0, set point 23.0.
    bool Clear();

    int m_bEnabled;  // 0: heater off
    float m_fLowerLimit;
    float m_fUpperLimit;
    float m_fSetPoint;
};
