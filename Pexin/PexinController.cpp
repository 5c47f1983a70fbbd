/*
 * Brings a module into a known state and loads runs into it: a method becomes a setup record,
 * which is sent before the switches and outputs are set and the run is enabled. Bus access comes
 * from the private base, and the protocol base is given this same object to talk through. The run
 * flags, the armed value, the error texts and the communications latch are in the shared server
 * state, while the failure counts belong to the controller.
 */
#include "Pexin/PexinController.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "Pexin/ServerState.h"
#include "PexinProtocol/PexinCommands.h"
#include "PexinProtocol/PexinReplies.h"

namespace {

constexpr int kIdentifyCapacity = 99;  // a 100-byte buffer with its NUL
constexpr int kFailuresBeforeReport = 3;
constexpr int kCommunicationsError = 76;
constexpr int kMostRows = 255;  // what the setup record's counts carry
constexpr uint8_t kAnyAddress = 255;
constexpr int kSoftwareTrigger = 1;
constexpr int kWireTrigger = 3;

pexin::TrovVariant ServerVariant() {
    pexin::TrovVariant variant;
    variant.logCategory = "PexinCONTROL";
    variant.initialHighLimit = PexinController::kInitialHighLimit;
    variant.errorReadResetsPollCounter = false;
    variant.logSegments = true;
    // The callback captures nothing and looks up the shared state when it runs, so it does not
    // depend on any controller.
    variant.invalidMethod = [] {
        SharedServerState()->errors.AddError("Invalid method for current configuration.");
    };
    return variant;
}

// The rows a method carries: none for a negative count or a missing array,
// at most 255.
int RowsOf(int count, const void* lines) {
    // The cap also protects the later cast to uint8_t: 300 rows become 255, where the bare cast
    // would give 44.
    return lines != nullptr ? std::clamp(count, 0, kMostRows) : 0;
}

// Makes SetupRecord release its record through FreeTrovMemory instead of the default delete.
struct SetupFree {
    void operator()(trovSetup* setup) const { FreeTrovMemory(setup); }
};
using SetupRecord = std::unique_ptr<trovSetup, SetupFree>;

// The setup record of a download: the method's limits, initial flows,
// gradient and events, with a gradient always.
SetupRecord SetupOf(const PumpLuskInstrumentMethod& method) {
    SetupRecord setup(new trovSetup{});
    setup->kind = trovSetup::kKind;
    setup->moduleAddress = kAnyAddress;
    setup->hasGradient = 1;
    // Dividing by 100 turns a percentage into a flow: 2.0 at percentA 30 gives 0.6 for pump A.
    // Pump C takes the auxiliary flow whole.
    setup->initialFlowA = method.systemFlowRateMlMin * method.percentA / 100;
    setup->initialFlowB = method.systemFlowRateMlMin * method.percentB / 100;
    setup->initialFlowC = method.auxFlowRateMlMin;
    setup->maximumPressure = method.maximumSystemPressureLimitPsi;
    setup->minimumPressure = method.minimumSystemPressureLimitPsi;

    const int rows = RowsOf(method.numGradientLines, method.gradientLine);
    setup->gradientCount = static_cast<uint8_t>(rows);
    // Zero rows give a null pointer together with a count of 0, and the loop below does not run.
    setup->gradient = rows > 0 ? new trovGradient[rows] : nullptr;
    for (int i = 0; i < rows; ++i) {
        const PumpLuskGradientSegment& line = method.gradientLine[i];
        setup->gradient[i] = {line.timeMinutes, line.flowMlMin,
                              line.percentA,    line.percentB,
                              /*percentC=*/0,   static_cast<uint8_t>(line.curveType)};
    }
    const int events = RowsOf(method.numEventLines, method.eventTableLine);
    setup->eventCount = static_cast<uint8_t>(events);
    setup->events = events > 0 ? new trovEvent[events] : nullptr;
    for (int i = 0; i < events; ++i) {
        const PumpLuskEventSegment& line = method.eventTableLine[i];
        // Any action other than PumpLuskSwitchOn is sent as off.
        const int action = line.action == PumpLuskSwitchOn ? pexin::TrovProtocol::kActionOn
                                                           : pexin::TrovProtocol::kActionOff;
        setup->events[i] = {line.timeMinutes, static_cast<uint8_t>(line.eventType),
                            static_cast<uint8_t>(action), /*parameter=*/0};
    }
    return setup;
}

}  // namespace

// Bases are built in the order the class lists them, so the bus part is complete before
// TrovProtocol receives *this.
PexinController::PexinController(int address)
    : PexinServerBus(address), TrovProtocol(*this, ServerVariant()) {}

void PexinController::Initialise() {
    // The result of the clear is not looked at; the identification check decides whether the
    // initialisation goes on.
    InterfaceClear();
    InitialiseModule();
}

void PexinController::InitialiseModule() {
    // Latch and count restart before the check, so a failure right here is already the first of
    // the four that lead to a report.
    SharedServerState()->communicationsErrorLatch = false;
    m_identificationFailures = 0;
    // Set ahead of the check, so it holds even when the module does not answer and the method ends
    // early. The pump loop of the poll runs only while it is set.
    m_trov.pumpsConfigured = 1;
    if (!IdentificationCheck()) return;
    // Present flags from "PV", pumps cleared, limits 4000 and 0, and every
    // count, flag and initial flow of the state cleared.
    TrovInit();
    m_trov.consecutiveErrors = 0;
    m_pumpMissing = 0;
}

bool PexinController::IdentificationCheck() {
    if (pexin::AnswersIdentification(Ask(pexin::kSaIdentify, "I", 0, kIdentifyCapacity))) {
        return true;
    }
    SharedServerState shared;
    // The latch is tested first, so counting stops once it is set. Failures 1 to 3 pass silently;
    // the 4th (4 > 3) adds the text and sets the latch. A success does not clear the count, so the
    // failures need not be consecutive. The latch is shared: a report by one controller also
    // silences the others.
    if (!shared->communicationsErrorLatch && ++m_identificationFailures > kFailuresBeforeReport) {
        AddShutdownText(kCommunicationsError);
        shared->communicationsErrorLatch = true;
    }
    return false;
}

bool PexinController::Configuration(std::string* version, bool* hasA, bool* hasB, bool* hasC) {
    std::string reply;
    // Without a reply the method returns before it has touched any of the caller's outputs.
    if (!Query(pexin::kSaIdentify, "I", &reply, kIdentifyCapacity, 0)) return false;
    *version = pexin::VersionText(reply);
    bool* present[pexin::kPumps] = {hasA, hasB, hasC};
    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        *present[pump] =
            pexin::PumpPresent(Ask(pexin::PumpSecondary(pump), "PV", 0, kIdentifyCapacity));
    }
    return true;
}

void PexinController::Download(const PumpLuskInstrumentMethod& method, int armed) {
    const SetupRecord setup = SetupOf(method);
    {
        // RunState reports waiting for a trigger only while both flags are clear and the armed
        // value is non-zero, so a flag left from the previous run would hide the waiting state.
        SharedServerState shared;
        shared->runningSeen = shared->completeSeen = false;
        shared->armed = armed;
    }
    SetupTrov(setup.get(), nullptr, armed);
    // Switches 1 and 2 ("R1", "R2") and outputs 1 to 4 ("T1" to "T4").
    const PumpLuskSwitchType outputs[] = {method.switch1, method.switch2, method.event1,
                                          method.event2,  method.event3,  method.event4};
    // Targets count from 1 and the array from 0: target 3 takes outputs[2], which is event1 and
    // goes out as "T1".
    for (int target = 1; target <= 6; ++target) SetImmediateEvent(target, outputs[target - 1]);
    // Enabling comes last, once the setup, switches and outputs have been sent. Every trigger type
    // except PumpLuskGET uses the wire trigger.
    TrovEnable(method.runTimeMinutes,
               method.triggerType != PumpLuskGET ? kWireTrigger : kSoftwareTrigger);
}

void PexinController::QuickStop() {
    StopFlow();
}

void PexinController::Trigger(bool all) {
    // The qualifier is needed: a plain Trigger(all) would call this method again without end.
    PexinServerBus::Trigger(all);
}

void PexinController::AddShutdownText(int code) {
    static const char* const kTexts[] = {
        "Pump status fault shutdown",         // 71
        "Pump high pressure shutdown",        // 72
        "Pump low  pressure shutdown",        // 73
        "Attemped to use invalid pump",       // 74
        "STOP INT line shutdown",             // 75
        "Communications error.",              // 76
        "Pump configuration fault shutdown",  // 77
    };
    constexpr int kFirst = 71;
    // Follows the table's size, 71 + 7 - 1 = 77, so a text appended to the table extends the range
    // by itself.
    constexpr int kLast = kFirst + static_cast<int>(std::size(kTexts)) - 1;
    SharedServerState shared;
    if (code >= kFirst && code <= kLast) {
        shared->errors.AddError(kTexts[code - kFirst]);
    } else {
        shared->errors.AddErrorPrintf("Unknown Error(%d)", code);
    }
}
