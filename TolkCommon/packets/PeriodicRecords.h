// What an instrument reports while it runs: its status, its alarm and its
// wire-trigger flag. Each instrument type derives its own records, adds its
// fields and implements EncodeDecode; these bases hold what the rest of the
// suite reads without knowing the instrument type.
#pragma once

#include <cstdint>
#include <string>

#include "TolkCommon/packets/CommandData.h"

// A derived status decodes its fields in EncodeDecode and sets m_bErrors from
// them when decoding (an encoding stream leaves the flag alone).
class PeriodicStatus : public CommandData {
public:
    virtual bool HaveErrors() { return m_bErrors; }
    virtual const unsigned char* Text() { return reinterpret_cast<const unsigned char*>(m_szText); }

    bool m_bErrors = false;
    char m_szText[41] = {};
    // Minutes into the current run, written by the instrument before each
    // decode; -1.0 while the instrument has no connection.
    float m_fRunElapsedTime = -1.0f;
};

class PeriodicAlarm : public CommandData {
public:
    unsigned char& Level() { return m_byLevel; }
    float& Value() { return m_fValue; }
    uint32_t& Type() { return m_dwType; }
    const char* Text() const { return m_szText; }
    const char* NativeText() const { return m_szNativeText; }

    // Both texts, each cut to 80 bytes; a null text stores an empty one.
    void SetText(const char* text, const char* nativeText);
    // Level, value and text, type 0; the native text only when given (a null
    // native text keeps the one held).
    void Set(int level, const char* text, const char* nativeText, float value);
    // Level, value, type and text; the text is also the native text.
    void Set(int level, unsigned int type, const char* text, float value);
    // Level, value, type, text and (when given) native text.
    void Set(int level, unsigned int type, const char* text, const char* nativeText, float value);

    // An alarm is active when it has a type and a native text other than
    // "None" (compared exactly).
    bool IsActive() const;

    uint8_t m_byLevel = 0;
    float m_fValue = 0;
    uint32_t m_dwType = 0;  // 0: no active alarm
    char m_szText[81] = {};
    char m_szNativeText[81] = {};
    std::string m_strExtra;
};

class WireTrigger : public CommandData {
public:
    unsigned char Trigger() const { return m_bWireTrigger; }
    virtual void SetWireTrigger(bool wait) { m_bWireTrigger = wait ? 1 : 0; }

    uint8_t m_bWireTrigger = 0;
};
