#include "TolkInstr/module/ModuleSystem.h"

#include "Platform/com/Bstr.h"

int CModuleSystem::AddError(int level, const char* text) {
    return AddErrorEntry(*this, level, text);
}

int AddErrorEntry(InstrumentObjectCommon& list, int level, const char* text) {
    if (list.m_nAlarmCount >= InstrumentObjectCommon::kMaxAlarms) return list.m_nAlarmCount;
    _InstrErrorInfo& entry = list.m_AlarmList[list.m_nAlarmCount];
    entry.level = static_cast<_eInstrAlarmLevel>(level);
    entry.code = 0;
    entry.text = tolk::BstrFromUtf8(text ? text : "");
    return ++list.m_nAlarmCount;
}
