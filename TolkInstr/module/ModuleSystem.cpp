/*
 * Keeps the alarm list within its bound and without repeats, and logs what AddError puts into it.
 * AddErrorEntry makes the capacity and repeat checks again because it can also be called directly
 * on a list.
 */
#include "TolkInstr/module/ModuleSystem.h"

#include <string_view>

#include "Platform/com/Bstr.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/services/DiagnosticLog.h"

int CModuleSystem::AddError(int level, const char* text) {
    // These checks come before the log call, so a repeated alarm is not logged a second time
    // either.
    if (!text || !*text || m_nAlarmCount >= kMaxAlarms || HoldsErrorEntry(*this, level, text))
        return m_nAlarmCount;
    AddErrorEntry(*this, level, text);
    // The text comes from instruments and outside servers: never a format.
    DiagnosticLog(DiagServiceAlarm, AlarmLevelText(level), "%s", text);
    return m_nAlarmCount;
}

bool HoldsErrorEntry(const InstrumentObjectCommon& list, int level, const char* text) {
    const std::u16string wanted = tolk::Utf8ToUtf16(text ? text : "");
    for (int i = 0; i < list.m_nAlarmCount; ++i) {
        const _InstrErrorInfo& entry = list.m_AlarmList[i];
        // SysStringLen gives the stored length, so the comparison does not end at an embedded
        // null. An entry with a null text never matches.
        if (entry.level == level && entry.text &&
            std::u16string_view(entry.text, SysStringLen(entry.text)) == wanted)
            return true;
    }
    return false;
}

int AddErrorEntry(InstrumentObjectCommon& list, int level, const char* text) {
    if (list.m_nAlarmCount >= InstrumentObjectCommon::kMaxAlarms ||
        HoldsErrorEntry(list, level, text))
        return list.m_nAlarmCount;
    _InstrErrorInfo& entry = list.m_AlarmList[list.m_nAlarmCount];
    entry.level = static_cast<_eInstrAlarmLevel>(level);
    entry.code = 0;
    entry.text = tolk::BstrFromUtf8(text ? text : "");
    return ++list.m_nAlarmCount;
}
