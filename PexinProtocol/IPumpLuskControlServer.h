// The interface of the Pexin module server, `PumpLuskControlServer`
// ("PumpLusk.PumpLuskControlServer.1"), and the records that cross it. A
// client drives Pexin modules on the IEEE-488 bus through it without
// linking the server: it includes this header alone and creates the class
// in process (CoCreateInstance with CLSID_PumpLuskControlServer).
//
// Records are natural structs with fixed-width fields. The three records
// without pointers keep the sizes their clients read (40, 20 and 16 bytes);
// the method and status records hold pointers and are read by field.
//
// Ownership: every out-record (and for ReadAllErrors every string and the
// array of them) is allocated with CoTaskMemAlloc and belongs to the caller,
// who frees it with CoTaskMemFree. The in-record of SetSeparationMethod stays
// the caller's; the server keeps a copy.
//
// The interface is dual: IDispatch reaches every member by DISPID 1 to 12,
// but the members that take a record or an array of strings (2, 3, 8, 9)
// answer DISP_E_TYPEMISMATCH there and are called through the vtable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/com/DispatchTable.h"

enum PumpLuskTriggerType : int32_t {
    PumpLuskGET = 0,
    PumpLuskContactClose = 1,
};

enum PumpLuskSwitchType : int32_t {
    PumpLuskSwitchOff = 0,
    PumpLuskSwitchOn = 1,
};

enum PumpLuskEventType : int32_t {
    PumpLuskSwitch1 = 1,
    PumpLuskSwitch2 = 2,
    PumpLuskEvent1 = 3,
    PumpLuskEvent2 = 4,
    PumpLuskEvent3 = 5,
    PumpLuskEvent4 = 6,
    PumpLuskFlowA = 7,
    PumpLuskFlowB = 8,
    PumpLuskFlowC = 9,
};

enum PumpLuskStates : int32_t {
    PumpLusk_Idle = 0,
    PumpLusk_Running = 1,
    PumpLusk_GradientComplete = 2,
    PumpLusk_WaitingForTrigger = 3,
};

// The module's version and which pumps it has (1 present, 0 absent).
struct PumpLuskConfiguration {
    char versionStr[25];  // NUL-terminated
    int32_t hasAPump;
    int32_t hasBPump;
    int32_t hasCPump;
};
static_assert(sizeof(PumpLuskConfiguration) == 40);
static_assert(offsetof(PumpLuskConfiguration, hasAPump) == 28);
static_assert(offsetof(PumpLuskConfiguration, hasCPump) == 36);

// One gradient row: the flow and composition reached at timeMinutes.
struct PumpLuskGradientSegment {
    float timeMinutes;
    float flowMlMin;
    float percentA;
    float percentB;
    int32_t curveType;  // 1 to 11
};
static_assert(sizeof(PumpLuskGradientSegment) == 20);
static_assert(offsetof(PumpLuskGradientSegment, curveType) == 16);

// One timed event: a switch or output turned on or off.
struct PumpLuskEventSegment {
    float timeMinutes;
    PumpLuskEventType eventType;
    PumpLuskSwitchType action;
    float parameter;
};
static_assert(sizeof(PumpLuskEventSegment) == 16);
static_assert(offsetof(PumpLuskEventSegment, parameter) == 12);

// A separation method: limits, initial flows and switches, the gradient and
// the timed events.
struct PumpLuskInstrumentMethod {
    float runTimeMinutes;
    float maximumSystemPressureLimitPsi;
    float minimumSystemPressureLimitPsi;
    int32_t numGradientLines;
    PumpLuskGradientSegment* gradientLine;  // numGradientLines rows
    PumpLuskTriggerType triggerType;
    float systemFlowRateMlMin;
    float percentA;  // percent, 0 to 100
    float percentB;
    float auxFlowRateMlMin;
    PumpLuskSwitchType switch1;
    PumpLuskSwitchType switch2;
    PumpLuskSwitchType event1;
    PumpLuskSwitchType event2;
    PumpLuskSwitchType event3;
    PumpLuskSwitchType event4;
    int32_t numEventLines;
    PumpLuskEventSegment* eventTableLine;  // numEventLines rows
};

// What a status poll reads.
struct PumpLuskStatus {
    char* statusString;  // always null
    int32_t haveErrors;  // 1 while the server holds error texts
    int32_t switch1;     // 0 or 1
    int32_t switch2;
    int32_t event1;
    int32_t event2;
    int32_t event3;
    int32_t event4;
    float systemFlowRateMlMin;  // flow A + flow B
    float percentA;             // flow A / (flow A + flow B), a fraction 0 to 1
    float percentB;
    float systemPressurePsi;  // mean of the present pumps among A and B
    float auxFlowRateUlMin;   // flow of pump C
    float auxPressurePsi;
    PumpLuskStates state;
};

struct IPumpLuskControlServer : IDispatch {
    // Empties the error texts, makes a new module controller for the
    // address (0 to 32), makes it current, clears the bus and initialises
    // the module.
    virtual HRESULT InitializeInstrument(INT Ieee488AddressPump) = 0;
    // The current module's version and pumps, in a new record.
    virtual HRESULT GetInstrumentConfiguration(PumpLuskConfiguration** configuration) = 0;
    // Keeps a copy of the method; nothing is sent.
    virtual HRESULT SetSeparationMethod(PumpLuskInstrumentMethod* method) = 0;
    // Downloads the kept method, armed to report waiting for a trigger.
    virtual HRESULT GoToInitialConditions() = 0;
    // Sets the kept method's total flow (mL/min) and composition, then
    // downloads it, not armed.
    virtual HRESULT ChangeFlow(FLOAT flowRateuLMin, FLOAT percentA, FLOAT percentB) = 0;
    virtual HRESULT ConditionColumn(FLOAT runTimeMinutes, LONG runEvents) = 0;
    virtual HRESULT Equilibrate(FLOAT runTimeMinutes) = 0;
    // Polls the current module into a new record. A module that does not
    // answer gives the all-zero record and S_FALSE.
    virtual HRESULT ReadStatus(PumpLuskStatus** Status) = 0;
    // Every error text collected, in order; with resetErrors non-zero the
    // server forgets them.
    virtual HRESULT ReadAllErrors(LONG resetErrors, INT* numErrors, char*** errors) = 0;
    // A device trigger to the current module; with triggerAll also a group
    // trigger to addresses 0 to 30.
    virtual HRESULT Trigger(LONG triggerAll) = 0;
    // Stops every pump of the current module at once.
    virtual HRESULT StopFlow() = 0;
    // Makes the controller of an initialised address current.
    virtual HRESULT SetPump(INT Ieee488AddressPump) = 0;
};

inline constexpr CLSID CLSID_PumpLuskControlServer = {
    0x66A8E415, 0x0BA9, 0x43DC, {0x93, 0x5E, 0xE1, 0x0D, 0x1A, 0x38, 0xBF, 0x68}};
inline constexpr IID IID_IPumpLuskControlServer = {
    0x3AA09A7B, 0x8046, 0x462A, {0x99, 0x63, 0xD1, 0xE0, 0x62, 0x7C, 0x1D, 0xF7}};
// The type library PUMPLuskLib, named in the class's registration.
inline constexpr GUID LIBID_PUMPLuskLib = {
    0x1755C9B7, 0xDE16, 0x486E, {0xB8, 0x9D, 0x3E, 0x6B, 0x81, 0x18, 0x42, 0xFB}};
TOLK_INTERFACE_ID(IPumpLuskControlServer, IID_IPumpLuskControlServer);

// Defined by the server library.
template <>
const tolk::DispatchTable<IPumpLuskControlServer>& tolk::DispatchTableOf<IPumpLuskControlServer>();
