// What the host sees of a module: its instrument status, and the entries of
// its alarm list. The values and the entry layout are the host's and pass
// through the host interfaces unchanged.
#pragma once

#include <cstdint>

#include "Platform/com/Bstr.h"

// The names carry "INSTR_" before the texts StrInstrStatus gives them, as
// FAILED is already the COM result test.
enum _InstrStatus : int32_t {
    INSTR_NOTFOUND = 0,
    INSTR_INITIALIZING = 1,
    INSTR_IDLE = 2,
    INSTR_READYTOTRIGGER = 3,
    INSTR_BUSY = 4,
    INSTR_RUNNING = 5,
    INSTR_FAILED = 6,
    INSTR_INDIAG = 7,
    INSTR_TERMINATED = 8,
    INSTR_UNKNOWN = 9,
};

// The level of an alarm; level 3 fails the module.
enum _eInstrAlarmLevel : int32_t {
    eInstrAlarmInfo = 1,
    eInstrAlarmWarning = 2,
    eInstrAlarmError = 3,
};

// One entry of the alarm list, and the element of the array the host's
// error-information call returns.
struct _InstrErrorInfo {
    _eInstrAlarmLevel level;
    // 0 in the entries of the list; the help number in an array handed to
    // PostAlarms.
    int32_t code;
    // Owned by the list while the entry is in it.
    BSTR text;
};
