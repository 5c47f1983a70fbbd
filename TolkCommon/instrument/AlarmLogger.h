// The alarm logger: a COM component outside the suite that keeps the alarms
// of every module for the host, together with the host's context of the
// moment. When it is not installed it cannot be created, and posting an
// alarm reports that to its caller (tests register a fake with
// CoRegisterClassObject).
#pragma once

#include "Platform/com/Bstr.h"
#include "Platform/com/Unknown.h"

struct IAlarmLogger : IUnknown {
    // Logs one alarm: the level's text, the instrument (the module's
    // configuration name) and the alarm text.
    virtual HRESULT LogAlarm(BSTR level, BSTR instrument, BSTR text) = 0;
    // The host's context text the next alarms belong to.
    virtual HRESULT SetContext(BSTR context) = 0;
};

inline constexpr IID IID_IAlarmLogger = {
    0x13913E26, 0xC882, 0x4C1F, {0xAC, 0x0D, 0x28, 0xF7, 0x38, 0x2D, 0xB0, 0xEC}};
inline constexpr CLSID CLSID_AlarmLogger = {
    0x7DB72F96, 0x17B1, 0x41CA, {0x81, 0x21, 0xC0, 0x04, 0x35, 0xE0, 0xD2, 0x7F}};
TOLK_INTERFACE_ID(IAlarmLogger, IID_IAlarmLogger);
