// The method an instrument runs: its run time and two flags. The instrument
// keeps a pointer to its current one; the pump-system server derives its
// system method from it.
#pragma once

#include "TolkCommon/instrument/InstrumentDocument.h"

class InstrumentMethod : public InstrumentDocument {
public:
    // A copy takes the run time only: a copy starts with both flags false, an
    // assignment leaves the target's flags as they were.
    InstrumentMethod(const InstrumentMethod& other)
        : InstrumentDocument(other), m_runTime(other.m_runTime) {}
    InstrumentMethod& operator=(const InstrumentMethod& other) {
        m_runTime = other.m_runTime;
        return *this;
    }

    virtual void SetRunTime(float runTime) { m_runTime = runTime; }
    float RunTime() const { return m_runTime; }
    bool& WaitForWireTrigger() { return m_waitForWireTrigger; }
    bool& AtInitialConditions() { return m_atInitialConditions; }

protected:
    InstrumentMethod() = default;

private:
    float m_runTime = 0;
    bool m_waitForWireTrigger = false;
    bool m_atInitialConditions = false;
};
