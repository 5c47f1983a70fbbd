/*
 * Answers each command with one reply packet and keeps the simulated organizer's state between
 * commands. Answer offers a command to ServiceAnswer first and handles it here only when that
 * returns an empty string. A load stores the method and its starting positions, a start rewinds
 * the event rows, and the run then moves on only when a status request calls FollowRun. The
 * accessors take m_lock for each copy or change.
 */
#include "Simulators/ethernet/RivokOrganizerModel.h"

#include "Simulators/ethernet/ModelPackets.h"
#include "Simulators/ethernet/RivokMethodRequest.h"

namespace tolk::sim {

namespace {
constexpr uint32_t kLastPosition = 11;
constexpr uint32_t kLastSwitchState = 1;
constexpr int kLastSwitchEvent = 6, kLastValveEvent = 9;
}  // namespace

void RivokOrganizerModel::SetState(uint32_t state) {
    std::lock_guard guard(m_lock);
    m_status.m_state = state;
}

CRivokStatus RivokOrganizerModel::Status() const {
    std::lock_guard guard(m_lock);
    return m_status;
}

void RivokOrganizerModel::SetValve(int valve, uint32_t position) {
    std::lock_guard guard(m_lock);
    // Valves count from 1 and the array from 0; another valve number is ignored, while the
    // position is stored unchecked.
    if (valve >= 1 && valve <= CRivokStatus::kValves) m_status.m_valve[valve - 1] = position;
}

CRivokMethod RivokOrganizerModel::Method() const {
    std::lock_guard guard(m_lock);
    return m_method;
}

void RivokOrganizerModel::SetServiceValues(const ServiceValues& values) {
    std::lock_guard guard(m_lock);
    m_service = values;
}

RivokOrganizerModel::ServiceValues RivokOrganizerModel::Service() const {
    std::lock_guard guard(m_lock);
    return m_service;
}

uint32_t RivokOrganizerModel::IdentifySeconds() const {
    std::lock_guard guard(m_lock);
    return m_identifySeconds;
}

std::string RivokOrganizerModel::Answer(int command, WireReader& request) {
    std::string service = ServiceAnswer(command, request);
    if (!service.empty()) return service;
    switch (command) {
        case kStatus:
            // Must come before the payload is built, so that events now due and the end of the run
            // show in this same reply.
            FollowRun();
            return ReplyPacket(kAcknowledge, StatusPayload());
        case kAlarm: {
            // Level (u8), text.
            const Alarm alarm = TakeAlarm();
            WireWriter out;
            out.UInt8(alarm.level);
            PutText(out, alarm.text);
            return ReplyPacket(kAcknowledge, out);
        }
        case kLoadMethod:
            return LoadMethod(request);
        case kStart:
            StartRun();
            m_eventsDone = 0;
            // Only idle turns into running; a state set through SetState, such as 4, stays as it
            // is.
            if (m_status.m_state == kIdle) m_status.m_state = kRunning;
            return ReplyPacket(kAcknowledge);
        case kStop:
            EndRun();
            if (m_status.m_state == kRunning) m_status.m_state = kIdle;
            return ReplyPacket(kAcknowledge);
        default:
            return ReplyPacket(kUnknownCommand);
    }
}

std::string RivokOrganizerModel::LoadMethod(WireReader& request) {
    std::optional<CRivokMethod> read = ReadRivokMethod(request);
    // Returns before anything is stored, so a refused load leaves the previous method, valves and
    // switches in place.
    if (!read) return ReplyPacket(kRefused);
    const CRivokMethod& method = *read;
    m_method = method;
    for (int i = 0; i < CRivokStatus::kValves; ++i) {
        const uint32_t position = method.m_initialValve[i];
        if (position >= 1 && position <= kLastPosition) m_status.m_valve[i] = position;
    }
    for (int i = 0; i < CRivokStatus::kSwitches; ++i) {
        const uint32_t state = method.m_initialSwitch[i];
        if (state <= kLastSwitchState) m_status.m_switch[i] = state;
    }
    return ReplyPacket(kAcknowledge);
}

WireWriter RivokOrganizerModel::StatusPayload() {
    // Reserved (u8) at 0, state (u32) at 1, run time (f32, min) at 5, remote
    // alarms (u8) at 9, switches 1 to 6 (u32 each) at 10, valves 1 to 3 (u32
    // each) at 34.
    WireWriter out;
    out.UInt8(m_status.m_reserved);
    out.UInt32(m_status.m_state);
    out.Float(RunMinutes());
    out.UInt8(HasAlarms() ? 1 : 0);
    for (uint32_t state : m_status.m_switch) out.UInt32(state);
    for (uint32_t position : m_status.m_valve) out.UInt32(position);
    return out;
}

void RivokOrganizerModel::FollowRun() {
    if (!Running()) return;
    const float minutes = RunMinutes();
    if (m_method.m_runEvents != 0) {
        // The index is a member, so each row acts once per run however often the status is asked
        // for.
        for (; m_eventsDone < m_method.m_eventCount; ++m_eventsDone) {
            const CRivokEventRow& row = m_method.Row(m_eventsDone);
            // Stops at the first row not yet due, so a row listed after it waits even if its own
            // time is earlier.
            if (row.m_time > minutes) break;
            // Event 3 sets m_switch[2] and event 8 moves m_valve[8 - 6 - 1], which is m_valve[1].
            // Other numbers change nothing but still count as done.
            if (row.m_event >= 1 && row.m_event <= kLastSwitchEvent)
                m_status.m_switch[row.m_event - 1] = row.m_action;
            else if (row.m_event > kLastSwitchEvent && row.m_event <= kLastValveEvent)
                m_status.m_valve[row.m_event - kLastSwitchEvent - 1] = row.m_action;
        }
    }
    // Checked after the events: with a run time of 10, a first status at minute 12 still carries
    // out a row for 9.5 before the run ends. A run time of 0 never ends the run here.
    if (m_method.m_runTime > 0 && minutes >= m_method.m_runTime) {
        EndRun();
        if (m_status.m_state == kRunning) m_status.m_state = kIdle;
    }
}

}  // namespace tolk::sim
