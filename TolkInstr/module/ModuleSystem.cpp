#include "TolkInstr/module/ModuleSystem.h"

#include "Platform/com/Bstr.h"
#include "TolkCommon/services/DiagnosticLog.h"

int CModuleSystem::AddError(int level, const char* text) {
    if (!text || !*text || m_nAlarmCount >= kMaxAlarms) return m_nAlarmCount;
    AddErrorEntry(*this, level, text);
    // The text comes from instruments and outside servers: never a format.
    DiagnosticLog(DiagServiceAlarm, AlarmLevelText(level), "%s", text);
    return m_nAlarmCount;
}

int AddErrorEntry(InstrumentObjectCommon& list, int level, const char* text) {
    if (list.m_nAlarmCount >= InstrumentObjectCommon::kMaxAlarms) return list.m_nAlarmCount;
    _InstrErrorInfo& entry = list.m_AlarmList[list.m_nAlarmCount];
    entry.level = static_cast<_eInstrAlarmLevel>(level);
    entry.code = 0;
    entry.text = tolk::BstrFromUtf8(text ? text : "");
    return ++list.m_nAlarmCount;
}
