/*
 * Simulates the pump behind the common instrument model: Answer picks the reply to each command,
 * and the state it reads and changes is what the setters and getters expose to tests. A loaded
 * method supplies the run time, the solvent valves and the gradient that Status reports from. Time
 * passes only through the run clock, so a run that has reached its end is closed by the next
 * status request, not by a timer. The public accessors take m_lock, while Answer and its helpers
 * already run under it and must not call them.
 */
#include "Simulators/ethernet/IxtalPumpModel.h"

#include "Simulators/ethernet/IxtalMethodRequest.h"
#include "Simulators/ethernet/ModelPackets.h"

namespace tolk::sim {

namespace {
constexpr int kPumpOn = 1005, kPumpOff = 1006;
}  // namespace

IxtalPumpModel::IxtalPumpModel() = default;

void IxtalPumpModel::SetState(uint8_t state) {
    std::lock_guard guard(m_lock);
    m_state = state;
}

void IxtalPumpModel::SetPressure(float pressure) {
    std::lock_guard guard(m_lock);
    m_pressure = pressure;
}

CIxtalTransmittedMethod IxtalPumpModel::Method() const {
    std::lock_guard guard(m_lock);
    return m_method;
}

bool IxtalPumpModel::MethodLoaded() const {
    // Takes no lock here, because MethodLoads locks the same non-recursive mutex.
    return MethodLoads() > 0;
}

int IxtalPumpModel::MethodLoads() const {
    std::lock_guard guard(m_lock);
    return m_methodLoads;
}

bool IxtalPumpModel::PumpOn() const {
    std::lock_guard guard(m_lock);
    return m_pumpOn;
}

void IxtalPumpModel::SetDetail(const Detail& detail) {
    std::lock_guard guard(m_lock);
    m_detail = detail;
}

void IxtalPumpModel::SetVentValve(uint8_t position) {
    std::lock_guard guard(m_lock);
    m_ventValve = position;
}

void IxtalPumpModel::SetSolventValves(uint8_t solventA, uint8_t solventB) {
    std::lock_guard guard(m_lock);
    // The valves live in the current method, so the next method loaded replaces what is set here.
    m_method.m_flowSourceA = solventA;
    m_method.m_flowSourceB = solventB;
}

void IxtalPumpModel::SetPrimeParameters(float flow, float minutes) {
    std::lock_guard guard(m_lock);
    m_primeFlow = flow;
    m_primeMinutes = minutes;
}

void IxtalPumpModel::SetLeakTestProgress(const LeakTestProgress& progress) {
    std::lock_guard guard(m_lock);
    m_leakProgress = progress;
}

void IxtalPumpModel::SetLeakTestResult(const LeakTestResult& result) {
    std::lock_guard guard(m_lock);
    m_leakResult = result;
}

void IxtalPumpModel::SetSerialNumber(const std::string& serialNumber) {
    std::lock_guard guard(m_lock);
    m_serialNumber = serialNumber;
}

std::string IxtalPumpModel::SerialNumber() const {
    std::lock_guard guard(m_lock);
    return m_serialNumber;
}

void IxtalPumpModel::SetErrorReply(int command, uint16_t code) {
    std::lock_guard guard(m_lock);
    // Code 0 removes the override, and the command is then answered normally again.
    if (code == 0) {
        m_errorReplies.erase(command);
    } else {
        m_errorReplies[command] = code;
    }
}

uint32_t IxtalPumpModel::IdentifySeconds() const {
    std::lock_guard guard(m_lock);
    return m_identifySeconds;
}

std::vector<IxtalPumpModel::ManualControl> IxtalPumpModel::ManualControls() const {
    std::lock_guard guard(m_lock);
    return m_manualControls;
}

std::string IxtalPumpModel::Answer(int command, WireReader& request) {
    // An override comes before everything else, so the command has no effect: an alarm stays
    // queued, a method is not loaded and a run does not start.
    if (auto error = m_errorReplies.find(command); error != m_errorReplies.end()) {
        return ReplyPacket(error->second);
    }
    std::string service = ServiceAnswer(command, request);
    // An empty string means the command was not answered as a service command and goes on to the
    // switch.
    if (!service.empty()) return service;
    switch (command) {
        case kStatus:
            return Status();
        case kAlarm: {
            // Reserved (u8), level (u8), value (f32), text.
            const Alarm alarm = TakeAlarm();
            // With no alarm queued the reply is still an acknowledge, carrying level 0 and an
            // empty text.
            WireWriter out;
            out.UInt8(0);
            out.UInt8(alarm.level);
            out.Float(0);
            PutText(out, alarm.text);
            return ReplyPacket(kAcknowledge, out);
        }
        case kLoadMethod:
            return LoadMethod(request);
        case kStart:
            StartRun();
            // Only an idle pump changes to running; a state set by a test, such as 3, stays,
            // although the run clock starts in any case. A second start sets the clock back to
            // zero.
            if (m_state == kIdle) m_state = kRunning;
            return ReplyPacket(kAcknowledge);
        case kStop:
            EndRun();
            if (m_state == kRunning) m_state = kIdle;
            return ReplyPacket(kAcknowledge);
        case kPumpOn:
        case kPumpOff:
            // Separate from the run: with the pump on and no run, Status reports the gradient at
            // minute 0.
            m_pumpOn = command == kPumpOn;
            return ReplyPacket(kAcknowledge);
        default:
            return ReplyPacket(kUnknownCommand);
    }
}

std::string IxtalPumpModel::Status() {
    // A method with run time 0 has no end of its own and runs until a stop command. This must come
    // before the run time is read below, which is 0 once the run has ended.
    if (Running() && m_method.m_runTime > 0 && RunMinutes() >= m_method.m_runTime) {
        EndRun();
        if (m_state == kRunning) m_state = kIdle;
    }
    const float runTime = RunMinutes();
    float flow = 0;
    float compositionB = 0;
    if (Running() || m_pumpOn) GradientAt(runTime, &flow, &compositionB);
    // State, remote alarms (u8 each); flow, composition A and B, run time,
    // pressure (f32 each); solvent valve A and B, vent valve (u8 each).
    WireWriter out;
    out.UInt8(m_state);
    out.UInt8(HasAlarms() ? 1 : 0);
    // Composition A is the rest to 100: B at 26 gives A at 74, and a pump neither running nor on
    // reports flow 0 and A at 100.
    for (float value : {flow, 100.0f - compositionB, compositionB, runTime, m_pressure})
        out.Float(value);
    for (uint8_t valve : {m_method.m_flowSourceA, m_method.m_flowSourceB, m_ventValve})
        out.UInt8(valve);
    return ReplyPacket(kAcknowledge, out);
}

std::string IxtalPumpModel::LoadMethod(WireReader& request) {
    std::optional<CIxtalTransmittedMethod> method = ReadIxtalMethod(request);
    // A refused method leaves the earlier one and the load count untouched.
    if (!method) return ReplyPacket(kRefused);
    m_method = *method;
    ++m_methodLoads;
    return ReplyPacket(kAcknowledge);
}

// Interpolates in a straight line between the two rows around `minutes`, whatever their curve, and
// expects rows in time order. From flow 1 at minute 0 to flow 2 at minute 10, minute 4 gives part
// 0.4 and flow 1.4. Without rows the outputs keep the caller's values.
void IxtalPumpModel::GradientAt(float minutes, float* flow, float* compositionB) const {
    const IxtalGradientTable& gradient = m_method.m_gradient;
    if (gradient.Count() == 0) return;
    *flow = gradient[0].m_flow;
    *compositionB = gradient[0].m_compositionB;
    for (int i = 1; i < gradient.Count(); ++i) {
        const IxtalGradientRow& before = gradient[i - 1];
        const IxtalGradientRow& after = gradient[i];
        if (minutes >= after.m_time) {
            *flow = after.m_flow;
            *compositionB = after.m_compositionB;
            // Carries on to later rows, so the last row's values hold after its time, and of rows
            // with equal times the last one counts.
            continue;
        }
        const float span = after.m_time - before.m_time;
        // The test of span avoids a division by zero when two rows share a time.
        const float part = span > 0 ? (minutes - before.m_time) / span : 1.0f;
        // Before the first row's time, the first row's values set above remain.
        if (part <= 0) break;
        *flow = before.m_flow + part * (after.m_flow - before.m_flow);
        *compositionB =
            before.m_compositionB + part * (after.m_compositionB - before.m_compositionB);
        break;
    }
}

}  // namespace tolk::sim
