// What the next run of a module does with its sample, derived from the run's
// settings (run events, wire trigger, run time) and a maintenance function
// that method parameters may set.
#pragma once

#include <cstdint>

class SampleType {
public:
    enum Function : uint32_t {
        None = 0,
        Equilibrate = 1,
        InjectOnWireTrigger = 2,
        ConditionOrInject = 3,
        BaselineMonitor = 4,
        PurgeDetector = 5,
        PurgeInjector = 6,
        RefreshSyringe = 7,
        WashNeedle = 8,
        WetPrime = 9,
        SystemPrep = 10,
    };

    // The run time that marks a baseline monitor, in seconds.
    static constexpr uint32_t kBaselineMonitorSeconds = 36000;

    void Reset() { *this = SampleType(); }

    void SetRunEvents(bool on) { m_runEvents = on ? kYes : kNo; }
    void SetWireTrigger(bool on) { m_wireTrigger = on ? kYes : kNo; }
    void SetRunTime(unsigned int seconds) { m_runTimeSeconds = seconds; }
    unsigned int GetRunTime() const { return m_runTimeSeconds; }
    void SetFunction(Function function) { m_function = function; }

    bool RunEvents() const { return m_runEvents == kYes; }
    bool WireTrigger() const { return m_wireTrigger == kYes; }

    bool IsEquilibrate() const;
    bool IsInject() const;
    bool IsInjectImmediate() const;
    bool IsCondition() const { return IsInjectImmediate(); }
    bool IsBaselineMonitor() const;
    bool IsDataRun() const;
    // A maintenance function (5 to 10) is stored.
    bool IsSpecialFunction() const;

    // The first that holds: equilibrate, inject on the wire trigger (unless a
    // maintenance function is stored), inject at once, baseline monitor, the
    // stored maintenance function; else None.
    Function GetFunction() const;
    const char* DescribeFunction() const;

private:
    // Values of the two settings: not set, off, on.
    static constexpr uint32_t kUnset = 0;
    static constexpr uint32_t kNo = 1;
    static constexpr uint32_t kYes = 2;

    bool HasRunTime() const;

    uint32_t m_runEvents = kUnset;
    uint32_t m_wireTrigger = kUnset;
    uint32_t m_runTimeSeconds = 0;
    Function m_function = None;
};
