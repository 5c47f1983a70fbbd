// What the Ethernet modules' alarm records do after their fields were
// decoded: a stream that failed leaves the text empty; the text is also the
// native text, and an alarm with a text is active (type 1). True when the
// read failed.
#pragma once

#include "Platform/text/Utf.h"
#include "TolkCommon/packets/HStream.h"
#include "TolkCommon/packets/PeriodicRecords.h"

inline bool FinishAlarmDecode(PeriodicAlarm& alarm, const HStream& stream) {
    const bool failed = stream.Failed();
    if (failed) alarm.m_szText[0] = '\0';
    tolk::CopyText(alarm.m_szNativeText, alarm.m_szText);
    alarm.m_dwType = alarm.m_szText[0] != '\0' ? 1 : 0;
    return failed;
}
