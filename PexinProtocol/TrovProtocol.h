// The Pexin module protocol as the Lusk driver and the Pexin server both
// speak it: the commands of the Trov processor, the event command text (EvtSpec),
// the curve tables and segment generator, the 255-byte segment block and the
// setup chain that loads a gradient method. One object per module, over the
// bus access its owner gives (`TrovBus`, which must outlive it); where the
// two sides differ, `TrovVariant` says how. Nothing here is process-wide.
//
// Not thread-safe: the owner serialises calls.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "PexinProtocol/TrovBus.h"
#include "PexinProtocol/TrovRecords.h"

namespace pexin {

// Where the two sides of the suite speak the protocol differently.
struct TrovVariant {
    const char* logCategory = "Lusk";
    // High pressure limit of every pump after TrovInit, psi.
    float initialHighLimit = 6000.0f;
    // Reading the error word starts the poll's count of polls again.
    bool errorReadResetsPollCounter = true;
    // Each gradient segment and segment block is logged.
    bool logSegments = false;
    // Told before SetupTrov refuses a method the module's pumps cannot run.
    std::function<void()> invalidMethod;
};

// The protocol state of one module (the Trov state).
struct TrovState {
    float highLimit[3] = {};  // psi; 0 disables the test
    float lowLimit[3] = {};
    uint16_t lowPressureCount = 0;
    uint8_t present[3] = {};
    uint8_t shutdownReported = 0;
    uint8_t autosamplerGate = 0;     // while 0 the poll drains autosampler messages
    uint8_t pollCounter = 0;         // polls since the last error-word read
    uint32_t consecutiveErrors = 0;  // counting error-word reads in a row
    float initialFlow[3] = {};       // mL/min
    uint8_t hasGradient = 0;
    uint16_t segmentsLoaded = 0;
    uint8_t pumpsConfigured = 0;

    // One more counting error-word read in a row; the count stays at its
    // largest value rather than wrap, so a lasting error is reported at
    // every read. The new count.
    uint32_t CountConsecutiveError() {
        if (consecutiveErrors < std::numeric_limits<uint32_t>::max()) ++consecutiveErrors;
        return consecutiveErrors;
    }
};

class TrovProtocol {
public:
    static constexpr int kCurvePoints = pmpsegparams::kSteps;
    static constexpr int kSegmentBlockSize = 255;
    // Longest event command text EvtSpec writes.
    static constexpr int kEventSpecMax = 12;
    // The event command, "Q" and every event, fits this many bytes.
    static constexpr int kEventCommandMax = 500;
    // Event actions.
    static constexpr int kActionOff = 0;
    static constexpr int kActionOn = 1;
    static constexpr int kActionPulse = 28;   // the parameter is the pulse length
    static constexpr int kActionRepeat = 29;  // the parameter is the repeat period
    // SetupTrov's results.
    static constexpr int kSetupDone = 1;
    static constexpr int kSetupWrongKind = 98;
    static constexpr int kSetupFailed = 99;

    TrovProtocol(TrovBus& bus, TrovVariant variant);
    TrovProtocol(const TrovProtocol&) = delete;
    TrovProtocol& operator=(const TrovProtocol&) = delete;
    virtual ~TrovProtocol() = default;

    const TrovState& State() const { return m_trov; }
    int ArmedValue() const { return m_armed; }

    // Module commands.
    void TrovInit();
    void TrovSetPressureLimits(int pump, float high, float low);
    void TrovPmpClear();
    void TrovEvtClear();
    // 22 ends the run, 23 also re-arms shutdown reporting ("X,1"), 33 ends
    // the run and sets every flow to 0; then the error word is read.
    void TrovQuickCommand(int action);
    void StopFlow();
    // Run time in minutes; trigger kinds 1 and 2 software ("LT,1"), 3
    // contact closure ("LR,1").
    void TrovEnable(float runTime, int triggerKind);
    void TrovTrigger();
    bool SetImmediateEvent(int target, int action);

    // Download.
    // Writes one event command text (at most kEventSpecMax bytes, no NUL)
    // and returns its length.
    static int EvtSpec(char* buffer, int target, int action, float parameter);
    // Fills the kCurvePoints fractions of `curve` (1..11); any other curve
    // leaves the table as it was.
    static void GenTable(int curve, float* table);
    // Fills the duration, flows and steps of a segment; the caller sets its
    // number and start time.
    static void GenSubSeg(pmpsegparams* segment, const float* table, float duration,
                          float startFlow, float endFlow);
    void LoadSegment(const pmpsegparams* segment, const trovSetup* setup, int pump);
    // Loads a whole method: 1 done, 98 not a setup of kind 2, 99 refused or
    // failed. `value` is kept as the armed value.
    int SetupTrov(const trovSetup* setup, const TASK_REC* task, int value);
    // Why SetupTrov would refuse a setup before sending anything (a time or a
    // pulse length the commands cannot carry, an event list over
    // kEventCommandMax bytes, rows missing), or empty.
    std::string RefusalOf(const trovSetup* setup) const;
    void TrovEvtSetup(const trovSetup* setup);
    // The event command of `count` rows: "Q", then each row's event command
    // text and its time.
    std::string EventCommand(const trovEvent* events, int count) const;
    bool TrovCheckExsistingPumps(const trovSetup* setup, bool skipRows) const;
    void TrovPmpSetup(const trovSetup* setup, bool skipGradient);
    void GradientSetup(const trovSetup* setup);
    void TrovPmpInit();
    void TrovDetSetup(const trovSetup* setup);

protected:
    // Reads the error word into `code`: 0 when it counts as an error, else 1.
    int GetTrovError(int* code);

    bool Send(int secondary, std::string_view command);
    // The reply received (possibly short or empty after a failure).
    std::string Ask(int secondary, std::string_view command, int expectedLength,
                    int capacity = kReplyCapacity);

    static constexpr int kReplyCapacity = 1999;

    TrovState m_trov;
    const TrovVariant m_variant;

private:
    void ForEachPump(std::string_view command);

    TrovBus& m_bus;
    int m_armed = 0;
};

// The 255-byte block that carries a segment: "PD,#J", the number, start time,
// duration and flows big-endian, the steps and a checksum that makes bytes 5
// to 254 sum to 0 modulo 256.
std::string EncodeSegmentBlock(const pmpsegparams& segment);
// The two's complement of the 8-bit sum of `bytes`.
uint8_t SegmentChecksum(std::string_view bytes);

}  // namespace pexin
