/*
 * Fills an alarm record and judges whether it is active; the shorter Set overloads both end in the
 * one with five parameters.
 */
#include "TolkCommon/packets/PeriodicRecords.h"

#include <cstring>

#include "Platform/text/Utf.h"

void PeriodicAlarm::SetText(const char* text, const char* nativeText) {
    tolk::CopyText(m_szText, text);
    tolk::CopyText(m_szNativeText, nativeText);
}

void PeriodicAlarm::Set(int level, const char* text, const char* nativeText, float value) {
    // Type 0 makes IsActive answer false whatever the texts say.
    Set(level, 0, text, nativeText, value);
}

void PeriodicAlarm::Set(int level, unsigned int type, const char* text, float value) {
    // A null text becomes "" here because a null native text would leave the previous alarm's text
    // in place.
    Set(level, type, text, text ? text : "", value);
}

void PeriodicAlarm::Set(int level, unsigned int type, const char* text, const char* nativeText,
                        float value) {
    m_byLevel = static_cast<uint8_t>(level);
    m_dwType = type;
    m_fValue = value;
    tolk::CopyText(m_szText, text);
    if (nativeText) tolk::CopyText(m_szNativeText, nativeText);
}

bool PeriodicAlarm::IsActive() const {
    return m_dwType != 0 && m_szNativeText[0] != '\0' && std::strcmp(m_szNativeText, "None") != 0;
}
