// The shutdown alarms of the Pexin module and their queue.
#include <cstdio>
#include <cstring>
#include <utility>

#include "Lusk/PumpLusk.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

// The text of a shutdown alarm code, and whether the pump's name follows it.
struct AlarmText {
    // Null marks a code without a text here; InsError then reports the number itself.
    const char* text;
    bool namesPump;
};

// Code 71 has no case because InsError builds its text, with the value, on its own. Its test for
// 71 must therefore come before the test for a null text.
AlarmText TextOf(int code) {
    switch (code) {
        case 72:
        case 73:
        case 74:
            return {"Pump high pressure shutdown", true};
        case 75:
        case 76:
        case 77:
            return {"Pump low  pressure shutdown", true};
        case 78:
            return {"Attemped to use invalid pump", false};
        case 79:
            return {"STOP INT line shutdown", false};
        default:
            return {nullptr, false};
    }
}

}  // namespace

Pexin_Alarm::Pexin_Alarm(Severity severity_, const char* text_) : severity(severity_) {
    tolk::CopyText(text, text_ != nullptr ? text_ : "");
}

void PumpLusk::InsError(int code, int value) {
    static const char* const pumpNames[] = {"Pump A", "Pump B", "Pump C"};
    const int address = GetAddress();
    char text[256];
    const AlarmText known = TextOf(code);
    if (code == 71) {
        std::snprintf(text, sizeof text, "Pump (%02d): %s (%d)", address,
                      "Pump status fault shutdown", value);
    } else if (known.text == nullptr) {
        std::snprintf(text, sizeof text, "Pump (%02d): Unknown Error(%d)", address, code);
    } else if (known.namesPump) {
        // Codes 72 to 74 and 75 to 77 each run through pumps A, B and C, so the remainder picks
        // the name: 76 gives 4 % 3 = 1, "Pump B".
        std::snprintf(text, sizeof text, "Pump (%02d): %s %s", address, known.text,
                      pumpNames[(code - 72) % 3]);
    } else {
        std::snprintf(text, sizeof text, "Pump (%02d): %s", address, known.text);
    }
    DiagnosticLog(DiagDebug, "Debug", "InsError() found \"%s\"", text);
    AddAlarm(Pexin_Alarm::Shutdown, text);
}

bool PumpLusk::AddAlarm(Pexin_Alarm::Severity severity, const char* text) {
    DiagnosticLog(DiagDebug, "Debug", "PumpLusk::AddAlarm(%d,\"%s\")", severity,
                  text != nullptr ? text : "(no text)");
    // tail points at the link to fill, not at an alarm, so an empty queue needs no case of its
    // own: the new alarm goes straight into m_alarms. Appending at the end lets GetAlarm take the
    // oldest from the head.
    Pexin_Alarm** tail = &m_alarms;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = new Pexin_Alarm(severity, text);
    return true;
}

bool PumpLusk::GetAlarm(Pexin_Alarm::Severity* severity, char* text) {
    if (m_alarms == nullptr) {
        *severity = Pexin_Alarm::None;
        text[0] = '\0';
        return false;
    }
    Pexin_Alarm* oldest = std::exchange(m_alarms, m_alarms->next);
    *severity = oldest->severity;
    // Copies the whole array whatever the text's length, so the caller's buffer must hold all 84
    // bytes. It has to happen before the delete below.
    std::memcpy(text, oldest->text, Pexin_Alarm::kTextSize);
    delete oldest;
    return true;
}
