/*
 * Holds the rules for copying a status and for filling, reading and emptying a method. A method's
 * tables are bounded in two ways: the counts serve the add and get functions, while the download
 * looks for the first cleared row. Clear keeps both in step and has to run before a method is
 * refilled, because adding only appends.
 */
#include "Tamber/TamberRecords.h"

#include <algorithm>
#include <iterator>

#include "TolkXML/TamberComposition.h"

// The target keeps its own read flag, unlike with the copy constructor, which copies it. A field
// added to the class must be added here too, or assignment silently leaves it out.
CTamberStatus& CTamberStatus::operator=(const CTamberStatus& other) {
    m_nStatusType = other.m_nStatusType;
    m_fRunClock = other.m_fRunClock;
    m_fFlow = other.m_fFlow;
    std::copy(std::begin(other.m_nPercent), std::end(other.m_nPercent), m_nPercent);
    m_fPressure = other.m_fPressure;
    m_fColumnTemperature = other.m_fColumnTemperature;
    m_nSpargeRate = other.m_nSpargeRate;
    std::copy(std::begin(other.m_bSparge), std::end(other.m_bSparge), m_bSparge);
    std::copy(std::begin(other.m_bOutput), std::end(other.m_bOutput), m_bOutput);
    return *this;
}

bool CTamberGradientRow::Clear() {
    m_fTime = 0;
    // 0 is a valid flow, so the end marker has to be negative.
    m_fFlow = -1.0f;
    std::fill(std::begin(m_nPercent), std::end(m_nPercent), 0);
    m_nCurve = 6;
    return true;
}

bool CTamberEventRow::Clear() {
    m_fTime = 0;
    m_eType = EventTypeEnd;
    m_eAction = EventActionNone;
    m_fParameter = 0;
    return true;
}

bool CTamberMethod::Clear() {
    m_fHighPressureLimit = 6000.0f;
    m_fLowPressureLimit = 0;
    m_fColumnTemperatureLimit = 0;
    m_fColumnTemperature = 0;
    m_nSpargeRate = 0;
    std::fill(std::begin(m_bSparge), std::end(m_bSparge), false);
    // With this value the download sends no output commands, so a cleared method leaves the
    // outputs as they are.
    std::fill(std::begin(m_eOutput), std::end(m_eOutput), EventActionUnchanged);
    m_nAnalogOutput = 1;
    m_nGradientRows = 0;
    m_nEventRows = 0;
    // Resetting the counts is not enough: the download ignores them and would send the old rows
    // again.
    for (CTamberGradientRow& row : m_Gradient) row.Clear();
    for (CTamberEventRow& row : m_Events) row.Clear();
    return true;
}

bool CTamberMethod::AddGradientRow(float time, float flow, int percentB, int percentC, int percentD,
                                   int curve) {
    if (m_nGradientRows >= kMaxRows) return false;
    CTamberGradientRow& row = m_Gradient[m_nGradientRows];
    const bool first = m_nGradientRows == 0;
    // The first row describes the starting condition, so its time and curve arguments are ignored.
    // Adding time 5, B 40, C 0, D 0 and curve 6 to an empty table stores time 0, A 60 and curve 1.
    row.m_fTime = first ? 0.0f : time;
    row.m_fFlow = flow;
    row.m_nPercent[0] = TamberPercentA(percentB, percentC, percentD);
    row.m_nPercent[1] = percentB;
    row.m_nPercent[2] = percentC;
    row.m_nPercent[3] = percentD;
    row.m_nCurve = first ? 1 : curve;
    ++m_nGradientRows;
    return true;
}

bool CTamberMethod::GetGradientRow(int i, float& time, float& flow, int& percentB, int& percentC,
                                   int& percentD, int& curve) const {
    // Checked against the rows held, not the capacity; on false the caller's variables keep their
    // values.
    if (i < 0 || i >= m_nGradientRows) return false;
    const CTamberGradientRow& row = m_Gradient[i];
    time = row.m_fTime;
    flow = row.m_fFlow;
    percentB = row.m_nPercent[1];
    percentC = row.m_nPercent[2];
    percentD = row.m_nPercent[3];
    curve = row.m_nCurve;
    return true;
}

bool CTamberMethod::AddEventRow(float time, EventTypeEnum type, EventActionEnum action,
                                float parameter) {
    if (m_nEventRows >= kMaxRows) return false;
    CTamberEventRow& row = m_Events[m_nEventRows];
    row.m_fTime = time;
    // Type and action are stored unchecked. A row of type -1 is counted here, yet it ends the
    // download.
    row.m_eType = type;
    row.m_eAction = action;
    row.m_fParameter = parameter;
    ++m_nEventRows;
    return true;
}

bool CTamberMethod::GetEventRow(int i, float& time, EventTypeEnum& type, EventActionEnum& action,
                                float& parameter) const {
    if (i < 0 || i >= m_nEventRows) return false;
    const CTamberEventRow& row = m_Events[i];
    time = row.m_fTime;
    type = row.m_eType;
    action = row.m_eAction;
    parameter = row.m_fParameter;
    return true;
}
