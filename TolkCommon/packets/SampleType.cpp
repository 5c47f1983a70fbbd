/*
 * Classifies the next run from three settings and a stored function. The predicates compare with
 * explicit on and off values, so a setting that was never set matches neither, and GetFunction
 * turns their answers into one result by fixed priority.
 */
#include "TolkCommon/packets/SampleType.h"

bool SampleType::HasRunTime() const {
    // Accepts 1 to 35999 seconds; 36000 is kept for the baseline monitor, which needs both
    // settings off.
    return m_runTimeSeconds != 0 && m_runTimeSeconds < kBaselineMonitorSeconds;
}

bool SampleType::IsEquilibrate() const {
    return m_runEvents == kNo && m_wireTrigger == kNo && HasRunTime();
}

bool SampleType::IsInject() const {
    return m_runEvents == kYes && m_wireTrigger == kYes && HasRunTime() && !IsSpecialFunction();
}

bool SampleType::IsInjectImmediate() const {
    return m_runEvents == kYes && m_wireTrigger == kNo && HasRunTime();
}

bool SampleType::IsBaselineMonitor() const {
    return m_runEvents == kNo && m_wireTrigger == kNo &&
           m_runTimeSeconds == kBaselineMonitorSeconds;
}

bool SampleType::IsDataRun() const {
    return IsInject() || IsEquilibrate() || IsInjectImmediate() || IsBaselineMonitor();
}

bool SampleType::IsSpecialFunction() const {
    return m_function >= PurgeDetector && m_function <= SystemPrep;
}

SampleType::Function SampleType::GetFunction() const {
    // Order matters: a stored WashNeedle yields to an equilibrate run, but wins when both settings
    // are on, since IsInject then fails.
    if (IsEquilibrate()) return Equilibrate;
    if (IsInject()) return InjectOnWireTrigger;
    if (IsInjectImmediate()) return ConditionOrInject;
    if (IsBaselineMonitor()) return BaselineMonitor;
    if (IsSpecialFunction()) return m_function;
    return None;
}

const char* SampleType::DescribeFunction() const {
    static constexpr const char* kTexts[] = {
        "Undefined",        "Equilibrate",    "Inject(HW)",     "Condition/Inject(SW)",
        "Baseline Monitor", "Purge Detector", "Purge Injector", "Refresh Syringe",
        "Wash Needle",      "Wet Prime",      "System Prep",
    };
    // The texts must follow the enum's order; GetFunction returns only 0 to 10, so the index stays
    // inside the table.
    return kTexts[GetFunction()];
}
