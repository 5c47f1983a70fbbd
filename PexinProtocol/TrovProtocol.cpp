/*
 * Issues the module's run, pump, event and error commands over the bus and keeps the matching
 * state in m_trov. Commands go out through Send and reads through Ask, whose text the reply
 * readers decode. TrovInit brings module and state to a known start, and quick commands end with
 * an error-word read through GetTrovError.
 */
#include "PexinProtocol/TrovProtocol.h"

#include <utility>

#include "PexinProtocol/PexinCommands.h"
#include "PexinProtocol/PexinReplies.h"

namespace pexin {

namespace {
constexpr int kErrorWordCapacity = 24;  // a 25-byte buffer with its NUL
}

TrovProtocol::TrovProtocol(TrovBus& bus, TrovVariant variant)
    : m_variant(std::move(variant)), m_bus(bus) {}

bool TrovProtocol::Send(int secondary, std::string_view command) {
    return m_bus.Put(secondary, command);
}

std::string TrovProtocol::Ask(int secondary, std::string_view command, int expectedLength,
                              int capacity) {
    std::string reply;
    // The reply itself carries the outcome: it holds whatever arrived, and the readers take
    // missing fields as 0, so an unanswered "PV" marks a pump as not present.
    m_bus.Query(secondary, command, &reply, capacity, expectedLength);
    return reply;
}

void TrovProtocol::ForEachPump(std::string_view command) {
    for (int pump = 0; pump < kPumps; ++pump) Send(PumpSecondary(pump), command);
}

void TrovProtocol::TrovInit() {
    m_trov.pumpsConfigured = 1;
    for (int pump = 0; pump < kPumps; ++pump) {
        m_trov.present[pump] = PumpPresent(Ask(PumpSecondary(pump), "PV", kPresentReplyLength));
    }
    Send(kSaAllPumps, "PE,1");
    Send(kSaRun, "X,0");
    ForEachPump("PC");
    for (int pump = 0; pump < kPumps; ++pump) {
        m_trov.highLimit[pump] = m_variant.initialHighLimit;
        m_trov.lowLimit[pump] = 0;
        m_trov.initialFlow[pump] = 0;
    }
    m_trov.lowPressureCount = 0;
    m_trov.shutdownReported = 0;
    m_trov.pollCounter = 0;
    // While this is 0, GetTrovError does not count code 4 as an error.
    m_trov.segmentsLoaded = 0;
    m_trov.hasGradient = 0;
    m_trov.autosamplerGate = 0;
    Send(kSaAutosampler, "WI,1");
    for (int pump = 0; pump < kPumps; ++pump) {
        Send(PumpSecondary(pump), "PM,#H80");
        Send(PumpSecondary(pump), "PK,#H80");
    }
}

void TrovProtocol::TrovSetPressureLimits(int pump, float high, float low) {
    if (pump < 0 || pump >= kPumps) return;
    m_trov.highLimit[pump] = high;
    m_trov.lowLimit[pump] = low;
}

void TrovProtocol::TrovPmpClear() {
    Send(kSaRun, "E");
    Send(kSaRun, "X,0");
    ForEachPump("PC");
}

void TrovProtocol::TrovEvtClear() {
    Send(kSaRun, "X,0");
    Send(kSaEvents, "QC");
}

void TrovProtocol::TrovQuickCommand(int action) {
    switch (action) {
        case 22:
            Send(kSaRun, "X,0");
            break;
        case 23:
            m_trov.shutdownReported = 0;
            Send(kSaRun, "X,1");
            break;
        case 33:
            Send(kSaRun, "X,0");
            // Sends "PF,#H0000" to each pump's own address, after the run has been ended.
            ForEachPump(HexCommand("PF,#H", 0));
            break;
        default:
            break;
    }
    // The code is not passed on, but the read can reset pollCounter, and it happens after an
    // unknown action too.
    int code = 0;
    GetTrovError(&code);
}

void TrovProtocol::StopFlow() {
    TrovQuickCommand(33);
}

void TrovProtocol::TrovEnable(float runTime, int triggerKind) {
    // 12.5 min becomes 1250 hundredths, sent as "Z,#H04E2". The run time goes out for any trigger
    // kind; a kind outside 1 to 3 gets no trigger command.
    Send(kSaRun, HexCommand("Z,#H", Hundredths(runTime, m_variant.logCategory)));
    if (triggerKind == 1 || triggerKind == 2) Send(kSaRun, "LT,1");
    if (triggerKind == 3) Send(kSaRun, "LR,1");
}

void TrovProtocol::TrovTrigger() {
    Send(kSaRun, "B");
}

bool TrovProtocol::SetImmediateEvent(int target, int action) {
    char spec[kEventSpecMax];
    const int length = EvtSpec(spec, target, action, 0);
    // EvtSpec writes no NUL, so the length has to go with the buffer. Target 3 switched on gives
    // "A,T1C,".
    Send(kSaEvents, "A" + std::string(spec, static_cast<size_t>(length)));
    return true;
}

int TrovProtocol::GetTrovError(int* code) {
    *code = ErrorCode(Ask(kSaRun, "K", kErrorReplyLength, kErrorWordCapacity));
    if (m_variant.errorReadResetsPollCounter) m_trov.pollCounter = 0;
    return ErrorCounts(*code, m_trov.segmentsLoaded != 0) ? 0 : 1;
}

}  // namespace pexin
