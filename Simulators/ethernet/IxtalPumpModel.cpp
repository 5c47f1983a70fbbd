#include "Simulators/ethernet/IxtalPumpModel.h"

#include "Simulators/ethernet/ModelPackets.h"
#include "TolkInstr/ixtal/IxtalRecords.h"

namespace tolk::sim {

namespace {
constexpr uint8_t kIdle = 1;
constexpr uint8_t kRunning = 2;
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
    std::lock_guard guard(m_lock);
    return m_methodLoaded;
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

std::string IxtalPumpModel::Answer(int command, CInstrMsg& request) {
    if (auto error = m_errorReplies.find(command); error != m_errorReplies.end()) {
        return ReplyPacket(error->second);
    }
    std::string service = ServiceAnswer(command, request);
    if (!service.empty()) return service;
    switch (command) {
        case kStatus:
            return Status();
        case kAlarm:
            return AlarmReply<CIxtalAlarmData>();
        case kLoadMethod:
            return LoadMethod(request);
        case kStart:
            StartRun();
            if (m_state == kIdle) m_state = kRunning;
            return ReplyPacket(kAcknowledge);
        case kStop:
            EndRun();
            if (m_state == kRunning) m_state = kIdle;
            return ReplyPacket(kAcknowledge);
        case kPumpOn:
        case kPumpOff:
            m_pumpOn = command == kPumpOn;
            return ReplyPacket(kAcknowledge);
        default:
            return ReplyPacket(kUnknownCommand);
    }
}

std::string IxtalPumpModel::Status() {
    if (Running() && m_method.m_runTime > 0 && RunMinutes() >= m_method.m_runTime) {
        EndRun();
        if (m_state == kRunning) m_state = kIdle;
    }
    CIxtalPeriodicStatus status;
    status.m_state = m_state;
    status.m_remoteAlarms = HasAlarms() ? 1 : 0;
    status.m_runTime = RunMinutes();
    status.m_pressure = m_pressure;
    status.m_flowSourceA = m_method.m_flowSourceA;
    status.m_flowSourceB = m_method.m_flowSourceB;
    status.m_ventValve = m_ventValve;
    float flow = 0;
    float compositionB = 0;
    if (Running() || m_pumpOn) GradientAt(status.m_runTime, &flow, &compositionB);
    status.m_flow = flow;
    status.m_compositionB = compositionB;
    status.m_compositionA = 100.0f - compositionB;
    return ReplyPacket(kAcknowledge, [&](HStream& s) { status.EncodeDecode(s); });
}

std::string IxtalPumpModel::LoadMethod(CInstrMsg& request) {
    CIxtalTransmittedMethod method;
    method.EncodeDecode(request.GetStream());
    if (request.GetStream().Failed()) return ReplyPacket(kRefused);
    m_method = method;
    m_methodLoaded = true;
    return ReplyPacket(kAcknowledge);
}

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
            continue;
        }
        const float span = after.m_time - before.m_time;
        const float part = span > 0 ? (minutes - before.m_time) / span : 1.0f;
        if (part <= 0) break;
        *flow = before.m_flow + part * (after.m_flow - before.m_flow);
        *compositionB =
            before.m_compositionB + part * (after.m_compositionB - before.m_compositionB);
        break;
    }
}

}  // namespace tolk::sim
