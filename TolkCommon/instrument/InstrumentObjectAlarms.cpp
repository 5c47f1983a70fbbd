// The module object's alarm list, and where every alarm goes besides: the
// alarm logger and the service entries of the diagnostic log.
#include <algorithm>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ComError.h"
#include "Platform/text/Format.h"
#include "TolkCommon/instrument/AlarmLogger.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"
#include "TolkCommon/packets/PeriodicRecords.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/StringTable.h"

namespace {

// The help tag the alarm logger shows an error's help by.
std::string HelpTag(uint32_t number) {
    // The leading tabs set the tag apart from the alarm text, since callers append it directly.
    // Number 12 gives two tabs and "AlarmHelp_12". The cast matches the %d conversion.
    return tolk::Format("\t\tAlarmHelp_%d", static_cast<int>(number));
}

// The string resource of a level's text for the alarm logger.
unsigned int LevelTextResource(int level) {
    // The resource numbers do not follow the order of the levels, so they are listed and not
    // computed. A level outside 0 to 3 gets a text of its own, 168.
    switch (level) {
        case 0:
            return 167;
        case 1:
            return 166;
        case 2:
            return 169;
        case 3:
            return 165;
        default:
            return 168;
    }
}

}  // namespace

// Frees only the entries below m_nAlarmCount. After a derived class has copied the entries out and
// set the count to 0, nothing is freed here, and the texts stay with their receiver.
void InstrumentObjectCommon::ClearAlarms() {
    for (int i = 0; i < m_nAlarmCount; ++i) {
        SysFreeString(m_AlarmList[i].text);
        m_AlarmList[i].text = nullptr;
    }
    m_nAlarmCount = 0;
    m_nFirstNewAlarm = 0;
}

// Example: with 5 entries, the first new one at index 3, and count 2, entries 2 to 4 move to 0 to
// 2, the count becomes 3 and the first new index 1. A negative count takes nothing.
void InstrumentObjectCommon::TakeAlarms(int count, _InstrErrorInfo* into) {
    count = std::clamp(count, 0, static_cast<int>(m_nAlarmCount));
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
        // Copying the entry copies the BSTR pointer, not the string. Clearing the list's pointer
        // afterwards leaves the receiver as the sole owner.
        if (into)
            into[i] = m_AlarmList[i];
        else
            SysFreeString(m_AlarmList[i].text);
        m_AlarmList[i].text = nullptr;
    }
    // Runs upwards because each target lies below its source, so no entry is overwritten before it
    // has been moved. Clearing the source keeps one text from being owned by two entries.
    for (int i = count; i < m_nAlarmCount; ++i) {
        m_AlarmList[i - count] = m_AlarmList[i];
        m_AlarmList[i].text = nullptr;
    }
    m_nAlarmCount -= count;
    // Stops at 0 when entries that were still new are among those taken, for example first new
    // index 1 and count 4.
    m_nFirstNewAlarm = std::max(0, static_cast<int>(m_nFirstNewAlarm) - count);
}

// Does not check for room: callers must make sure that m_nAlarmCount is below kMaxAlarms. The code
// is stored as 0, so an alarm's number is not kept in the entry.
void InstrumentObjectCommon::AppendAlarm(_eInstrAlarmLevel level, const std::string& text) {
    _InstrErrorInfo& entry = m_AlarmList[m_nAlarmCount];
    entry.level = level;
    entry.code = 0;
    entry.text = tolk::BstrFromUtf8(text);
    ++m_nAlarmCount;
}

// NOTFOUND is kept because it says more than FAILED about a module that is not there.
void InstrumentObjectCommon::FailUnlessNotFound() {
    if (GetInstrStatus() != INSTR_NOTFOUND) SetInstrStatus(INSTR_FAILED);
}

int InstrumentObjectCommon::PostAlarm(float time) {
    PeriodicAlarm* alarm = m_pInstrument ? m_pInstrument->CurrentAlarm() : nullptr;
    // A full list also returns here, before the status is touched. In the overload that takes a
    // text, an error fails the module even then.
    if (!alarm || !*alarm->Text() || m_nAlarmCount >= kMaxAlarms || alarm->Level() == 0)
        return NotHandedOut();

    const auto level = static_cast<_eInstrAlarmLevel>(alarm->Level());
    // A time of 2.5 gives "[2.50]" before the text, a time of 0 the bare text. The service text
    // below carries the time in both cases and is built from NativeText.
    const std::string text =
        time >= 0.01f ? tolk::Format("[%.2f]%s", time, alarm->Text()) : std::string(alarm->Text());
    const std::string serviceText = tolk::Format("[%.2f]%s", time, alarm->NativeText());
    AppendAlarm(level, text);
    if (level == eInstrAlarmError && GetInstrStatus() != INSTR_NOTFOUND) {
        SetInstrStatus(INSTR_FAILED);
        // Keeps UpdateState at FAILED until the connection state changes.
        m_pInstrument->SetConnectionState(CConnection::Error);
    }
    // Only the logger gets the help tag; the list keeps the plain text.
    const std::string logged = level == eInstrAlarmError ? text + HelpTag(alarm->Type()) : text;
    // Comes after AppendAlarm because it can throw: the entry is then already in the list, but the
    // service entry below is not written.
    LogAlarm(logged.c_str(), level);
    PostConnectionsDravicAlarm(level, serviceText.c_str());
    return NotHandedOut();
}

int InstrumentObjectCommon::PostAlarm(const char* text, const char* serviceText,
                                      _eInstrAlarmLevel level) {
    if (level == eInstrAlarmError) FailUnlessNotFound();
    // A null text still takes a place in the list, as an empty string. No help tag is added, since
    // this overload receives no alarm number.
    if (m_nAlarmCount < kMaxAlarms) {
        AppendAlarm(level, text ? text : "");
        LogAlarm(text ? text : "", level);
        PostConnectionsDravicAlarm(level, serviceText ? serviceText : "");
    }
    return NotHandedOut();
}

void InstrumentObjectCommon::PostAlarms(int count, _InstrErrorInfo* alarms,
                                        _eInstrAlarmLevel minimumLevel) {
    // The loop ends when the list is full, so errors further on in the array do not change the
    // status.
    for (int i = 0; i < count && m_nAlarmCount < kMaxAlarms; ++i) {
        const _InstrErrorInfo& alarm = alarms[i];
        if (alarm.level < minimumLevel) continue;
        // Works on a copy; the BSTRs of the array stay with the caller. The help tag added below
        // goes into the stored text as well as to the logger, and no service entry is written.
        std::string text = tolk::BstrToUtf8(alarm.text);
        if (alarm.level == eInstrAlarmError) {
            FailUnlessNotFound();
            text += HelpTag(static_cast<uint32_t>(alarm.code));
        }
        AppendAlarm(alarm.level, text);
        LogAlarm(text.c_str(), alarm.level);
    }
}

int InstrumentObjectCommon::NewAlarmCount(int minimumLevel) const {
    int count = 0;
    for (int i = m_nFirstNewAlarm; i < m_nAlarmCount; ++i) {
        if (m_AlarmList[i].level >= minimumLevel) ++count;
    }
    return count;
}

const char* InstrumentObjectCommon::AlarmLevelText(int level) {
    switch (level) {
        case eInstrAlarmInfo:
            return "Info";
        case eInstrAlarmWarning:
            return "Warning";
        case eInstrAlarmError:
            return "Error";
        default:
            return "";
    }
}

void InstrumentObjectCommon::LogAlarm(const char* text, _eInstrAlarmLevel level) {
    CComPtr<IAlarmLogger> logger;
    tolk::ThrowIfFailed(CoCreateInstance(CLSID_AlarmLogger, nullptr, CLSCTX_ALL, IID_IAlarmLogger,
                                         reinterpret_cast<void**>(&logger)));
    CComBSTR context(m_bstrContext ? m_bstrContext : u"");
    tolk::ThrowIfFailed(logger->SetContext(context));
    // Only the strings and the call itself are covered. A failure to create the logger or to set
    // its context, above, is thrown to the operation that posts the alarm.
    try {
        CComBSTR levelText(tolk::LoadCommonString(LevelTextResource(level)));
        CComBSTR instrument(m_strConfigName);
        CComBSTR alarmText(text);
        logger->LogAlarm(levelText, instrument, alarmText);
    } catch (...) {
        // The logger's own failures never reach the module.
    }
}

void InstrumentObjectCommon::PostConnectionsDravicAlarm(int level, const char* text) {
    SnapshotXML(true);
    const std::string header =
        tolk::Format("(%s) (%s#%s) [%s]", SystemName(), GetInstrumentModelID().c_str(),
                     m_strSerialNumber.c_str(), AlarmLevelText(level));
    // The text is passed as an argument and not as the format, so a percent sign in an alarm is
    // printed as it stands.
    DiagnosticLog(DiagServiceAlarm, header.c_str(), "%s", text ? text : "");
}
