// The setup chain of the Pexin module: a whole gradient method with its
// events, pressure limits, segments and initial flows.
#include <string>

#include "PexinProtocol/PexinCommands.h"
#include "PexinProtocol/TrovProtocol.h"
#include "Platform/clock/Clock.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace pexin {

namespace {
// A setup that never succeeds spends 6 * (50 + 300) = 2100 ms in sleeps, because the retry pause
// also follows the last failed try.
constexpr int kPumpSetupTries = 6;
constexpr uint32_t kSettleMs = 50;
constexpr uint32_t kRetryMs = 300;
}  // namespace

// Returns the first reason to refuse the method, or an empty string. SetupTrov calls it before it
// sends or clears anything on the device. The null checks come first because the loops below index
// the rows.
std::string TrovProtocol::RefusalOf(const trovSetup* setup) const {
    if (setup->gradientCount > 0 && setup->gradient == nullptr) return "gradient rows missing";
    if (setup->eventCount > 0 && setup->events == nullptr) return "event rows missing";
    for (int i = 0; i < setup->gradientCount; ++i) {
        if (!FitsHundredths(setup->gradient[i].time)) {
            return "gradient time " + std::to_string(setup->gradient[i].time) + " min";
        }
    }
    for (int i = 0; i < setup->eventCount; ++i) {
        const trovEvent& event = setup->events[i];
        if (!FitsHundredths(event.time)) return "event time " + std::to_string(event.time) + " min";
        // For these two actions the parameter must fit the same range as a time; the parameters of
        // other actions go unchecked here.
        const bool timed = event.action == kActionPulse || event.action == kActionRepeat;
        if (timed && !FitsHundredths(event.parameter)) {
            return "event parameter " + std::to_string(event.parameter) + " min";
        }
    }
    if (setup->eventCount > 0) {
        // The limit applies to the events together, so rows that each pass can still be refused as
        // a whole.
        const size_t length = EventCommand(setup->events, setup->eventCount).size();
        if (length > kEventCommandMax) {
            return "event command of " + std::to_string(length) + " bytes";
        }
    }
    return {};
}

int TrovProtocol::SetupTrov(const trovSetup* setup, const TASK_REC* /*task*/, int value) {
    m_armed = value;
    if (setup == nullptr || setup->kind != trovSetup::kKind) return kSetupWrongKind;
    if (std::string refusal = RefusalOf(setup); !refusal.empty()) {
        DiagnosticLog(DiagError, m_variant.logCategory, "SetupTrov refused: %s", refusal.c_str());
        return kSetupFailed;
    }

    int code = 0;
    GetTrovError(&code);
    TrovEvtClear();
    TrovPmpClear();
    TrovDetSetup(setup);
    if (setup->eventCount != 0) TrovEvtSetup(setup);

    m_trov.hasGradient = setup->hasGradient;
    if (!setup->hasGradient) {
        // TrovPmpInit sends whatever is stored here, so the flows of an earlier method must not
        // remain.
        for (float& flow : m_trov.initialFlow) flow = 0;
        return kSetupDone;
    }
    // Detectors and events have already been handled by now, so a failure from here on does not
    // take those steps back.
    if (!m_trov.pumpsConfigured || !TrovCheckExsistingPumps(setup, false)) {
        if (m_variant.invalidMethod) m_variant.invalidMethod();
        return kSetupFailed;
    }
    bool done = false;
    // Each try repeats the whole pump setup and lets it settle before asking. A nonzero result
    // from GetTrovError ends the loop; the value in code is not examined.
    for (int attempt = 0; attempt < kPumpSetupTries && !done; ++attempt) {
        TrovPmpSetup(setup, false);
        tolk::GetClock().SleepMs(kSettleMs);
        done = GetTrovError(&code) != 0;
        if (!done) tolk::GetClock().SleepMs(kRetryMs);
    }
    // Must be stored before TrovPmpInit, which reads the flows from m_trov and not from the setup.
    m_trov.initialFlow[0] = setup->initialFlowA;
    m_trov.initialFlow[1] = setup->initialFlowB;
    m_trov.initialFlow[2] = setup->initialFlowC;
    TrovPmpInit();
    return done ? kSetupDone : kSetupFailed;
}

// Refuses a method that wants a positive initial flow or gradient share from an absent pump. With
// present[1] false, a single row with percentB 30 gives false, while 0 passes. skipRows limits the
// check to the initial flows.
bool TrovProtocol::TrovCheckExsistingPumps(const trovSetup* setup, bool skipRows) const {
    const float initial[kPumps] = {setup->initialFlowA, setup->initialFlowB, setup->initialFlowC};
    for (int pump = 0; pump < kPumps; ++pump) {
        if (!m_trov.present[pump] && initial[pump] > 0) return false;
    }
    if (setup->gradientCount == 0 || skipRows) return true;
    for (int row = 0; row < setup->gradientCount; ++row) {
        const trovGradient& line = setup->gradient[row];
        const float percent[kPumps] = {line.percentA, line.percentB, line.percentC};
        for (int pump = 0; pump < kPumps; ++pump) {
            if (!m_trov.present[pump] && percent[pump] > 0) return false;
        }
    }
    return true;
}

void TrovProtocol::TrovPmpSetup(const trovSetup* setup, bool skipGradient) {
    Send(kSaAllPumps, "PE,0");
    Send(kSaRun, "X,0");
    ForEachPump("PC");
    for (int pump = 0; pump < kPumps; ++pump) {
        TrovSetPressureLimits(pump, setup->maximumPressure, setup->minimumPressure);
    }
    m_trov.lowPressureCount = 0;
    m_trov.shutdownReported = 0;
    for (int pump = 0; pump < kPumps; ++pump) {
        Send(PumpSecondary(pump), "PM,#H80");
        Send(PumpSecondary(pump), "PK,#H80");
        Send(PumpSecondary(pump), "PA,1");
    }
    // Zero rows or skipGradient put segmentsLoaded back to 0, so a mark from an earlier method
    // does not survive.
    if (setup->gradientCount > 0 && !skipGradient) {
        m_trov.segmentsLoaded = 1;
        GradientSetup(setup);
    } else {
        m_trov.segmentsLoaded = 0;
    }
}

void TrovProtocol::TrovPmpInit() {
    Send(kSaRun, "X,0");
    m_trov.shutdownReported = 0;
    for (int pump = 0; pump < kPumps; ++pump) {
        const uint16_t counts = FlowCounts(m_trov.initialFlow[pump], m_variant.logCategory);
        Send(PumpSecondary(pump), HexCommand("PF,#H", counts));
    }
}

void TrovProtocol::TrovDetSetup(const trovSetup* /*setup*/) {
    for (int secondary = kSaFirstDetector; secondary <= kSaLastDetector; ++secondary) {
        Send(secondary, "C,0");
    }
}

}  // namespace pexin

// Takes ownership: the setup must come from new and its two arrays from new[], and none of them
// may be used afterwards. Null arrays are fine, since delete[] ignores null.
void FreeTrovMemory(trovSetup* setup) {
    if (setup == nullptr) return;
    delete[] setup->gradient;
    delete[] setup->events;
    delete setup;
}
