// The status poll of the Pexin module: error word, run state, autosampler
// messages, pumps, pressure limits, outputs and switches, and the shutdown
// that follows an alarm.
#include <cmath>

#include "Lusk/PumpLusk.h"
#include "PexinProtocol/PexinCommands.h"
#include "PexinProtocol/PexinReplies.h"
#include "Platform/clock/Clock.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

constexpr int kErrorReadEvery = 3;  // the error word is read on the poll after this many
constexpr int kErrorsBeforeAlarm = 3;
constexpr int kStatusFault = 71;
constexpr int kHighPressureA = 72;
constexpr int kLowPressureA = 75;
constexpr int kStopIntLine = 79;
constexpr int kPumpLost = 0x800;
constexpr uint32_t kLowPressureSeconds = 59;

}  // namespace

bool PumpLusk::PollStatus(PumpLuskPexinStatus* status) {
    // The first failed transfer ends the poll.
    BusPort::Poll poll(Port());
    TrovPoll(status);
    for (auto& pump : status->pumps) {
        // The negated test also catches NaN, for which flow >= 0 is false; flow < 0 would let it
        // through.
        if (!(pump.flow >= 0)) pump.flow = 0;
    }
    return !poll.Ended();
}

void PumpLusk::TrovPoll(PumpLuskPexinStatus* status) {
    bool shutdown = false;
    int errorValue = 0;
    // Starting from 0, three polls pass and the fourth reads the error word. In the others
    // errorValue stays 0, and PollPumps puts that into a lost pump's alarm.
    if (++m_trov.pollCounter > kErrorReadEvery) {
        const bool counts = GetTrovError(&errorValue) == 0;
        // Tested before counts is used, so a failed transfer neither adds to the run of errors
        // below nor resets it.
        if (Port().PollEnded()) return;
        if (counts) {
            // Every counting read past the third raises the alarm again.
            if (m_trov.CountConsecutiveError() > kErrorsBeforeAlarm)
                InsError(kStatusFault, errorValue);
        } else {
            m_trov.consecutiveErrors = 0;
        }
    }

    const std::string state = Ask(pexin::kSaRun, "V", pexin::kStatusReplyLength);
    // Without this return, a reply that never came would be parsed and would overwrite the running
    // state.
    if (Port().PollEnded()) return;
    status->running = pexin::RunState(state) == pexin::kRunning ? 1 : 0;
    if (m_trov.autosamplerGate == 0 &&
        (pexin::StatusWord(state) & pexin::kAutosamplerMessage) != 0) {
        const std::string reply = Ask(pexin::kSaAutosampler, "WR", 0);
        if (Port().PollEnded()) return;
        const std::string_view message = pexin::AutosamplerMessage(reply);
        DiagnosticLog(DiagDebug, "Lusk", "Autosampler message discarded: %.*s",
                      static_cast<int>(message.size()), message.data());
    }

    if (m_trov.pumpsConfigured) {
        if (!PollPumps(status, errorValue, &shutdown)) return;
        const int code = PressureCondition(*status);
        // The flag makes one lasting condition raise one alarm. PressureCondition clears it once
        // it finds neither high nor low pressure, so the next episode is reported again.
        if (code != 0 && !m_trov.shutdownReported) {
            m_trov.shutdownReported = 1;
            InsError(code, 0);
            shutdown = true;
        }
    }

    const uint8_t bits = pexin::OutputBits(Ask(pexin::kSaEvents, "GR", pexin::kOutputsReplyLength));
    if (Port().PollEnded()) return;
    // Not held back by shutdownReported, unlike the pressure alarms: each poll that finds the bit
    // set queues an alarm.
    if (bits & pexin::kStopIntLine) {
        InsError(kStopIntLine, 0);
        shutdown = true;
    }
    status->switch1 = (bits & pexin::kSwitch1) ? 1 : 0;
    status->switch2 = (bits & pexin::kSwitch2) ? 1 : 0;
    for (int output = 0; output < 4; ++output) {
        status->outputs[output] = (bits & pexin::kOutputBits[output]) ? 1 : 0;
    }

    if (shutdown) {
        Send(pexin::kSaAllPumps, "PN");
        Send(pexin::kSaRun, "E");
        Send(pexin::kSaRun, "X,0");
    }
}

// The presence flags carry over from poll to poll. A pump raises its alarm on the change from
// present to absent, and clearing the flag keeps later polls silent until it has answered again.
// Pressures are asked pump by pump, the flows of all three in one query at the end.
bool PumpLusk::PollPumps(PumpLuskPexinStatus* status, int errorValue, bool* shutdown) {
    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        const int secondary = pexin::PumpSecondary(pump);
        float& pressure = status->pumps[pump].pressure;
        const std::string present = Ask(secondary, "PV", pexin::kPresentReplyLength);
        if (Port().PollEnded()) return false;
        if (pexin::PumpPresent(present)) {
            m_trov.present[pump] = 1;
            const std::string reply = Ask(secondary, "PP", pexin::kPressureReplyLength);
            if (Port().PollEnded()) return false;
            pressure = static_cast<float>(pexin::PressurePsi(reply));
            continue;
        }
        pressure = 0;
        if (m_trov.present[pump]) {
            m_trov.present[pump] = 0;
            // For pump C with an errorValue of 0 this is 3 | 0x800 = 0x803, which the alarm shows
            // as 2051.
            InsError(kStatusFault, errorValue | (pump + 1) | kPumpLost);
            *shutdown = true;
        }
    }
    const auto counts = pexin::ReadFlowCounts(Ask(pexin::kSaAllPumps, "PU", 0));
    if (Port().PollEnded()) return false;
    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        // An absent pump gets 0 whatever the reply says, and that also keeps LowPressure from
        // reporting it.
        status->pumps[pump].flow =
            m_trov.present[pump] ? static_cast<float>(counts[pump] / pexin::kCountsPerMlMin) : 0;
    }
    return true;
}

int PumpLusk::PressureCondition(const PumpLuskPexinStatus& status) {
    const int high = HighPressure(status);
    // Leaves before the low-pressure count is touched, so an episode already being timed goes on.
    if (high != 0) return high;
    const int low = LowPressure(status);
    if (low == 0) {
        m_trov.shutdownReported = 0;
        m_trov.lowPressureCount = 0;
        return 0;
    }
    // Low pressure counts once it has held for more than 59 s (rounded).
    const uint32_t now = tolk::GetClock().TickCount();
    // A count of 0 marks the first poll of an episode, the only one that sets the start. The timer
    // is shared by the pumps: low pressure that passes from A to B keeps the same start.
    if (m_trov.lowPressureCount == 0) m_lowPressureStart = now;
    ++m_trov.lowPressureCount;
    // 59,400 ms rounds to 59 and still waits; 59,500 ms rounds to 60 and is reported.
    const auto seconds =
        static_cast<uint32_t>(std::lround(tolk::TickDiff(now, m_lowPressureStart) / 1000.0));
    if (seconds <= kLowPressureSeconds) return 0;
    // The next low reading starts a new wait. If the condition simply lasts, shutdownReported
    // stops TrovPoll from queuing it a second time.
    m_trov.lowPressureCount = 0;
    return low;
}

int PumpLusk::HighPressure(const PumpLuskPexinStatus& status) const {
    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        const float pressure = status.pumps[pump].pressure;
        const float limit = m_trov.highLimit[pump];
        // A pressure equal to the limit passes: with a limit of 6000, 6000 is accepted and 6001 is
        // reported. With several pumps over their limits, the first in order gives the code.
        if (m_trov.present[pump] && limit > 0 && pressure > limit) {
            DiagnosticLog(DiagDebug, "Lusk", "Found high pressure %.1f on %s (hi limit: %.1f)",
                          pressure, pexin::PumpLetter(pump), limit);
            return kHighPressureA + pump;
        }
    }
    return 0;
}

int PumpLusk::LowPressure(const PumpLuskPexinStatus& status) const {
    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        const auto& reading = status.pumps[pump];
        // The flow must be above 0, so a pump that stands still isn't reported for having no
        // pressure. With a limit of 0, only a negative pressure would count as low.
        if (reading.pressure < m_trov.lowLimit[pump] && reading.flow > 0)
            return kLowPressureA + pump;
    }
    return 0;
}
