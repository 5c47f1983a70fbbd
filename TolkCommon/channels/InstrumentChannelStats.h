// Running statistics of the values of one data channel.
#pragma once

#include <cstdint>

class InstrumentChannelStats {
public:
    InstrumentChannelStats() { Initialize(0); }

    void Clear() { Initialize(0); }
    // Minimum, maximum and mean take `value`, no values counted, both times
    // now. The first value added replaces minimum and maximum.
    void Initialize(float value);
    // Takes the value into minimum, maximum, sum and count; the mean is
    // brought up to date by ComputeMean.
    void AddValue(float value);
    // Sum over count; 0 while no value was added.
    void ComputeMean();

    float Minimum() const { return m_fMinimum; }
    float Maximum() const { return m_fMaximum; }
    float Average() const { return m_fMean; }
    int Count() const { return m_nCount; }
    // Seconds since the epoch when the minimum or maximum was last set.
    int64_t MinimumValueTime() const { return m_tMinimumTime; }
    int64_t MaximumValueTime() const { return m_tMaximumTime; }

private:
    float m_fMinimum = 0;
    float m_fMaximum = 0;
    float m_fMean = 0;
    int32_t m_nCount = 0;
    double m_dSum = 0;
    int64_t m_tMinimumTime = 0;
    int64_t m_tMaximumTime = 0;
};
